#include "engine/PcsEncoding.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double kLegacyAbMax = 127.99609375; // (65535 - 32768) / 256

uint16_t truncatedCode(double v)
{
    if (!(v > 0.0)) // NaN too
        return 0;
    if (v >= 65535.0)
        return 65535;
    return static_cast<uint16_t>(v);
}

double clip(double v, double lo, double hi)
{
    if (std::isnan(v))
        return lo;
    return v < lo ? lo : (v > hi ? hi : v);
}

} // namespace

uint16_t encodeLabL16(LabEncoding encoding, double lightness)
{
    // Multiplied before dividing, so that whole L* give exact codes (100 -> 0xFF00, not 0xFEFF).
    const double top = encoding == LabEncoding::Legacy16 ? 65280.0 : 65535.0;
    return truncatedCode(lightness * top / 100.0);
}

uint16_t encodeLabAB16(LabEncoding encoding, double ab)
{
    if (encoding == LabEncoding::Legacy16)
        return truncatedCode(clip(ab, -128.0, kLegacyAbMax) * 256.0 + 32768.0);
    return truncatedCode((clip(ab, -128.0, 127.0) + 128.0) * 65535.0 / 255.0);
}

double decodeLabL16(LabEncoding encoding, uint16_t code)
{
    return code * 100.0 / (encoding == LabEncoding::Legacy16 ? 65280.0 : 65535.0);
}

double decodeLabAB16(LabEncoding encoding, uint16_t code)
{
    if (encoding == LabEncoding::Legacy16)
        return (code - 32768.0) / 256.0;
    return code * 255.0 / 65535.0 - 128.0;
}

void encodeLab16(LabEncoding encoding, const double lab[3], uint16_t out[3])
{
    out[0] = encodeLabL16(encoding, lab[0]);
    out[1] = encodeLabAB16(encoding, lab[1]);
    out[2] = encodeLabAB16(encoding, lab[2]);
}

void decodeLab16(LabEncoding encoding, const uint16_t code[3], double lab[3])
{
    lab[0] = decodeLabL16(encoding, code[0]);
    lab[1] = decodeLabAB16(encoding, code[1]);
    lab[2] = decodeLabAB16(encoding, code[2]);
}

uint16_t encodeXyz16(double v)
{
    if (!(v > 0.0))
        return 0;
    const double code = std::floor(v * 32768.0 + 0.5);
    return code >= 65535.0 ? 65535 : static_cast<uint16_t>(code);
}

double decodeXyz16(uint16_t code)
{
    return code / 32768.0;
}

uint32_t EncodeS15Fixed16(double v)
{
    if (std::isnan(v))
        return 0;
    const double magnitude = std::trunc(std::fabs(v) * 65536.0 + 0.5);
    if (v >= 0.0)
        return magnitude >= 2147483647.0 ? 0x7FFFFFFFu : static_cast<uint32_t>(magnitude);
    if (magnitude >= 2147483648.0)
        return 0x80000000u;
    return ~static_cast<uint32_t>(magnitude) + 1u;
}

double decodeS15Fixed16(uint32_t bits)
{
    return static_cast<int32_t>(bits) / 65536.0;
}

uint16_t encodeU8Fixed8Gamma(uint32_t gammaTimes1000)
{
    const double gamma = gammaTimes1000 / 1000.0;
    const double whole = std::trunc(gamma);
    if (whole >= 255.0)
        return 0xFF00 | 0xFF;
    const auto fraction = static_cast<uint32_t>(std::trunc((gamma - whole) * 255.0 + 0.5));
    return static_cast<uint16_t>((static_cast<uint32_t>(whole) << 8) | (fraction > 255 ? 255 : fraction));
}

double decodeU8Fixed8(uint16_t bits)
{
    return bits / 256.0;
}

uint32_t gammaTimes1000ForReaders(double gamma)
{
    if (!(gamma > 0.0))
        return 0;
    // The stored values around gamma x 1000 whose one-entry curve a reader
    // sees nearest to gamma (the fraction's 255 shrinks what it sees).
    const double centre = gamma * 1000.0;
    uint32_t best = uint32_t(std::max(0.0, std::round(centre)));
    double bestError = std::fabs(decodeU8Fixed8(encodeU8Fixed8Gamma(best)) - gamma);
    for (int64_t s = int64_t(centre) - 8; s <= int64_t(centre) + 8; ++s) {
        if (s < 0 || s > 65535)
            continue;
        const double error = std::fabs(decodeU8Fixed8(encodeU8Fixed8Gamma(uint32_t(s))) - gamma);
        if (error < bestError) {
            bestError = error;
            best = uint32_t(s);
        }
    }
    return best;
}
