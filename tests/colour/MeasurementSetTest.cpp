/*
 * Exercises the MeasurementSet operations with GoogleTest: creating and freeing a set, reading and
 * writing a sample's colour, editing the sample list, and building and copying the gamut table.
 * Tests that need samples allocate them first, then set the spaces and values by hand, because the
 * functions decide what to do from those fields. Samples are named after their starting index, so
 * a list of names shows which ones survived an edit and in what order. Colour conversions are
 * compared with lcms2 rather than with fixed numbers, apart from white and black. Most gamut table
 * expectations are cell positions worked out by hand from hue, lightness and saturation.
 */
#include "colour/IccSignature.h"
#include "colour/MeasurementSetOps.h"

#include "ColourTestHelpers.h"

#include <cstring>
#include <gtest/gtest.h>
#include <lcms2.h>
#include <string>
#include <vector>

namespace {

// A set on the stack that is released at the end of the test.
struct OwnedSet {
    MeasurementSet set;
    // Pass an OwnedSet by reference: a copy would hold the same samples and gamutTable pointers,
    // and both destructors would hand them to freeMeasurementSet.
    OwnedSet() { initMeasurementSet(&set); }
    ~OwnedSet() { freeMeasurementSet(&set); }
    MeasurementSet* operator->() { return &set; }
    MeasurementSet* get() { return &set; }
};

// Samples named "0", "1", ... with the given controls.
void fillNamed(OwnedSet& s, const std::vector<std::string>& controls)
{
    // A fatal assertion needs a void function and leaves only this helper, so the calling test
    // carries on after a failed allocation.
    ASSERT_EQ(allocSamples(s.get(), static_cast<int>(controls.size())), resultSuccess);
    for (size_t i = 0; i < controls.size(); ++i) {
        // The name records the starting position and stays with the sample when it is moved, which
        // is what names() later reads back.
        std::snprintf(s->samples[i].name, kSampleNameSize, "%zu", i);
        std::snprintf(s->samples[i].control, kSampleControlSize, "%s", controls[i].c_str());
        s->samples[i].sampleId = static_cast<int32_t>(i);
    }
}

// Reads exactly sampleCount entries, so a slot that still counts shows up even when its content is
// a leftover.
std::vector<std::string> names(const MeasurementSet* set)
{
    std::vector<std::string> out;
    for (int i = 0; i < set->sampleCount; ++i)
        out.emplace_back(set->samples[i].name);
    return out;
}

// Lab of an XYZ (0..100) and XYZ of a Lab, both against our D50 white (not
// lcms2's own, which differs in the fourth digit), as lcms2 computes them.
const cmsCIEXYZ kWhite = {0.96422, 1.0, 0.82521};

std::vector<double> lcmsLab(const float xyz[3])
{
    // Our XYZ puts white at Y = 100 and lcms2 expects Y = 1, so 96.422 goes in as 0.96422. lcmsXYZ
    // scales the result back the other way.
    const cmsCIEXYZ in = {xyz[0] / 100.0, xyz[1] / 100.0, xyz[2] / 100.0};
    cmsCIELab lab;
    cmsXYZ2Lab(&kWhite, &lab, &in);
    return {lab.L, lab.a, lab.b};
}

std::vector<double> lcmsXYZ(const float lab[3])
{
    const cmsCIELab in = {lab[0], lab[1], lab[2]};
    cmsCIEXYZ xyz;
    cmsLab2XYZ(&kWhite, &xyz, &in);
    return {xyz.X * 100.0, xyz.Y * 100.0, xyz.Z * 100.0};
}

} // namespace

TEST(MeasurementSet, InitGivesAnEmptySet)
{
    MeasurementSet set;
    // Filling the struct with non-zero bytes first makes a field that initMeasurementSet forgets
    // fail the checks below, instead of passing on memory that happened to be zero.
    std::memset(&set, 0x5A, sizeof set);
    EXPECT_EQ(initMeasurementSet(&set), &set);
    EXPECT_EQ(set.sampleCount, 0);
    EXPECT_EQ(set.deviceSpace, sigNone);
    EXPECT_EQ(set.measurementSpace, sigNone);
    EXPECT_EQ(set.deviceChannels, 0);
    EXPECT_EQ(set.measurementChannels, 0);
    EXPECT_FALSE(set.hasSpectra);
    EXPECT_EQ(set.samples, nullptr);
    EXPECT_EQ(set.gamutTable, nullptr);
    EXPECT_EQ(set.extraKeywordCount, 0);
    // Freeing must also work on a set that never got any samples or a table.
    freeMeasurementSet(&set);
}

TEST(MeasurementSet, AllocatedSamplesAreCleared)
{
    OwnedSet s;
    ASSERT_EQ(allocSamples(s.get(), 3), resultSuccess);
    ASSERT_EQ(s->sampleCount, 3);
    const MeasurementSample zero{};
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(std::memcmp(&s->samples[i], &zero, sizeof zero), 0) << "sample " << i;
}

// Where a sample's colour comes from, by the set's spaces and spectra flag.
// The stored Lab and XYZ disagree on purpose, so every route is visible.
TEST(MeasurementSet, AccessorsFindTheColourWhereTheSetKeepsIt)
{
    // Stored means the sample's own triple comes back unchanged, Converted that it is calculated
    // from the other triple, and NoColour that the call fails with errNoColorimetry.
    enum Route { Stored, Converted, NoColour };
    struct Case {
        const char* name;
        uint32_t device, measurement;
        bool spectra;
        Route lab, xyz;
    };
    // The rows fix an order of precedence. Spectra come first and make both triples count as
    // stored, then a Lab or XYZ device space, then the measurement space. The last row shows the
    // second step: with a Lab device space the stored Lab is returned although the measurement
    // space is XYZ. LCh as measurement space gives no colour at all.
    const Case cases[] = {
        {"RGB with XYZ", sigRGB, sigXYZ, false, Converted, Stored},
        {"RGB with Lab", sigRGB, sigLab, false, Stored, Converted},
        {"Lab reference", sigLab, sigNone, false, Stored, Converted},
        {"XYZ reference", sigXYZ, sigNone, false, Converted, Stored},
        {"RGB only", sigRGB, sigNone, false, NoColour, NoColour},
        {"CMYK with LCh", sigCMYK, sigLch, false, NoColour, NoColour},
        {"spectra win over RGB only", sigRGB, sigNone, true, Stored, Stored},
        {"spectra win over an XYZ reference", sigXYZ, sigNone, true, Stored, Stored},
        {"Lab reference with XYZ measurement", sigLab, sigXYZ, false, Stored, Converted},
    };
    const float storedLab[3] = {50.0f, 10.0f, -20.0f};
    const float storedXYZ[3] = {20.0f, 30.0f, 40.0f};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        OwnedSet s;
        // Two samples with the colour in the second: an accessor that ignored its index would read
        // the zeros of sample 0 and fail.
        ASSERT_EQ(allocSamples(s.get(), 2), resultSuccess);
        s->deviceSpace = c.device;
        s->measurementSpace = c.measurement;
        s->hasSpectra = c.spectra;
        std::copy(storedLab, storedLab + 3, s->samples[1].Lab);
        std::copy(storedXYZ, storedXYZ + 3, s->samples[1].XYZ);

        // -7 matches no stored or converted value here, so it shows whether the call wrote to the
        // output.
        float lab[3] = {-7, -7, -7};
        const ResultCode labRc = getSampleLab(s.get(), 1, lab);
        if (c.lab == NoColour) {
            EXPECT_EQ(labRc, errNoColorimetry) << resultCodeName(labRc);
            EXPECT_EQ(lab[0], -7) << "nothing written on failure";
        } else {
            ASSERT_EQ(labRc, resultSuccess) << resultCodeName(labRc);
            // A stored triple must match exactly, hence tolerance 0, while a converted one may
            // differ from lcms2 by rounding.
            if (c.lab == Stored)
                EXPECT_TRUE(triplesNear(lab, storedLab, 0));
            else
                EXPECT_TRUE(triplesNear(lab, lcmsLab(storedXYZ), 1e-3));
        }

        float xyz[3] = {-7, -7, -7};
        const ResultCode xyzRc = getSampleXYZ(s.get(), 1, xyz);
        if (c.xyz == NoColour) {
            EXPECT_EQ(xyzRc, errNoColorimetry) << resultCodeName(xyzRc);
            EXPECT_EQ(xyz[0], -7);
        } else {
            ASSERT_EQ(xyzRc, resultSuccess) << resultCodeName(xyzRc);
            if (c.xyz == Stored)
                EXPECT_TRUE(triplesNear(xyz, storedXYZ, 0));
            else
                EXPECT_TRUE(triplesNear(xyz, lcmsXYZ(storedLab), 1e-3));
        }

        // The nearest indices on either side of the valid 0..1. The sets without colour expect
        // errIndexRange here too, so the index has to be checked before the colour route.
        for (int bad : {-1, 2}) {
            SCOPED_TRACE(bad);
            float out[3] = {-7, -7, -7};
            EXPECT_EQ(getSampleLab(s.get(), bad, out), errIndexRange);
            EXPECT_EQ(getSampleXYZ(s.get(), bad, out), errIndexRange);
            EXPECT_EQ(setSampleLab(s.get(), bad, storedLab), errIndexRange);
            EXPECT_EQ(out[0], -7);
        }
    }
}

TEST(MeasurementSet, SetSampleLabStoresLabAndItsXYZ)
{
    OwnedSet s;
    ASSERT_EQ(allocSamples(s.get(), 1), resultSuccess);
    s->deviceSpace = sigRGB;
    const float lab[3] = {100.0f, 0.0f, 0.0f};
    // RGB alone, with no measurement space and no spectra, gives the set no place for colour, so
    // the write is refused just as a read would be.
    EXPECT_EQ(setSampleLab(s.get(), 0, lab), errNoColorimetry);

    s->measurementSpace = sigXYZ;
    ASSERT_EQ(setSampleLab(s.get(), 0, lab), resultSuccess);
    EXPECT_TRUE(triplesNear(s->samples[0].Lab, lab, 0));
    // L = 100 with a = b = 0 is the white point itself, so the XYZ must be kWhite times 100.
    const float d50[3] = {96.422f, 100.0f, 82.521f};
    EXPECT_TRUE(triplesNear(s->samples[0].XYZ, d50, 1e-3));
}

TEST(MeasurementSet, RemoveIgnoredSamplesKeepsTheOthersInOrder)
{
    OwnedSet s;
    fillNamed(s, {"I", "N", "I", "LC", "IX", ""});
    ASSERT_EQ(removeIgnoredSamples(s.get()), resultSuccess);
    // Samples 0, 2 and 4 go. "IX" is dropped along with "I", so the control need not equal "I"
    // exactly, while "LC" and an empty control stay.
    EXPECT_EQ(names(s.get()), (std::vector<std::string>{"1", "3", "5"}));

    OwnedSet empty;
    // A set that is empty beforehand is an error, but one that becomes empty through the removal
    // is a success with a count of 0.
    EXPECT_EQ(removeIgnoredSamples(empty.get()), errEmptySet);

    OwnedSet allIgnored;
    fillNamed(allIgnored, {"I", "I"});
    EXPECT_EQ(removeIgnoredSamples(allIgnored.get()), resultSuccess);
    EXPECT_EQ(allIgnored->sampleCount, 0);
}

TEST(MeasurementSet, TransposeTurnsColumnsIntoRows)
{
    struct Case {
        int a, b;
        std::vector<std::string> expected;
    };
    // Samples listed column by column (b per column) come out in rows of a.
    const Case cases[] = {
        {3, 2, {"0", "2", "4", "1", "3", "5"}},
        {2, 3, {"0", "3", "1", "4", "2", "5"}},
        {6, 1, {"0", "1", "2", "3", "4", "5"}},
        {1, 6, {"0", "1", "2", "3", "4", "5"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.a) + "x" + std::to_string(c.b));
        OwnedSet s;
        fillNamed(s, {"N", "N", "N", "N", "N", "N"});
        // Output row r, column c takes input c * b + r. For 3x2 the input columns are (0,1),
        // (2,3), (4,5); row 0 reads 0, 2, 4 and row 1 reads 1, 3, 5. A grid one sample wide in
        // either direction leaves the order alone.
        ASSERT_EQ(transposeSamples(s.get(), c.a, c.b), resultSuccess);
        EXPECT_EQ(names(s.get()), c.expected);
    }
}

TEST(MeasurementSet, TransposeRefusesACountThatIsNotTheGrid)
{
    // A reference file with fewer patches than the grid must not be walked past its end.
    for (auto grid : {std::pair{3, 3}, std::pair{2, 2}, std::pair{0, 5}, std::pair{-2, -3}}) {
        // The grids ask for too many samples (9), too few (4) and none. -2 x -3 gives 6, the real
        // count, so comparing the product alone would let it through.
        SCOPED_TRACE(std::to_string(grid.first) + "x" + std::to_string(grid.second));
        OwnedSet s;
        fillNamed(s, {"N", "N", "N", "N", "N", "N"});
        // Kept to show that a refusal leaves the array itself in place, not merely an equal copy
        // of it.
        const MeasurementSample* before = s->samples;
        EXPECT_EQ(transposeSamples(s.get(), grid.first, grid.second), errCountMismatch);
        EXPECT_EQ(s->samples, before);
        EXPECT_EQ(names(s.get()), (std::vector<std::string>{"0", "1", "2", "3", "4", "5"}));
    }
}

TEST(MeasurementSet, DeleteAndRemoveShiftTheLaterSamples)
{
    OwnedSet s;
    fillNamed(s, {"N", "N", "N", "N"});
    // Unlike removeSampleAt below, deleteSample lowers sampleCount itself.
    deleteSample(s.get(), 1);
    EXPECT_EQ(names(s.get()), (std::vector<std::string>{"0", "2", "3"}));
    deleteSample(s.get(), 3); // out of range: nothing happens
    EXPECT_EQ(s->sampleCount, 3);

    removeSampleAt(s.get(), 0, 3); // the caller adjusts the count
    EXPECT_EQ(s->sampleCount, 3);
    // 0, 2, 3 becomes 2, 3, 3: the later samples move down one place, and the last slot keeps its
    // old content until the caller lowers the count.
    EXPECT_EQ(names(s.get()), (std::vector<std::string>{"2", "3", "3"}));
    removeSampleAt(s.get(), 2, 3); // the last one: nothing to move
    EXPECT_EQ(names(s.get()), (std::vector<std::string>{"2", "3", "3"}));
}

TEST(MeasurementSet, ResizeKeepsSamplesAndGivesNewOnesTheSpectralRange)
{
    OwnedSet s;
    fillNamed(s, {"N", "N", "N", "N"});
    s->hasSpectra = true;
    for (int i = 0; i < 4; ++i) {
        s->samples[i].spectrum.start = 380;
        s->samples[i].spectrum.end = 730;
        s->samples[i].spectrum.step = 10;
    }
    ASSERT_EQ(resizeSamples(s.get(), 5), resultSuccess);
    ASSERT_EQ(s->sampleCount, 5);
    // The added sample has an empty name; the checks below show that it still takes over the 380
    // to 730 by 10 range of the others.
    EXPECT_EQ(names(s.get()), (std::vector<std::string>{"0", "1", "2", "3", ""}));
    EXPECT_EQ(s->samples[4].spectrum.start, 380);
    EXPECT_EQ(s->samples[4].spectrum.end, 730);
    EXPECT_EQ(s->samples[4].spectrum.step, 10);

    // Shrinking cuts from the end, so the first two samples keep their names and order.
    ASSERT_EQ(resizeSamples(s.get(), 2), resultSuccess);
    EXPECT_EQ(names(s.get()), (std::vector<std::string>{"0", "1"}));
}

TEST(MeasurementSet, RecomputeLabFromXYZNeedsXYZ)
{
    OwnedSet s;
    EXPECT_EQ(recomputeLabFromXYZ(s.get()), errEmptySet);
    ASSERT_EQ(allocSamples(s.get(), 2), resultSuccess);
    const float white[3] = {96.422f, 100.0f, 82.521f};
    std::copy(white, white + 3, s->samples[0].XYZ);
    s->samples[0].XYZ[0] = -1.0f; // the reader's marker of a set without XYZ
    // Samples exist here, yet a negative X in the first one gives the same errEmptySet as a set
    // with no samples.
    EXPECT_EQ(recomputeLabFromXYZ(s.get()), errEmptySet);

    std::copy(white, white + 3, s->samples[0].XYZ);
    ASSERT_EQ(recomputeLabFromXYZ(s.get()), resultSuccess);
    // Sample 1 still has the zero XYZ from allocSamples. Black lies on the linear part of the Lab
    // formula, where L = 116 * 16/116 - 16 = 0; a plain cube root would give -16.
    const float labWhite[3] = {100.0f, 0.0f, 0.0f}, labBlack[3] = {0.0f, 0.0f, 0.0f};
    EXPECT_TRUE(triplesNear(s->samples[0].Lab, labWhite, 1e-3));
    EXPECT_TRUE(triplesNear(s->samples[1].Lab, labBlack, 1e-3));
}

namespace {

// Channels beyond the given list keep the zeros from allocSamples. The list must not be longer
// than the device array, as nothing checks it.
void setDevice(MeasurementSample& s, std::initializer_list<float> values)
{
    int i = 0;
    for (float v : values)
        s.device[i++] = v;
}

// Unknown cells hold -1. A 0 counts as filled, because it is the genuine saturation of a neutral
// colour.
int filledCells(const float* table)
{
    int n = 0;
    for (int i = 0; i < kGamutTableSize; ++i)
        n += table[i] >= 0 ? 1 : 0;
    return n;
}

} // namespace

TEST(GamutTable, RefusesSetsItCannotBuildFrom)
{
    OwnedSet empty;
    // A usable device space is set so that the missing samples are the reason for the refusal.
    empty->deviceSpace = sigRGB;
    EXPECT_EQ(buildGamutTable(empty.get()), errEmptySet);

    // CMY is refused although it is a device space; the sets that build in these tests are RGB and
    // CMYK.
    for (uint32_t space : {sigCMY, sigLab, sigNone}) {
        OwnedSet s;
        fillNamed(s, {"N"});
        s->deviceSpace = space;
        EXPECT_EQ(buildGamutTable(s.get()), errWrongColorSpace);
        EXPECT_EQ(s->gamutTable, nullptr);
    }
}

TEST(GamutTable, CellRules)
{
    // Pure red: hue 0, lightness 127/255 -> row round(49.8 * 0.2) = 10, saturation 100.
    OwnedSet one;
    fillNamed(one, {"N"});
    one->deviceSpace = sigRGB;
    setDevice(one->samples[0], {255, 0, 0});
    ASSERT_EQ(buildGamutTable(one.get()), resultSuccess);
    EXPECT_EQ(filledCells(one->gamutTable), 1) << "one sample, no neighbour to interpolate to";
    EXPECT_EQ(one->gamutTable[10 * kGamutTableColumns + 0], 100.0f);

    // Two samples in one row: cells between them are interpolated, the
    // cells outside them stay unknown. Red (hue 0, saturation 100) and a dull
    // cyan of the same lightness (hue 127 of 255 -> 49.8 -> column 25,
    // saturation 127 of 255 -> 50).
    OwnedSet two;
    fillNamed(two, {"N", "N"});
    two->deviceSpace = sigRGB;
    setDevice(two->samples[0], {255, 0, 0});
    // Maximum 191 plus minimum 64 is 255, the same sum as for pure red, so both samples have
    // lightness 127 and share row 10.
    setDevice(two->samples[1], {64, 191, 191});
    ASSERT_EQ(buildGamutTable(two.get()), resultSuccess);
    const float* row = two->gamutTable + 10 * kGamutTableColumns;
    ASSERT_GE(row[0], 0.0f);
    // Finds the rightmost filled cell, the far end of the interpolated stretch.
    int last = 0;
    for (int k = 1; k < kGamutTableColumns; ++k)
        if (row[k] >= 0)
            last = k;
    ASSERT_EQ(last, 25);
    const float vLast = row[last];
    EXPECT_EQ(vLast, 50.0f);
    // From 100 at column 0 to 50 at column 25 the value falls by 2 per column, so column 10 must
    // hold 80.
    for (int k = 0; k <= last; ++k)
        EXPECT_NEAR(row[k], 100.0f + k * (vLast - 100.0f) / last, 1e-4) << "column " << k;
    for (int k = last + 1; k < kGamutTableColumns; ++k)
        EXPECT_EQ(row[k], -1.0f) << "column " << k;
    // Columns 0 to 25 make 26 cells, so no other row may have been filled.
    EXPECT_EQ(filledCells(two->gamutTable), last + 1);

    // A later sample in the same cell overwrites an earlier one.
    OwnedSet same;
    fillNamed(same, {"N", "N"});
    same->deviceSpace = sigRGB;
    setDevice(same->samples[0], {255, 0, 0});
    // 250 + 5 is again 255, so lightness and hue match pure red and the cell is the same. Its
    // lower saturation must still replace the 100, which shows that the last sample wins and not
    // the largest value.
    setDevice(same->samples[1], {250, 5, 5});
    ASSERT_EQ(buildGamutTable(same.get()), resultSuccess);
    EXPECT_EQ(filledCells(same->gamutTable), 1);
    EXPECT_EQ(same->gamutTable[10 * kGamutTableColumns], 96.0f); // 245*255/255 = 245 -> 96.08 -> 96
}

TEST(GamutTable, CmykAndOutOfRangeDeviceValuesStayInTheTable)
{
    // Paper white of a CMYK set: no colourant, lightness 100 -> the last row.
    OwnedSet s;
    fillNamed(s, {"N", "N", "N"});
    s->deviceSpace = sigCMYK;
    setDevice(s->samples[0], {0, 0, 0, 0});
    setDevice(s->samples[1], {-1, -1, -1, -1}); // unset values must not wrap to dark
    // CMYK values run to 100 rather than 255. This one lands in the same cell as RGB 255, 0, 0:
    // row 10, column 0, saturation 100.
    setDevice(s->samples[2], {0, 100, 100, 0}); // red
    ASSERT_EQ(buildGamutTable(s.get()), resultSuccess);
    EXPECT_EQ(s->gamutTable[20 * kGamutTableColumns + 0], 0.0f);
    EXPECT_EQ(s->gamutTable[10 * kGamutTableColumns + 0], 100.0f);
    // Three samples fill two cells because the unset one falls on paper white with sample 0.
    // Wrapped to dark, it would have landed in another row.
    EXPECT_EQ(filledCells(s->gamutTable), 2);
}

TEST(GamutTable, CopyRebuildsTheTableFromItsOwnSamples)
{
    OwnedSet source;
    fillNamed(source, {"N", "N"});
    source->deviceSpace = sigRGB;
    setDevice(source->samples[0], {255, 0, 0});
    setDevice(source->samples[1], {0, 0, 255});
    ASSERT_EQ(buildGamutTable(source.get()), resultSuccess);
    // The snapshot has to be taken before the fill below, since it is the expected content of the
    // copy's table.
    std::vector<float> fresh(source->gamutTable, source->gamutTable + kGamutTableSize);
    // If the copy took over the table's values instead of rebuilding them from the samples, 42
    // would show up in the comparison.
    std::fill(source->gamutTable, source->gamutTable + kGamutTableSize, 42.0f); // stale bytes

    OwnedSet copy;
    // Gives the destination values of its own before the copy, so the last checks can tell whether
    // they were kept or overwritten.
    std::snprintf(copy->channelNames[0], kChannelNameSize, "%s", "mine");
    copy->extraKeywordCount = 2;
    ASSERT_EQ(copyMeasurementSet(source.get(), copy.get()), resultSuccess);
    ASSERT_NE(copy->gamutTable, nullptr);
    // Each set is freed by its own OwnedSet, so the table and, below, the samples must be separate
    // allocations.
    EXPECT_NE(copy->gamutTable, source->gamutTable);
    EXPECT_EQ(std::vector<float>(copy->gamutTable, copy->gamutTable + kGamutTableSize), fresh);
    EXPECT_EQ(names(copy.get()), names(source.get()));
    EXPECT_NE(copy->samples, source->samples);
    EXPECT_EQ(copy->deviceSpace, sigRGB);
    EXPECT_STREQ(copy->channelNames[0], "mine") << "the destination keeps its own channel names";
    EXPECT_EQ(copy->extraKeywordCount, 2);
}
