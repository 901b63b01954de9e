#include "views/QcLabCodec.h"

#include <algorithm>
#include <cmath>

namespace {

uint16_t sample(double scaled)
{
    if (!(scaled > 0)) // NaN and negatives
        return 0;
    return uint16_t(std::min(std::floor(scaled + 0.5), 65535.0));
}

} // namespace

QcLab16 encodeQcLab16(const double lab[3])
{
    return {sample(lab[0] / 100 * 65535), sample((lab[1] / 128 + 1) * 32768), sample((lab[2] / 128 + 1) * 32768)};
}

void decodeQcLab16(const QcLab16& s, double lab[3])
{
    lab[0] = s[0] / 65535.0 * 100;
    lab[1] = (s[1] / 32768.0 - 1) * 128;
    lab[2] = (s[2] / 32768.0 - 1) * 128;
}
