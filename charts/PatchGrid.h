#pragma once
// The patch grid of one chart target. It owns no image and paints nothing:
// callers pass the target and the images to each sampling call. Copies are
// member-wise.
//
// Coordinates from a tag file are outside input: every computation on points
// is done wide and brought back into int, and sampling visits only pixels
// inside the image, so any placement is sampled in bounded time.

#include "charts/PatchGridIF.h"

class PatchGrid : public PatchGridIF {
public:
    // The sums of one sampling hold at most this many channels; an image with
    // more gives its patches this many.
    static constexpr int kMaxSampledChannels = 10;
    static constexpr int kPointCount = 9;

    PatchGrid() = default;

    bool readTagFile(const QString& path, const QString& imageName, int rotation, const QPixmap* pixmap,
                     const QString& shotIdentity = QString()) override;
    bool writeTagFile(const QString& path, const QString& imageName, int rotation, bool append,
                      const QString& shotIdentity = QString()) const override;
    void resetCorners() override;
    void pointMoved(int index) override;
    void setLayout(int rows, int columns, double scale) override;
    void updateCenter() override;
    void setCorners(QPoint topLeft, QPoint topRight, QPoint bottomLeft, QPoint bottomRight) override;
    // An index outside 0..8 gives a scratch point that nothing reads.
    QPoint& point(int index) override;
    // Calls with an index outside 0..8 are ignored (isFixed answers false).
    void setPoint(int index, const QPoint& p) override;
    void setPointClamped(int index, QPoint p) override;
    bool noneFixed() const override;
    void clearFixed() override;
    bool isFixed(int index) const override;
    void setFixed(int index) override;
    void setStageOne() override;
    void setStageTwo() override;
    bool isStageOne() const override { return stage_ == 0; }
    bool isStageTwo() const override { return stage_ == 1; }
    void setSize(const QSize& size) override { size_ = size; }
    void assign(const PatchGridIF* other) override;
    int rows() const override { return rows_; }
    int columns() const override { return columns_; }
    int width() const override { return size_.width(); }
    int height() const override { return size_.height(); }
    // An empty layout (no rows or no columns) has no extent along that
    // direction: the quadrant's top-left coordinate is returned for it, so
    // with neither every crossing is the centre.
    QPoint interpolate(const QPoint& topLeft, const QPoint& topRight, const QPoint& bottomLeft,
                       const QPoint& bottomRight, float u, float v, int quadrant) const override;
    QPoint patchCorner(unsigned column, unsigned row) const override;
    void setPatchQuad(unsigned column, unsigned row, double fraction) override;
    void mapPatchQuad(const QTransform& transform) override;
    // No image (or one without pixels) leaves the patch as it was. A quad
    // that covers no sampled pixel gives means and spread 0.
    void samplePatch(unsigned column, unsigned row, TargetIF* target, const RawImageIF* image,
                     bool second) override;
    // Writes at most the patch's own channel count of white values.
    void sampleWhitePatch(unsigned column, unsigned row, TargetIF* target, const RawImageIF* whiteImage) override;
    QPoint patchQuadPoint(int index) const override;

    // Corner 0..3 of the quad after mapPatchQuad.
    QPoint mappedQuadPoint(int index) const;
    double scale() const { return scale_; }
    QSize size() const { return size_; }

private:
    static bool validIndex(int index) { return index >= 0 && index < kPointCount; }
    void rebuildMidpoints();

    QSize size_;
    int rows_ = 0;
    int columns_ = 0;
    double scale_ = 0.0;
    QPoint points_[kPointCount];
    bool fixed_[kPointCount] = {};
    QPoint patchQuad_[4];
    QPoint mappedQuad_[4];
    int stage_ = 0;
    int samplingStep_ = 3;
    QPoint scratch_;
};
