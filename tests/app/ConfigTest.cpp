// The start-up texts the job and profiling code reads, the private
// temporary folder that holds a run's files, and the cache folder that
// keeps what outlives a run.
#include "app/Config.h"

#include "app/k4_Application.h"
#include "colour/PrivateWorkingFolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <gtest/gtest.h>

#include <functional>

#include <sys/stat.h>
#include <unistd.h>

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

TEST_F(ConfigSetUp, TagFileOfAShotIsKeptInTheCacheFolder)
{
    // Beside the user's other caches, closed to others, and not in the run's folder that goes at exit.
    const QString cache = Config::getCachePath();
    EXPECT_EQ(cache, QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation)
                         + QStringLiteral("/Tessaro/ombrel6"));
    EXPECT_EQ(Config::instance()->getRstFilePath(QStringLiteral("/photos/2024/chart.final.tif")),
              cache + QStringLiteral("/chart.final.rst"));
    EXPECT_EQ(Config::instance()->getRstFilePath(QStringLiteral("chart")), cache + QStringLiteral("/chart.rst"));
    struct stat st {};
    ASSERT_EQ(::lstat(QFile::encodeName(cache).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
}

TEST_F(ConfigSetUp, CacheFolderIsTakenOnlyWhenItIsOurs)
{
    const QString cache = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation)
                          + QStringLiteral("/Tessaro/ombrel6");
    const QByteArray path = QFile::encodeName(cache);
    const auto remake = [&] {
        QFile::remove(cache);
        QDir(cache).removeRecursively();
    };
    struct stat st {};
    const QString elsewhere = QDir::homePath() + QStringLiteral("/elsewhere");
    ASSERT_TRUE(QDir().mkpath(elsewhere));

    struct Case {
        const char* name;
        std::function<bool()> plant;
        bool taken;
    } cases[] = {
        {"missing: made", [] { return true; }, true},
        // Qt's QML cache makes the folder readable to all: closed, and taken.
        {"ours, readable to others",
         [&] { return QDir().mkpath(cache) && ::chmod(path.constData(), 0755) == 0; }, true},
        {"ours, writable by others",
         [&] { return QDir().mkpath(cache) && ::chmod(path.constData(), 0777) == 0; }, false},
        {"a link to a folder someone chose", [&] { return QFile::link(elsewhere, cache); }, false},
        {"a file", [&] { return QFile(cache).open(QIODevice::WriteOnly); }, false},
        {"another user's", [&] { return QDir().mkpath(cache) && ::chown(path.constData(), 4321, 4321) == 0; },
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        remake();
        if (!c.plant()) {
            if (::geteuid() == 0) // only root can give a folder to another user
                ADD_FAILURE() << "cannot plant it";
            continue;
        }
        if (c.taken) {
            EXPECT_EQ(Config::getCachePath(), cache);
            EXPECT_EQ(Config::instance()->getRstFilePath(QStringLiteral("/x/b.tif")), cache + QStringLiteral("/b.rst"));
            ASSERT_EQ(::lstat(path.constData(), &st), 0);
            EXPECT_EQ(st.st_mode & 0777, 0700u);
        } else {
            EXPECT_EQ(Config::getCachePath(), QString());
            EXPECT_EQ(Config::instance()->getRstFilePath(QStringLiteral("/x/b.tif")), QStringLiteral("b.rst"));
        }
    }
    remake();
}

} // namespace
