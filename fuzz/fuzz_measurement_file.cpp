// The measurement and reference file reader, then what the engine does first
// with a device file: the gamut table.
#include "FuzzSupport.h"

#include "colour/MeasurementFileReader.h"
#include "colour/MeasurementSetOps.h"

#include <cmath>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string path = fuzz::inputFile(data, size, "measurement.txt");
    MeasurementSet set;
    initMeasurementSet(&set);
    if (readMeasurementFile(path.c_str(), &set) == 0) {
        fuzz::require(set.sampleCount >= 0, "negative sample count");
        fuzz::require(set.deviceChannels >= 0 && set.deviceChannels <= kDeviceValueCount, "device channels out of range");
        for (int i = 0; i < set.sampleCount; ++i) {
            const MeasurementSample& s = set.samples[i];
            for (float v : s.device)
                fuzz::require(std::isfinite(v), "a device value that is no number");
            for (int c = 0; c < 3; ++c)
                fuzz::require(std::isfinite(s.XYZ[c]) && std::isfinite(s.Lab[c]), "a colour that is no number");
        }
        buildGamutTable(&set);
    }
    freeMeasurementSet(&set);

    // The text helpers over the same file.
    char text[64];
    readCommentLine(path.c_str(), text, sizeof text);
    readKeyValue(path.c_str(), "ORIGINATOR", text, sizeof text);
    return 0;
}
