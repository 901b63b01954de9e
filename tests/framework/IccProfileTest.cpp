/*
 * Tests the ICC profile class from reading to saving, plus the signature maps for colour spaces,
 * classes and tags. Expected values come from two outside sources, iccdump for installed profiles
 * and lcms2 for generated ones, or are written out byte by byte. Most generated input starts in
 * sRGBWithRawTags, which adds raw tags to a built-in profile and serialises it, so that the class
 * parses it as it would a file. Tests that touch the disk work on copies in a temporary folder and
 * leave the installed profiles alone.
 */
#include "framework/tSRO_ColorProfile_MAX.h"
#include "framework/tSRO_ColorProfile_MAX_p.h"
#include "framework/tSRO_ColorSpaces.h"

#include "IccDump.h"
#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <lcms2.h>

#include <map>
#include <memory>

namespace {

// A deleter type without state lets LcmsProfile be built from the handle alone. unique_ptr does
// not call it for a null handle.
struct ProfileCloser {
    void operator()(void* h) const { cmsCloseProfile(h); }
};
using LcmsProfile = std::unique_ptr<void, ProfileCloser>;

QByteArray saveToMemory(cmsHPROFILE h)
{
    cmsUInt32Number size = 0;
    // With no buffer lcms2 only measures, and the second call fills exactly that many bytes.
    cmsSaveProfileToMem(h, nullptr, &size);
    QByteArray bytes(int(size), '\0');
    cmsSaveProfileToMem(h, bytes.data(), &size);
    return bytes;
}

QByteArray textTag(const QByteArray& text)
{
    // The type signature and four reserved zero bytes come first, then the text and its NUL, so
    // "abc" makes a 12-byte tag. The explicit length 8 is needed because the literal would
    // otherwise end at its first zero byte.
    return QByteArray("text\0\0\0\0", 8) + text + QByteArray(1, '\0');
}

// lcms2's built-in sRGB (version 4, D50 white, 'mluc' description) with the given raw tags added.
QByteArray sRGBWithRawTags(const std::map<std::string, QByteArray>& tags)
{
    LcmsProfile h(cmsCreate_sRGBProfile());
    for (const auto& t : tags) {
        const char* s = t.first.c_str();
        // The five-element array stands in for a string literal, whose last element is the NUL.
        // Keys must therefore have four characters, padded with spaces where needed.
        const cmsTagSignature sig = cmsTagSignature(iccSignature({s[0], s[1], s[2], s[3], 0}));
        if (cmsIsTag(h.get(), sig))
            cmsWriteTag(h.get(), sig, nullptr);  // replacing a parsed tag by raw bytes in place upsets lcms2
        cmsWriteRawTag(h.get(), sig, t.second.constData(),
                       cmsUInt32Number(t.second.size()));
    }
    return saveToMemory(h.get());
}

// Names are sorted within each folder, and a folder that does not exist adds nothing.
QStringList installedProfiles()
{
    QStringList paths;
    for (const QString& folder : {QString("/usr/share/color/icc"), QString("/usr/share/color/argyll/ref")}) {
        const QDir dir(folder);
        for (const QString& name : dir.entryList({"*.icc", "*.icm", "*.ICM"}, QDir::Files, QDir::Name))
            paths << dir.filePath(name);
    }
    return paths;
}

} // namespace

TEST(IccProfile, HeaderAndTagsAgreeWithIccdumpOnInstalledProfiles)
{
    OMBREL_NEED_TOOL(iccdump, "iccdump", "argyll");
    const QStringList paths = installedProfiles();
    ASSERT_FALSE(paths.isEmpty()) << "no ICC profiles installed (Debian icc-profiles-free)";
    for (const QString& path : paths) {
        SCOPED_TRACE(path.toStdString());
        const auto run = testsupport::runTool(iccdump, {"-v", "3", path});
        ASSERT_EQ(run.exitCode, 0) << run.transcript();
        const Dump dump = parseIccdump(run.out);
        tSRO_ColorProfile_MAX profile(path, false);
        ASSERT_TRUE(profile.isValid());
        EXPECT_EQ(versionText(profile.version()), dump.version);
        EXPECT_EQ(classWord(profile.deviceClass()), dump.deviceClass);
        EXPECT_EQ(spaceWord(profile.colorSpace()), dump.colorSpace);
        EXPECT_EQ(spaceWord(profile.pcs()), dump.pcs);
        ASSERT_FALSE(dump.tags.isEmpty()) << run.transcript();
        for (const DumpedTag& tag : dump.tags) {
            SCOPED_TRACE(tag.signature.toStdString());
            // at() needs an index in range, so this relies on the parser having found a
            // four-character signature.
            const tSRO_Signature sig = iccSignature({tag.signature.at(0).toLatin1(), tag.signature.at(1).toLatin1(),
                                                     tag.signature.at(2).toLatin1(), tag.signature.at(3).toLatin1(), 0});
            uint32_t size = 0;
            // A null buffer asks only for the size, which the second call then takes as the
            // buffer's capacity.
            ASSERT_TRUE(profile.getTagData(sig, size, nullptr));
            EXPECT_EQ(size, tag.size);
            QByteArray raw(int(size), '\0');
            ASSERT_TRUE(profile.getTagData(sig, size, raw.data()));
            EXPECT_EQ(QString::fromLatin1(raw.left(4)), tag.type);
            // The parser fills xyz only for tags of type 'XYZ ', so other tags skip this
            // comparison. The tolerance of 1e-7 is far below one step of the stored fixed-point
            // numbers, 1/65536 or about 1.5e-5, so a value that is one step off fails.
            if (tag.xyz.size() == 3) {
                double xyz[3];
                ASSERT_TRUE(profile.getXYZTag(sig, xyz));
                for (int i = 0; i < 3; ++i)
                    EXPECT_NEAR(xyz[i], tag.xyz[i], 1e-7);
            }
            // The dump's ASCII text is collected only for the 'desc' type, so a description stored
            // as another type has nothing to be compared with.
            if (tag.signature == "desc" && tag.type == "desc") {
                EXPECT_EQ(profile.description().trimmed(), tag.ascii.trimmed());
            }
        }
    }
}

// The block is "Tessaro", then name and text for each tag, with a NUL between the pieces and none
// at the end: 7 + 1 + 4 + 1 + 3 = 16 bytes for wofl with "abc". Without a usable tag it is empty
// and lacks even the prefix.
TEST(IccProfile, InfoBlockJoinsPrivateTextTagsInFixedOrder)
{
    const struct {
        const char* name;
        // The map hands its tags over sorted by key, so they are stored as Exif, targ, wofl
        // whatever order a case lists them in. The expected order Exif, wofl, targ differs from
        // that, which shows that it does not follow the storage order.
        std::map<std::string, QByteArray> tags;
        QByteArray expected;
    } cases[] = {
        {"none", {}, QByteArray()},
        {"wofl only", {{"wofl", textTag("abc")}}, QByteArray("Tessaro\0wofl\0abc", 16)},
        {"all three, stored out of order",
         {{"targ", textTag("T")}, {"wofl", textTag("W")}, {"Exif", textTag("E")}},
         QByteArray("Tessaro\0Exif\0E\0wofl\0W\0targ\0T", 28)},
        {"a private tag that is no text is left out",
         {{"wofl", QByteArray("XYZ \0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0", 20)}}, QByteArray()},
        {"Latin-1 text becomes UTF-8", {{"targ", textTag("\xe9")}}, QByteArray("Tessaro\0targ\0\xc3\xa9", 15)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        tSRO_ColorProfile_MAX profile(sRGBWithRawTags(c.tags));
        ASSERT_TRUE(profile.isValid());
        EXPECT_EQ(profile.privateData(), c.expected);
    }
}

TEST(IccProfile, TagDataOfAPrivateTagIsItsRawBytes)
{
    // The raw data includes the 8-byte type header and the closing NUL, here 8 + 12 + 1 = 21
    // bytes.
    const QByteArray wofl = textTag("curves 1 2 3");
    tSRO_ColorProfile_MAX profile(sRGBWithRawTags({{"wofl", wofl}}));
    uint32_t size = 0;
    ASSERT_TRUE(profile.getTagData(iccSignature("wofl"), size, nullptr));
    EXPECT_EQ(size, uint32_t(wofl.size()));
    QByteArray buffer(int(size), '\x7f');
    ASSERT_TRUE(profile.getTagData(iccSignature("wofl"), size, buffer.data()));
    EXPECT_EQ(buffer, wofl);

    // A buffer one byte too small is refused, not filled in part; a tag the profile lacks fails
    // even when only the size is asked for.
    uint32_t small = size - 1;
    EXPECT_FALSE(profile.getTagData(iccSignature("wofl"), small, buffer.data()));
    EXPECT_FALSE(profile.getTagData(iccSignature("targ"), size, nullptr));
}

TEST(IccProfile, XYZTagsReadAndChangeOnlyTheParsedProfile)
{
    const QByteArray bytes = sRGBWithRawTags({});
    tSRO_ColorProfile_MAX profile(bytes);
    double white[3];
    ASSERT_TRUE(profile.getXYZTag(iccSignature("wtpt"), white));
    // The D50 white is stored in steps of 1/65536, so it can be off from the decimal value by a
    // fraction of one step.
    EXPECT_NEAR(white[0], 0.9642, 1.0 / 65536);
    EXPECT_NEAR(white[1], 1.0, 1.0 / 65536);
    EXPECT_NEAR(white[2], 0.8249, 1.0 / 65536);

    // The stored values fit floor(v * 65536 + 0.5) / 65536, where halves go up: 0.5 steps become
    // 1, but -0.5 steps become 0 and not -1. 0.3 steps fall to 0, while -1.5 is a whole number of
    // steps and stays exact.
    const struct { double value; double stored; } cases[] = {
        {-0.5 / 65536, 0.0}, {1.0, 1.0}, {0.3 / 65536, 0.0}, {0.5 / 65536, 1.0 / 65536}, {-1.5, -1.5}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        const double in[3] = {c.value, c.value, c.value};
        ASSERT_TRUE(profile.setXYZTag(iccSignature("wtpt"), in));
        double out[3];
        ASSERT_TRUE(profile.getXYZTag(iccSignature("wtpt"), out));
        EXPECT_EQ(out[0], c.stored);
    }
    // The setter changes the parsed profile only, so the bytes handed out are still those the
    // profile was built from.
    EXPECT_EQ(profile.data(), bytes);
    // Transforms built from the parsed profile see the change.
    const cmsCIEXYZ* parsed =
        static_cast<const cmsCIEXYZ*>(cmsReadTag(tSRO_ColorProfileAccess::parsedProfile(profile), cmsSigMediaWhitePointTag));
    // The pointer refers to memory that the lcms2 profile owns, so it must not be freed here.
    ASSERT_NE(parsed, nullptr);
    EXPECT_EQ(parsed->X, -1.5);
    const double any[3] = {1, 1, 1};
    // A tag that does not hold XYZ data cannot be overwritten with it: rTRC is a tone curve. Nor
    // is a missing tag created, as the built-in sRGB has no lumi.
    EXPECT_FALSE(profile.setXYZTag(iccSignature("rTRC"), any));
    EXPECT_FALSE(profile.setXYZTag(iccSignature("lumi"), any));
}

TEST(IccProfile, PrimariesMatrixColumnsSumToTheWhite)
{
    tSRO_ColorProfile_MAX profile(sRGBWithRawTags({}));
    double m[3][3];
    ASSERT_TRUE(profile.getPrimariesMatrix(m));
    double colorants[3][3];
    ASSERT_TRUE(profile.getColorantArray(colorants));
    double white[3];
    ASSERT_TRUE(profile.getXYZTag(iccSignature("wtpt"), white));
    for (int row = 0; row < 3; ++row) {
        // The two results are transposed: colorants has one row per colorant, while the matrix has
        // one column per colorant and one row for each of X, Y and Z.
        EXPECT_EQ(m[row][0], colorants[0][row]);
        // Each of the three summands is rounded to the fixed-point grid by itself, hence a
        // tolerance of three steps.
        EXPECT_NEAR(m[row][0] + m[row][1] + m[row][2], white[row], 3.0 / 65536);
    }
    EXPECT_FALSE(profile.getPrimariesMatrix(nullptr));
    EXPECT_FALSE(profile.getColorantArray(nullptr));
    std::vector<int> tables[3];
    // Starting from 9 shows that the failing call resets the first gamma to 0 instead of leaving
    // it alone.
    double gammas[3] = {9, 9, 9};
    EXPECT_FALSE(profile.getTRCInfo(tables, gammas, nullptr, nullptr));
    EXPECT_EQ(gammas[0], 0.0);
}

TEST(IccProfile, DescriptionByTagType)
{
    EXPECT_EQ(tSRO_ColorProfile_MAX(sRGBWithRawTags({})).description(), "sRGB built-in");
    EXPECT_EQ(tSRO_ColorProfile_MAX(sRGBWithRawTags({{"desc", textTag("plain text")}})).description(), "plain text");
    // The count is big-endian and includes the NUL, so 4 stands for "abc" plus its end. The
    // literal is split after \x04 because a, b and c are hex digits and would otherwise be read as
    // part of the escape.
    EXPECT_EQ(tSRO_ColorProfile_MAX(sRGBWithRawTags({{"desc", QByteArray("desc\0\0\0\0\0\0\0\x04" "abc\0", 16)}}))
                  .description(),
              "abc");
    // A 'desc' count that claims more than the tag holds reads only what is there.
    EXPECT_EQ(tSRO_ColorProfile_MAX(sRGBWithRawTags({{"desc", QByteArray("desc\0\0\0\0\x7f\0\0\0" "abcd", 16)}}))
                  .description(),
              "abcd");
    // A description tag whose type holds no text gives an empty string.
    EXPECT_EQ(tSRO_ColorProfile_MAX(sRGBWithRawTags({{"desc", QByteArray("XYZ \0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0", 20)}}))
                  .description(),
              "");
}

TEST(IccProfile, UnreadableBytesGiveAnInvalidProfileWithNeutralAnswers)
{
    QByteArray truncated = sRGBWithRawTags({});
    // 100 bytes is less than the 128-byte header, so not even the header fields can be read in
    // full.
    truncated.truncate(100);
    for (const QByteArray& bytes : {QByteArray(), QByteArray("not a profile at all"), truncated}) {
        SCOPED_TRACE(bytes.size());
        tSRO_ColorProfile_MAX profile(bytes);
        EXPECT_FALSE(profile.isValid());
        EXPECT_TRUE(profile.data().isEmpty());
        EXPECT_EQ(profile.colorSpace(), kNoSignature);
        EXPECT_EQ(profile.pcs(), kNoSignature);
        EXPECT_EQ(profile.deviceClass(), kNoSignature);
        EXPECT_TRUE(profile.description().isEmpty());
        QString text;
        EXPECT_FALSE(profile.getTextTag(iccSignature("wofl"), text));
        double xyz[3];
        EXPECT_FALSE(profile.getXYZTag(iccSignature("wtpt"), xyz));
        // The constructor yields an object that reports itself invalid, whereas the factory
        // returns no object at all for the same bytes.
        EXPECT_EQ(tSRO_ColorProfile_MAX::createFromData(bytes), nullptr);
    }
    tSRO_ColorProfile_MAX missing(QString("/nonexistent/x.icc"), false);
    EXPECT_FALSE(missing.isValid());
    // The path is not kept when the file could not be read.
    EXPECT_TRUE(missing.filePath().isEmpty());
}

TEST(IccProfile, CopyRereadsTheSourceFile)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("p.icc");
    ASSERT_TRUE(QFile::copy("/usr/share/color/icc/sRGB.icc", path));
    tSRO_ColorProfile_MAX source(path, false);
    ASSERT_TRUE(source.isValid());
    tSRO_ColorProfile_MAX copy(source);
    EXPECT_TRUE(copy.isValid());
    EXPECT_EQ(copy.filePath(), path);
    EXPECT_EQ(copy.description(), source.description());

    // A profile built from bytes has no path to read again, so its copy has to take over the
    // bytes.
    tSRO_ColorProfile_MAX fromBytes(source.data());
    tSRO_ColorProfile_MAX bytesCopy(fromBytes);
    EXPECT_EQ(bytesCopy.data(), source.data());
    EXPECT_TRUE(bytesCopy.filePath().isEmpty());

    ASSERT_TRUE(QFile::remove(path));
    // The source was loaded before the file went away, yet its copy is invalid: copying goes back
    // to the disk and does not fall back on the data in memory.
    EXPECT_FALSE(tSRO_ColorProfile_MAX(source).isValid());
}

TEST(IccProfile, StampingChangesOnlyVersionAndProfileId)
{
    QFile installed("/usr/share/color/icc/sRGB.icc");
    ASSERT_TRUE(installed.open(QIODevice::ReadOnly));
    // The bytes are read once and kept, because the last check below compares an untouched file
    // with the first case.
    const struct { const char* name; QByteArray bytes; } cases[] = {
        {"installed version 2 profile", installed.readAll()},
        {"version 4 profile with a private tag", sRGBWithRawTags({{"wofl", textTag("abc")}})},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        const QString path = dir.filePath("stamped.icc");
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(c.bytes);
        // Closing flushes the data, so the profile finds the whole file when it opens it by path.
        file.close();

        // Passing true makes the constructor itself write the new version and ID into the file.
        tSRO_ColorProfile_MAX profile(path, true);
        ASSERT_TRUE(profile.isValid());
        EXPECT_EQ(profile.version(), 0x04300000u);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QByteArray after = file.readAll();
        file.close();
        ASSERT_EQ(after.size(), c.bytes.size());
        for (int i = 0; i < after.size(); ++i) {
            // Bytes 8 to 11 hold the version and 84 to 99 the profile ID; no other byte may
            // differ.
            if ((i >= 8 && i < 12) || (i >= 84 && i < 100))
                continue;
            ASSERT_EQ(after[i], c.bytes[i]) << "byte " << i;
        }
        // Version 4.3 is stored big-endian as 04 30 00 00, the same value that version() returned
        // above as 0x04300000.
        EXPECT_EQ(after.mid(8, 4), QByteArray("\x04\x30\x00\x00", 4));
        EXPECT_NE(after.mid(84, 16), QByteArray(16, '\0'));

        // lcms2 computes the ID over its own serialisation of the profile,
        // which equals the file only where lcms2 wrote the file itself.
        LcmsProfile lcms(cmsOpenProfileFromMem(after.constData(), cmsUInt32Number(after.size())));
        ASSERT_TRUE(lcms);
        if (saveToMemory(lcms.get()) == after) {
            ASSERT_TRUE(cmsMD5computeID(lcms.get()));
            cmsUInt8Number id[16];
            cmsGetHeaderProfileID(lcms.get(), id);
            EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(id), 16), after.mid(84, 16));
        } else {
            // Only the installed profile may end up here. For the other case a mismatch would mean
            // that the ID comparison was skipped unnoticed.
            EXPECT_STREQ(c.name, "installed version 2 profile") << "lcms2 did not reproduce its own profile";
        }
    }

    // Without the flag nothing is written.
    QTemporaryDir dir;
    ASSERT_TRUE(QFile::copy("/usr/share/color/icc/sRGB.icc", dir.filePath("plain.icc")));
    tSRO_ColorProfile_MAX plain(dir.filePath("plain.icc"), false);
    QFile plainFile(dir.filePath("plain.icc"));
    ASSERT_TRUE(plainFile.open(QIODevice::ReadOnly));
    EXPECT_EQ(plainFile.readAll(), cases[0].bytes);
}

TEST(IccProfile, SaveAsCopiesOrWritesAndNeverLosesTheSource)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("source.icc");
    ASSERT_TRUE(QFile::copy("/usr/share/color/icc/sRGB.icc", path));
    tSRO_ColorProfile_MAX fromFile(path, false);
    const QByteArray bytes = fromFile.data();
    // contentOf gives an empty array for a file it cannot open, so empty bytes here would let the
    // comparisons below pass without a file.
    ASSERT_FALSE(bytes.isEmpty());

    auto contentOf = [](const QString& p) {
        QFile f(p);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    };
    // Saving onto the source's own path must succeed and leave the file intact, though source and
    // target are the same.
    EXPECT_TRUE(fromFile.saveAs(path));
    EXPECT_EQ(contentOf(path), bytes);
    EXPECT_TRUE(fromFile.saveAs(dir.filePath("copy.icc")));
    EXPECT_EQ(contentOf(dir.filePath("copy.icc")), bytes);

    tSRO_ColorProfile_MAX fromBytes(bytes);
    QFile old(dir.filePath("old.icc"));
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("old");
    old.close();
    // This profile has no source file to copy, so its bytes are written, replacing the old
    // content.
    EXPECT_TRUE(fromBytes.saveAs(dir.filePath("old.icc")));
    EXPECT_EQ(contentOf(dir.filePath("old.icc")), bytes);

    tSRO_ColorProfile_MAX invalid(QByteArray("junk"));
    // Opening for writing empties the file, so it holds exactly "keep" when the invalid profile is
    // saved.
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("keep");
    old.close();
    EXPECT_FALSE(invalid.saveAs(dir.filePath("old.icc")));
    // The save has to be refused before the target is opened for writing, or its old content would
    // be gone.
    EXPECT_EQ(contentOf(dir.filePath("old.icc")), QByteArray("keep"));
    // saveAs does not create missing folders.
    EXPECT_FALSE(fromBytes.saveAs(dir.filePath("missing-folder/x.icc")));
}

TEST(ColorSpaces, SignatureMapsAndChannelCounts)
{
    // MCH6 and 6CLR are two spellings of a six-channel space, and the map settles on the second.
    // For spaces and classes 0 marks a signature that is not accepted, while an unknown tag such
    // as wofl passes through unchanged.
    EXPECT_EQ(mapColorSpaceSignature(iccSignature("MCH6")), iccSignature("6CLR"));
    EXPECT_EQ(mapColorSpaceSignature(iccSignature("NAME")), iccSignature("nmcl"));
    EXPECT_EQ(mapColorSpaceSignature(iccSignature("RGB ")), iccSignature("RGB "));
    EXPECT_EQ(mapColorSpaceSignature(iccSignature("cenc")), 0u);
    EXPECT_EQ(mapProfileClassSignature(iccSignature("enc3")), iccSignature("cenc"));
    EXPECT_EQ(mapProfileClassSignature(iccSignature("cenc")), 0u);
    EXPECT_EQ(mapProfileClassSignature(iccSignature("scnr")), iccSignature("scnr"));
    EXPECT_EQ(mapTagSignature(iccSignature("ncol")), iccSignature("nmcl"));
    EXPECT_EQ(mapTagSignature(iccSignature("wofl")), iccSignature("wofl"));

    // The first character of an nCLR name is a hexadecimal digit, so FCLR has 15 channels. The
    // n-colour spaces start at four here: 2CLR and 3CLR count as unsupported and give 0, just like
    // HSV and Luv.
    const struct { const char* space; int channels; bool nColor; } cases[] = {
        {"GRAY", 1, false}, {"RGB ", 3, false}, {"CMY ", 3, false}, {"CMYK", 4, false}, {"4CLR", 4, true},
        {"MCH7", 7, true},  {"8CLR", 8, true},  {"9CLR", 9, true},  {"FCLR", 15, true}, {"3CLR", 0, false},
        {"2CLR", 0, false}, {"HSV ", 0, false}, {"Luv ", 0, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.space);
        const tSRO_Signature s = iccSignature({c.space[0], c.space[1], c.space[2], c.space[3], 0});
        EXPECT_EQ(tSRO_channelCount(s), c.channels);
        EXPECT_EQ(tSRO_isNColorSpace(s), c.nColor);
    }
}
