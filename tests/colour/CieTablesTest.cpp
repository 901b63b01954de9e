// Integrity of the compiled-in CIE tables: a mistyped or shifted value moves
// every colour silently, so the tables are checked against published sums,
// single rows and white points.

#include "colour/CIEColorimetry.h"
#include "colour/CieTables.h"
#include "colour/MeasurementTables.h"

#include <cmath>
#include <cstring>
#include <gtest/gtest.h>

namespace {

// Reads the row for a wavelength: 560 nm in a table from 300 nm in steps of 5 is row 52. There is
// no range check, and a wavelength between two rows gives the lower one.
float valueAt(const MeasurementIlluminant& e, int nm)
{
    return e.values[(nm - e.start) / e.step];
}

// Returns the row of three values, x-bar first, then y-bar and z-bar. 555 nm in a table from 360
// nm is row 39.
const float* observerAt(const MeasurementObserver& o, int nm)
{
    return o.values[(nm - o.start) / o.step];
}

} // namespace

TEST(CieTables, MeasurementIlluminantsHaveTheirRangesAndTellingRows)
{
    struct Case {
        const char* name;
        int start, end, rows;
        // A value from the middle of each table, which would differ in many of them if rows were
        // missing or shifted.
        float at560;
    };
    const Case cases[] = {
        {"SE", 300, 830, 107, 1.0f},   {"A", 300, 830, 107, 100.0f},   {"B", 320, 780, 93, 102.8f},
        {"C", 300, 830, 107, 105.3f},  {"D50", 300, 830, 107, 100.0f}, {"D55", 300, 830, 107, 100.0f},
        {"D65", 300, 830, 107, 100.0f}, {"D75", 320, 780, 93, 100.0f}, {"UV", 380, 750, 75, 0.5f},
        {"F2", 380, 780, 81, 16.16f},  {"F11", 380, 780, 81, 2.83f},   {"LED_B3", 380, 780, 81, 15.08f},
    };
    // The loop below indexes both lists up to 12, so a wrong count has to end the test here.
    ASSERT_EQ(builtInIlluminants().count, 12);
    for (int i = 0; i < 12; ++i) {
        const Case& c = cases[i];
        // The order of the entries is checked along with their names.
        const MeasurementIlluminant& e = builtInIlluminants().entries[i];
        SCOPED_TRACE(c.name);
        EXPECT_STREQ(e.name, c.name);
        EXPECT_EQ(e.start, c.start);
        EXPECT_EQ(e.end, c.end);
        EXPECT_EQ(e.step, 5);
        // Both ends count as rows: (830 - 300) / 5 + 1 = 107 and (780 - 320) / 5 + 1 = 93.
        EXPECT_EQ(tableValueCount(e.start, e.end, e.step), c.rows);
        EXPECT_NEAR(valueAt(e, 560), c.at560, 0.005);
    }

    struct Row {
        int index, nm;
        float value;
    };
    // Rows at or near the ends of the tables, where a value lost or added at one side shows up,
    // together with some from inside.
    const Row rows[] = {
        {illumA, 380, 9.80f},     {illumA, 780, 241.68f},   {illumD50, 380, 24.49f}, {illumD50, 400, 49.31f},
        {illumD65, 380, 49.98f},  {illumD65, 450, 117.01f}, {illumC, 380, 33.0f},    {illumC, 450, 124.0f},
        // C below 320 nm and above 780 nm continues the CIE table.
        {illumC, 300, 0.02f},     {illumC, 315, 4.91f},     {illumC, 830, 74.44f},   {illumSE, 300, 1.0f},
        {illumSE, 830, 1.0f},     {illumUV, 380, 10.08f},   {illumUV, 450, 15.45f},  {illumUV, 750, 0.2f},
        {illumLedB3, 380, 0.0f},  {illumLedB3, 450, 18.87f}, {illumLedB3, 780, 0.28f},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(std::string(kMeasurementIlluminants[r.index].name) + " at " + std::to_string(r.nm));
        EXPECT_NEAR(valueAt(kMeasurementIlluminants[r.index], r.nm), r.value, 0.005);
    }

    // 450 nm is the LED's peak.
    const MeasurementIlluminant& led = kMeasurementIlluminants[illumLedB3];
    // The loop takes its limits from the table itself, so every row is compared with the peak.
    for (int nm = led.start; nm <= led.end; nm += led.step)
        EXPECT_LE(valueAt(led, nm), 18.87f) << nm;
}

TEST(CieTables, FiveNanometreObserversSumAndRead)
{
    struct Case {
        int index;
        int component;
        double sum;
    };
    // Sums of the 85 rows 360..780 nm. The CIE 1931 table rounded to four
    // decimals sums to 21.3729 (x-bar) and 21.3786 (z-bar); other 5 nm
    // tabulations in circulation carry 21.3727 and 21.3776.
    const Case cases[] = {
        {observer2Degree, 0, 21.3729},  {observer2Degree, 1, 21.3711},  {observer2Degree, 2, 21.3786},
        {observer10Degree, 0, 23.3294}, {observer10Degree, 1, 23.3324}, {observer10Degree, 2, 23.3344},
    };
    for (const Case& c : cases) {
        const MeasurementObserver& o = kMeasurementObservers[c.index];
        SCOPED_TRACE(std::string(o.name) + " component " + std::to_string(c.component));
        EXPECT_EQ(o.start, 360);
        EXPECT_EQ(o.end, 780);
        EXPECT_EQ(o.step, 5);
        double sum = 0;
        // (780 - 360) / 5 + 1 = 85 rows.
        for (int i = 0; i < 85; ++i)
            sum += o.values[i][c.component];
        // The tolerance is half a unit of the fourth decimal, so a single value wrong by 0.0001 is
        // enough to fail.
        EXPECT_NEAR(sum, c.sum, 5e-5);
    }
    EXPECT_STREQ(kMeasurementObservers[observer2Degree].name, "2");
    EXPECT_STREQ(kMeasurementObservers[observer10Degree].name, "10");
    // A sum does not depend on the order of the rows, so single rows are read as well to pin their
    // position. At 555 nm y-bar of the 2 degree observer has its maximum of 1.
    const float* two555 = observerAt(kMeasurementObservers[observer2Degree], 555);
    EXPECT_FLOAT_EQ(two555[0], 0.5121f);
    EXPECT_FLOAT_EQ(two555[1], 1.0f);
    EXPECT_FLOAT_EQ(two555[2], 0.0057f);
    const float* ten560 = observerAt(kMeasurementObservers[observer10Degree], 560);
    EXPECT_FLOAT_EQ(ten560[0], 0.7052f);
    EXPECT_FLOAT_EQ(ten560[1], 0.9973f);
    EXPECT_FLOAT_EQ(ten560[2], 0.0f);
}

TEST(CieTables, DeviateObserverAndTheCode11Lamp)
{
    struct Row {
        int nm;
        float dx, dy, dz;
    };
    // The values may be negative, unlike those of an ordinary observer table. 420 nm is row (420 -
    // 380) / 5 = 8.
    const Row rows[] = {{420, -0.0276f, -0.0021f, -0.1140f},
                        {460, 0.0263f, -0.0011f, 0.0976f},
                        {590, -0.0656f, -0.0196f, -0.0009f}};
    for (const Row& r : rows) {
        const float* v = cie::kCieDeviateObserver5nm[(r.nm - cie::kDeviateObserverStart) / 5];
        EXPECT_FLOAT_EQ(v[0], r.dx) << r.nm;
        EXPECT_FLOAT_EQ(v[1], r.dy) << r.nm;
        EXPECT_FLOAT_EQ(v[2], r.dz) << r.nm;
    }
    // The last 13 rows, 68 to 80, must all be zero in the three components.
    for (int nm = 720; nm <= 780; nm += 5)
        for (int k = 0; k < 3; ++k)
            EXPECT_EQ(cie::kCieDeviateObserver5nm[(nm - 380) / 5][k], 0.0f) << nm;

    // Code 11 is a lamp of its own, not the CIE F8: zero outside 375..735 nm.
    auto lamp = [](int nm) { return cie::kIlluminantCode11_5nm[(nm - cie::kCode11Start) / 5]; };
    // The zeros at 370 and 740 nm sit right next to the first and last values that are not zero,
    // so a shift by one row fails on one side or the other.
    EXPECT_EQ(lamp(370), 0.0f);
    EXPECT_FLOAT_EQ(lamp(375), 0.03f);
    EXPECT_FLOAT_EQ(lamp(460), 14.474f);
    EXPECT_FLOAT_EQ(lamp(735), 0.921f);
    EXPECT_EQ(lamp(740), 0.0f);
    EXPECT_EQ(lamp(1200), 0.0f);
}

// The 1 nm tables summed at 1 nm (A, D65) and the 5 nm D50 table summed at
// 5 nm give the ASTM E308 whites. This checks every value of the
// colour-matching functions and of these illuminants at once.
TEST(CieTables, SummedTablesGiveThePublishedWhites)
{
    struct Case {
        const char* name;
        const float* illuminant;
        int illuminantStart;
        // Step of the illuminant table, which is also the step of the summation. The observer
        // tables have a row for each nanometre in every case.
        int step;
        const float (*observer)[3];
        double x, z;
    };
    const Case cases[] = {
        {"A 2", cie::kIlluminantA1nm, 300, 1, cie::kCie1931Observer1nm, 109.850, 35.585},
        {"A 10", cie::kIlluminantA1nm, 300, 1, cie::kCie1964Observer1nm, 111.144, 35.200},
        {"D65 2", cie::kIlluminantD65_1nm, 300, 1, cie::kCie1931Observer1nm, 95.047, 108.883},
        {"D65 10", cie::kIlluminantD65_1nm, 300, 1, cie::kCie1964Observer1nm, 94.811, 107.304},
        {"D50 2", cie::kIlluminantD50_5nm, 300, 5, cie::kCie1931Observer1nm, 96.422, 82.521},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        double x = 0, y = 0, z = 0;
        // Starts where the observer tables do, at 360 nm; an earlier wavelength would give a
        // negative observer index.
        for (int nm = 360; nm <= 830; nm += c.step) {
            // The two tables are indexed differently: for the 5 nm D50 table, 365 nm is illuminant
            // row (365 - 300) / 5 = 13 but observer row 5.
            const double s = c.illuminant[(nm - c.illuminantStart) / c.step];
            const float* cmf = c.observer[nm - 360];
            x += s * cmf[0];
            y += s * cmf[1];
            z += s * cmf[2];
        }
        // The step appears in neither sum because it would cancel out in the ratio.
        EXPECT_NEAR(100 * x / y, c.x, 0.001);
        EXPECT_NEAR(100 * z / y, c.z, 0.001);
    }
}

TEST(CieTables, DaylightTablesFollowTheComponents)
{
    // The D tables are the daylight formula on S0, S1, S2 (the CIE rounds its
    // coefficients to three decimals, hence the small tolerance).
    struct Case {
        const char* name;
        const float* table;
        int start, count;
        // Nominal temperature times the ratio of the two radiation constants, for example 6503.6 K
        // for D65.
        double kelvin;
    };
    const Case cases[] = {
        {"D50", cie::kIlluminantD50_5nm, 300, 107, 5000 * 1.4388 / 1.4380},
        {"D55", cie::kIlluminantD55_5nm, 300, 107, 5500 * 1.4388 / 1.4380},
        {"D65", cie::kIlluminantD65_5nm, 300, 107, 6500 * 1.4388 / 1.4380},
        {"D75", cie::kIlluminantD75_5nm, 320, 93, 7500 * 1.4388 / 1.4380},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The formula's spectrum is read as starting at 300 nm in steps of 5, the widest range
        // among the tables compared.
        const Spectrum daylight = CIEColorimetry::daylightSpectrum(c.kelvin);
        for (int i = 0; i < c.count; ++i) {
            // Going through the wavelength aligns tables with different starts: row 0 of D75 is
            // 320 nm and belongs to sample 4 of the formula.
            const int nm = c.start + 5 * i;
            EXPECT_NEAR(c.table[i], daylight.sample((nm - 300) / 5), 0.03) << nm;
        }
        // All four are scaled to 100 at 560 nm, which is row 48 in D75 and row 52 in the others.
        // The tolerance is tighter here because this value is fixed by the scaling.
        EXPECT_NEAR(c.table[(560 - c.start) / 5], 100.0f, 1e-4);
    }
}
