// The start-up texts the job and profiling code reads, and the private
// temporary folder that holds a run's files.
#include "app/Config.h"

#include "app/k4_Application.h"
#include "colour/PrivateWorkingFolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

class ConfigSetUp : public ::testing::Test {
protected:
    void SetUp() override
    {
        Config::instance()->setup(k4_Application::getTempPath(), QStringLiteral("/data/Templates"),
                                  k4_Application::getCopyrightText());
    }
};

TEST_F(ConfigSetUp, ReturnsWhatSetupStored)
{
    const ConfigIF* config = ConfigIF::instance();
    EXPECT_EQ(config, Config::instance());
    EXPECT_EQ(config->getCopyrightText(), k4_Application::getCopyrightText());
    EXPECT_EQ(config->getReferencesPath(), QStringLiteral("/data/Templates/References"));
    EXPECT_EQ(config->getIlluminantsPath(), QStringLiteral("/data/Templates/Illuminants"));

    // Not a fixed name in the shared temporary folder: this process's own folder, closed to others.
    const QString tmp = config->getTmpPath();
    EXPECT_EQ(tmp, QString::fromStdString(privateWorkingFolder()));
    EXPECT_TRUE(tmp.startsWith(QDir::tempPath() + QLatin1Char('/'))) << tmp.toStdString();
    EXPECT_FALSE(tmp.endsWith(QStringLiteral("tmpombrel")));
    struct stat st {};
    ASSERT_EQ(::lstat(QFile::encodeName(tmp).constData(), &st), 0);
    EXPECT_TRUE(S_ISDIR(st.st_mode));
    EXPECT_EQ(st.st_mode & 0777, 0700u);
}

TEST_F(ConfigSetUp, TagFileOfAShotLiesInTheTemporaryFolder)
{
    const QString tmp = Config::instance()->getTmpPath();
    EXPECT_EQ(Config::instance()->getRstFilePath(QStringLiteral("/photos/2024/chart.final.tif")),
              tmp + QStringLiteral("/chart.final.rst"));
    EXPECT_EQ(Config::instance()->getRstFilePath(QStringLiteral("chart")), tmp + QStringLiteral("/chart.rst"));
}

TEST_F(ConfigSetUp, TemporaryFolderIsMadeAgainOnlyAsAPrivateFolder)
{
    const QString tmp = Config::instance()->getTmpPath();
    const QByteArray path = QFile::encodeName(tmp);
    ASSERT_TRUE(QDir(tmp).removeRecursively());

    // Gone: made again, closed to others.
    EXPECT_EQ(Config::instance()->getRstFilePath(QStringLiteral("a.tif")), tmp + QStringLiteral("/a.rst"));
    struct stat st {};
    ASSERT_EQ(::lstat(path.constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);

    // Replaced by a link to a folder someone else chose: refused, the bare name instead.
    const QString elsewhere = QDir::homePath() + QStringLiteral("/elsewhere");
    ASSERT_TRUE(QDir().mkpath(elsewhere));
    ASSERT_TRUE(QDir(tmp).removeRecursively());
    ASSERT_TRUE(QFile::link(elsewhere, tmp));
    EXPECT_EQ(Config::instance()->getRstFilePath(QStringLiteral("/x/b.tif")), QStringLiteral("b.rst"));

    // Leave the folder as the rest of the process expects it.
    ASSERT_TRUE(QFile::remove(tmp));
    ASSERT_TRUE(makePrivateFolder(path.toStdString()));
}

} // namespace
