// Profile runs started from the chart item, what their end brings back,
// and the quality-control report.
#include "views/CppImageWidget.h"

#include "app/DesktopServicesIF.h"
#include "app/DialogStartFolder.h"
#include "app/k4_Application.h"
#include "engine/EngineResultCodes.h"
#include "engine/ProfileRequest.h"
#include "framework/tSRO_ColorProfileIF.h"
#include "framework/tSRO_ProfileCreators.h"
#include "views/ombrelQtChartHostIF.h"
#include "jobs/k4_Job.h"
#include "views/k4_ImagePatchGridWidget.h"
#include "views/k4_Report.h"
#include "views/k4_ReportWriting.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUrl>

#include <memory>

namespace {

// The gray colour-space signature ('GRAY').
constexpr uint32_t kGraySpace = 0x47524159;

} // namespace

ProfileSettings CppImageWidget::profileSettings() const
{
    ProfileSettings settings{};
    if (!job_)
        return settings;
    const k4_jobExpertSettings* expert = job_->expertSettings();
    const bool allRaw = job_->allShotsRaw();
    settings.illuminantMode = expert->illuminantCameraVal();
    settings.observer = expert->observerCode();
    if (allRaw)
        settings.profileType = job_->isC1InsteadOfDCP() ? expert->c1ProfileTypeCode() : expert->cameraProfileTypeCode();
    else
        settings.profileType =
            job_->allShotsHaveTransferFunction() ? expert->c1ProfileTypeCode() : expert->iccProfileTypeCode();
    settings.grayWeight = expert->grayWeightCode();
    settings.settingsValue = 0;
    settings.exposureOffset = float(expert->exposureOffsetValue());
    settings.autoExposure = expert->isAutoExposure() && allRaw ? 1 : 0;
    return settings;
}

QString CppImageWidget::customIlluminantPath() const
{
    const QString name = job_ ? job_->expertSettings()->illuminantICC() : QString();
    if (name.isEmpty())
        return QString();
    const QDir folder(k4_Application::getIlluminantsPath());
    for (const QFileInfo& file : folder.entryInfoList(QDir::Files | QDir::Readable, QDir::Name))
        if (file.completeBaseName() == name)
            return file.absoluteFilePath();
    return QString();
}

void CppImageWidget::startProfiling()
{
    ombrelQtChartHostIF* h = host();
    if (!job_ || !h)
        return;
    const k4_jobExpertSettings* expert = job_->expertSettings();
    setQaMethodValue(expert->profileOptimization());
    setQcMethodValue(expert->qualityControl());
    if (!job_)
        return;
    h->selectTarget4Profiling(0);
    if (!job_)
        return;

    const ProfileSettings settings = profileSettings();
    const bool allRaw = job_->allShotsRaw();
    const bool chartData = job_->isChartImageFileIcc() || job_->isChartImageFileTxt();
    const bool captureOne = allRaw && job_->isC1InsteadOfDCP() && !chartData;
    const bool xyz = expert->isConnectionSpaceXYZ() && (allRaw || expert->iccProfileTypeCode() != 3);
    const bool transfer = job_->allShotsHaveTransferFunction() || captureOne;
    const double gamma = captureOne ? 1.8 : 1.0;
    const double white = expert->isAutoExposure() && !allRaw ? 255.0 : 0.0;
    const int rotation = gridWidget_ ? gridWidget_->rotationAngle() : 0;

    QString profileName;
    const int result = job_->startProfiling(profileName, xyz, expert->optimizationCode(qaMethodValue_),
                                            expert->iccIlluminantCode(), customIlluminantPath(), settings, transfer,
                                            job_->filmCurveLut(), job_->filmCurveSpline(), gamma, white, rotation);
    h->setProfilingProgress(QStringLiteral("0"));
    switch (result) {
    case k4_Job::kProfilingStarted:
        clearPerShotStatistics();
        break;
    case k4_Job::kProfilingWriteFailed:
        h->alertCritical(tr("Failed to write intermediate files"),
                         tr("Failed to write files for profile '%1'.").arg(profileName));
        break;
    case k4_Job::kProfilingBadPixels:
        h->alertCritical(tr("Bad pixel data"),
                         tr("Bad pixel data for profile '%1', did you position the grid correctly?").arg(profileName));
        break;
    case k4_Job::kProfilingBadReference:
        h->alertCritical(tr("Reference data refused"), job_->referenceRefusal());
        break;
    case k4_Job::kProfilingNoSamples:
        h->alertCritical(tr("Empty target"), tr("Target contains no samples for profile '%1'.").arg(profileName));
        break;
    case k4_Job::kProfilingNoProfileFolder:
        h->alertCritical(tr("Cannot find destination directory"),
                         tr("No directory '%1' found.").arg(job_->profileFolder()));
        break;
    case k4_Job::kProfilingBusy:
        // Nothing was started: the run on its way goes on.
        h->alertWarning(tr("Profile creation is running"),
                        tr("A profile is being made. Wait until it is done, or cancel it, before you start another."));
        break;
    default:
        break;
    }
}

void CppImageWidget::catchProfileCreationProgress(double fraction)
{
    if (ombrelQtChartHostIF* h = host())
        h->setProfilingProgress(QString::number(fraction * 100.0, 'g', 6));
}

void CppImageWidget::catchProfileCreationDone(const QString& donePath)
{
    if (gridWidget_)
        gridWidget_->setRenderingIntentToLab(3);
    QString path = donePath;
    if (!path.contains(QLatin1Char('/')) && job_)
        path = job_->profileFolder() + path;
    loadImageProfile(path);
    if (gridWidget_)
        gridWidget_->setDeltaColorsEnabled(true);
    linkVideoProfile(path);

    ombrelQtChartHostIF* h = host();
    if (h)
        h->setCreatedProfilePath(path);
    const std::unique_ptr<tSRO_ColorProfileIF> profile(tSRO_createProfileFromPath(path));
    if (h)
        h->makeProfilesUIList(profile && profile->colorSpace() == kGraySpace);
    shots_.clear();
    if (h) {
        h->profilingSucceeded();
        h->setColorCorrectionProfile(path);
    }
}

// A video profile named on the command line is also reached under the one
// fixed name the video software looks for, as a link beside the profile.
void CppImageWidget::linkVideoProfile(const QString& profilePath)
{
    if (!k4_Application::getCmdLineOutputName().startsWith(QLatin1String("tSRO Video ")))
        return;
    const QString folder = QFileInfo(profilePath).canonicalPath();
    if (folder.isEmpty())
        return;
    const QString link = folder + QStringLiteral("/tSRO Video Profile.icc");
    QFile::remove(link);
    if (!QFile::link(profilePath, link))
        qWarning().noquote() << "could not link" << link << "to" << profilePath;
}

QString CppImageWidget::profileFullPath() const
{
    if (!job_)
        return QString();
    return job_->profileFolder() + job_->profileName() + QLatin1Char('.') + job_->profileExtension();
}

void CppImageWidget::catchProfileCreationError(int code)
{
    QString message;
    // The engine says 1 for an ICC profile and 1001 for a DCP it could not
    // open or write (a full disk, a folder without write permission).
    if (code == kEngineProfileFileError || code == kEngineDcpOpenFailed)
        message = tr("Could not write profile '%1'").arg(profileFullPath());
    else if (code == kEngineDcpWriteFailed)
        message = tr("Could not write buffer '%1'").arg(profileFullPath());
    else
        message = tr("Profile creation returned an error code %1").arg(code);
    if (ombrelQtChartHostIF* h = host())
        h->alertCritical(tr("An error occured"), message);
    shots_.clear();
}

void CppImageWidget::catchProfileCreationAborted()
{
    if (ombrelQtChartHostIF* h = host())
        h->alertWarning(tr("Aborted by user"), tr("Profile creation aborted by user"));
    shots_.clear();
}

// --- Files for the user ----------------------------------------------------------------------

void CppImageWidget::showFileInExplorer(const QString& path)
{
    ombrelQtChartHostIF* h = host();
    DesktopServicesIF* desktop = h ? h->desktopServices() : nullptr;
    if (path.isEmpty() || !desktop)
        return;
    desktop->showInFileManager(path);
    desktop->openUrl(QUrl::fromLocalFile(path));
}

void CppImageWidget::writeReport()
{
    ombrelQtChartHostIF* h = host();
    DesktopServicesIF* desktop = h ? h->desktopServices() : nullptr;
    if (!desktop || !gridWidget_)
        return;
    const QString name = reportDefaultName(gridWidget_->qcStatistics().profileName, job_ ? job_->profileName() : "");
    const QString path = askReportPath(*desktop, dialogStartFolder(k4_Application::getDesktopPath()), name);
    if (path.isEmpty() || !gridWidget_)
        return;
    // The formula the patches were judged by: the one quality control shows,
    // which the user may have chosen there.
    const int32_t deltaEType = job_ ? job_->expertSettings()->optimizationCode(qaMethodValue_) : 2;
    k4_Report report(deltaEType, desktop->currentDateTime().date());
    if (job_) {
        report.setStatistics(mergeTargetStatistics(
            deltaEType, int(job_->targets().size()), job_->currentTargetIndex(),
            [this](int index) { return showTarget(index); },
            [this] { return gridWidget_ ? gridWidget_->qcStatistics() : QcStatistics(); },
            [this](int index) { return chartName(index); }));
    } else {
        report.setStatistics(gridWidget_->qcStatistics());
    }
    QString problem;
    if (!writeAndShowReport(report, path, *desktop, &problem) && h) {
        // The alert is logged as it is shown.
        h->alertWarning(tr("Could not write the report"),
                        tr("The report \"%1\" could not be written: %2.")
                            .arg(QDir::toNativeSeparators(k4_Report::reportPath(path)), problem));
    }
}

// The chart of target `index` as a report names it: the chart's name and the
// file of its shot.
QString CppImageWidget::chartName(int index) const
{
    if (!job_ || index < 0 || index >= int(job_->targets().size()) || !job_->targets()[size_t(index)])
        return QString();
    const QString chart = job_->targets()[size_t(index)]->model;
    const QString shot = QFileInfo(job_->chartImageFileName(index)).fileName();
    return shot.isEmpty() ? chart : QStringLiteral("%1 (%2)").arg(chart, shot);
}
