// Measuring a written profile refuses what it cannot measure, and says so.
#include "engine/WrittenProfileCheck.h"

#include "colour/MeasurementSetOps.h"
#include "colour/ResultCodes.h"

#include <gtest/gtest.h>

#include <vector>

TEST(WrittenProfileCheck, RefusesWhatItCannotMeasure)
{
    MeasurementSet device, reference, shorter;
    for (MeasurementSet* s : {&device, &reference, &shorter})
        initMeasurementSet(s);
    ASSERT_EQ(allocSamples(&device, 2), resultSuccess);
    ASSERT_EQ(allocSamples(&reference, 2), resultSuccess);
    ASSERT_EQ(allocSamples(&shorter, 1), resultSuccess);
    const std::vector<uint8_t> notAProfile(400, 0x5A);
    FitStatistics stats{};
    stats.meanDeltaE = -7;
    EXPECT_EQ(MeasureWrittenProfile(notAProfile.data(), notAProfile.size(), &device, &reference, 2, nullptr, &stats),
              kEngineFailed);
    EXPECT_EQ(MeasureWrittenProfile(nullptr, 0, &device, &reference, 2, nullptr, &stats), kEngineFailed);
    EXPECT_EQ(MeasureWrittenProfile(notAProfile.data(), notAProfile.size(), &device, &shorter, 2, nullptr, &stats),
              engineCodeFromColour(errCountMismatch));
    EXPECT_EQ(stats.meanDeltaE, -7) << "nothing reported after a refusal";
    for (MeasurementSet* s : {&device, &reference, &shorter})
        freeMeasurementSet(s);
}
