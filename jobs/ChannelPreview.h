#pragma once
// An sRGB preview of a multi-channel pixel (CMYK and the like): each channel
// is a filter of a given CIE XYZ colour, and a pixel's channel values mix the
// filters subtractively.

#include <cstddef>
#include <cstdint>
#include <vector>

class ChannelPreview {
public:
    // Channels 0..3 start as reddish, greenish, bluish and a dark gray filter,
    // further channels as white (no effect).
    explicit ChannelPreview(int channels);

    int channels() const { return int(x_.size()); }
    // The filter colour of channel `index` from an 8-bit sRGB colour; ignored
    // for an index outside 0..channels()-1.
    void setColor(int index, int r, int g, int b);
    // One value per channel on 0..1 gives the 8-bit sRGB preview.
    void mix(const double* values, uint8_t& r, uint8_t& g, uint8_t& b) const;

    double x(int i) const { return x_[size_t(i)]; }
    double y(int i) const { return y_[size_t(i)]; }
    double z(int i) const { return z_[size_t(i)]; }

private:
    std::vector<double> x_, y_, z_;
};
