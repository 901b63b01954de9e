#include "views/DeltaEHistogram.h"
#include "views/QcStatistics.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

TEST(DeltaESummary, MeanAndPopulationDeviation)
{
    struct Case {
        const char* name;
        std::vector<double> values;
        double mean, stdDev, peak;
    };
    const Case cases[] = {
        {"no values", {}, 0, 0, 0},
        {"equal values (variance rounds to or below 0)", {2, 2, 2}, 2, 0, 2},
        {"0.1 thrice (variance a hair below 0)", {0.1, 0.1, 0.1}, 0.1, 0, 0.1},
        {"population, not sample deviation", {1, 2, 3}, 2, std::sqrt(2.0 / 3), 3},
        {"peak of negatives is the largest", {-3, -1, -2}, -2, std::sqrt(2.0 / 3), -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DeltaESummary s;
        for (double v : c.values)
            s.accumulate(v);
        s.finish();
        EXPECT_EQ(s.count, int(c.values.size()));
        EXPECT_NEAR(s.mean, c.mean, 1e-12);
        EXPECT_NEAR(s.stdDev, c.stdDev, 1e-12);
        EXPECT_FALSE(std::isnan(s.stdDev));
        EXPECT_EQ(s.peak, c.peak);
    }
}

TEST(DeltaEHistogram, QuantilesAndMean)
{
    struct Case {
        const char* name;
        DeltaEHistogram h;
        double q, quantile, mean;
    };
    const Case cases[] = {
        {"empty", {}, 0.5, 0, 0},
        {"empty at 1", {}, 1, 0, 0},
        {"one key at 0", {{1.0, 1}}, 0, 1.0, 1.0},
        {"one key at 1", {{1.0, 1}}, 1, 1.0, 1.0},
        {"midpoint inside an entry", {{1.0, 1}, {2.0, 1}, {3.0, 1}}, 0.5, 1.5, 2.0},
        {"target met at an entry's end", {{1.0, 2}, {2.0, 2}}, 0.5, 1.0, 1.5},
        {"q 0 is the smallest key", {{1.0, 2}, {3.0, 2}}, 0, 1.0, 2.0},
        {"q 1 is the largest key", {{1.0, 2}, {3.0, 2}}, 1, 3.0, 2.0},
        {"q above 1 acts as 1", {{1.0, 2}, {3.0, 2}}, 1.7, 3.0, 2.0},
        {"q below 0 acts as 0", {{1.0, 2}, {3.0, 2}}, -0.3, 1.0, 2.0},
        {"only zero counts", {{1.0, 0}, {2.0, 0}}, 0.5, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_DOUBLE_EQ(histogramQuantile(c.h, c.q), c.quantile);
        EXPECT_DOUBLE_EQ(histogramMean(c.h), c.mean);
    }
    EXPECT_DOUBLE_EQ(histogramMedian({{1.0, 1}, {2.0, 1}, {3.0, 1}}), 1.5);
}

TEST(DeltaEHistogram, AddAndMergeCountPerKey)
{
    DeltaEHistogram h;
    EXPECT_TRUE(histogramIsEmpty(h));
    histogramAdd(h, 2.5, 1);
    histogramAdd(h, 2.5, 2);
    histogramAdd(h, 0.5, 1);
    histogramMerge(h, {{0.5, 4}, {9.0, 1}});
    EXPECT_FALSE(histogramIsEmpty(h));
    EXPECT_EQ(h, (DeltaEHistogram{{0.5, 5}, {2.5, 3}, {9.0, 1}}));
}

namespace {

QcStatistics shot(const QString& camera, bool passed, int method, std::vector<double> all, std::vector<double> black)
{
    QcStatistics s(2);
    s.cameraName = camera;
    s.profileName = camera.isEmpty() ? QString() : QStringLiteral("profile of ") + camera;
    if (!camera.isEmpty()) {
        s.targetFiles = QStringList{camera + QStringLiteral(".tif")};
        ExifInfo e;
        e.isoSpeed = 100;
        s.exposures = {e};
    }
    for (double v : all) {
        QcPatchRow row;
        row.index = s.patches.size() + 1;
        row.deltaE = v;
        s.patches.append(row);
        s.allSummary.accumulate(v);
    }
    for (double v : black)
        s.reflectionSummary.accumulate(v);
    s.qcPassed = passed;
    s.qcMethod = method;
    return s;
}

} // namespace

TEST(QcStatistics, NewRecordPassesWithEmptyListsAndNoMethod)
{
    const QcStatistics s(3);
    EXPECT_EQ(s.deltaEType, 3);
    EXPECT_TRUE(s.qcPassed);
    EXPECT_TRUE(s.qcShown);
    EXPECT_EQ(s.qcMethod, -1);
    EXPECT_TRUE(s.patches.isEmpty() && s.targetFiles.isEmpty() && s.exposures.isEmpty());
    for (const DeltaESummary* d : {&s.allSummary, &s.reflectionSummary, &s.uniformitySummary})
        EXPECT_TRUE(d->count == 0 && d->sum == 0 && d->sumOfSquares == 0 && d->peak == 0 && d->mean == 0);
}

TEST(QcStatistics, ResetKeepsMethodAndClearsTheRest)
{
    QcStatistics s = shot(QStringLiteral("cam"), false, 8, {1, 2}, {3});
    s.qcShown = false;
    s.reset(0);
    EXPECT_EQ(s.qcMethod, 8);
    EXPECT_EQ(s.deltaEType, 0);
    EXPECT_TRUE(s.qcPassed && s.qcShown);
    EXPECT_TRUE(s.cameraName.isEmpty() && s.profileName.isEmpty() && s.patches.isEmpty());
    EXPECT_EQ(s.allSummary.count, 0);
    EXPECT_EQ(s.reflectionSummary.peak, 0);
}

TEST(QcStatistics, MergesShotsOfAJob)
{
    QcStatistics merged(2);
    merged.add(shot(QString(), true, 3, {}, {}));           // a shot without texts or values
    merged.add(shot(QStringLiteral("first"), true, 4, {1, 2}, {5}));
    merged.add(shot(QStringLiteral("second"), true, 8, {3}, {}));
    merged.finishSummaries();

    // The first non-empty source gives the texts and lists.
    EXPECT_EQ(merged.cameraName, QStringLiteral("first"));
    EXPECT_EQ(merged.profileName, QStringLiteral("profile of first"));
    EXPECT_EQ(merged.targetFiles, QStringList{QStringLiteral("first.tif")});
    ASSERT_EQ(merged.exposures.size(), 1);
    // Rows keep their own numbers, in merge order.
    ASSERT_EQ(merged.patches.size(), 3);
    EXPECT_EQ(merged.patches[2].index, 1);
    EXPECT_EQ(merged.patches[2].deltaE, 3);
    EXPECT_EQ(merged.allSummary.count, 3);
    EXPECT_NEAR(merged.allSummary.stdDev, std::sqrt(2.0 / 3), 1e-12); // 1, 2, 3 -> 0.82
    // A source without reflection values leaves that summary alone, peak included.
    EXPECT_EQ(merged.reflectionSummary.count, 1);
    EXPECT_EQ(merged.reflectionSummary.peak, 5);
    EXPECT_TRUE(merged.qcPassed);
    EXPECT_EQ(merged.qcMethod, 8); // the last source's
    EXPECT_EQ(merged.deltaEType, 2);

    merged.add(shot(QStringLiteral("third"), false, 1, {0.5}, {7}));
    EXPECT_FALSE(merged.qcPassed);
    EXPECT_EQ(merged.reflectionSummary.peak, 7);
}

TEST(QcStatistics, MergedPeakComesFromTheFirstValuesEvenWhenNegative)
{
    QcStatistics merged(2);
    merged.add(shot(QStringLiteral("a"), true, 0, {-4, -3}, {}));
    EXPECT_EQ(merged.allSummary.peak, -3);
}
