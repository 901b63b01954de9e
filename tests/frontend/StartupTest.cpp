// The program's start-up: copying the jobs folder of an older installation,
// the log file and its message, and the program itself started on an X
// display (Xvfb) with its home and data folders in a temporary place.
#include "ControllerFixture.h"

#include "TestSupport.h"
#include "frontend/ombrelLogFile.h"
#include "frontend/ombrelStartup.h"

#include <QAbstractButton>
#include <QDateTime>
#include <QDialog>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QMessageBox>
#include <QSet>

#include <unistd.h>

namespace {

void write(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
    file.write(bytes);
}

QByteArray read(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void setModified(const QString& path, const QDateTime& time)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    ASSERT_TRUE(file.setFileTime(time, QFileDevice::FileModificationTime));
}

QDateTime modified(const QString& path)
{
    return QFileInfo(path).fileTime(QFileDevice::FileModificationTime);
}

// Every file and folder below `root`, relative, with links listed as such.
QStringList tree(const QString& root)
{
    QStringList entries;
    QDirIterator it(root, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        entries.append(QDir(root).relativeFilePath(path) + (it.fileInfo().isSymLink() ? QStringLiteral(" -> link") : QString()));
    }
    entries.sort();
    return entries;
}

// A jobs folder as an older installation left it.
void writeOldJobs(const QString& root)
{
    write(root + QStringLiteral("/Studio.xml"), "<Job><Job_ID>Studio</Job_ID></Job>\n");
    write(root + QString::fromUtf8("/R&D \xC3\xA9t\xC3\xA9.xml"), "<Job><Job_ID>R&amp;D</Job_ID></Job>\n");
    write(root + QStringLiteral("/.hidden"), "kept too");
    QByteArray binary(70000, '\0');
    for (int i = 0; i < binary.size(); ++i)
        binary[i] = char(i * 7 + i / 256);
    write(root + QStringLiteral("/Shots/chart.tif"), binary);
    write(root + QStringLiteral("/Shots/Deeper/white.tif"), "white");
    QDir().mkpath(root + QStringLiteral("/Empty"));
}

// Desktop services that keep the dialog they were asked to run.
class DialogDesktop : public RecordingDesktop {
public:
    QString title, text;
    QStringList buttons;
    int runDialog(QDialog& dialog) override
    {
        RecordingDesktop::runDialog(dialog);
        title = dialog.windowTitle();
        if (auto* box = qobject_cast<QMessageBox*>(&dialog)) {
            text = box->text();
            for (QAbstractButton* b : box->buttons())
                buttons.append(b->text());
        }
        return QDialog::Accepted;
    }
};

} // namespace

TEST(Startup, CopyingATreeGivesAnEqualTree)
{
    OMBREL_NEED_TOOL(diff, "diff", "diffutils");
    QTemporaryDir root;
    const QString source = root.filePath(QStringLiteral("old/Jobs"));
    const QString target = root.filePath(QStringLiteral("new/Tessaro Jobs/Jobs"));
    writeOldJobs(source);

    // Already there: one file equal to its source, one that differs.
    const QDateTime past(QDate(2001, 2, 3), QTime(4, 5, 6));
    write(target + QStringLiteral("/Studio.xml"), read(source + QStringLiteral("/Studio.xml")));
    write(target + QStringLiteral("/Shots/chart.tif"), "an older picture");
    setModified(target + QStringLiteral("/Studio.xml"), past);
    setModified(target + QStringLiteral("/Shots/chart.tif"), past);

    ASSERT_TRUE(ombrelQt::copyFolder(source, target));
    const auto compared = testsupport::runTool(diff, {QStringLiteral("-r"), source, target});
    EXPECT_EQ(compared.exitCode, 0) << compared.transcript();
    EXPECT_TRUE(compared.out.isEmpty()) << compared.transcript();
    EXPECT_EQ(tree(source), tree(target));
    EXPECT_EQ(modified(target + QStringLiteral("/Studio.xml")), past) << "an equal file is left alone";
    EXPECT_NE(modified(target + QStringLiteral("/Shots/chart.tif")), past) << "a differing file is replaced";

    // A second copy writes nothing.
    for (const QString& file : {QStringLiteral("/Studio.xml"), QStringLiteral("/.hidden"),
                                QStringLiteral("/Shots/chart.tif"), QStringLiteral("/Shots/Deeper/white.tif")})
        setModified(target + file, past);
    ASSERT_TRUE(ombrelQt::copyFolder(source, target));
    for (const QString& file : {QStringLiteral("/Studio.xml"), QStringLiteral("/.hidden"),
                                QStringLiteral("/Shots/chart.tif"), QStringLiteral("/Shots/Deeper/white.tif")})
        EXPECT_EQ(modified(target + file), past) << file.toStdString();
}

TEST(Startup, CopyingNeitherFollowsNorCopiesLinks)
{
    QTemporaryDir root;
    const QString source = root.filePath(QStringLiteral("old"));
    const QString target = root.filePath(QStringLiteral("new"));
    write(source + QStringLiteral("/Sub/job.xml"), "<Job/>");
    write(root.filePath(QStringLiteral("secret.txt")), "outside the tree");
    // A folder link back up the tree, and file and folder links out of it.
    ASSERT_EQ(symlink("..", QFile::encodeName(source + QStringLiteral("/Sub/loop")).constData()), 0);
    ASSERT_EQ(symlink(QFile::encodeName(root.filePath(QStringLiteral("secret.txt"))).constData(),
                      QFile::encodeName(source + QStringLiteral("/secret.xml")).constData()),
              0);
    ASSERT_EQ(symlink("/", QFile::encodeName(source + QStringLiteral("/root")).constData()), 0);

    EXPECT_TRUE(ombrelQt::copyFolder(source, target));
    EXPECT_EQ(tree(target), QStringList({"Sub", "Sub/job.xml"}));
}

TEST(Startup, CopyingFailsOnAMissingSourceOrAnUnwritableTarget)
{
    QTemporaryDir root;
    const QString source = root.filePath(QStringLiteral("old"));
    write(source + QStringLiteral("/a.xml"), "a");
    write(source + QStringLiteral("/b.xml"), "b");

    EXPECT_FALSE(ombrelQt::copyFolder(root.filePath(QStringLiteral("none")), root.filePath(QStringLiteral("t1"))));
    EXPECT_FALSE(QFileInfo::exists(root.filePath(QStringLiteral("t1"))));
    EXPECT_FALSE(ombrelQt::copyFolder(QString(), root.filePath(QStringLiteral("t1"))));

    // The target lies below a file.
    write(root.filePath(QStringLiteral("file")), "x");
    EXPECT_FALSE(ombrelQt::copyFolder(source, root.filePath(QStringLiteral("file/t"))));

    // A folder stands where a file goes: that file fails, the old folder stays.
    const QString target = root.filePath(QStringLiteral("t2"));
    QDir().mkpath(target + QStringLiteral("/b.xml"));
    EXPECT_FALSE(ombrelQt::copyFolder(source, target));
    EXPECT_TRUE(QFileInfo(target + QStringLiteral("/b.xml")).isDir());

    // A full disk while the last bytes of a small file are written: no file
    // cut short takes the name.
    const QString large = root.filePath(QStringLiteral("large"));
    write(large + QStringLiteral("/c.xml"), QByteArray(3000, 'c'));
    {
        testsupport::FileSizeLimit limit(1000);
        ASSERT_TRUE(limit.active());
        EXPECT_FALSE(ombrelQt::copyFolder(large, root.filePath(QStringLiteral("t3"))));
    }
    EXPECT_EQ(tree(root.filePath(QStringLiteral("t3"))), QStringList());
}

TEST(Startup, FileDigestsAreSha1OfTheBytes)
{
    QTemporaryDir root;
    write(root.filePath(QStringLiteral("abc")), "abc");
    EXPECT_EQ(ombrelQt::fileSha1(root.filePath(QStringLiteral("abc"))).toHex(),
              QByteArray("a9993e364706816aba3e25717850c26c9cd0d89d"));
    write(root.filePath(QStringLiteral("empty")), "");
    EXPECT_EQ(ombrelQt::fileSha1(root.filePath(QStringLiteral("empty"))).toHex(),
              QByteArray("da39a3ee5e6b4b0d3255bfef95601890afd80709"));
    EXPECT_TRUE(ombrelQt::fileSha1(root.filePath(QStringLiteral("missing"))).isEmpty());
    EXPECT_TRUE(ombrelQt::fileSha1(root.path()).isEmpty()) << "a folder";
}

// Moved once: the old folder is renamed, so a second start finds nothing.
TEST(Startup, TheJobsOfAnOlderInstallationMoveOnce)
{
    QTemporaryDir root;
    JobsMigration paths;
    paths.source = root.filePath(QStringLiteral("Public/Tessaro Jobs/Jobs ombrel 6/Jobs"));
    paths.target = root.filePath(QStringLiteral("Tessaro Jobs/Jobs ombrel 6/Jobs"));
    paths.copied = paths.source + QStringLiteral(" copied");
    writeOldJobs(paths.source);
    const QStringList oldTree = tree(paths.source);

    migrateJobsFolder(paths);
    EXPECT_FALSE(QFileInfo::exists(paths.source));
    EXPECT_EQ(tree(paths.copied), oldTree) << "nothing is taken from the old folder";
    EXPECT_EQ(tree(paths.target), oldTree);

    const QDateTime past(QDate(2001, 2, 3), QTime(4, 5, 6));
    setModified(paths.target + QStringLiteral("/Studio.xml"), past);
    write(paths.target + QStringLiteral("/New.xml"), "<Job/>");
    migrateJobsFolder(paths);
    EXPECT_EQ(modified(paths.target + QStringLiteral("/Studio.xml")), past);
    QStringList withNew = QStringList(oldTree) << QStringLiteral("New.xml");
    withNew.sort();
    EXPECT_EQ(tree(paths.target), withNew);
    EXPECT_EQ(tree(paths.copied), oldTree);

    // The standard places lie in the machine-wide data folder.
    const JobsMigration standard = JobsMigration::standard();
    EXPECT_TRUE(standard.source.endsWith(QStringLiteral("/Tessaro/Public/Tessaro Jobs/Jobs ombrel 6/Jobs")));
    EXPECT_TRUE(standard.target.endsWith(QStringLiteral("/Tessaro/Tessaro Jobs/Jobs ombrel 6/Jobs")));
    EXPECT_EQ(standard.copied, standard.source + QStringLiteral(" copied"));
}

TEST(Startup, ALogFolderThatCannotBeMadeIsReportedOnItsOneButton)
{
    QTemporaryDir root;
    write(root.filePath(QStringLiteral("file")), "x");
    const QString folder = root.filePath(QStringLiteral("file/Tessaro"));
    DialogDesktop desktop;
    EXPECT_FALSE(startLogFile(folder, desktop));
    EXPECT_EQ(desktop.calls, 1);
    EXPECT_EQ(desktop.title, QStringLiteral("ombrel 6"));
    EXPECT_EQ(desktop.text, QStringLiteral("Error, folder could not be created, please correct permissions!"));
    EXPECT_EQ(desktop.buttons, QStringList({folder}));
}

TEST(Startup, TheLogFileBeginsWithTheWelcome)
{
    QTemporaryDir root;
    const QString folder = root.filePath(QStringLiteral("data/Tessaro"));
    DialogDesktop desktop;
    ASSERT_TRUE(startLogFile(folder, desktop));
    EXPECT_EQ(desktop.calls, 0);
    appendToLogFile(QString::fromUtf8(" Importing CxF file \xC3\xA9.cxf\n"));
    EXPECT_EQ(read(folder + QStringLiteral("/Tessaro_ombrel6.log")),
              QByteArray("Welcome to Tessaro ombrel 6!\n\n Importing CxF file \xC3\xA9.cxf\n"));

    // One log file per process: a second start keeps it.
    const QString other = root.filePath(QStringLiteral("other"));
    EXPECT_TRUE(startLogFile(other, desktop));
    EXPECT_FALSE(QFileInfo::exists(other + QStringLiteral("/Tessaro_ombrel6.log")));
}

// --- The program on an X display --------------------------------------------------

class ProgramStart : public ::testing::Test {
protected:
    struct Run {
        bool ok = false;
        QString transcript;
        QByteArray log;
        QString windows;
        QImage screen;
    };

    // Starts the program with `arguments` under Xvfb, HOME and the XDG
    // folders below a new temporary folder.
    Run start(const QStringList& arguments)
    {
        Run run;
        const QString xvfb = testsupport::findTool(QStringLiteral("xvfb-run"));
        if (xvfb.isEmpty() || testsupport::findTool(QStringLiteral("xwininfo")).isEmpty()
            || testsupport::findTool(QStringLiteral("xprop")).isEmpty()) {
            run.transcript = QStringLiteral("missing");
            return run;
        }
        const QString out = home.filePath(QStringLiteral("out"));
        QDir().mkpath(out);
        const auto result = testsupport::runTool(
            xvfb,
            QStringList{QStringLiteral("-a"), QStringLiteral("-s"), QStringLiteral("-screen 0 1280x900x24"),
                        QStringLiteral("bash"), QStringLiteral(OMBREL_PROGRAM_UNDER_XVFB), QStringLiteral(OMBREL_PROGRAM),
                        QStringLiteral(OMBREL_XSCREEN_SHOT), home.filePath(QStringLiteral("home")), out}
                + arguments,
            60000);
        run.ok = result.exitCode == 0;
        run.transcript = QString::fromStdString(result.transcript()) + QString::fromUtf8(read(out + "/program.log"));
        run.log = read(home.filePath(QStringLiteral("home/data/Tessaro/Tessaro_ombrel6.log")));
        run.windows = QString::fromUtf8(read(out + QStringLiteral("/windows.txt")));
        run.screen = QImage(out + QStringLiteral("/screen.png"));
        const QByteArray keep = qgetenv("OMBREL_KEEP_PROGRAM_SHOTS_DIR");
        if (!keep.isEmpty() && !run.screen.isNull()) {
            QDir().mkpath(QFile::decodeName(keep));
            run.screen.save(QFile::decodeName(keep) + QLatin1Char('/') + name + QStringLiteral(".png"));
        }
        return run;
    }

    // Distinct colours in a coarse sample of the picture.
    static int colours(const QImage& image)
    {
        QSet<QRgb> seen;
        for (int y = 0; y < image.height(); y += 8)
            for (int x = 0; x < image.width(); x += 8)
                seen.insert(image.pixel(x, y));
        return seen.size();
    }

    QTemporaryDir home;
    QString name;
};

TEST_F(ProgramStart, WithoutArgumentsTheSplashShowsBesideTheWindow)
{
    OMBREL_NEED_TOOL(xvfb, "xvfb-run", "xvfb");
    OMBREL_NEED_TOOL(xwininfo, "xwininfo", "x11-utils");
    name = QStringLiteral("start-with-splash");
    const Run run = start({});
    ASSERT_TRUE(run.ok) << run.transcript.toStdString();
    EXPECT_TRUE(run.log.startsWith("Welcome to Tessaro ombrel 6!\n\n")) << run.log.toStdString();
    EXPECT_TRUE(run.windows.contains(QStringLiteral("\"Tessaro ombrel")));
    EXPECT_TRUE(run.windows.contains(QStringLiteral("_NET_WM_WINDOW_TYPE_SPLASH"))) << run.windows.toStdString();
    EXPECT_TRUE(QFileInfo(home.filePath(QStringLiteral("home/data/Tessaro/Tessaro Jobs/Jobs ombrel 6/Jobs"))).isDir());
    ASSERT_FALSE(run.screen.isNull());
    EXPECT_GT(colours(run.screen), 20) << "the window is painted";
}

TEST_F(ProgramStart, AJobNameOnTheCommandLineShowsNoSplash)
{
    OMBREL_NEED_TOOL(xvfb, "xvfb-run", "xvfb");
    OMBREL_NEED_TOOL(xwininfo, "xwininfo", "x11-utils");
    name = QStringLiteral("start-with-job-name");
    const Run run = start({QStringLiteral("-jobName"), QStringLiteral("X")});
    ASSERT_TRUE(run.ok) << run.transcript.toStdString();
    EXPECT_TRUE(run.log.startsWith("Welcome to Tessaro ombrel 6!\n\n")) << run.log.toStdString();
    EXPECT_TRUE(run.windows.contains(QStringLiteral("\"Tessaro ombrel"))) << run.windows.toStdString();
    EXPECT_FALSE(run.windows.contains(QStringLiteral("SPLASH"))) << run.windows.toStdString();
    ASSERT_FALSE(run.screen.isNull());
    EXPECT_GT(colours(run.screen), 20);
}
