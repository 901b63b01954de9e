// Loading a job's shots: the three loading slots with their cancel-and-retry
// start, the hand-over of a loaded picture into its chart on the GUI thread,
// and what a new chart shot decides (DCP or not, film curve, default profile
// name and extension).
//
// Signals are emitted with no slot mutex held: their receivers may set the
// next path at once, which starts the slot again.
#include "jobs/k4_Job.h"

#include "jobs/CameraName.h"
#include "jobs/k4_LoadImageWorker.h"

#include <QDebug>
#include <QMutexLocker>
#include <QThread>

#include <cmath>
#include <cstdlib>

k4_Job::LoadingSlot& k4_Job::slotOf(SlotKind kind)
{
    switch (kind) {
    case SlotKind::C1Tif: return m_c1TifSlot;
    case SlotKind::Chart: return m_chartSlot;
    case SlotKind::White: break;
    }
    return m_whiteSlot;
}

void k4_Job::startLoading(SlotKind kind)
{
    LoadingSlot& slot = slotOf(kind);
    {
        QMutexLocker lock(&slot.mutex);
        if (slot.worker) {
            // The earlier load must end first; come back when it may have.
            slot.worker->requestCancel();
            slot.retryTimer.start();
            return;
        }
        QString path;
        switch (kind) {
        case SlotKind::C1Tif: path = c1TifPath(); break;
        case SlotKind::Chart: path = chartImagePath(-1); break;
        case SlotKind::White: path = whiteImagePath(); break;
        }
        const TargetDescription* target = currentTarget();
        slot.image = Image();
        slot.targetIndex = m_currentTargetIndex;
        slot.path = path;
        slot.worker = new k4_LoadImageWorker(&slot.image, path, m_temporaryFolder, false,
                                             target ? target->columns : 0, target ? target->rows : 0);
        slot.thread = new QThread;
        slot.worker->moveToThread(slot.thread);

        k4_LoadImageWorker* worker = slot.worker;
        connect(slot.thread, &QThread::started, worker, &k4_LoadImageWorker::loadImage);
        // quit is safe from any thread: the loader's thread ends as soon as
        // the load does, so the job can wait for it.
        connect(worker, &k4_LoadImageWorker::finished, slot.thread, &QThread::quit, Qt::DirectConnection);
        connect(slot.thread, &QThread::finished, slot.thread, &QObject::deleteLater);
        switch (kind) {
        case SlotKind::C1Tif:
            connect(worker, &k4_LoadImageWorker::finished, this, &k4_Job::catchLoadC1TifWorkerFinished);
            connect(worker, &k4_LoadImageWorker::progress, this, &k4_Job::catchChartC1TifProgress);
            connect(worker, &k4_LoadImageWorker::success, this, &k4_Job::catchChartC1TifLoaded);
            break;
        case SlotKind::Chart:
            connect(worker, &k4_LoadImageWorker::finished, this, &k4_Job::catchLoadChartWorkerFinished);
            connect(worker, &k4_LoadImageWorker::progress, this, &k4_Job::catchChartImageProgress);
            connect(worker, &k4_LoadImageWorker::success, this, &k4_Job::catchChartImageLoaded);
            break;
        case SlotKind::White:
            connect(worker, &k4_LoadImageWorker::finished, this, &k4_Job::catchLoadWhiteWorkerFinished);
            connect(worker, &k4_LoadImageWorker::progress, this, &k4_Job::catchChartWhiteProgress);
            connect(worker, &k4_LoadImageWorker::success, this, &k4_Job::catchChartWhiteLoaded);
            break;
        }
        slot.thread->start(QThread::LowPriority);
    }
    switch (kind) {
    case SlotKind::C1Tif: emit chartC1TifProgress(0.0); break;
    case SlotKind::Chart: emit chartImageLoading(true); break;
    case SlotKind::White: emit chartWhiteProgress(0.0); break;
    }
}

// The loader is done with the slot: its thread has ended or is ending.
void k4_Job::finishLoading(SlotKind kind)
{
    LoadingSlot& slot = slotOf(kind);
    {
        QMutexLocker lock(&slot.mutex);
        if (!slot.worker)
            return;
        slot.thread->wait();
        delete slot.worker;
        slot.worker = nullptr;
        slot.thread = nullptr; // deletes itself
        slot.image = Image();
        slot.targetIndex = -1;
        slot.path.clear();
    }
    switch (kind) {
    case SlotKind::C1Tif: emit chartC1TifProgress(1.0); break;
    case SlotKind::Chart: emit chartImageLoading(false); break;
    case SlotKind::White: emit chartWhiteProgress(1.0); break;
    }
}

void k4_Job::stopLoading(LoadingSlot& slot)
{
    QMutexLocker lock(&slot.mutex);
    slot.retryTimer.stop();
    if (!slot.worker)
        return;
    slot.worker->requestCancel();
    slot.thread->wait();
    delete slot.worker;
    slot.worker = nullptr;
    slot.thread = nullptr;
}

void k4_Job::clearSlot(LoadingSlot& slot)
{
    QMutexLocker lock(&slot.mutex);
    // While a load runs its loader owns the image.
    if (!slot.worker)
        slot.image = Image();
}

bool k4_Job::takeLoadedImage(LoadingSlot& slot, const QStringList& paths, std::vector<std::unique_ptr<Image>>& images)
{
    const int index = slot.targetIndex;
    if (index < 0 || index >= paths.size() || size_t(index) >= images.size() || paths.at(index) != slot.path) {
        qDebug().noquote() << "k4_Job: a loaded shot whose chart changed meanwhile is dropped:" << slot.path;
        return false;
    }
    images[size_t(index)]->swap(slot.image);
    return true;
}

void k4_Job::setC1TifPath(const QString& path)
{
    *m_c1TifImages[size_t(m_currentTargetIndex)] = Image();
    m_c1TifPaths[m_currentTargetIndex] = path;
    if (!path.isEmpty())
        startChartC1TifLoading();
}

void k4_Job::setChartImagePath(const QString& path)
{
    *m_chartImages[size_t(m_currentTargetIndex)] = Image();
    m_chartImagePaths[m_currentTargetIndex] = path;
    if (!path.isEmpty()) {
        resetPatchGrid();
        startChartImageLoading();
    }
}

void k4_Job::setWhiteImagePath(const QString& path)
{
    // The white frame in use stays until its successor arrives.
    m_whiteImagePaths[m_currentTargetIndex] = path;
    if (!path.isEmpty())
        startChartWhiteLoading();
}

void k4_Job::startChartImageLoading()
{
    startLoading(SlotKind::Chart);
}

void k4_Job::startChartC1TifLoading()
{
    startLoading(SlotKind::C1Tif);
}

void k4_Job::startChartWhiteLoading()
{
    startLoading(SlotKind::White);
}

void k4_Job::catchChartImageProgress(double progressFraction)
{
    emit chartImageProgress(progressFraction);
}

void k4_Job::catchChartC1TifProgress(double progressFraction)
{
    emit chartC1TifProgress(progressFraction);
}

void k4_Job::catchChartWhiteProgress(double progressFraction)
{
    emit chartWhiteProgress(progressFraction);
}

void k4_Job::catchLoadChartWorkerFinished()
{
    finishLoading(SlotKind::Chart);
}

void k4_Job::catchLoadC1TifWorkerFinished()
{
    finishLoading(SlotKind::C1Tif);
}

void k4_Job::catchLoadWhiteWorkerFinished()
{
    finishLoading(SlotKind::White);
}

void k4_Job::catchChartWhiteLoaded(bool success)
{
    bool taken = false;
    {
        QMutexLocker lock(&m_whiteSlot.mutex);
        taken = success && takeLoadedImage(m_whiteSlot, m_whiteImagePaths, m_whiteImages);
    }
    if (taken)
        emit chartWhiteProgress(1.0);
    emit chartWhiteLoaded(taken);
}

void k4_Job::catchChartC1TifLoaded(bool success)
{
    int code = kC1TifTaken;
    {
        QMutexLocker lock(&m_c1TifSlot.mutex);
        const Image& loaded = m_c1TifSlot.image;
        const RawImage& chart = currentChartImage()._rawImage;
        // Aspect ratios compared crosswise on the buffers, in 64 bits.
        const int64_t a = int64_t(chart.width()) * loaded._rawImage.height();
        const int64_t b = int64_t(loaded._rawImage.width()) * chart.height();
        const QSize loadedFullSize(int(loaded._rawImage.fullWidth()), int(loaded._rawImage.fullHeight()));
        if (!success)
            code = kC1TifLoadFailed;
        else if (loaded._transferFunction.channelCount() == 0 || loaded._transferFunction.length() == 0)
            code = kC1TifNoTransferFunction;
        else if (normalizeCameraName(loaded._make, loaded._model, loadedFullSize, m_isDcp)
                     .compare(cameraName(), Qt::CaseInsensitive) != 0)
            code = kC1TifOtherCamera;
        else if (double(std::llabs(a - b)) > double(a + b) * 0.005)
            code = kC1TifOtherAspect;
        else if (!takeLoadedImage(m_c1TifSlot, m_c1TifPaths, m_c1TifImages))
            code = kC1TifLoadFailed;
    }
    if (code == kC1TifTaken)
        emit chartC1TifProgress(1.0);
    emit chartC1TifLoaded(code);
}

void k4_Job::catchChartImageLoaded(bool success)
{
    m_filmCurveLut.clear();
    m_filmCurveSpline.clear();
    QString missingCurve;
    bool taken = false;
    QString unreadable, problem;
    {
        QMutexLocker lock(&m_chartSlot.mutex);
        taken = success && takeLoadedImage(m_chartSlot, m_chartImagePaths, m_chartImages);
        const int index = m_chartSlot.targetIndex;
        const bool stillWanted = index >= 0 && index < m_chartImagePaths.size()
            && m_chartImagePaths.at(index) == m_chartSlot.path && m_chartSlot.worker
            && !m_chartSlot.worker->cancelRequested();
        if (!success && stillWanted) {
            unreadable = m_chartSlot.path;
            problem = m_chartSlot.worker->problem();
        }
    }
    if (!taken) {
        emit chartImageLoaded(false, QString());
        if (!unreadable.isEmpty())
            emit chartImageUnreadable(unreadable, problem);
        return;
    }

    const bool raw = allShotsRaw();
    const bool dcpData = isChartDcpData();
    m_isDcp = raw && !m_c1InsteadOfDCP ? true : dcpData;
    // Capture One profiles of raw shots go with the camera's film curve.
    const bool lookUpFilmCurve = raw && m_c1InsteadOfDCP && !dcpData;
    if (lookUpFilmCurve) {
        const QString camera = cameraName();
        loadFilmCurve(camera);
        if (m_filmCurveLut.isEmpty())
            missingCurve = QString(camera).remove(QLatin1Char(' '));
    }
    deriveDefaultProfileName(allShotsHaveTransferFunction() || lookUpFilmCurve);
    m_profileExtension = m_isDcp ? QStringLiteral("dcp") : QStringLiteral("icc");
    emit chartImageProgress(1.0);
    emit chartImageLoaded(true, missingCurve);
}

// "<camera> <job>" (or the chart's name when the job has none); with
// blank-free naming "<camera>-<job>", the camera part without blanks and
// kept as the fixed prefix the user types after.
void k4_Job::deriveDefaultProfileName(bool blankFree)
{
    if (!m_profileName.isEmpty())
        return;
    QString camera = cameraName();
    if (blankFree)
        camera.remove(QLatin1Char(' '));
    QString target;
    if (const TargetDescription* description = currentTarget()) {
        target = description->name;
        int n = target.size();
        while (n > 0 && target.at(n - 1) == QLatin1Char(' '))
            --n;
        target.truncate(n);
    }
    QString name = camera;
    QString prefix = blankFree ? camera : QString();
    if (!target.isEmpty()) {
        if (!name.isEmpty()) {
            if (blankFree) {
                name += QLatin1Char('-');
                prefix = name;
            } else {
                name += QLatin1Char(' ');
            }
        }
        const QString jobName = this->name();
        name += jobName.isEmpty() ? target : jobName;
    }
    m_profileName = name;
    m_profileNamePrefix = prefix;
}
