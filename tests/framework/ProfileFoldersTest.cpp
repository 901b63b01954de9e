/*
 * Checks where profile folders, the display profile and the built-in profiles are looked up.
 * ScopedDataHome sends lookups in the user's data location to an empty temporary folder, so the
 * results do not depend on what is installed. The display profile test uses the user's settings
 * instead and removes its entry at both ends.
 */
#include "framework/PlatformFolders.h"
#include "framework/tSRO_ProfileFolders.h"

#include <QDir>
#include <QSettings>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Points the user's data location at a fresh folder for one test.
class ScopedDataHome {
public:
    // previous_ is set before the body runs, so it holds the value from before the change.
    ScopedDataHome() : previous_(qgetenv("XDG_DATA_HOME")) { qputenv("XDG_DATA_HOME", QFile::encodeName(dir_.path())); }
    // The variable is restored before dir_ deletes the folder. One that was unset comes back as
    // empty, which the XDG rules treat alike.
    ~ScopedDataHome() { qputenv("XDG_DATA_HOME", previous_); }
    QString path() const { return dir_.path() + QLatin1Char('/'); }
private:
    QTemporaryDir dir_;
    QByteArray previous_;
};

} // namespace

TEST(ProfileFolders, SystemAndCameraFoldersLiveInTheUsersDataLocation)
{
    ScopedDataHome home;
    EXPECT_EQ(tSRO_systemColorDirectory(), home.path() + "icc/");
    EXPECT_EQ(tSRO_dcpProfileFolder(), home.path() + "Adobe/CameraRaw/CameraProfiles/");
    EXPECT_EQ(machineDataFolder(), home.path() + "Tessaro/");
}

TEST(ProfileFolders, KindsBelowAGivenRootDoNotConsultTheDisk)
{
    // Kinds 1 to 6 have a folder of their own and 0 is their parent; kinds outside that range give
    // the root itself. The root /r need not exist.
    const struct { int kind; const char* expected; } cases[] = {
        {0, "/r/Tessaro Profiles/"},
        {1, "/r/Tessaro Profiles/Monitor Profiles/"},
        {2, "/r/Tessaro Profiles/Camera Profiles/"},
        {3, "/r/Tessaro Profiles/Scanner Profiles/"},
        {4, "/r/Tessaro Profiles/Printer Profiles/"},
        {5, "/r/Tessaro Profiles/ColorSpace Profiles/"},
        {6, "/r/Tessaro Profiles/Video Profiles/"},
        {7, "/r/"},
        {-1, "/r/"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kind);
        EXPECT_EQ(tSRO_profileFolder(c.kind, "/r/"), QDir::toNativeSeparators(c.expected));
    }
}

TEST(ProfileFolders, WithoutRootAMissingSubFolderFallsBackToTheSystemFolder)
{
    ScopedDataHome home;
    const QString system = home.path() + "icc/";
    // This has to run before mkpath below, while the camera folder is still missing.
    EXPECT_EQ(tSRO_profileFolder(2), system);
    ASSERT_TRUE(QDir().mkpath(system + "Tessaro Profiles/Camera Profiles"));
    EXPECT_EQ(tSRO_profileFolder(2), system + "Tessaro Profiles/Camera Profiles/");
    // Only the camera folder was made, so the scanner kind still falls back, as does the unknown
    // kind 9.
    EXPECT_EQ(tSRO_profileFolder(3), system);
    EXPECT_EQ(tSRO_profileFolder(9), system);
}

TEST(ProfileFolders, DisplayProfileComesFromTheSettingForDisplayZeroOnly)
{
    QSettings settings(QSettings::NativeFormat, QSettings::UserScope, "Tessaro", "ombrel6");
    settings.remove(kDisplayProfileSetting);
    // sync() writes the change out before the function under test looks for it.
    settings.sync();
    EXPECT_TRUE(tSRO_displayProfilePath(0).isEmpty());
    settings.setValue(kDisplayProfileSetting, "/some/display.icc");
    settings.sync();
    EXPECT_EQ(tSRO_displayProfilePath(0), "/some/display.icc");
    EXPECT_TRUE(tSRO_displayProfilePath(1).isEmpty());
    settings.remove(kDisplayProfileSetting);
}

TEST(ProfileFolders, BuiltInPathsByType)
{
    EXPECT_EQ(tSRO_builtInProfilePath(4), ":/tSRO_ColorMAX/Resources/ICC Profiles/OrvalRGB.icc");
    EXPECT_EQ(tSRO_builtInProfilePath(0), ":/tSRO_ColorMAX/Resources/ICC Profiles/Generic Lab Profile.icc");
    // A type without a profile gives the bare folder, with no file name.
    EXPECT_EQ(tSRO_builtInProfilePath(6), ":/tSRO_ColorMAX/Resources/ICC Profiles/");
}
