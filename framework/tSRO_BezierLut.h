#pragma once
// A tone curve through control points on a 0 to 100 square, tabulated into a
// lookup table of a chosen length whose values run from 0 to a chosen maximum.
// Between two control points the curve is a cubic Bezier whose inner handles
// follow the neighbouring points; the table averages the Bezier samples that
// fall into each entry. Tables are computed on first use and dropped on every
// change.

#include <map>
#include <vector>

class tSRO_BezierLut {
public:
    tSRO_BezierLut() = default;
    tSRO_BezierLut(const tSRO_BezierLut&) = default;
    tSRO_BezierLut& operator=(const tSRO_BezierLut&) = default;
    virtual ~tSRO_BezierLut() = default;

    // x and y on 0 to 100; a second point at the same x replaces the first.
    void addPoint(double x, double y);
    void clear();
    bool isEmpty() const { return m_points.empty(); }

    void setLutSize(int size);
    void setMaxValue(int maximum);
    int lutSize() const { return m_lutSize; }
    double maxValue() const { return m_maxValue; }

    // Fills xs and ys from the points. Fewer than two points (or a table of
    // no entries) leave everything empty: such a curve has no table.
    void rebuildArrays();
    void calculateLut();

    // The table rounded to whole numbers on 0 to maxValue; empty while the
    // curve has fewer than two points.
    const std::vector<int>& getLut();

    // The curve at x on 0 to 1 (clamped), read from the unrounded table and
    // divided by maxValue; 0.0 when there is no table.
    double getValue(double x);

    const std::map<double, double>& points() const { return m_points; }

private:
    void invalidate();

    std::map<double, double> m_points;
    std::vector<double> m_xs;
    std::vector<double> m_ys;
    bool m_arraysValid = false;
    bool m_lutValid = false;
    int m_lutSize = 256;
    double m_maxValue = 255.0;
    std::vector<int> m_lut;
    std::vector<double> m_fine;
};
