// The loading worker driven on a thread of its own, as the job drives it:
// signal order, the hand-over into the target image, cancellation, and chart
// data (CGATS text, ICC profiles with a 'targ' tag) shown as synthetic charts.
#include "jobs/k4_LoadImageWorker.h"

#include "ShotFixtures.h"

#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

namespace {

struct WorkerRun {
    QStringList events;         // "progress", "success(true)", "success(false)", "finished"
    std::vector<double> progress;
    QStringList workFiles;      // file names in the temporary folder once the load is over
    qint64 elapsedMs = 0;
};

// Runs one load on a new low-priority thread and waits for `finished`.
WorkerRun runWorker(Image& target, const QString& path, const QString& temporaryFolder, int columns, int rows,
              const std::function<void(k4_LoadImageWorker*)>& whileRunning = nullptr, bool cancelFirst = false)
{
    WorkerRun run;
    QThread thread;
    auto* worker = new k4_LoadImageWorker(&target, path, temporaryFolder, false, columns, rows);
    worker->moveToThread(&thread);
    QObject receiver;
    QEventLoop loop;
    QObject::connect(&thread, &QThread::started, worker, &k4_LoadImageWorker::loadImage);
    QObject::connect(worker, &k4_LoadImageWorker::progress, &receiver, [&](double f) {
        run.events << QStringLiteral("progress");
        run.progress.push_back(f);
    });
    QObject::connect(worker, &k4_LoadImageWorker::success, &receiver, [&](bool ok) {
        run.events << (ok ? QStringLiteral("success(true)") : QStringLiteral("success(false)"));
    });
    QObject::connect(worker, &k4_LoadImageWorker::finished, &receiver, [&] {
        run.events << QStringLiteral("finished");
        loop.quit();
    });
    if (cancelFirst)
        worker->requestCancel();
    QElapsedTimer clock;
    clock.start();
    thread.start(QThread::LowPriority);
    if (whileRunning)
        whileRunning(worker);
    QTimer::singleShot(60000, &loop, &QEventLoop::quit);
    loop.exec();
    run.elapsedMs = clock.elapsed();
    thread.quit();
    thread.wait();
    if (!temporaryFolder.isEmpty())
        for (QDirIterator it(temporaryFolder, QDir::Files, QDirIterator::Subdirectories); it.hasNext();)
            run.workFiles << QFileInfo(it.next()).fileName();
    delete worker;
    return run;
}

QByteArray rgbChart(int count)
{
    std::string t = "CGATS.17\nBEGIN_DATA_FORMAT\nSAMPLE_ID RGB_R RGB_G RGB_B\nEND_DATA_FORMAT\nBEGIN_DATA\n";
    for (int i = 0; i < count; ++i)
        t += std::to_string(i + 1) + " " + std::to_string(i * 10) + " 128 " + std::to_string(255 - i) + "\n";
    return QByteArray::fromStdString(t + "END_DATA\n");
}

// A target image that must survive failed loads as it was.
void markTarget(Image& target)
{
    target._rawImage.allocate(1, 1, 1, 8);
    target._rawImage.set8(0, 0, 0, 77);
    target._make = QStringLiteral("before");
}

bool targetUntouched(const Image& target)
{
    return target._rawImage.width() == 1 && target._rawImage.value8(0, 0, 0) == 77
        && target._make == QStringLiteral("before");
}

} // namespace

TEST(LoadImageWorker, LoadsIntoTheTargetWithSignalsInOrder)
{
    QTemporaryDir dir;
    shots::TiffSpec spec;
    spec.width = 40;
    spec.height = 30;
    spec.rowsPerStrip = 3;
    const QString path = dir.filePath(QStringLiteral("shot.tif"));
    ASSERT_TRUE(shots::writeTiff(path, spec));

    Image target;
    const WorkerRun run = runWorker(target, path, dir.filePath(QStringLiteral("tmp")), 6, 4);
    ASSERT_GE(run.events.size(), 4);
    EXPECT_EQ(run.events.last(), QStringLiteral("finished"));
    EXPECT_EQ(run.events[run.events.size() - 2], QStringLiteral("success(true)"));
    EXPECT_EQ(run.events.count(QStringLiteral("progress")), run.events.size() - 2);
    EXPECT_DOUBLE_EQ(run.progress.front(), 0.0);
    EXPECT_DOUBLE_EQ(run.progress.back(), 0.99);
    for (size_t i = 1; i < run.progress.size(); ++i)
        EXPECT_LE(run.progress[i - 1], run.progress[i]);

    EXPECT_EQ(target._rawImage.width(), 40u);
    EXPECT_EQ(target._rawImageType, Image::kTypeRGB);
    EXPECT_FALSE(target._pixmap.isNull());
    EXPECT_EQ(target._pixmap.width(), 40);
    EXPECT_EQ(target._progressCallback, nullptr); // the loader's callbacks stay behind
    EXPECT_DOUBLE_EQ(target._progressStart, 1.0);
}

TEST(LoadImageWorker, FailedOrCancelledLoadsLeaveTheTarget)
{
    QTemporaryDir dir;
    const QString tiff = dir.filePath(QStringLiteral("shot.tif"));
    ASSERT_TRUE(shots::writeTiff(tiff, shots::TiffSpec()));
    const QString raw = dir.filePath(QStringLiteral("slow.CR2"));
    ASSERT_TRUE(shots::writeFile(raw, QByteArray(4096, 'r')));
    const QString dcp = QStringLiteral("/usr/share/rawtherapee/dcpprofiles/Canon EOS 20D.dcp");
    const QString noTarg = dir.filePath(QStringLiteral("plain.icc"));
    ASSERT_TRUE(shots::writeFile(noTarg, shots::makeProfile()));

    {
        SCOPED_TRACE("cancelled before it starts");
        Image target;
        markTarget(target);
        const WorkerRun run = runWorker(target, tiff, QString(), 0, 0, nullptr, true);
        EXPECT_EQ(run.events.mid(run.events.size() - 2),
                  (QStringList{QStringLiteral("success(false)"), QStringLiteral("finished")}));
        EXPECT_TRUE(targetUntouched(target));
    }
    {
        SCOPED_TRACE("cancelled while the converter hangs");
        shots::FakeConverter fake(QStringLiteral("exec sleep 30"));
        Image target;
        markTarget(target);
        const WorkerRun run = runWorker(target, raw, QString(), 0, 0, [](k4_LoadImageWorker* w) {
            QThread::msleep(300);
            w->requestCancel(); // from the GUI thread, while the worker waits
        });
        EXPECT_TRUE(run.events.contains(QStringLiteral("success(false)")));
        EXPECT_LT(run.elapsedMs, 10000);
        EXPECT_TRUE(targetUntouched(target));
    }
    struct Case {
        const char* name;
        QString path;
    } cases[] = {
        {"missing file", dir.filePath(QStringLiteral("missing.tif"))},
        {"ICC profile without chart data", noTarg},
        {"camera profile", QFile::exists(dcp) ? dcp : dir.filePath(QStringLiteral("none.dcp"))},
        {"text that is no chart", dir.filePath(QStringLiteral("notes.txt"))},
    };
    ASSERT_TRUE(shots::writeFile(cases[3].path, "just some notes\n"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Image target;
        markTarget(target);
        const WorkerRun run = runWorker(target, c.path, dir.filePath(QStringLiteral("tmp")), 6, 4);
        EXPECT_EQ(run.events.mid(run.events.size() - 2),
                  (QStringList{QStringLiteral("success(false)"), QStringLiteral("finished")}));
        EXPECT_TRUE(targetUntouched(target));
    }
}

TEST(LoadImageWorker, ChartTextBecomesASyntheticChart)
{
    QTemporaryDir dir;
    const QString text = dir.filePath(QStringLiteral("chart.txt"));
    const QByteArray chart = rgbChart(24);
    ASSERT_TRUE(shots::writeFile(text, chart));
    const QString temporary = dir.filePath(QStringLiteral("tmp"));
    Image target;
    const WorkerRun run = runWorker(target, text, temporary, 6, 4);
    ASSERT_TRUE(run.events.contains(QStringLiteral("success(true)")));
    EXPECT_EQ(shots::readFile(text), chart); // the user's file stays as it was
    EXPECT_TRUE(run.workFiles.contains(QLatin1String(k4_LoadImageWorker::kTargetTagFileName)));
    EXPECT_TRUE(run.workFiles.contains(QLatin1String(k4_LoadImageWorker::kTargetTiffFileName)));
    // 6 x 4 squares of 100 pixels inside a margin of 20.
    const RawImage& raw = target._rawImage;
    EXPECT_EQ(raw.width(), 640u);
    EXPECT_EQ(raw.height(), 440u);
    EXPECT_EQ(raw.bitsPerSample(), 16);
    EXPECT_EQ(raw.value16(10, 10, 1), 0);
    EXPECT_EQ(raw.value16(20 + 150, 20 + 50, 0), 10 * 257); // patch 2
    EXPECT_EQ(raw.value16(20 + 599, 20 + 399, 2), (255 - 23) * 257);
    EXPECT_EQ(target.iccSize(), 0);
}

TEST(LoadImageWorker, ChartTextKeepsItsKindAndKeys)
{
    QTemporaryDir dir;
    struct Case {
        const char* name;
        QByteArray text;
        int type;
        uint16_t firstSample; // of patch 1
    } cases[] = {
        {"Lab reference data", "CGATS.17\nBEGIN_DATA_FORMAT\nSAMPLE_ID LAB_L LAB_A LAB_B\nEND_DATA_FORMAT\nBEGIN_DATA\n"
                               "1 50 10 -10\n2 60 0 0\nEND_DATA\n",
         Image::kTypeLab, uint16_t(std::lround(uint16_t(50 * 655.35) * 65280.0 / 65535))},
        {"device values with their own range", "CGATS.17\nDataRange=65535\nBEGIN_DATA_FORMAT\nSAMPLE_ID RGB_R RGB_G RGB_B\n"
                                               "END_DATA_FORMAT\nBEGIN_DATA\n1 1000 2000 3000\n2 0 0 0\nEND_DATA\n",
         Image::kTypeRGB, 1000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString text = dir.filePath(QStringLiteral("chart.txt"));
        ASSERT_TRUE(shots::writeFile(text, c.text));
        Image target;
        const WorkerRun run = runWorker(target, text, dir.filePath(QStringLiteral("tmp")), 2, 1);
        ASSERT_TRUE(run.events.contains(QStringLiteral("success(true)")));
        EXPECT_EQ(target._rawImageType, c.type);
        EXPECT_EQ(target._rawImage.value16(20 + 50, 20 + 50, 0), c.firstSample);
    }
}

TEST(LoadImageWorker, ProfileWithChartDataBecomesAChartKeepingTheProfile)
{
    QTemporaryDir dir;
    const QString icc = dir.filePath(QStringLiteral("camera.icc"));
    const QByteArray profile = shots::makeProfile({{0x74617267, shots::textTag(rgbChart(12))}});
    ASSERT_TRUE(shots::writeFile(icc, profile));
    Image target;
    const WorkerRun run = runWorker(target, icc, dir.filePath(QStringLiteral("tmp")), 4, 3);
    ASSERT_TRUE(run.events.contains(QStringLiteral("success(true)")));
    EXPECT_EQ(target._rawImage.width(), 440u);
    EXPECT_EQ(target._rawImage.height(), 340u);
    EXPECT_EQ(target._rawImage.value16(20 + 350, 20 + 250, 0), 110 * 257);
    EXPECT_EQ(target._iccData, profile);
}
