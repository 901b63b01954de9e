#include "PngFixtures.h"

#include <QFile>

#include <csetjmp>
#include <cstdio>
#include <png.h>
#include <vector>

namespace shots {

int png16Samples(int colourType)
{
    switch (colourType) {
    case PNG_COLOR_TYPE_GRAY: return 1;
    case PNG_COLOR_TYPE_GRAY_ALPHA: return 2;
    case PNG_COLOR_TYPE_RGB: return 3;
    default: return 4;
    }
}

bool writePng16(const QString& path, const Png16Spec& spec)
{
    std::FILE* file = std::fopen(QFile::encodeName(path).constData(), "wb");
    if (!file)
        return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    const int samples = png16Samples(spec.colourType);
    const size_t bytes = spec.bits == 8 ? 1 : 2;
    std::vector<png_byte> row(size_t(spec.width) * size_t(samples) * bytes);
    volatile bool written = false; // read after a jump back from libpng
    if (info && setjmp(png_jmpbuf(png)) == 0) {
        png_init_io(png, file);
        png_set_IHDR(png, info, spec.width, spec.height, int(bytes) * 8, spec.colourType, PNG_INTERLACE_NONE,
                     PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
        if (!spec.icc.isEmpty()) {
            png_set_gAMA(png, info, 1.0 / 2.2);
            png_set_iCCP(png, info, "camera", PNG_COMPRESSION_TYPE_BASE,
                         reinterpret_cast<png_const_bytep>(spec.icc.constData()), png_uint_32(spec.icc.size()));
        }
        png_write_info(png, info);
        for (uint32_t y = 0; y < spec.height; ++y) {
            for (uint32_t x = 0; x < spec.width; ++x)
                for (int c = 0; c < samples; ++c) {
                    const uint16_t v = spec.value(x, y, c);
                    const size_t at = (size_t(x) * size_t(samples) + size_t(c)) * bytes;
                    row[at] = png_byte(v >> 8); // big-endian, as PNG stores it
                    if (bytes == 2)
                        row[at + 1] = png_byte(v & 0xFF);
                }
            png_write_row(png, row.data());
        }
        png_write_end(png, info);
        written = true;
    }
    png_destroy_write_struct(&png, &info);
    return std::fclose(file) == 0 && written;
}

} // namespace shots
