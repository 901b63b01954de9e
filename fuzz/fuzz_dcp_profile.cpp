// A DNG camera profile read from bytes, its colours evaluated at several
// temperatures with and without XZ scaling, a small image of its colour space
// converted, and the profile written back: what it writes must read back to
// the same bytes.
#include "FuzzSupport.h"

#include "framework/tSRO_ColorImage.h"
#include "framework/tSRO_ColorProfileDCP.h"

#include <cmath>
#include <memory>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    tSRO_ColorProfileDCP profile(fuzz::bytes(data, size));
    if (!profile.isValid())
        return 0;
    profile.hasDualCalibration();
    profile.colorSpace();
    const double camera[4 * 3] = {0, 0, 0, 0.18, 0.18, 0.18, 1, 0.5, 0.1, 1.5, 1, -0.1};
    double xyz[4 * 3];
    for (double kelvin : {0.0, 2000.0, 2856.0, 5003.0, 6504.0, 50000.0}) {
        profile.setTargetTemperature(kelvin);
        for (bool xz : {false, true}) {
            profile.setXZScaling(xz);
            if (profile.convertToXYZ(camera, xyz, 4)) {
                for (double v : xyz)
                    fuzz::require(!std::isnan(v), "a colour that is no number");
            }
        }
    }

    // Three or one channels (a gray profile), 8 and 16 bits, into 16-bit XYZ.
    const tSRO_Signature space = profile.colorSpace();
    const int channels = space == iccSignature("RGB ") ? 3 : 1;
    std::unique_ptr<tSRO_ColorImage> xyzImage(tSRO_createImage(4, 2, iccSignature("XYZ "), 16, 3, 0, false));
    for (int bits : {8, 16}) {
        std::unique_ptr<tSRO_ColorImage> image(tSRO_createImage(4, 2, space, bits, channels, 0, false));
        if (!image || !xyzImage)
            continue;
        for (int r = 0; r < 2; ++r)
            for (int p = 0; p < 4; ++p)
                for (int c = 0; c < channels; ++c)
                    *image->samplePtr(r, p, c) = uint8_t(37 * (r * 4 + p) + 11 * c);
        profile.convertImageToXYZ(image.get(), xyzImage.get());
    }

    fuzz::require(profile.serialize(), "serialize failed");
    const QByteArray first = profile.data();
    tSRO_ColorProfileDCP reread(first);
    fuzz::require(reread.isValid(), "a written profile does not read back");
    fuzz::require(reread.serialize(), "serialize of the re-read profile failed");
    fuzz::require(reread.data() == first, "a written profile reads back differently");
    return 0;
}
