/*
 * Checks the built-in ICC profiles from several sides: their committed bytes against the
 * generator, their versions, classes and tags against iccdump, and their colours through lcms2.
 * The later tests cover the functions that create and clone profiles from bytes, paths and
 * settings. LabOf turns profile bytes into a ready lcms2 transform, and own() takes over the raw
 * pointers that the framework's creators return. Most tests read the profiles compiled into the
 * program, so a regenerated file shows its effect there only after a rebuild.
 */
#include "framework/tSRO_ColorProfileDCP.h"
#include "framework/tSRO_ColorProfile_MAX.h"
#include "framework/PlatformFolders.h"
#include "framework/tSRO_ProfileCreators.h"
#include "framework/tSRO_ProfileFolders.h"

#include "BuiltInProfileGenerator.h"
#include "IccDump.h"
#include "TestSupport.h"

#include <QFile>
#include <QSettings>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <lcms2.h>

#include <memory>
#include <set>

namespace {

// unique_ptr calls the deleter only for a handle that is not null, so a failed open needs no check
// here. The handle is a void pointer, which the default deleter could not delete.
struct ProfileCloser {
    void operator()(void* h) const { cmsCloseProfile(h); }
};
using LcmsProfile = std::unique_ptr<void, ProfileCloser>;
struct TransformDeleter {
    void operator()(void* t) const { cmsDeleteTransform(t); }
};
using LcmsTransform = std::unique_ptr<void, TransformDeleter>;

// lcms2 copies the block when it opens a profile from memory for reading, so the byte array may be
// a temporary that dies before the handle does. Bytes that are not a profile give a null handle.
LcmsProfile openLcms(const QByteArray& bytes)
{
    return LcmsProfile(cmsOpenProfileFromMem(bytes.constData(), cmsUInt32Number(bytes.size())));
}

// A file that cannot be opened and an empty file both give an empty array, so a caller that needs
// the content checks isEmpty() or compares with bytes known not to be empty.
QByteArray fileBytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// L*a*b* (D50) of an RGB triple through a profile, relative colorimetric.
struct LabOf {
    // The null white point selects D50 for the Lab side. A transform that cannot be built stays
    // null, so the tests check it before they call the object.
    explicit LabOf(const QByteArray& profile)
        : rgb(openLcms(profile)), lab(cmsCreateLab4Profile(nullptr)),
          transform(cmsCreateTransform(rgb.get(), TYPE_RGB_DBL, lab.get(), TYPE_Lab_DBL, INTENT_RELATIVE_COLORIMETRIC, 0))
    {
    }
    // Converts one pixel. Input channels run from 0 to 1 and the result is in plain Lab units,
    // with L from 0 to 100.
    cmsCIELab operator()(double r, double g, double b) const
    {
        const double in[3] = {r, g, b};
        cmsCIELab out{};
        cmsDoTransform(transform.get(), in, &out, 1);
        return out;
    }
    // The declaration order matters: members are initialised in this order, and the transform is
    // built from both profile handles. Destruction runs the other way, so the transform goes
    // before its profiles.
    LcmsProfile rgb, lab;
    LcmsTransform transform;
};

// Takes ownership of a pointer returned by a creator. Null passes through, so the result can be
// tested for failure.
std::unique_ptr<tSRO_ColorProfileIF> own(tSRO_ColorProfileIF* p)
{
    return std::unique_ptr<tSRO_ColorProfileIF>(p);
}

} // namespace

TEST(BuiltInProfiles, CommittedResourcesAreWhatTheGeneratorWrites)
{
    const bool regenerate = qEnvironmentVariableIsSet("OMBREL_REGENERATE_BUILTIN_PROFILES");
    for (int type = 0; type <= 5; ++type) {
        SCOPED_TRACE(type);
        const QByteArray generated = generateBuiltInProfile(type);
        ASSERT_FALSE(generated.isEmpty());
        const QString source = QStringLiteral(OMBREL_SOURCE_DIR "/framework/tSRO_ColorMAX/Resources/ICC Profiles/") +
                               builtInProfileFileName(type);
        if (regenerate) {
            // The file object lives only in this block. Leaving the block closes it and flushes
            // the bytes, so the comparison below reads the new content from disk.
            QFile out(source);
            ASSERT_TRUE(out.open(QIODevice::WriteOnly));
            out.write(generated);
        }
        EXPECT_EQ(fileBytes(source), generated) << "regenerate with OMBREL_REGENERATE_BUILTIN_PROFILES=1";
        // This reads the copy compiled into the program, not the file in the source folder. Right
        // after a rewrite with changed bytes it still holds the old ones, so this check fails
        // until the next build.
        EXPECT_EQ(tSRO_readBuiltInProfile(tSRO_builtInProfilePath(type)), generated) << "rebuild after regenerating";
    }
}

TEST(BuiltInProfiles, IccdumpShowsTheirVersionsClassesAndTags)
{
    OMBREL_NEED_TOOL(iccdump, "iccdump", "argyll");
    const struct {
        int type;
        const char* version;
        const char* deviceClass;
        const char* space;
        const char* pcs;
        // Being a set, it compares the tags without regard to their order in the profile.
        std::set<QString> tags;
        const char* description;
    } cases[] = {
        {0, "2.2.0", "Color Space", "Lab", "Lab", {"desc", "cprt", "wtpt", "A2B0", "B2A0"}, "Generic Lab Profile"},
        {1, "2.2.0", "Color Space", "XYZ", "XYZ", {"desc", "cprt", "wtpt", "A2B0", "B2A0"}, "Generic XYZ Profile"},
        {2, "2.1.0", "Display", "RGB", "XYZ",
         {"desc", "cprt", "wtpt", "bkpt", "rXYZ", "gXYZ", "bXYZ", "rTRC", "gTRC", "bTRC"}, "Adobe RGB (1998)"},
        {3, "2.1.0", "Display", "RGB", "XYZ",
         {"desc", "cprt", "wtpt", "rXYZ", "gXYZ", "bXYZ", "rTRC", "gTRC", "bTRC", "lumi", "view", "meas", "tech"},
         "sRGB IEC61966-2.1"},
        {4, "2.1.0", "Display", "RGB", "XYZ", {"desc", "cprt", "wtpt", "rXYZ", "gXYZ", "bXYZ", "rTRC", "gTRC", "bTRC"},
         "OrvalRGB"},
        {5, "4.3.0", "Display", "RGB", "XYZ",
         {"desc", "cprt", "wtpt", "chad", "rXYZ", "gXYZ", "bXYZ", "rTRC", "gTRC", "bTRC", "chrm"}, "P3DCI"},
    };
    QTemporaryDir dir;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        const QString path = dir.filePath(QString("builtin%1.icc").arg(c.type));
        QFile out(path);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(tSRO_readBuiltInProfile(tSRO_builtInProfilePath(c.type)));
        // iccdump is a separate process and opens the file by name, so the buffered bytes must be
        // on disk before it starts.
        out.close();
        Dump dump;
        const auto run = testsupport::runTool(iccdump, {"-v", "3", path});
        // The fallback needs both a version 4 profile, here type 5, and the tool's own message. A
        // version 2 profile never takes it and must pass through iccdump with exit code 0.
        if (QString(c.version).startsWith('4') && run.err.contains("V4 not supported")) {
            // Debian's Argyll reads no version 4 profile: take the same facts from lcms2.
            const LcmsProfile h = openLcms(tSRO_readBuiltInProfile(tSRO_builtInProfilePath(c.type)));
            ASSERT_TRUE(h);
            // The encoded version is the packed number of the header, 0x04300000 for 4.3.0. The
            // text helpers bring the lcms2 values into the words iccdump prints, so that one set
            // of expectations serves both branches.
            dump.version = versionText(uint32_t(cmsGetEncodedICCversion(h.get())));
            dump.deviceClass = classWord(uint32_t(cmsGetDeviceClass(h.get())));
            dump.colorSpace = spaceWord(uint32_t(cmsGetColorSpace(h.get())));
            dump.pcs = spaceWord(uint32_t(cmsGetPCS(h.get())));
            for (cmsInt32Number i = 0; i < cmsGetTagCount(h.get()); ++i) {
                DumpedTag tag;
                tag.signature = signatureText(uint32_t(cmsGetTagSignature(h.get(), cmsUInt32Number(i))));
                dump.tags << tag;
            }
        } else {
            ASSERT_EQ(run.exitCode, 0) << run.transcript();
            EXPECT_FALSE(run.out.contains("Error") || run.err.contains("Error")) << run.transcript();
            dump = parseIccdump(run.out);
        }
        EXPECT_EQ(dump.version, c.version);
        EXPECT_EQ(dump.deviceClass, c.deviceClass);
        EXPECT_EQ(dump.colorSpace, c.space);
        EXPECT_EQ(dump.pcs, c.pcs);
        std::set<QString> tags;
        for (const DumpedTag& t : dump.tags)
            tags.insert(t.signature);
        EXPECT_EQ(tags, c.tags) << run.transcript();

        // The same type is now opened through the framework. Its file path must be empty although
        // built-in profiles can also be addressed by a path.
        const auto profile = own(tSRO_ColorProfile_MAX::createBuiltIn(c.type));
        ASSERT_TRUE(profile);
        EXPECT_EQ(profile->description(), c.description);
        EXPECT_TRUE(profile->filePath().isEmpty());
    }
}

// Compares 9 x 9 x 9 = 729 RGB colours, in steps of 1/8 a channel, through both profiles. A
// missing reference file fails the test instead of skipping it.
TEST(BuiltInProfiles, SRGBAndAdobeRGBAgreeWithDebiansProfiles)
{
    const struct { int type; const char* reference; } cases[] = {
        {3, "/usr/share/color/icc/sRGB.icc"},
        {2, "/usr/share/color/icc/compatibleWithAdobeRGB1998.icc"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.reference);
        const QByteArray reference = fileBytes(c.reference);
        ASSERT_FALSE(reference.isEmpty()) << "Debian icc-profiles-free";
        const LabOf ours(tSRO_readBuiltInProfile(tSRO_builtInProfilePath(c.type)));
        const LabOf theirs(reference);
        ASSERT_TRUE(ours.transform && theirs.transform);
        double worst = 0.0;
        for (int r = 0; r <= 8; ++r)
            for (int g = 0; g <= 8; ++g)
                for (int b = 0; b <= 8; ++b) {
                    const cmsCIELab a = ours(r / 8.0, g / 8.0, b / 8.0);
                    const cmsCIELab e = theirs(r / 8.0, g / 8.0, b / 8.0);
                    // Keeps the largest CIEDE2000 difference rather than the mean, so a single bad
                    // grid point is enough to fail the limit of 0.5.
                    worst = std::max(worst, cmsCIE2000DeltaE(&a, &e, 1, 1, 1));
                }
        EXPECT_LT(worst, 0.5);
    }
}

TEST(BuiltInProfiles, OrvalRGBIsLightnessLinearWithRommPrimaries)
{
    const QByteArray bytes = tSRO_readBuiltInProfile(tSRO_builtInProfilePath(4));
    const LabOf lab(bytes);
    ASSERT_TRUE(lab.transform);
    EXPECT_NEAR(lab(0.5, 0.5, 0.5).L, 50.0, 0.1);
    EXPECT_NEAR(lab(1, 1, 1).L, 100.0, 0.01);
    EXPECT_NEAR(lab(0, 0, 0).L, 0.0, 0.01);

    tSRO_ColorProfile_MAX profile(bytes);
    double red[3], green[3], blue[3];
    ASSERT_TRUE(profile.getColorants(red, green, blue));
    // The colorants are stored as s15Fixed16 numbers, whole multiples of 1/65536 that a double
    // holds exactly. Multiplying gives back the stored integer, so an exact comparison is sound:
    // 52276 stands for about 0.7977.
    EXPECT_EQ(red[0] * 65536, 52276);
    EXPECT_EQ(green[1] * 65536, 46654);
    EXPECT_EQ(blue[2] * 65536, 54061);
    uint32_t size = 0;
    // With a null buffer the call only reports the size of the tag. The second call fills a buffer
    // of that size.
    ASSERT_TRUE(profile.getTagData(iccSignature("gTRC"), size, nullptr));
    QByteArray curve(int(size), '\0');
    ASSERT_TRUE(profile.getTagData(iccSignature("gTRC"), size, curve.data()));
    // A curve tag has 8 bytes of type signature and reserved space, 4 bytes of entry count and
    // then 2 bytes an entry: 12 + 2 * 700 = 1412. Asserting the size first keeps the reads of
    // entry() inside the buffer, the last being bytes 1410 and 1411.
    ASSERT_EQ(size, 12u + 2 * 700);
    // Entries are big-endian. The casts to uint8_t keep bytes above 127 from turning negative
    // where char is signed.
    auto entry = [&](int i) { return (uint8_t(curve[12 + 2 * i]) << 8) | uint8_t(curve[13 + 2 * i]); };
    EXPECT_EQ(entry(0), 0);
    EXPECT_EQ(entry(1), 10);
    // Entry i is the luminance of lightness 100 * i / 699. For i = 100 that is L = 14.306, so Y =
    // ((14.306 + 16) / 116)^3 = 0.01783, and times 65535 it rounds to 1169. Entry 1 lies on the
    // straight part near black: 0.14306 / 903.3 * 65535 rounds to 10.
    EXPECT_EQ(entry(100), 1169);
    EXPECT_EQ(entry(699), 65535);
    // Bytes 68 to 79 of an ICC header are the illuminant as three s15Fixed16 numbers, here 0.9642,
    // 1 and 0.8249 for D50. The explicit length is needed because the bytes contain zeros, which
    // would otherwise end the string.
    EXPECT_EQ(bytes.mid(68, 12), QByteArray("\0\0\xf6\xd6\0\x01\0\0\0\0\xd3\x2b", 12)) << "header illuminant";
}

// Under relative colorimetric intent the profile's white must land on the D50 white of Lab: L 100
// with a and b at 0.
TEST(BuiltInProfiles, P3DCIMapsItsWhiteToD50)
{
    const LabOf lab(tSRO_readBuiltInProfile(tSRO_builtInProfilePath(5)));
    ASSERT_TRUE(lab.transform);
    const cmsCIELab white = lab(1, 1, 1);
    EXPECT_NEAR(white.L, 100.0, 0.05);
    EXPECT_NEAR(white.a, 0.0, 0.05);
    EXPECT_NEAR(white.b, 0.0, 0.05);
    tSRO_ColorProfile_MAX profile(tSRO_readBuiltInProfile(tSRO_builtInProfilePath(5)));
    double chad[9];
    ASSERT_TRUE(profile.getMatrixTag(iccSignature("chad"), chad));
    // An identity matrix would have exactly 1 here, so a larger value shows that a real adaptation
    // is stored.
    EXPECT_GT(chad[0], 1.0);
}

TEST(ProfileCreators, DispatchByBytesPathAndKind)
{
    QTemporaryDir dir;
    tSRO_ColorProfileDCP dcp;
    dcp.setCameraModel("Cam");
    dcp.setColorMatrix1({1, 0, 0, 0, 1, 0, 0, 0, 1});
    // The bytes are taken from data() only after serialize() has succeeded.
    ASSERT_TRUE(dcp.serialize());
    const QByteArray dcpBytes = dcp.data();
    const QByteArray iccBytes = fileBytes("/usr/share/color/icc/sRGB.icc");
    // The first two files hold the same DCP bytes and differ in the case of the extension, so
    // their different results below come from the name alone.
    const struct { const char* name; QString file; QByteArray content; } files[] = {
        {"lower-case .dcp", dir.filePath("a.dcp"), dcpBytes},
        {"capital .DCP", dir.filePath("b.DCP"), dcpBytes},
        {"icc", dir.filePath("c.icc"), iccBytes},
    };
    for (const auto& f : files) {
        QFile out(f.file);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(f.content);
    }
    // A minimal big-endian header: the magic, the offset 8 of the first directory and a 16-bit
    // entry count of 0. The length 10 keeps the embedded zeros, and eight more zero bytes bring
    // the whole to 18.
    QByteArray bigEndianDcp("MMCR\0\0\0\x08\0\0", 10);
    bigEndianDcp += QByteArray(8, '\0');

    // The checks after the loop pick rows by index, 11 for built-in type 5 by path and 14 for the
    // generic Lab profile. A row inserted before them shifts those numbers.
    const struct {
        const char* name;
        std::unique_ptr<tSRO_ColorProfileIF> profile;
        bool valid;
        bool dcp;
    } cases[] = {
        {"DCP bytes", own(tSRO_createProfileFromData(dcpBytes)), true, true},
        {"MMRC bytes", own(tSRO_createProfileFromData(QByteArray("MMRC\0\0\0\x08", 8))), true, true},
        {"big-endian DCP bytes", own(tSRO_createProfileFromData(bigEndianDcp)), true, true},
        {"ICC bytes", own(tSRO_createProfileFromData(iccBytes)), true, false},
        {"junk bytes", own(tSRO_createProfileFromData("junk junk junk")), false, false},
        {"empty bytes", own(tSRO_createProfileFromData(QByteArray())), false, false},
        {".dcp file", own(tSRO_createProfileFromPath(files[0].file)), true, true},
        {".DCP file opens as ICC and fails", own(tSRO_createProfileFromPath(files[1].file)), false, false},
        {"icc file", own(tSRO_createProfileFromPath(files[2].file)), true, false},
        {"missing dcp file", own(tSRO_createProfileFromPath(dir.filePath("none.dcp"))), false, false},
        {"empty path", own(tSRO_createProfileFromPath(QString())), false, false},
        {"built-in type 5 by path", own(tSRO_createProfileFromPath(tSRO_builtInProfilePath(5))), true, false},
        {"bare built-in folder", own(tSRO_createProfileFromPath(tSRO_builtInProfilePath(6))), false, false},
        {"built-in type 6", own(tSRO_ColorProfile_MAX::createBuiltIn(6)), false, false},
        {"generic Lab", own(tSRO_createGenericLabProfile()), true, false},
        {"generic XYZ", own(tSRO_createGenericXYZProfile()), true, false},
        {"sRGB", own(tSRO_createSRGBProfile()), true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // An unusable source must give a null pointer, not an object that reports itself invalid.
        ASSERT_EQ(bool(c.profile), c.valid);
        if (c.profile) {
            EXPECT_TRUE(c.profile->isValid());
            EXPECT_EQ(c.profile->isDCP(), c.dcp);
            // The clone is made through the interface pointer, so it must find the right kind by
            // itself and keep the description.
            const auto clone = own(tSRO_cloneProfile(c.profile.get()));
            ASSERT_TRUE(clone);
            EXPECT_EQ(clone->isDCP(), c.dcp);
            EXPECT_EQ(clone->description(), c.profile->description());
        }
    }
    EXPECT_EQ(cases[11].profile->colorSpace(), iccSignature("RGB "));
    EXPECT_TRUE(cases[11].profile->filePath().isEmpty());
    EXPECT_EQ(cases[14].profile->colorSpace(), iccSignature("Lab "));
    EXPECT_EQ(tSRO_cloneProfile(nullptr), nullptr);
    // The built-in reader must give nothing for a path outside the built-in profiles.
    EXPECT_TRUE(tSRO_readBuiltInProfile(QString(OMBREL_SOURCE_DIR "/framework/tSRO_ColorMAX.qrc")).isEmpty());
}

// Walks the setting through absent, valid and naming a missing file. The default display has a
// profile only in the valid state.
TEST(ProfileCreators, DisplayProfileFollowsTheSetting)
{
    QSettings settings(QSettings::NativeFormat, QSettings::UserScope, "Tessaro", "ombrel6");
    settings.remove(kDisplayProfileSetting);
    // Writes the change out before the call, so that a reader with its own settings object can see
    // it.
    settings.sync();
    EXPECT_EQ(tSRO_createDefaultDisplayProfile(), nullptr);
    settings.setValue(kDisplayProfileSetting, "/usr/share/color/icc/sRGB.icc");
    settings.sync();
    const auto display = own(tSRO_createDefaultDisplayProfile());
    ASSERT_TRUE(display);
    EXPECT_EQ(display->filePath(), "/usr/share/color/icc/sRGB.icc");
    // The setting still names a valid profile here, yet display 1 gets none.
    EXPECT_EQ(tSRO_createDisplayProfile(1), nullptr);
    settings.setValue(kDisplayProfileSetting, "/nonexistent/display.icc");
    settings.sync();
    EXPECT_EQ(tSRO_createDefaultDisplayProfile(), nullptr);
    settings.remove(kDisplayProfileSetting);
}
