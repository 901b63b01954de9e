#pragma once
// PNGs that the image tests write with libpng, of 16 bits a sample (or 8 for
// a twin to compare with), in every colour type, gray with alpha among them,
// which Qt does not write.

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <functional>

namespace shots {

// Gray, gray and alpha, RGB or RGB and alpha (PNG's colour types 0, 4, 2,
// 6), every sample `value(x, y, c)` (its high byte in an 8-bit file), alpha
// as the last sample; with a gAMA chunk of 1/2.2 and an iCCP chunk when
// `icc` is given.
struct Png16Spec {
    uint32_t width = 24;
    uint32_t height = 16;
    int colourType = 2;
    int bits = 16;
    QByteArray icc;
    std::function<uint16_t(uint32_t x, uint32_t y, int c)> value = [](uint32_t x, uint32_t y, int c) {
        return uint16_t(x * 2731 + y * 977 + uint32_t(c) * 20011 + 1);
    };
};

// The samples of one pixel of the colour type.
int png16Samples(int colourType);

// False when the file cannot be written or libpng refuses.
bool writePng16(const QString& path, const Png16Spec& spec);

} // namespace shots
