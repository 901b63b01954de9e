// The engine's request records as a profiling run fills them from a queued
// job, and the viewing illuminant thinned to what the engine holds.
#include "app/k4_Settings.h"
#include "colour/IccSignature.h"
#include "jobs/MakeProfile.h"
#include "jobs/ProfilingJob.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

Spectrum rampSpectrum(uint32_t count, int32_t start, int32_t step)
{
    std::vector<float> samples(count);
    for (uint32_t i = 0; i < count; ++i)
        samples[i] = float(i);
    return Spectrum(samples.data(), count, start, step);
}

} // namespace

TEST(ProfilingRecords, IlluminantIsThinnedToAtMost120Values)
{
    struct Case {
        uint32_t count;
        int32_t start, step;
        int32_t expectedStart, expectedEnd, expectedStep;
        uint32_t factor;
    } cases[] = {
        {401, 380, 1, 380, 780, 5, 5},  // 81 values
        {121, 380, 5, 380, 980, 25, 5}, // 25 values
        {120, 380, 5, 380, 975, 5, 1},  // unchanged
        {1201, 300, 1, 300, 1500, 20, 20},
        {1, 560, 10, 560, 560, 10, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.count);
        const SpectralData data = decimatedIlluminant(rampSpectrum(c.count, c.start, c.step));
        EXPECT_EQ(data.start, c.expectedStart);
        EXPECT_EQ(data.end, c.expectedEnd);
        EXPECT_EQ(data.step, c.expectedStep);
        const uint32_t values = (c.count - 1) / c.factor + 1;
        ASSERT_LE(values, 120u);
        for (uint32_t i = 0; i < values; ++i) {
            ASSERT_EQ(data.values[i], double(i * c.factor)) << i;
        }
        if (values < 120) {
            EXPECT_EQ(data.values[values], 0.0);
        }
    }
}

TEST(ProfilingRecords, OptionsFollowTheJob)
{
    ProfilingJob job;
    job.cameraModel = "Nikon D850";
    job.jobText = "<Job/>";
    job.exifText = "<exif/>";
    job.workFolder = "/private/run";
    job.settings.profileType = 4;
    job.settings.illuminantMode = 1;
    job.settings.observer = 1;
    job.settings.grayWeight = 3;
    job.settings.exposureOffset = -1.0f;
    job.settings.autoExposure = 1;
    job.transmissive = true;
    job.illuminantSpectrum = rampSpectrum(401, 380, 1);
    std::vector<ushort> curve(256, 7);
    job.transferFunction = TransferFunction(256, curve.data());
    const EngineTransferCurves curves(job.transferFunction);

    struct Case {
        const char* name;
        bool xyz, dcp;
        int difference, iccVersion;
        uint32_t pcs;
        int formula;
        uint8_t version4;
    } cases[] = {
        {"Lab, dE 2000 when unset, ICC 2", false, false, -1, 0, sigLab, 2, 0},
        {"XYZ asked for, dE 94, ICC 4", true, false, 1, 1, sigXYZ, 1, 1},
        {"a DCP always goes through XYZ", false, true, 3, 1, sigXYZ, 3, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        job.xyzConnection = c.xyz;
        job.dcp = c.dcp;
        job.colourDifference = c.difference;
        k4_Settings::instance()->setICCVersion(c.iccVersion);
        ProfileOptions options;
        std::memset(&options, 0xAB, sizeof options);
        fillProfileOptions(job, curves.record(), options);
        EXPECT_EQ(options.connectionSpace, c.pcs);
        EXPECT_EQ(options.formula, c.formula);
        EXPECT_EQ(options.iccVersion4, c.version4);
        EXPECT_EQ(options.writeDcp, c.dcp ? 1 : 0);
        EXPECT_EQ(options.transparentMedia, 1);
        EXPECT_EQ(options.negativeMedia, 0);
        EXPECT_EQ(options.matrixVariant, 0);
        EXPECT_EQ(options.skipLutWriter, 1);
        EXPECT_EQ(options.withP1mx, 0);
        EXPECT_EQ(options.profileType, 4);
        EXPECT_EQ(options.illuminantMode, 1);
        EXPECT_EQ(options.observer, 1);
        EXPECT_EQ(options.grayWeight, 3);
        EXPECT_EQ(options.exposureOffset, -1.0f);
        EXPECT_EQ(options.autoExposure, 1);
        EXPECT_EQ(options.illuminantSpectrum.start, 380);
        EXPECT_EQ(options.illuminantSpectrum.step, 5);
        EXPECT_STREQ(options.cameraModel, "Nikon D850");
        EXPECT_STREQ(options.woflText, "<Job/>");
        EXPECT_STREQ(options.exifText, "<exif/>");
        EXPECT_STREQ(options.workFolder, "/private/run");
        EXPECT_EQ(options.targets, nullptr);
        ASSERT_EQ(options.transferCurves.channels, 1);
        EXPECT_EQ(options.transferCurves.entries, 256);
        EXPECT_EQ(options.transferCurves.curves[0][255], 7);
    }
    k4_Settings::instance()->setICCVersion(1);

    // No spectrum: none for the engine; two curves the engine cannot use: none.
    job.illuminantSpectrum.reset();
    std::vector<ushort> second(256, 9);
    const EngineTransferCurves two(TransferFunction(256, curve.data(), second.data()));
    ProfileOptions options;
    fillProfileOptions(job, two.record(), options);
    EXPECT_EQ(options.illuminantSpectrum.start, 0);
    EXPECT_EQ(options.transferCurves.channels, 0);
    EXPECT_EQ(options.transferCurves.curves, nullptr);
}

TEST(ProfilingRecords, ScanPrefsOfARun)
{
    ProfilingJob job;
    ScanPrefs prefs;
    std::memset(&prefs, 0xAB, sizeof prefs);
    fillScanPrefs(job, prefs);
    EXPECT_EQ(prefs.whiteLightness, 100.0f);
    EXPECT_EQ(prefs.whiteLevels[1], 255.0f);
    EXPECT_EQ(prefs.poly_quality, 5);
    EXPECT_EQ(prefs.map_relative, 0);
    EXPECT_EQ(prefs.map_white_maintain_hue, 1);
    EXPECT_EQ(prefs.map_in_XYZ, 1);
    EXPECT_EQ(prefs.map_in_LAB, 0);
    EXPECT_EQ(prefs.iterate_on_gamma, 1);
    EXPECT_EQ(prefs.iterate_on_gamma_basic, 1);
    EXPECT_EQ(prefs.add_points_out_of_gamut, 0);
    EXPECT_EQ(prefs.merge_transform_with_alt, 1);
    EXPECT_EQ(prefs.maintain_original_gray, 0);
    EXPECT_EQ(prefs.addWhiteAnchors, 0);
    EXPECT_EQ(prefs.added_point_file[0], '\0');
    job.maintainOriginalGray = true;
    fillScanPrefs(job, prefs);
    EXPECT_EQ(prefs.maintain_original_gray, 1);
}
