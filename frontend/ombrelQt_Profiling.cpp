// The controller's share of profiling: the stage of the profiling page and
// what the chart item does in each, the profile name the page shows and
// edits, the installed profiles a new profile can be compared with, the
// loading progress of the shots, the alerts, and the file manager.
#include "frontend/ombrelQt.h"

#include "app/DesktopServicesIF.h"
#include "app/k4_Application.h"
#include "colour/IccSignature.h"
#include "framework/tSRO_ProfileLists.h"
#include "views/ombrelQtChartItemIF.h"
#include "jobs/ProfileKindTag.h"
#include "jobs/k4_Job.h"

#include <QCoreApplication>
#include <QDebug>

#include <algorithm>
#include <cmath>

namespace {

const QString kQualityControlStage = QStringLiteral("Quality Control");
const QString kVideoPrefix = QStringLiteral("tSRO Video ");

// Intents of the view's conversion to Lab.
constexpr int kRelativeColorimetric = 1;
constexpr int kAbsoluteColorimetric = 3;

const char* yesNo(bool on)
{
    return on ? "yes" : "no";
}

} // namespace

// --- Stage ------------------------------------------------------------------------

void ombrelQt::setProfilingStage(const QString& stage)
{
    m_profilingStage = stage;
    const bool qualityControl = stage == kQualityControlStage;
    if (qualityControl)
        hideColorPicker();
    if (m_chartItem) {
        m_chartItem->setGridMovable(!qualityControl);
        m_chartItem->setLightnessControlVisible(!qualityControl);
        m_chartItem->setRenderingIntentToLab(qualityControl ? kAbsoluteColorimetric : kRelativeColorimetric);
        if (!qualityControl) {
            m_chartItem->setImageProfileFromJob();
            emit hasImageProfileChanged();
        }
    }
    qDebug().noquote() << "PROFILING STAGE:" << stage;
}

// --- Profile name -------------------------------------------------------------------

bool ombrelQt::isUsableProfileName(const QString& name)
{
    if (name == QLatin1String(".") || name == QLatin1String(".."))
        return false;
    for (const QChar c : name)
        if (c.category() == QChar::Other_Control || QStringLiteral("\\/:*?\"<>|").contains(c))
            return false;
    return true;
}

void ombrelQt::setProfileName(const QString& profileName, int prefixLength)
{
    qDebug() << "setProfileName";
    // The page cannot type these characters; a name from a job file or the
    // chart item that holds them would name a file elsewhere.
    if (!isUsableProfileName(profileName)) {
        qWarning().noquote() << "setProfileName: refused" << profileName;
        return;
    }
    const int split = std::clamp(prefixLength, 0, int(profileName.size()));
    m_currentJob.insert(QStringLiteral("profileNamePrefix"), profileName.left(split));
    m_currentJob.insert(QStringLiteral("profileName"), profileName.mid(split));
    if (m_currentJobPtr)
        m_currentJobPtr->setProfileName(profileName);
}

void ombrelQt::setProfileNameTag(const QString& profileNameTag)
{
    qDebug() << "setProfileNameTag";
    m_profileNameTag = profileNameTag;
    m_currentJob.insert(QStringLiteral("profileNameTag"), profileNameTag);
    if (m_currentJobPtr)
        m_currentJob.insert(QStringLiteral("expertTrimmed"),
                            m_currentJobPtr->expertSettings()->toUiXml(
                                true, m_currentJobPtr->hasSpectralReferenceData(), profileNameTag));
}

// The command-line handler gives a video name the prefix "tSRO Video " and
// any other output name as its whole prefix, so only video names stay
// editable. An output name that is no plain file name was never taken.
bool ombrelQt::isReadOnlyProfileName()
{
    const QStringList arguments = m_commandLineGiven ? m_commandLine : QCoreApplication::arguments();
    const QString outputName = k4_Application::cmdLineName(arguments, QStringLiteral("-outputName"));
    return !outputName.isEmpty() && !outputName.startsWith(kVideoPrefix);
}

// --- Profiles to compare with ---------------------------------------------------------

QString ombrelQt::profileDisplayName(const QString& name)
{
    if (name.endsWith(QLatin1String(".dcp")) || name.endsWith(QLatin1String(".icc")))
        return name.left(name.size() - 4);
    return name;
}

void ombrelQt::makeProfilesUIList(bool grayOnly)
{
    bool cameraFilter = false;
    QString camera;
    if (m_currentJobPtr) {
        const QString kind = profileKindTag(*m_currentJobPtr);
        if (kind == QLatin1String("C1")) {
            m_compareProfiles = tSRO_listInputProfiles({});
            cameraFilter = true;
            camera = m_currentJobPtr->cameraName().remove(QLatin1Char(' '));
        } else if (kind == QLatin1String("DCP")) {
            m_compareProfiles = tSRO_listDcpProfiles({});
            cameraFilter = true;
            camera = m_currentJobPtr->cameraName();
        } else if (grayOnly) {
            m_compareProfiles = tSRO_listProfiles({}, {iccSignature("GRAY")});
        } else {
            m_compareProfiles = tSRO_listInputProfiles({});
        }
    }

    QStringList shown;
    for (const auto& entry : qAsConst(m_compareProfiles))
        if (!cameraFilter || entry.first.startsWith(camera))
            shown.append(profileDisplayName(entry.first));
    const QString list = shown.join(QLatin1Char('|'));
    m_allProfiles.insert(QStringLiteral("list"), list);

    const QStringList names = list.isEmpty() ? QStringList() : list.split(QLatin1Char('|'));
    const QString named = m_currentJob.value(QStringLiteral("compareProfileName")).toString();
    // A name the new list still holds stays, and is what a tick compares
    // with: its path, not the profile just made that the run left there.
    if (names.contains(named))
        nameCompareProfile(named);
    else
        selectedProfileCompareChanged(names.value(0));
}

void ombrelQt::nameCompareProfile(const QString& profileName)
{
    m_currentJob.insert(QStringLiteral("compareProfileName"), profileName);
    m_compareProfilePath.clear();
    for (const auto& entry : qAsConst(m_compareProfiles))
        if (profileDisplayName(entry.first) == profileName) {
            m_compareProfilePath = entry.second;
            break;
        }
}

void ombrelQt::selectedProfileCompareChanged(const QString& profileName)
{
    nameCompareProfile(profileName);
    if (m_compareProfileActive && m_chartItem) {
        m_chartItem->setImageProfilePath(m_compareProfilePath);
        emit hasImageProfileChanged();
    }
}

void ombrelQt::setCompareProfileActiveChecked(bool checked)
{
    qDebug().noquote() << "setCompareProfileActiveChecked:" << yesNo(checked);
    m_compareProfileActive = checked;
    if (m_chartItem) {
        m_chartItem->setImageProfilePath(checked ? m_compareProfilePath : m_jobProfilePath);
        emit hasImageProfileChanged();
        // Back on the job's profile: the panels show what it makes of the
        // patches now (corrections written while comparing included).
        if (!checked)
            showCorrectionsAsOnShow();
    }
}

void ombrelQt::setCompareReferenceActiveChecked(bool checked)
{
    qDebug().noquote() << "setCompareReferenceActiveChecked:" << yesNo(checked);
    m_compareReferenceActive = checked;
    setCurrentReference(m_currentReferenceName);
}

void ombrelQt::setCreatedProfilePath(const QString& path)
{
    m_jobProfilePath = path;
    m_compareProfilePath = path;
}

// The path goes to the desktop services as one argument, never through a
// shell, so no character of a profile name can run anything.
void ombrelQt::showProfileInFinder(const QString& /*profileName*/)
{
    if (m_jobProfilePath.isEmpty())
        return;
    if (DesktopServicesIF* services = desktop())
        services->showInFileManager(m_jobProfilePath);
}

// --- Loading progress ------------------------------------------------------------------

void ombrelQt::setProgressKey(const char* key, double fraction)
{
    if (!std::isfinite(fraction))
        return;
    m_currentJob.insert(QLatin1String(key), int(std::trunc(std::clamp(fraction, 0.0, 1.0) * 100.0)));
}

void ombrelQt::catchC1TifProgress(double fraction)
{
    setProgressKey("C1TifProgress", fraction);
}

void ombrelQt::catchWhiteProgress(double fraction)
{
    setProgressKey("WhiteProgress", fraction);
}

void ombrelQt::catchImageProgress(double fraction)
{
    setProgressKey("imageProgress", fraction);
}

void ombrelQt::catchImageLoading(bool loading)
{
    if (!loading)
        m_currentJob.insert(QStringLiteral("imageProgress"), 100);
}

// --- Alerts -----------------------------------------------------------------------------

void ombrelQt::alertWarning(const QString& title, const QString& message)
{
    // A warning level message, so that the log file keeps what the user was told.
    qWarning().noquote() << "WARNING:" << title << ":" << message;
    m_currentJob.insert(QStringLiteral("alertWarningTitle"), title);
    m_currentJob.insert(QStringLiteral("alertWarningMessage"), message);
}

// Opening a report and showing it in the file manager may both fail: the
// second message joins the first rather than replacing it.
void ombrelQt::alertDesktopFailure(const QString& title, const QString& message)
{
    const QString shownTitle = m_currentJob.value(QStringLiteral("alertWarningTitle")).toString();
    const QString shown = m_currentJob.value(QStringLiteral("alertWarningMessage")).toString();
    if (shownTitle.isEmpty() || shownTitle != title || shown.isEmpty()) {
        alertWarning(title, message);
        return;
    }
    if (!shown.split(QLatin1Char('\n')).contains(message))
        alertWarning(title, shown + QStringLiteral("\n\n") + message);
}

// --- Chart item -------------------------------------------------------------------------

void ombrelQt::showHoverCenteredAtPatch(int column, int row)
{
    m_hoveredPatch = QPoint(column, row);
    if (column >= 0 && row >= 0 && m_chartItem)
        m_chartItem->showHoverCenteredAtPatch(column, row);
}

void ombrelQt::hideHoverCenteredAtPatch()
{
    m_hoveredPatch = QPoint(-1, -1);
    if (m_chartItem)
        m_chartItem->hideHoverCenteredAtPatch();
}

void ombrelQt::setMoveImage(int distanceX, int distanceY)
{
    if (m_chartItem)
        m_chartItem->setMoveImage(QPoint(distanceX, distanceY));
}

bool ombrelQt::hasJob()
{
    return m_currentJobPtr != nullptr;
}

bool ombrelQt::isChartImageFileICC()
{
    return m_currentJobPtr && m_currentJobPtr->isChartImageFileIcc();
}

bool ombrelQt::hasImageProfile()
{
    return m_chartItem && m_chartItem->hasImageProfile();
}

bool ombrelQt::hasStatDeltaE()
{
    return m_chartItem && m_chartItem->hasStatDeltaE();
}
