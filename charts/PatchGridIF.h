#pragma once
// The patch grid laid over a chart shot: nine control points (corners
// clockwise from the top left, then the edge midpoints, the centre last) that
// place the chart's rows and columns of patches in the image, the sampling
// quad of one patch, and the ".rst" tag file that keeps the placement of a
// shot between sessions.
//
// Point indices: 0 top-left, 1 top midpoint, 2 top-right, 3 right midpoint,
// 4 bottom-right, 5 bottom midpoint, 6 bottom-left, 7 left midpoint, 8 centre.

#include <QPoint>
#include <QSize>
#include <QString>

class QPixmap;
class QTransform;
class RawImageIF;
class TargetIF;

class PatchGridIF {
public:
    virtual ~PatchGridIF() = default;

    // Reads the grid's tag file; true when the file names this image, size and
    // rotation (an empty name, rotation < 0 or a null pixmap skip that check).
    // Tag files are kept across starts and named by the shot's base name, so
    // another shot of the same name (the next card, another folder) would
    // find them: a non-empty shot identity (where the shot lies, its size and
    // time) must match the one the file was written with, when it has one.
    virtual bool readTagFile(const QString& path, const QString& imageName, int rotation,
                             const QPixmap* pixmap, const QString& shotIdentity = QString()) = 0;
    // Writes (or appends) the tag file; false when it cannot be written.
    virtual bool writeTagFile(const QString& path, const QString& imageName, int rotation, bool append,
                              const QString& shotIdentity = QString()) const = 0;
    // Corners 0, 2, 4, 6 to the corners of the image size.
    virtual void resetCorners() = 0;
    // Adjusts the dependent points after point `index` was set; -1 rebuilds
    // every midpoint and the centre from the corners.
    virtual void pointMoved(int index) = 0;
    virtual void setLayout(int rows, int columns, double scale) = 0;
    // The centre to the mean of the four midpoints, unless it is fixed.
    virtual void updateCenter() = 0;
    // Stage one with the four corners fixed where given, the rest rebuilt.
    virtual void setCorners(QPoint topLeft, QPoint topRight, QPoint bottomLeft, QPoint bottomRight) = 0;
    virtual QPoint& point(int index) = 0;
    virtual void setPoint(int index, const QPoint& p) = 0;
    // Stores the point kept within 0..width and 0..height of the size.
    virtual void setPointClamped(int index, QPoint p) = 0;
    virtual bool noneFixed() const = 0;
    virtual void clearFixed() = 0;
    virtual bool isFixed(int index) const = 0;
    virtual void setFixed(int index) = 0;
    // Stage one: the upright rectangle; releases the midpoints and the centre.
    virtual void setStageOne() = 0;
    // Stage two: corners, midpoints and centre placed freely.
    virtual void setStageTwo() = 0;
    virtual bool isStageOne() const = 0;
    virtual bool isStageTwo() const = 0;
    virtual void setSize(const QSize& size) = 0;
    // Copies the placement (size, layout, points, fixed flags, stage) of
    // another PatchGrid; anything else is ignored.
    virtual void assign(const PatchGridIF* other) = 0;
    virtual int rows() const = 0;
    virtual int columns() const = 0;
    virtual int width() const = 0;
    virtual int height() const = 0;
    // The point at (u, v) of one quadrant, u in half-columns and v in
    // half-rows of the layout; `quadrant` is not used.
    virtual QPoint interpolate(const QPoint& topLeft, const QPoint& topRight, const QPoint& bottomLeft,
                               const QPoint& bottomRight, float u, float v, int quadrant) const = 0;
    // Image position of the crossing of grid lines (column, row), both up to
    // the count inclusive.
    virtual QPoint patchCorner(unsigned column, unsigned row) const = 0;
    // The cell of one patch shrunk about its centre to `fraction` of its size
    // becomes the sampling quad (and, until mapped, the mapped quad).
    virtual void setPatchQuad(unsigned column, unsigned row, double fraction) = 0;
    // The mapped quad := the sampling quad through the transform.
    virtual void mapPatchQuad(const QTransform& transform) = 0;
    // Per-channel means on the 16-bit scale and the mean deviation of the
    // pixels in the mapped quad, into the target's patch (its second set when
    // `second`).
    virtual void samplePatch(unsigned column, unsigned row, TargetIF* target, const RawImageIF* image,
                             bool second) = 0;
    // The same into the patch's white values; a missing or empty white image
    // zeroes them.
    virtual void sampleWhitePatch(unsigned column, unsigned row, TargetIF* target, const RawImageIF* whiteImage) = 0;
    // Corner 0..3 (top-left, top-right, bottom-right, bottom-left) of the
    // sampling quad before mapping.
    virtual QPoint patchQuadPoint(int index) const = 0;
};
