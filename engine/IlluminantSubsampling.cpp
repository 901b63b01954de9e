#include "engine/IlluminantSubsampling.h"

#include <cstring>

void subsampleIlluminantSpectrum(const float* samples, uint32_t count, int32_t startNm, int32_t stepNm,
                                 SpectralData& out)
{
    std::memset(&out, 0, sizeof out);
    if (count == 0 || !samples)
        return;
    uint32_t k = 1;
    if (count > uint32_t(kSpectralValueCount)) {
        k = 5;
        while ((count - 1) / k + 1 > uint32_t(kSpectralValueCount))
            k *= 2;
    }
    const uint32_t kept = (count - 1) / k + 1;
    for (uint32_t i = 0; i < kept; ++i)
        out.values[i] = samples[i * k];
    out.start = startNm;
    out.step = stepNm * int32_t(k);
    out.end = startNm + out.step * int32_t(kept - 1);
}
