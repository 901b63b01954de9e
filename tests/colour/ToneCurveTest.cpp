#include "colour/MemoryBlock.h"
#include "colour/ToneCurve.h"

#include <cmath>
#include <cstring>
#include <gtest/gtest.h>
#include <initializer_list>
#include <utility>

namespace {

// A curve on the stack that releases its tables at the end of the test.
struct OwnedCurve {
    ToneCurve curve{};
    ~OwnedCurve() { freeToneCurve(&curve); }
    ToneCurve* get() { return &curve; }
    ToneCurve* operator->() { return &curve; }
};

void setPoints(ToneCurve* c, std::initializer_list<std::pair<float, float>> points)
{
    int k = 0;
    for (auto [x, y] : points) {
        c->pointX[k] = x;
        c->pointY[k] = y;
        ++k;
    }
    c->pointCount = static_cast<int16_t>(k);
}

} // namespace

TEST(ToneCurve, DefaultCurveIsTheIdentity)
{
    OwnedCurve c;
    ResultCode rc = 0x1234;
    initDefaultToneCurve(c.get(), 256, &rc);
    ASSERT_EQ(rc, resultSuccess) << resultCodeName(rc);
    EXPECT_EQ(c->gamma, -1.0f);
    EXPECT_EQ(c->outMax, 255.0f);
    EXPECT_EQ(c->pointCount, 5);
    for (int i = 0; i < 256; ++i) {
        // Each entry averages the samples that reached it with the previous
        // entry, so it lags the straight line a little (most where segments meet).
        EXPECT_NEAR(c->tableFloat[i], i, 0.15) << "entry " << i;
        EXPECT_EQ(c->table16[i], i) << "entry " << i;
    }
}

TEST(ToneCurve, GammaRamp)
{
    OwnedCurve linear;
    ResultCode rc;
    initToneCurve(linear.get(), 1, 1.0f, 4096, 65535, &rc);
    ASSERT_EQ(rc, resultSuccess);
    for (int i : {0, 1, 1000, 2048, 4094, 4095}) {
        SCOPED_TRACE(i);
        EXPECT_NEAR(linear->tableFloat[i], i / 4095.0 * 65535.0, 0.01);
        EXPECT_EQ(linear->table16[i], std::lround(i / 4095.0 * 65535.0));
    }
    EXPECT_EQ(linear->gamma, 1.0f) << "only curves through points reset the gamma";

    OwnedCurve gamma;
    initToneCurve(gamma.get(), 1, 2.2f, 4096, 65535, &rc);
    ASSERT_EQ(rc, resultSuccess);
    EXPECT_NEAR(gamma->tableFloat[2048], 65535.0 * std::pow(2048.0 / 4095.0, 2.2), 0.05);
    EXPECT_EQ(gamma->table16[4095], 65535);
    EXPECT_EQ(gamma->table16[0], 0);
}

TEST(ToneCurve, PowerStepFollowsTheCurveThroughPoints)
{
    OwnedCurve c;
    ResultCode rc;
    initToneCurve(c.get(), 2, 2.0f, 256, 255, &rc);
    ASSERT_EQ(rc, resultSuccess);
    EXPECT_EQ(c->gamma, 2.0f);
    for (int i : {0, 64, 128, 200, 255}) {
        SCOPED_TRACE(i);
        EXPECT_NEAR(c->tableFloat[i], 255.0 * std::pow(i / 255.0, 2.0), 0.15);
    }
}

TEST(ToneCurve, LeadingPartUsesTheFirstPointCutToAWholeNumber)
{
    OwnedCurve c;
    ResultCode rc;
    initToneCurve(c.get(), 0, 1.0f, 256, 255, &rc);
    ASSERT_EQ(rc, resultSuccess);
    setPoints(c.get(), {{10, 15.7f}, {60, 60}, {100, 100}});
    buildToneCurve(c.get());
    for (int i = 0; i < 25; ++i)
        EXPECT_FLOAT_EQ(c->tableFloat[i], 15.0f * 255.0f / 100.0f) << "entry " << i;
    EXPECT_NEAR(c->tableFloat[25], 40.035, 1e-4) << "the curve itself starts untruncated";
    EXPECT_GT(c->tableFloat[26], c->tableFloat[25]);
    EXPECT_EQ(c->table16[0], 38);
    EXPECT_EQ(c->gamma, -1.0f) << "building a mode-0 curve resets the gamma";
    EXPECT_NEAR(c->tableFloat[255], 255.0, 1e-4);
    // Through the middle point.
    EXPECT_NEAR(c->tableFloat[153], 60.0 * 2.55, 0.5);
}

TEST(ToneCurve, EntriesStayInTheOutputRange)
{
    OwnedCurve c;
    ResultCode rc;
    initToneCurve(c.get(), 0, 1.0f, 256, 255, &rc);
    ASSERT_EQ(rc, resultSuccess);
    c->yHigh = 150; // points above the middle map past the top
    buildToneCurve(c.get());
    EXPECT_EQ(c->tableFloat[255], 255.0f);
    EXPECT_EQ(c->table16[255], 255);
    for (int i = 0; i < 256; ++i)
        ASSERT_TRUE(c->tableFloat[i] >= 0.0f && c->tableFloat[i] <= 255.0f) << "entry " << i;

    // A first point left of the range leaves entry 0 unreached: it ends at outMin.
    c->yHigh = 100;
    setPoints(c.get(), {{-10, 50}, {100, 100}});
    buildToneCurve(c.get());
    EXPECT_EQ(c->tableFloat[0], 0.0f);
    EXPECT_GT(c->tableFloat[1], 100.0f);

    // A single point carries its value to the end.
    setPoints(c.get(), {{40, 30}});
    buildToneCurve(c.get());
    EXPECT_FLOAT_EQ(c->tableFloat[0], 30 * 2.55f);
    EXPECT_FLOAT_EQ(c->tableFloat[255], 30 * 2.55f);
}

TEST(ToneCurve, ValueAtAnEntryAgreesWithTheTable)
{
    // Spectra-like curves of 4 to 36 points on a 65536-entry table: the value
    // computed at an entry is the table's within a fraction of one unit (of 65535).
    for (int n : {4, 16, 36}) {
        SCOPED_TRACE(n);
        OwnedCurve c;
        ResultCode rc;
        initDefaultToneCurve(c.get(), 65536, &rc);
        ASSERT_EQ(rc, resultSuccess);
        for (int i = 0; i < n; ++i) {
            c->pointX[i] = float(i * 100.0 / (n - 1));
            c->pointY[i] = float(45.0 + 40.0 * std::sin(0.7 * i) * (i % 3 ? 1.0 : -0.5));
        }
        c->pointCount = int16_t(n);
        buildToneCurve(c.get());
        const ToneCurve bare = [&] {
            ToneCurve t = defaultToneCurveWithoutTables(65536);
            std::memcpy(t.pointX, c->pointX, sizeof t.pointX);
            std::memcpy(t.pointY, c->pointY, sizeof t.pointY);
            t.pointCount = c->pointCount;
            return t;
        }();
        // The table's sampling runs a little past each point into the next
        // segment, so only the inner part of each segment is compared.
        const double width = 65535.0 / (n - 1);
        for (int k = 0; k + 1 < n; ++k)
            for (double f = 0.1; f < 0.95; f += 0.05) {
                const int entry = int(k * width + f * width);
                ASSERT_NEAR(toneCurveValueAt(&bare, entry), c->tableFloat[entry], 0.75) << "entry " << entry;
            }
    }
}

TEST(ToneCurve, PointsThatAreNoNumbersGiveTheLowEnd)
{
    OwnedCurve c;
    ResultCode rc;
    initDefaultToneCurve(c.get(), 4096, &rc);
    ASSERT_EQ(rc, resultSuccess);
    setPoints(c.get(), {{0, 10}, {50, std::nanf("")}, {100, INFINITY}});
    buildToneCurve(c.get());
    for (int i = 0; i < 4096; ++i) {
        ASSERT_FALSE(std::isnan(c->tableFloat[i])) << i;
        ASSERT_LE(c->table16[i], 4095) << i;
    }
    EXPECT_FALSE(std::isnan(toneCurveValueAt(c.get(), 1500.0)));
}

TEST(ToneCurve, TableSizeMustBePositive)
{
    for (int32_t size : {0, -5}) {
        SCOPED_TRACE(size);
        ToneCurve c{};
        float sentinel = 0;
        c.tableFloat = &sentinel;
        c.table16 = nullptr;
        ResultCode rc = resultSuccess;
        EXPECT_EQ(initToneCurve(&c, 0, 1.0f, size, 255, &rc), &c);
        EXPECT_EQ(rc, errCurveSize);
        EXPECT_EQ(c.tableFloat, &sentinel) << "nothing allocated, pointers untouched";
        initDefaultToneCurve(&c, size, &rc);
        EXPECT_EQ(rc, errCurveSize);
        EXPECT_EQ(lookupToneCurve(&c, 1.0f), 0.0f);
    }
}

TEST(ToneCurve, Lookup)
{
    OwnedCurve c;
    ResultCode rc;
    initToneCurve(c.get(), 1, 2.0f, 16, 100, &rc);
    ASSERT_EQ(rc, resultSuccess);
    const float* t = c->tableFloat;
    EXPECT_FLOAT_EQ(lookupToneCurve(c.get(), 0.5f), (t[0] + t[1]) / 2);
    EXPECT_FLOAT_EQ(lookupToneCurve(c.get(), 3.25f), 0.75f * t[3] + 0.25f * t[4]);
    EXPECT_FLOAT_EQ(lookupToneCurve(c.get(), 15.0f), t[15]);
    EXPECT_FLOAT_EQ(lookupToneCurve(c.get(), 40.0f), t[15]);
    EXPECT_FLOAT_EQ(lookupToneCurve(c.get(), 1e12f), t[15]);
}

TEST(ToneCurve, CopyFillsTheDestinationsOwnTables)
{
    OwnedCurve source, destination;
    ResultCode rc;
    initToneCurve(source.get(), 2, 1.8f, 256, 255, &rc);
    ASSERT_EQ(rc, resultSuccess);
    setPoints(source.get(), {{0, 10}, {50, 40}, {100, 90}});
    buildToneCurve(source.get());
    initToneCurve(destination.get(), 0, 1.0f, 1024, 4095, &rc);
    ASSERT_EQ(rc, resultSuccess);
    float* ownTable = destination->tableFloat;

    copyToneCurve(source.get(), destination.get());
    EXPECT_EQ(destination->tableFloat, ownTable);
    EXPECT_EQ(destination->tableSize, 256);
    EXPECT_EQ(destination->outMax, 4095.0f) << "the destination keeps its own maximum";
    EXPECT_EQ(destination->gamma, 1.8f);
    EXPECT_EQ(destination->mode, 2);
    EXPECT_EQ(destination->pointCount, 3);
    EXPECT_EQ(destination->pointY[1], 40.0f);
    EXPECT_EQ(std::memcmp(destination->tableFloat, source->tableFloat, 256 * sizeof(float)), 0);
    EXPECT_EQ(std::memcmp(destination->table16, source->table16, 256 * sizeof(uint16_t)), 0);
}

TEST(MemoryBlock, BlocksAreZeroFilled)
{
    for (uint32_t bytes : {0u, 1u, 4096u, 1u << 20}) {
        SCOPED_TRACE(bytes);
        auto* block = static_cast<unsigned char*>(allocBlock(bytes));
        ASSERT_NE(block, nullptr);
        for (uint32_t i = 0; i < bytes; ++i)
            ASSERT_EQ(block[i], 0) << "byte " << i;
        freeBlock(block);
    }
    freeBlock(nullptr);
}
