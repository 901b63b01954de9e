// A DNG camera profile read from bytes, its colours evaluated at several
// temperatures with and without XZ scaling, and written back: what it writes
// must read back to the same bytes.
#include "FuzzSupport.h"

#include "framework/tSRO_ColorProfileDCP.h"

#include <cmath>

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

    fuzz::require(profile.serialize(), "serialize failed");
    const QByteArray first = profile.data();
    tSRO_ColorProfileDCP reread(first);
    fuzz::require(reread.isValid(), "a written profile does not read back");
    fuzz::require(reread.serialize(), "serialize of the re-read profile failed");
    fuzz::require(reread.data() == first, "a written profile reads back differently");
    return 0;
}
