#pragma once
// A set of tone curves, one per channel, named by a curve type whose
// characters name the channels ("rgb": channels r, g and b; "n": one channel
// n). Each channel holds its points (callers keep them on 0 to 1) and four
// table parameters, and hands its points out as a Bezier table or a spline.
// The set is stored as an XML curve file in the "xml" settings format.

#include "framework/tSRO_BezierLut.h"
#include "framework/tSRO_Spline1.h"

#include <QString>

#include <map>
#include <vector>

class tSRO_XmlFile;

class tSRO_ColorCurve {
public:
    struct Channel {
        double xMin = 0.0;
        double xMax = 0.0;
        double yMin = 0.0;
        double yMax = 0.0;
        std::map<double, double> points;
    };

    // Curve type "rgb" with three empty channels.
    tSRO_ColorCurve();
    // Loads the curve file at `path`; a missing or unreadable file gives an
    // empty set (empty type, no channels).
    explicit tSRO_ColorCurve(const QString& path);
    tSRO_ColorCurve(const tSRO_ColorCurve&) = default;
    tSRO_ColorCurve& operator=(const tSRO_ColorCurve&) = default;
    virtual ~tSRO_ColorCurve() = default;

    static int channelCountOfType(const QString& type);

    void clear();
    // A new type starts from empty channels; the current type keeps them.
    void setCurveType(const QString& type);
    const QString& curveType() const { return m_curveType; }

    // The setters ignore a channel index outside the type's channels.
    void setTableParameters(double xMin, double xMax, double yMin, double yMax, int channel);
    void setPoint(double x, double y, int channel);

    // True for an index outside the channels and for a channel without points.
    bool isEmpty(int channel) const;
    // The channel's points, or null for an index outside the channels.
    const Channel* channel(int channel) const;

    // The channel's points scaled to 0 to 100 in a default table; an empty
    // table for an index outside the channels.
    tSRO_BezierLut getBezierLut(int channel) const;
    tSRO_Spline1 getSpline(int channel) const;

    // Exchanges x and y of every point (of points sharing one y the one with
    // the largest x remains) and the x range with the y range.
    void invert(int channel);

    // Writes the curve file. The previous file at `path` stays as it was
    // until the new one is complete; false when the file does not hold the
    // curve afterwards (folder not writable, disk full, a curve type whose
    // channel names cannot be XML element names).
    bool save(const QString& path) const;
    // Replaces this set with the file's; a channel whose table does not match
    // its point count is left empty, the others still load.
    void load(const QString& path);

private:
    bool isValidChannel(int channel) const;
    QString channelGroup(int channel) const;
    void saveChannel(tSRO_XmlFile& file, int channel) const;
    void saveTable(tSRO_XmlFile& file, const Channel& channel) const;
    void loadChannel(tSRO_XmlFile& file, int channel);
    void loadTable(tSRO_XmlFile& file, Channel& channel);

    QString m_curveType;
    std::vector<Channel> m_channels;
};
