#include "jobs/ChannelPreview.h"

#include <algorithm>
#include <cmath>

namespace {

// The sRGB decoding of the preview, threshold included, is the preview's own:
// the golden previews of the CMYK inks depend on it.
double linearised(int value)
{
    const double v = value / 255.0;
    double t = v / 12.92;
    if (t > 0.00304)
        t = std::pow((v + 0.055) / 1.055, 2.4);
    return t;
}

uint8_t encoded(double v)
{
    v = v <= 0.00304 ? 12.92 * v : 1.055 * std::pow(v, 1.0 / 2.4) - 0.055;
    if (!(v >= 0.0))
        return 0;
    if (v > 1.0)
        return 255;
    return uint8_t(std::floor(v * 255.0 + 0.5));
}

} // namespace

ChannelPreview::ChannelPreview(int channels)
{
    const int n = std::max(channels, 0);
    x_.assign(size_t(n), 1.0);
    y_.assign(size_t(n), 1.0);
    z_.assign(size_t(n), 1.0);
    const double defaults[4][3] = {{0.8, 0, 0}, {0, 0.8, 0}, {0, 0, 0.8}, {0.08, 0.08, 0.08}};
    for (int i = 0; i < std::min(n, 4); ++i) {
        x_[size_t(i)] = defaults[i][0];
        y_[size_t(i)] = defaults[i][1];
        z_[size_t(i)] = defaults[i][2];
    }
}

void ChannelPreview::setColor(int index, int r, int g, int b)
{
    if (index < 0 || index >= channels())
        return;
    const double lr = linearised(r), lg = linearised(g), lb = linearised(b);
    x_[size_t(index)] = 0.4384 * lr + 0.3876 * lg + 0.1431 * lb;
    y_[size_t(index)] = 0.223 * lr + 0.7162 * lg + 0.0604 * lb;
    z_[size_t(index)] = 0.0138 * lr + 0.0966 * lg + 0.7127 * lb;
}

void ChannelPreview::mix(const double* values, uint8_t& r, uint8_t& g, uint8_t& b) const
{
    double X = 1.0, Y = 1.0, Z = 1.0;
    for (size_t i = 0; i < x_.size(); ++i) {
        const double e = values[i] * values[i];
        X *= x_[i] * e + 1.0 - e;
        Y *= y_[i] * e + 1.0 - e;
        Z *= z_[i] * e + 1.0 - e;
    }
    const double R = std::clamp(3.122657 * X - 1.6239623 * Y - 0.4892946 * Z, 0.0, 1.0);
    const double G = std::clamp(-0.9783196 * X + 1.921132 * Y + 0.0335341 * Z, 0.0, 1.0);
    const double B = std::clamp(0.0721107 * X - 0.2289581 * Y + 1.4079524 * Z, 0.0, 1.0);
    r = encoded(R);
    g = encoded(G);
    b = encoded(B);
}
