// What the application object composes without being constructed: the
// command-line options, the version texts and the program's folders.
#include "app/k4_Application.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <gtest/gtest.h>

namespace {

TEST(Application, CommandLineOptions)
{
    const QString prog = QStringLiteral("/opt/ombrel/ombrel");
    struct Case {
        const char* name;
        QStringList args;
        QString jobName;
        QString outputName;
        QString chartImage;
    };
    const Case cases[] = {
        {"none", {prog}, "", "", ""},
        {"all three",
         {prog, "-chartImage", "/shots/chart one.tif", "-jobName", "Museum v1.5", "-outputName", "Cam A"},
         "Museum v1.5", "Cam A", "/shots/chart one.tif"},
        {"first occurrence wins", {prog, "-jobName", "A", "-jobName", "B"}, "A", "", ""},
        {"option last: no value", {prog, "-jobName"}, "", "", ""},
        {"case-sensitive", {prog, "-jobname", "A", "-OUTPUTNAME", "B"}, "", "", ""},
        {"unknown options ignored", {prog, "-fast", "-jobName", "A", "--verbose"}, "A", "", ""},
        {"the next argument, whatever it is", {prog, "-outputName", "-jobName", "A"}, "A", "-jobName", ""},
        // Names become file names in the jobs and profile folders; a chart
        // image is a file the user asks to open, anywhere.
        {"names cannot leave their folder",
         {prog, "-jobName", "../x", "-outputName", "sub/dir", "-chartImage", "../shots/c.tif"}, "", "",
         "../shots/c.tif"},
        {"backslash and dot-dot refused", {prog, "-jobName", "a\\b", "-outputName", ".."}, "", "", ""},
        {"dots inside a name are fine", {prog, "-jobName", "v1..2", "-outputName", ".hidden"}, "v1..2", ".hidden", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(k4_Application::cmdLineName(c.args, QStringLiteral("-jobName")), c.jobName);
        EXPECT_EQ(k4_Application::cmdLineName(c.args, QStringLiteral("-outputName")), c.outputName);
        EXPECT_EQ(k4_Application::cmdLineValue(c.args, QStringLiteral("-chartImage")), c.chartImage);
    }
    // The program path at index 0 is compared too.
    EXPECT_EQ(k4_Application::indexOfCmdLineArg({"-jobName", "A"}, QStringLiteral("-jobName")), 0);
    EXPECT_EQ(k4_Application::indexOfCmdLineArg({prog, "A"}, QStringLiteral("-jobName")), -1);
}

TEST(Application, VersionAndCopyright)
{
    const std::pair<int, const char*> versions[] = {{-1, "6"}, {0, "6"}, {1, "6"}, {2, "6.4"}, {3, "6.4.3"}, {9, "6.4.3"}};
    for (const auto& [parts, expected] : versions)
        EXPECT_EQ(k4_Application::getVersionString(parts), QString::fromLatin1(expected)) << parts;

    // Written into profiles as Latin-1 text of at most 255 characters.
    const QString copyright = k4_Application::getCopyrightText();
    EXPECT_TRUE(copyright.contains(QStringLiteral("Tessaro")));
    EXPECT_TRUE(copyright.contains(QStringLiteral("ombrel 6.4.3")));
    EXPECT_LE(copyright.size(), 255);
    for (const QChar ch : copyright)
        EXPECT_TRUE(ch.unicode() >= 0x20 && ch.unicode() < 0x7F) << copyright.toStdString();
}

TEST(Application, FoldersFollowTheDesktopLocations)
{
    // The test main points XDG_DATA_HOME into a private home.
    const QString data = QStandardPaths::standardLocations(QStandardPaths::GenericDataLocation).first();
    const QString product = data + QStringLiteral("/Tessaro/Tessaro Jobs/Jobs ombrel 6");
    EXPECT_EQ(k4_Application::getCommonDataPath(), data + QStringLiteral("/Tessaro"));
    EXPECT_EQ(k4_Application::getJobsRootPath(), data + QStringLiteral("/Tessaro/Tessaro Jobs"));
    EXPECT_EQ(k4_Application::getProductDataPath(), product);
    EXPECT_EQ(k4_Application::getJobsPath(), product + QStringLiteral("/Jobs"));
    EXPECT_EQ(k4_Application::getTemplatesPath(), product + QStringLiteral("/Templates"));
    EXPECT_EQ(k4_Application::getFilmCurvesPath(), product + QStringLiteral("/Templates/Film Curves"));
    EXPECT_EQ(k4_Application::getIlluminantsPath(), product + QStringLiteral("/Templates/Illuminants"));
    EXPECT_EQ(k4_Application::getSetsPath(), product + QStringLiteral("/Templates/Sets"));

    const QString program = QCoreApplication::applicationDirPath();
    EXPECT_EQ(k4_Application::getResourcesPath(), program + QStringLiteral("/Resources"));
    EXPECT_EQ(k4_Application::getPDFManualsPath(), program + QStringLiteral("/PDF Manuals"));
    EXPECT_EQ(k4_Application::getTempPath(), QDir::tempPath());
    EXPECT_EQ(k4_Application::getDesktopPath(),
              QStandardPaths::standardLocations(QStandardPaths::DesktopLocation).value(0));

    // The framework front renames the application later; the folders stay.
    const QString appName = QCoreApplication::applicationName();
    const QString orgName = QCoreApplication::organizationName();
    QCoreApplication::setApplicationName(QStringLiteral("Renamed"));
    QCoreApplication::setOrganizationName(QStringLiteral("Other Vendor"));
    EXPECT_EQ(k4_Application::getJobsPath(), product + QStringLiteral("/Jobs"));
    QCoreApplication::setApplicationName(appName);
    QCoreApplication::setOrganizationName(orgName);

    // The private home of this test is where they would go, and nothing was made.
    EXPECT_TRUE(data.startsWith(QDir::homePath())) << data.toStdString();
    EXPECT_FALSE(QFileInfo::exists(k4_Application::getCommonDataPath()));
}

} // namespace
