// The byte work of a rebuild on its own: which lookup tables are accepted
// for editing (one good table of the engine, broken one way per case), where
// a corrected table goes, when the profile ID is stamped, and DCP map patches
// in either byte order with the other entries kept.
#include "tests/engine/IccProfileChecks.h"
#include "tests/views/CorrectionFixtures.h"
#include "views/ProfileRebuildDcp.h"

#include "engine/PerceptualReferenceMedium.h"
#include "framework/tSRO_ColorProfileDCP.h"

#include <gtest/gtest.h>

using namespace corrections;

namespace {

QByteArray a2b1Of(const QByteArray& profile)
{
    IccA2BPlaces places;
    return locateA2BTags(profile, places) ? profile.mid(int(places.a2b1Offset), int(places.a2b1Size)) : QByteArray();
}

QByteArray withBytes(QByteArray bytes, size_t at, const QByteArray& replacement)
{
    bytes.replace(int(at), replacement.size(), replacement);
    return bytes;
}

// A big-endian DCP written by hand: camera model, calibration illuminant, a
// tag this program does not know, and a 2 x 2 x 1 map whose hue shifts are
// 0, 10 (hue 0) and 20, 30 (hue 180) along the saturation.
QByteArray bigEndianDcp()
{
    QByteArray out = "MMCR";
    auto u16 = [](QByteArray& b, uint16_t v) { b += char(v >> 8); b += char(v & 0xFF); };
    auto u32 = [&](QByteArray& b, uint32_t v) { u16(b, uint16_t(v >> 16)); u16(b, uint16_t(v & 0xFFFF)); };
    auto f32 = [&](QByteArray& b, float f) { uint32_t v; std::memcpy(&v, &f, 4); u32(b, v); };
    const int entries = 5;
    const uint32_t data = 8 + 2 + 12 * entries + 4;
    QByteArray values, model = QByteArray("BE cam", 7), unknown, dims, map;
    u32(unknown, 0x01020304);
    u32(unknown, 0x05060708);
    for (uint32_t d : {2u, 2u, 1u})
        u32(dims, d);
    for (float shift : {0.0f, 10.0f, 20.0f, 30.0f}) {
        f32(map, shift);
        f32(map, 1.0f);
        f32(map, 1.0f);
    }
    u32(out, 8);
    u16(out, entries);
    auto entry = [&](uint16_t tag, uint16_t type, uint32_t count, const QByteArray& value) {
        u16(out, tag);
        u16(out, type);
        u32(out, count);
        if (value.size() <= 4) {
            out += value.leftJustified(4, '\0');
        } else {
            u32(out, data + uint32_t(values.size()));
            values += value;
        }
    };
    QByteArray illuminant;
    u16(illuminant, 21);
    entry(50708, 2, 7, model);
    entry(50778, 3, 1, illuminant);
    entry(50937, 4, 3, dims);
    entry(50938, 11, 12, map);
    entry(51111, 4, 2, unknown);
    u32(out, 0);
    return out + values;
}

// The engine's writer makes an 'mft2' profile of its default (empty) grid,
// with input tables that change nothing.
QByteArray engineProfile()
{
    ModelOwner o;
    IccWriter w;
    o.model.deviceSpace = sigRGB;
    o.model.connectionSpace = sigLab;
    o.model.profileClass = iccSignature("scnr");
    o.model.a2b0Lut.type = iccSignature("mft2");
    o.model.a2b0AllocGrid = 1;
    std::strcpy(o.model.description, "identity");
    if (InitIccWriter(&w, &o.model, false) != kEngineOk)
        return QByteArray();
    QByteArray profile(int(kIccImageSize), '\0');
    uint32_t size = uint32_t(profile.size());
    if (WriteIccProfile(&w, nullptr, iccSignature("tSRO"), "c", nullptr, nullptr, false, false, false,
                        reinterpret_cast<uint8_t*>(profile.data()), &size)
        != kEngineOk)
        return QByteArray();
    profile.truncate(int(size));
    return profile;
}

} // namespace

TEST(ProfileRebuildBytes, OnlyTablesTheCorrectionsCanEditAreAccepted)
{
    // The same grid written as 'mAB ' gives the second good table.
    const QByteArray profile = engineProfile();
    ASSERT_FALSE(profile.isEmpty());
    const QByteArray mft2 = a2b1Of(profile);
    const QByteArray mab = a2b1Of(mabProfileFromMft2(profile));
    ASSERT_FALSE(mft2.isEmpty());
    ASSERT_FALSE(mab.isEmpty());
    const size_t grid = be32(mab, 24), aCurves = be32(mab, 28);

    const struct {
        const char* name;
        QByteArray table;
        bool accepted;
    } cases[] = {
        {"'mft2' of the engine", mft2, true},
        {"'mAB ' of the engine", mab, true},
        {"'mft2' with four inputs", withBytes(mft2, 8, QByteArray(1, '\4')), false},
        {"'mft2' with two outputs", withBytes(mft2, 9, QByteArray(1, '\2')), false},
        {"'mft2' with one grid point", withBytes(mft2, 10, QByteArray(1, '\1')), false},
        {"'mft2' output tables cut off", mft2.left(mft2.size() - 4), false},
        {"'mAB ' with an 8-bit grid", withBytes(mab, grid + 16, QByteArray(1, '\1')), false},
        {"'mAB ' with grid points differing by input", withBytes(mab, grid + 1, QByteArray(1, '\5')), false},
        {"'mAB ' without a grid", withBytes(mab, 24, QByteArray(4, '\0')), false},
        {"'mAB ' A curves cut off", mab.left(int(aCurves) + 3 * 524 - 4), false},
        {"'mAB ' A curve of another type", withBytes(mab, aCurves, "sf32"), false},
        {"'mBA ' table", withBytes(mab, 0, "mBA "), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        IccClutLayout layout;
        EXPECT_EQ(readClutLayout(c.table, layout), c.accepted);
        if (!c.accepted)
            continue;
        EXPECT_EQ(layout.gridValueCount, size_t(layout.gridPoints * layout.gridPoints * layout.gridPoints * 3));
        // Reading and writing back the grid changes nothing.
        QByteArray copy = c.table;
        writeClutGrid(copy, layout, readClutGrid(c.table, layout));
        EXPECT_EQ(copy, c.table);
    }
}

TEST(ProfileRebuildBytes, DeviceRampsFollowTheInputCurvesIntoTheGrid)
{
    const QByteArray profile = engineProfile();
    ASSERT_FALSE(profile.isEmpty());
    const QByteArray mft2 = a2b1Of(profile);
    const QByteArray mab = a2b1Of(mabProfileFromMft2(profile));
    // The second input table of the 'mft2' squares its input.
    QByteArray squaring = mft2;
    const int entries = int(be16(mft2, 48));
    ASSERT_GE(entries, 2);
    for (int i = 0; i < entries; ++i) {
        const double x = double(i) / (entries - 1);
        const auto v = uint16_t(std::lround(x * x * 65535.0));
        const int at = 52 + 2 * (entries + i);
        squaring[at] = char(v >> 8);
        squaring[at + 1] = char(v & 0xFF);
    }
    const struct {
        const char* name;
        QByteArray table;
        bool squared;
    } cases[] = {{"'mft2' of the engine", mft2, false},
                 {"'mAB ' of the engine", mab, false},
                 {"'mft2' squaring its second input", squaring, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        IccClutLayout layout;
        ASSERT_TRUE(readClutLayout(c.table, layout));
        std::vector<std::array<double, 3>> ramp;
        const double neutral[3] = {1, 1, 1};
        ASSERT_TRUE(deviceRampInGrid(c.table, layout, 256, neutral, ramp));
        ASSERT_EQ(ramp.size(), 256u);
        const double last = layout.gridPoints - 1;
        for (int v : {0, 51, 128, 255}) {
            const double x = v / 255.0;
            EXPECT_NEAR(ramp[size_t(v)][0], x * last, 1e-3) << v;
            EXPECT_NEAR(ramp[size_t(v)][1], (c.squared ? x * x : x) * last, 2e-3) << v;
            EXPECT_NEAR(ramp[size_t(v)][2], x * last, 1e-3) << v;
        }
        // The ray to a secondary: its channels follow their curves, the
        // third stays at device black.
        const double yellow[3] = {0.5, 1, 0};
        ASSERT_TRUE(deviceRampInGrid(c.table, layout, 256, yellow, ramp));
        const double x = 128 / 255.0;
        EXPECT_NEAR(ramp[128][0], x * 0.5 * last, 1e-3);
        EXPECT_NEAR(ramp[128][1], (c.squared ? x * x : x) * last, 2e-3);
        EXPECT_NEAR(ramp[128][2], 0.0, 1e-3);
    }
}

TEST(ProfileRebuildBytes, CorrectedTableGoesIntoBothPlacesAndTheIdFollowsTheVersion)
{
    // Header, then A2B0 of 12 bytes (larger than the table) and A2B1 of 8.
    QByteArray profile(160, '\0');
    const QByteArray table = "ABCDEFGH";
    IccA2BPlaces places{128, 12, 140, 8};
    ASSERT_TRUE(placeA2BTable(profile, places, table));
    EXPECT_EQ(profile.mid(128, 12), table + QByteArray(4, '\0'));
    EXPECT_EQ(profile.mid(140, 8), table);

    QByteArray small(160, 'x');
    ASSERT_TRUE(placeA2BTable(small, IccA2BPlaces{128, 4, 140, 8}, table));
    EXPECT_EQ(small.mid(128, 4), "xxxx") << "an A2B0 place too small for the table is left alone";
    EXPECT_FALSE(placeA2BTable(small, IccA2BPlaces{128, 8, 156, 8}, table)) << "A2B1 past the end";
    EXPECT_FALSE(placeA2BTable(small, IccA2BPlaces{128, 8, 140, 9}, table)) << "A2B1 of another size";

    const struct {
        const char* name;
        char version;
        bool hadId;
        bool stamped;
    } cases[] = {{"version 4", 4, false, true}, {"version 2 without ID", 2, false, false},
                 {"version 2 with an ID", 2, true, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QByteArray p(200, '\x11');
        p[8] = c.version;
        p.replace(84, 16, QByteArray(16, c.hadId ? '\x5a' : '\0'));
        renewProfileId(p);
        EXPECT_EQ(p.mid(84, 16), c.stamped ? md5sumProfileId(p) : QByteArray(16, '\0'));
    }
}

// A version-4 profile's perceptual table with a place of its own gets the
// corrected table referred to the perceptual reference medium; a profile
// whose two tags share one place, or of version 2, gets the table as it is.
TEST(ProfileRebuildBytes, PerceptualPlaceOfAVersion4ProfileGetsTheTableReferred)
{
    const QByteArray table = a2b1Of(engineProfile());
    ASSERT_FALSE(table.isEmpty());
    QByteArray referred = table;
    ASSERT_TRUE(referTableToPerceptualMedium(reinterpret_cast<uint8_t*>(referred.data()), size_t(referred.size()),
                                             sigLab));
    const int n = table.size();
    const struct {
        const char* name;
        char version;
        bool onePlace;
        bool referred;
    } cases[] = {
        {"version 4, a place each", 4, false, true},
        {"version 4, one place", 4, true, false},
        {"version 2, a place each", 2, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QByteArray profile(128 + 2 * n, '\0');
        profile[8] = c.version;
        profile.replace(20, 4, "Lab ");
        const IccA2BPlaces places{128, uint32_t(n), c.onePlace ? 128u : uint32_t(128 + n), uint32_t(n)};
        ASSERT_TRUE(placeA2BTable(profile, places, table));
        EXPECT_EQ(profile.mid(int(places.a2b1Offset), n), table);
        EXPECT_TRUE(profile.mid(128, n) == (c.referred ? referred : table));
    }
}

TEST(ProfileRebuildBytes, DcpMapPatchKeepsByteOrderAndEveryOtherEntry)
{
    const QByteArray original = bigEndianDcp();
    std::unique_ptr<tSRO_ColorProfileDCP> before(tSRO_ColorProfileDCP::createFromData(original));
    ASSERT_TRUE(before && before->isValid());
    ASSERT_EQ(before->hueSatMap1().size(), 12u) << "the hand-made file reads";

    // A new map 2 of 4 x 3 x 1: map 1 is resampled, hue around the circle.
    std::vector<float> map2(4 * 3 * 1 * 3, 1.0f);
    map2[0] = 7.0f;
    QByteArray patched;
    ASSERT_TRUE(patchDcpHueSatMaps(original, {4, 3, 1}, {}, map2, patched));
    EXPECT_TRUE(patched.startsWith("MMCR"));

    std::unique_ptr<tSRO_ColorProfileDCP> after(tSRO_ColorProfileDCP::createFromData(patched));
    ASSERT_TRUE(after && after->isValid());
    EXPECT_EQ(after->cameraModel(), "BE cam");
    EXPECT_EQ(after->calibrationIlluminant1(), 21u);
    EXPECT_EQ(after->hueSatMapDims(), (std::vector<uint32_t>{4, 3, 1}));
    ASSERT_EQ(after->hueSatMap1().size(), 36u);
    const double shifts[4][3] = {{0, 5, 10}, {10, 15, 20}, {20, 25, 30}, {10, 15, 20}};
    for (int h = 0; h < 4; ++h)
        for (int s = 0; s < 3; ++s)
            EXPECT_NEAR(after->hueSatMap1()[size_t((h * 3 + s) * 3)], shifts[h][s], 1e-6) << h << " " << s;
    EXPECT_EQ(after->hueSatMap2()[0], 7.0);

    const auto entries = dcpEntryList(patched);
    const auto was = dcpEntries(original);
    for (size_t i = 1; i < entries.size(); ++i)
        EXPECT_LT(entries[i - 1].first, entries[i].first) << "ascending tags";
    for (int tag : {50708, 50778, 51111})
        EXPECT_EQ(dcpEntries(patched).at(tag), was.at(tag)) << tag;

    // Only map 2 given again, now with the dimensions map 1 already has: map 1 untouched.
    QByteArray again;
    ASSERT_TRUE(patchDcpHueSatMaps(original, {2, 2, 1}, {}, std::vector<float>(12, 0.5f), again));
    EXPECT_EQ(dcpEntries(again).at(50938), was.at(50938));

    const struct {
        const char* name;
        QByteArray bytes;
        std::vector<int> dims;
        std::vector<float> map;
    } refused[] = {
        {"not a DCP", QByteArray("II*\0\10\0\0\0", 8), {4, 3, 1}, map2},
        {"one saturation division", original, {4, 1, 1}, std::vector<float>(12, 1.0f)},
        {"map of another size", original, {4, 3, 1}, std::vector<float>(35, 1.0f)},
        {"directory past the end", original.left(20), {4, 3, 1}, map2},
    };
    for (const auto& c : refused) {
        SCOPED_TRACE(c.name);
        QByteArray out = "untouched";
        EXPECT_FALSE(patchDcpHueSatMaps(c.bytes, c.dims, c.map, {}, out));
        EXPECT_EQ(out, "untouched");
    }
}
