#include "jobs/k4_LoadImageWorker.h"

#include "colour/AtomicFile.h"
#include "colour/MeasurementFileReader.h"
#include "colour/MeasurementFileWriter.h"
#include "colour/MeasurementSetOps.h"
#include "colour/PrivateWorkingFolder.h"
#include "framework/tSRO_ProfileCreators.h"
#include "jobs/ImageFileLoader.h"
#include "jobs/ShotSize.h"
#include "jobs/SyntheticTargetTiff.h"
#include "jobs/TiffFiles.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutexLocker>
#include <QTemporaryDir>

#include <memory>

namespace {

constexpr uint32_t kTagTarg = 0x74617267u; // 'targ'
constexpr qint64 kMaxChartDataBytes = qint64(64) << 20;
constexpr int kSyntheticPatchSize = 100;
constexpr int kSyntheticBorder = 20;

void reportProgress(void* worker, double fraction)
{
    static_cast<k4_LoadImageWorker*>(worker)->updateProgress(fraction);
}

bool isCancelled(void* worker)
{
    return static_cast<k4_LoadImageWorker*>(worker)->cancelRequested();
}

bool writeWholeFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size() && f.flush();
}

// The chart data read back and rewritten with the device values only, as the
// synthetic chart shows them; a file that does not read stays as it is.
void prepareChartDataFile(const QString& path)
{
    const QByteArray file = shortPathName(path);
    MeasurementSet set;
    initMeasurementSet(&set);
    if (readMeasurementFile(file.constData(), &set) == 0)
        writeMeasurementFile(&set, file.constData(), kWriteRGB, -1, nullptr);
    freeMeasurementSet(&set);
}

} // namespace

const char* const k4_LoadImageWorker::kTargetTagFileName = "Tessaro ombrel Target Tag.txt";
const char* const k4_LoadImageWorker::kTargetTiffFileName = "Tessaro ombrel target.tif";

k4_LoadImageWorker::k4_LoadImageWorker(Image* targetImage, const QString& path, const QString& temporaryFolder,
                                       bool autoGain, int columns, int rows, QObject* parent)
    : QObject(parent),
      targetImage_(targetImage),
      path_(path),
      temporaryFolder_(temporaryFolder),
      autoGain_(autoGain),
      columns_(columns),
      rows_(rows)
{
}

k4_LoadImageWorker::~k4_LoadImageWorker() = default;

bool k4_LoadImageWorker::cancelRequested() const
{
    QMutexLocker lock(&mutex_);
    return cancel_;
}

QString k4_LoadImageWorker::problem() const
{
    QMutexLocker lock(&mutex_);
    return problem_;
}

void k4_LoadImageWorker::requestCancel()
{
    QMutexLocker lock(&mutex_);
    cancel_ = true;
}

void k4_LoadImageWorker::updateProgress(double progressFraction)
{
    emit progress(progressFraction);
}

QString k4_LoadImageWorker::workFolder()
{
    if (!workFolder_) {
        // A folder per load: two loads of one job never share work files.
        QString base = temporaryFolder_;
        if (base.isEmpty())
            base = QString::fromStdString(privateWorkingFolder());
        if (base.isEmpty() || !QDir().mkpath(base))
            return QString();
        workFolder_ = std::make_unique<QTemporaryDir>(base + QStringLiteral("/load-XXXXXX"));
    }
    return workFolder_->isValid() ? workFolder_->path() : QString();
}

bool k4_LoadImageWorker::loadChartData(const QString& suffix)
{
    const QString folder = workFolder();
    if (folder.isEmpty()) {
        qDebug() << "k4_LoadImageWorker: no folder for the chart's work files";
        return false;
    }
    const QString tagFile = folder + QLatin1Char('/') + QLatin1String(kTargetTagFileName);
    const QString tiffFile = folder + QLatin1Char('/') + QLatin1String(kTargetTiffFileName);

    QByteArray chartData;
    if (suffix == QLatin1String("txt")) {
        std::string content;
        if (!readWholeFile(shortPathName(path_).toStdString(), content, size_t(kMaxChartDataBytes)))
            return false;
        chartData = QByteArray::fromStdString(content);
    } else {
        const std::unique_ptr<tSRO_ColorProfileIF> profile(tSRO_createProfileFromPath(path_));
        QByteArray tag;
        uint32_t size = 0;
        if (profile && suffix == QLatin1String("icc") && profile->getTagData(kTagTarg, size, nullptr) && size > 0
            && size <= uint32_t(kMaxChartDataBytes)) {
            tag.resize(int(size));
            if (!profile->getTagData(kTagTarg, size, tag.data()))
                tag.clear();
        }
        // The tag's type signature and reserved word come before the text.
        if (tag.size() < 9)
            return false;
        chartData = tag.mid(8);
    }
    if (!writeWholeFile(tagFile, chartData))
        return false;
    // The chart is drawn from the text as it came, whose keywords, kind of
    // data and layout the prepared copy no longer holds; the margin is the
    // one the grid placement of chart data assumes.
    QFile::remove(tiffFile);
    const bool drawn = writeSyntheticTargetTiff(tagFile, tiffFile, columns_, rows_, kSyntheticPatchSize, 0,
                                                kSyntheticBorder, 0);
    prepareChartDataFile(tagFile);
    if (!drawn)
        return false;
    const bool fromProfile = suffix != QLatin1String("txt");
    if (loadImageFile(image_, tiffFile, fromProfile ? false : autoGain_) != kLoadDone)
        return false;
    if (fromProfile) {
        // The chart keeps the profile it came from.
        std::string bytes;
        if (readWholeFile(shortPathName(path_).toStdString(), bytes))
            image_._iccData = QByteArray::fromStdString(bytes);
    }
    return true;
}

void k4_LoadImageWorker::loadImage()
{
    emit progress(0.0);
    image_._progressCallback = reportProgress;
    image_._cancelCallback = isCancelled;
    image_._callbackUserData = this;
    // Reading reports up to 0.94, building the pixmaps 0.94 to 0.99.
    image_._progressStart = 0.94;
    image_._progressEnd = 0.99;

    const QString suffix = QFileInfo(path_).suffix().toLower();
    bool loaded;
    const char* why = "its chart data could not be drawn";
    if (suffix == QLatin1String("icc") || suffix == QLatin1String("dcp") || suffix == QLatin1String("txt")) {
        loaded = loadChartData(suffix);
    } else {
        const int code = loadImageFile(image_, path_, autoGain_);
        loaded = code == kLoadDone;
        why = code == kLoadUnreadable ? "it cannot be opened or converted"
                                      : "it is no picture the program reads, or damaged";
        // A picture too small for the chart is no shot of it: refused here,
        // before it replaces the target's picture. Its size as taken, before
        // any subsampling (a raw file's after the converter's half size).
        if (loaded) {
            const QString tooSmall =
                shotTooSmallProblem(image_._rawImage.fullWidth(), image_._rawImage.fullHeight(), columns_, rows_);
            if (!tooSmall.isEmpty()) {
                image_._loadProblem = tooSmall;
                loaded = false;
            }
        }
    }
    if (!loaded && !cancelRequested()) { // a warning: the log file says which file and why
        qWarning().noquote() << "shot not read:" << path_ << "-"
                             << (image_._loadProblem.isEmpty() ? QString::fromLatin1(why) : image_._loadProblem);
        QMutexLocker lock(&mutex_);
        problem_ = image_._loadProblem;
    }
    loaded = loaded && !cancelRequested() && image_.buildPixmaps();

    image_._progressCallback = nullptr;
    image_._cancelCallback = nullptr;
    image_._callbackUserData = nullptr;
    image_._progressStart = image_._progressEnd = 1.0;
    if (loaded && targetImage_) {
        targetImage_->swap(image_);
        emit progress(0.99);
    }
    emit success(loaded && targetImage_);
    emit finished();
}
