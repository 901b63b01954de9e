/*
 * Checks which profiles the listing functions find, under which names and in what order. Each test
 * sends the user's data location to a temporary folder and fills it through writeFile with small
 * ICC or DCP files made in memory. Some of these have to be left out, for their content, extension
 * or place. The filters take sets of class and colour space signatures, and an empty set lets
 * everything through.
 */
#include "framework/tSRO_ColorProfileDCP.h"
#include "framework/tSRO_ProfileFolders.h"
#include "framework/tSRO_ProfileLists.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <lcms2.h>

#include <memory>

namespace {

// Points the user's data location at a fresh folder for one test.
class ScopedDataHome {
public:
    // The data location must be switched before a test asks for a folder, so the object is the
    // first line of each test.
    ScopedDataHome() : previous_(qgetenv("XDG_DATA_HOME")) { qputenv("XDG_DATA_HOME", QFile::encodeName(dir_.path())); }
    ~ScopedDataHome() { qputenv("XDG_DATA_HOME", previous_); }
private:
    QTemporaryDir dir_;
    QByteArray previous_;
};

void writeFile(const QString& path, const QByteArray& bytes)
{
    // ASSERT macros return from the enclosing function, which must therefore return void. A
    // failure here ends only this helper, not the test that called it.
    ASSERT_TRUE(QDir().mkpath(QFileInfo(path).absolutePath()));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// An ICC profile of the given class and colour space; no description when `description` is null.
QByteArray iccProfile(cmsProfileClassSignature profileClass, bool gray, const char* description)
{
    cmsToneCurve* gamma = cmsBuildGamma(nullptr, 2.2);
    cmsHPROFILE h = gray ? cmsCreateGrayProfile(cmsD50_xyY(), gamma) : cmsCreate_sRGBProfile();
    // The gray profile keeps its own copy of the curve, so the curve can be freed at once.
    cmsFreeToneCurve(gamma);
    cmsSetDeviceClass(h, profileClass);
    // Removing the built-in description serves both cases: without a new one the profile has none,
    // and with one the raw tag does not replace a parsed tag in place.
    cmsWriteTag(h, cmsSigProfileDescriptionTag, nullptr);
    if (description) {
        const QByteArray tag = QByteArray("text\0\0\0\0", 8) + description + QByteArray(1, '\0');
        cmsWriteRawTag(h, cmsSigProfileDescriptionTag, tag.constData(), cmsUInt32Number(tag.size()));
    }
    cmsUInt32Number size = 0;
    cmsSaveProfileToMem(h, nullptr, &size);
    QByteArray bytes(int(size), '\0');
    cmsSaveProfileToMem(h, bytes.data(), &size);
    cmsCloseProfile(h);
    return bytes;
}

QStringList names(const tSRO_ProfileList& list)
{
    QStringList out;
    for (const auto& p : list)
        out << p.first;
    return out;
}

} // namespace

TEST(ProfileLists, InstalledProfilesAreFilteredAndOrderedByName)
{
    ScopedDataHome home;
    const QString root = tSRO_systemColorDirectory();
    writeFile(root + "a/one.icc", iccProfile(cmsSigInputClass, false, "Alpha"));
    writeFile(root + "b/two.icc", iccProfile(cmsSigInputClass, false, "Alpha"));
    writeFile(root + "b/deeper/lower.ICM", iccProfile(cmsSigInputClass, true, "beta"));
    writeFile(root + "zulu.icm", iccProfile(cmsSigDisplayClass, false, "Zulu"));
    writeFile(root + "noDesc.v2.icc", iccProfile(cmsSigInputClass, false, nullptr));
    // The next two are left out for different reasons: one has the right extension but no profile
    // inside, the other is a valid profile with the wrong extension.
    writeFile(root + "junk.icc", "not a profile");
    writeFile(root + "readme.txt", iccProfile(cmsSigInputClass, false, "Text file"));

    const tSRO_ProfileList all = tSRO_listProfiles({}, {});
    // The order is case-sensitive, so "Zulu" comes before "beta". A profile without a description
    // goes by its file name up to the first dot, which turns noDesc.v2.icc into "noDesc".
    EXPECT_EQ(names(all), QStringList({"Alpha", "Alpha", "Zulu", "beta", "noDesc"}));
    ASSERT_EQ(all.size(), 5);
    EXPECT_EQ(all[0].second, root + "b/two.icc") << "equal names come out in reverse path order";
    EXPECT_EQ(all[1].second, root + "a/one.icc");
    EXPECT_EQ(all[3].second, root + "b/deeper/lower.ICM");

    // Class and colour space must both match, while within one set a single match is enough. The
    // gray profile is thus missing from the RGB lists although its class fits.
    const struct {
        const char* name;
        tSRO_ProfileList list;
        QStringList expected;
    } cases[] = {
        {"input, RGB", tSRO_listInputProfiles({iccSignature("RGB ")}), {"Alpha", "Alpha", "noDesc"}},
        {"input, any space", tSRO_listInputProfiles({}), {"Alpha", "Alpha", "beta", "noDesc"}},
        {"input, gray", tSRO_listInputProfiles({iccSignature("GRAY")}), {"beta"}},
        {"display class", tSRO_listProfiles({iccSignature("mntr")}, {}), {"Zulu"}},
        {"two classes, RGB", tSRO_listProfiles({iccSignature("mntr"), iccSignature("scnr")}, {iccSignature("RGB ")}),
         {"Alpha", "Alpha", "Zulu", "noDesc"}},
        {"unlisted class matches nothing", tSRO_listProfiles({iccSignature("cenc")}, {}), {}},
        {"unlisted space matches nothing", tSRO_listProfiles({}, {iccSignature("MCHX")}), {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(names(c.list), c.expected);
    }
}

TEST(ProfileLists, NoColourFolderGivesAnEmptyList)
{
    ScopedDataHome home;
    // The temporary folder is still empty, so neither the ICC nor the camera folder exists.
    EXPECT_TRUE(tSRO_listProfiles({}, {}).isEmpty());
    EXPECT_TRUE(tSRO_listDcpProfiles({}).isEmpty());
}

TEST(ProfileLists, DcpFilesOfTheCameraFolderByBaseName)
{
    ScopedDataHome home;
    const QString folder = tSRO_dcpProfileFolder();
    tSRO_ColorProfileDCP colour;
    colour.setProfileName("not the list name");
    colour.setColorMatrix1({1, 0, 0, 0, 1, 0, 0, 0, 1});
    // The bytes are taken from data() only after serialize() has succeeded.
    ASSERT_TRUE(colour.serialize());
    tSRO_ColorProfileDCP gray;
    // With a tone curve but no colour matrix, this profile is listed as 1CLR below and not as RGB.
    gray.setToneCurve({{0, 0}, {1, 1}});
    ASSERT_TRUE(gray.serialize());
    writeFile(folder + "Cam A.v1.dcp", colour.data());
    writeFile(folder + "gray.dcp", gray.data());
    writeFile(folder + "Junk.dcp", "no DCP inside");
    writeFile(folder + "Upper.DCP", colour.data());
    writeFile(folder + "notes.txt", colour.data());
    writeFile(folder + "sub/Deeper.dcp", colour.data());

    const tSRO_ProfileList all = tSRO_listDcpProfiles({});
    // Only files directly in the folder with a lower-case .dcp count, which leaves out Upper.DCP
    // and sub/Deeper.dcp. The name drops just the last extension, so "Cam A.v1" keeps its dot, and
    // the profile name set above plays no part.
    EXPECT_EQ(names(all), QStringList({"Cam A.v1", "Junk", "gray"}));
    ASSERT_FALSE(all.isEmpty());
    EXPECT_EQ(all[0].second, folder + "Cam A.v1.dcp");
    EXPECT_EQ(names(tSRO_listDcpProfiles({iccSignature("RGB ")})), QStringList({"Cam A.v1"}));
    // A file without readable DCP content stays in the list and is grouped with the 1CLR profiles,
    // unlike a broken ICC file, which is dropped.
    EXPECT_EQ(names(tSRO_listDcpProfiles({iccSignature("1CLR")})), QStringList({"Junk", "gray"}));
}
