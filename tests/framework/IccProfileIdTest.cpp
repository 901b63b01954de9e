/*
 * Checks the profile ID computed over ICC bytes in three ways: against lcms2's own digest, by
 * changing single bytes to see which ones count, and with input too short to hold a header. The
 * functions under test work on serialised bytes, so lcms2 profiles first go through savedProfile.
 */
#include "framework/IccProfileId.h"

#include <gtest/gtest.h>
#include <lcms2.h>

#include <memory>

namespace {

using ProfileHandle = std::unique_ptr<void, decltype(&cmsCloseProfile)>;

QByteArray savedProfile(cmsHPROFILE h)
{
    cmsUInt32Number size = 0;
    // Without a buffer the call only reports the size that the second call needs.
    EXPECT_TRUE(cmsSaveProfileToMem(h, nullptr, &size));
    QByteArray bytes(int(size), '\0');
    EXPECT_TRUE(cmsSaveProfileToMem(h, bytes.data(), &size));
    return bytes;
}

QByteArray idBytes(const cmsUInt8Number id[16])
{
    return QByteArray(reinterpret_cast<const char*>(id), 16);
}

} // namespace

TEST(IccProfileId, MatchesLcms2)
{
    // lcms2 leaves the device attributes out of its digest instead of the
    // flags; with both zero the two rules meet and lcms2 is an independent oracle.
    ProfileHandle h(cmsCreate_sRGBProfile(), &cmsCloseProfile);
    ASSERT_TRUE(h);
    cmsSetProfileVersion(h.get(), 4.4);
    cmsSetHeaderRenderingIntent(h.get(), INTENT_SATURATION);
    // The ID must come after the version is set, because the version is part of the digest.
    ASSERT_TRUE(cmsMD5computeID(h.get()));
    cmsUInt8Number expected[16];
    cmsGetHeaderProfileID(h.get(), expected);

    QByteArray bytes = savedProfile(h.get());
    ASSERT_EQ(bytes.mid(int(kIccProfileIdOffset), 16), idBytes(expected));
    ASSERT_EQ(bytes[67], char(INTENT_SATURATION)); // the intent really is in the bytes we hash
    EXPECT_EQ(computeIccProfileId(bytes), idBytes(expected));

    // A profile saved without an ID gets the same one stamped in.
    bytes.replace(int(kIccProfileIdOffset), 16, QByteArray(16, '\0'));
    ASSERT_TRUE(stampIccProfileId(bytes));
    EXPECT_EQ(bytes.mid(int(kIccProfileIdOffset), 16), idBytes(expected));
}

TEST(IccProfileId, LeavesOutFlagsIntentAndIdButNothingElse)
{
    ProfileHandle h(cmsCreate_sRGBProfile(), &cmsCloseProfile);
    ASSERT_TRUE(h);
    const QByteArray original = savedProfile(h.get());
    const QByteArray id = computeIccProfileId(original);
    ASSERT_EQ(id.size(), 16);

    struct Case {
        const char* name;
        int offset;
        bool changesId;
    };
    // Offsets 47, 63 and 67 are the last bytes of their header fields, 80 is the first byte of the
    // creator, 90 lies within the ID at 84 to 99, and 300 is beyond the 128-byte header.
    const Case cases[] = {{"flags", 47, false},        {"rendering intent", 67, false}, {"profile id", 90, false},
                          {"device attributes", 63, true}, {"creator", 80, true},        {"tag data", 300, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QByteArray changed = original;
        // XOR with a nonzero value changes the byte whatever it held.
        changed[c.offset] = char(changed[c.offset] ^ 0x5A);
        EXPECT_EQ(computeIccProfileId(changed) != id, c.changesId);
    }
}

TEST(IccProfileId, RefusesDataShorterThanAHeader)
{
    // One byte short of the 128-byte ICC header.
    QByteArray shortData(127, 'x');
    EXPECT_TRUE(computeIccProfileId(shortData).isEmpty());
    EXPECT_FALSE(stampIccProfileId(shortData));
    EXPECT_EQ(shortData, QByteArray(127, 'x'));
    // The 7 is a marker: a refused call must leave the output buffer as it was.
    uint8_t id[16] = {7};
    EXPECT_FALSE(computeIccProfileId(nullptr, 500, id));
    EXPECT_EQ(id[0], 7);
}
