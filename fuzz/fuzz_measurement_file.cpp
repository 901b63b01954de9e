// The measurement and reference file reader, then what the engine does first
// with a device file (the gamut table); a set read is written with the
// columns it has and must read back with as many samples.
#include "FuzzSupport.h"

#include "colour/IccSignature.h"
#include "colour/MeasurementFileReader.h"
#include "colour/MeasurementFileWriter.h"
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

        uint16_t flags = kWriteSampleId | kWriteSampleLoc | kWriteControl | kWriteLab | kWriteXYZ;
        if (set.deviceSpace == sigRGB)
            flags |= kWriteRGB;
        else if (set.deviceSpace == sigCMYK)
            flags |= kWriteCMYK;
        else if (set.deviceSpace == sigCMY)
            flags |= kWriteCMY;
        if (set.deviceChannels > 4)
            flags |= kWriteExtraChannels;
        if (set.hasSpectra)
            flags |= kWriteSpectrum;
        const std::string written = fuzz::scratchPath("written.txt");
        if (set.sampleCount > 0 && writeMeasurementFile(&set, written.c_str(), flags, 1, "fuzz") == 0) {
            MeasurementSet again;
            initMeasurementSet(&again);
            fuzz::require(readMeasurementFile(written.c_str(), &again) == 0, "a written set does not read back");
            fuzz::require(again.sampleCount == set.sampleCount, "a written set reads back with other samples");
            freeMeasurementSet(&again);
        }
    }
    freeMeasurementSet(&set);

    // The text helpers over the same file.
    char text[64];
    readCommentLine(path.c_str(), text, sizeof text);
    readKeyValue(path.c_str(), "ORIGINATOR", text, sizeof text);
    return 0;
}
