#pragma once
// A natural cubic spline through control points (second derivative 0 at both
// ends). Its derivatives are computed on first use after a change. The
// evaluation rounds the interval width and the interval weights to single
// precision.

#include <map>
#include <vector>

class tSRO_Spline1 {
public:
    tSRO_Spline1() = default;
    explicit tSRO_Spline1(const std::map<double, double>& points);
    tSRO_Spline1(const tSRO_Spline1&) = default;
    tSRO_Spline1& operator=(const tSRO_Spline1&) = default;
    virtual ~tSRO_Spline1() = default;

    // A second point at the same x replaces the first.
    void addPoint(double x, double y);
    void clear();
    bool isEmpty() const { return m_points.empty(); }

    void calculate();

    // The spline at x, times scale. Without points the result is x itself; a
    // single point gives a constant curve; outside the points the end
    // intervals' cubics extrapolate.
    double getValue(double x, double scale = 1.0);

    // The spline with x and y exchanged; of points sharing one y the one with
    // the largest x remains.
    tSRO_Spline1 getInverse() const;

    int count() const { return static_cast<int>(m_points.size()); }
    double xAt(int index);
    double yAt(int index);

    const std::map<double, double>& points() const { return m_points; }

private:
    void invalidate();

    std::map<double, double> m_points;
    std::vector<double> m_xs;
    std::vector<double> m_ys;
    std::vector<double> m_y2;
    bool m_calculated = false;
};
