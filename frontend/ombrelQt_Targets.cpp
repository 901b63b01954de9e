// The working job's targets: choosing charts and how many shots of each, the
// target and shot to profile, the shot, Capture One TIFF and white frame the
// user drops, tints and grid size for the pages, and the custom illuminants.
#include "frontend/ombrelQt.h"

#include "app/k4_Settings.h"
#include "views/ombrelQtChartItemIF.h"
#include "jobs/TargetDescription.h"
#include "jobs/TargetList.h"
#include "jobs/k4_Job.h"
#include "views/QcEvaluationContext.h"
#include "views/k4_RenderTarget.h"

#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QMutexLocker>
#include <QTimer>
#include <QUrl>

QString ombrelQt::localPathOf(const QString& urlOrPath)
{
    const QUrl url(urlOrPath);
    return url.isLocalFile() ? url.toLocalFile() : urlOrPath;
}

// --- Choosing charts --------------------------------------------------------------

void ombrelQt::targetSelected(const QString& name)
{
    bool published = false;
    {
        QMutexLocker lock(&m_editMutex);
        qDebug() << "targetSelected";
        published = applySelectedTarget(name, true);
    }
    // Signalled after the lock is gone: the pages answer with locked slots.
    if (published)
        emit targetSelectionCompleted();
}

void ombrelQt::targetUnselected(const QString& name)
{
    bool published = false;
    {
        QMutexLocker lock(&m_editMutex);
        qDebug() << "targetUnselected";
        published = applySelectedTarget(name, false);
    }
    if (published)
        emit targetSelectionCompleted();
}

int ombrelQt::targetMultiplicity(const QString& name)
{
    QMutexLocker lock(&m_editMutex);
    const k4_Job* job = workingJob();
    return job ? int(filterTargetsByName(job->targets(), name).size()) : 0;
}

void ombrelQt::setSelectedTarget(const QString& name, bool select)
{
    if (applySelectedTarget(name, select))
        emit targetSelectionCompleted();
}

// A chart selected twice is one target taken in two shots; the job then
// gives each shot a description of its own.
bool ombrelQt::applySelectedTarget(const QString& name, bool select)
{
    k4_Job* job = workingJob();
    if (!job)
        return false;
    TargetList& targets = job->targets();
    const std::vector<TargetDescription*> named = filterTargetsByName(targets, name);
    if (named.empty()) {
        if (!select)
            return false;
        if (const TargetDescription* definition = findTargetDefinition(name)) {
            auto copy = std::make_unique<TargetDescription>();
            *copy = *definition;
            addTarget(targets, std::move(copy));
        }
    } else if (select) {
        for (TargetDescription* target : named)
            ++target->targetMultiplicity;
        job->splitTargetsForShots();
    } else if (named.front()->targetMultiplicity < 2) {
        removeTargetsByName(targets, name);
    } else {
        for (TargetDescription* target : named)
            if (target->targetMultiplicity > 1)
                --target->targetMultiplicity;
        job->splitTargetsForShots();
    }

    publishExpertKeys();
    m_currentJob.insert(QStringLiteral("targetCount"), int(job->targets().size()));
    m_currentJob.insert(QStringLiteral("targets"), targetsXml(job->targets(), -1));
    m_currentJob.insert(QStringLiteral("currentTargetShots"),
                        job->shotsXml(m_chartItem ? m_chartItem->currentShotIndex() : 0));
    m_allJobs.insert(QStringLiteral("xml"), prepareJobsUIXMLString(false));
    m_allEnabledJobs.insert(QStringLiteral("xml"), prepareJobsUIXMLString(true));
    m_allTargets.insert(QStringLiteral("xml"), makeAllTargetsUIXMLString());
    m_allTargets.insert(QStringLiteral("firstSelectedIndex"), firstSelectedTargetIndex());
    return true;
}

bool ombrelQt::calculateTarget(const QString& targetName)
{
    if (!m_currentJobPtr)
        return false;
    if (!findTargetByName(m_currentJobPtr->targets(), targetName))
        setSelectedTarget(targetName, true);
    // The pages show the chart as its reference data looks; the render's
    // result is not needed here (a missing picture shows as none).
    for (const auto& definition : m_targetDefinitions) {
        if (definition && definition->name == targetName)
            k4_RenderTarget render(*definition, nullptr);
    }
    return true;
}

// --- Target and shot to profile -------------------------------------------------------

void ombrelQt::selectTarget4Profiling(int index)
{
    QMutexLocker lock(&m_editMutex);
    k4_Job* job = workingJob();
    if (!job)
        return;
    const int count = int(job->targets().size());
    qDebug().noquote() << "SELECT TARGET 4 PROFILING:" << index << " existing count:" << count;
    job->selectTarget(0);
    if (index >= 0 && index < count) {
        job->selectTarget(index);
        loadShot4Profiling(0);
    }
}

void ombrelQt::loadShot4Profiling(int index)
{
    qDebug() << "loadShot4Profiling";
    const TargetDescription* target = m_currentJobPtr ? m_currentJobPtr->currentTarget() : nullptr;
    if (!target)
        return;
    qDebug().noquote() << "LOAD SHOT FOR PROFILING index:" << index << " existing count:" << target->shots.size();
    if (index < 0 || index >= target->shots.size() || !m_chartItem)
        return;
    m_chartItem->selectShot(target->shots.at(index), currentIlluminantKey());
    if (m_corrections.hasProfile() && m_correctionsSetupAllowed) {
        m_correctionsSetupAllowed = false;
        setupColorCorrections();
    }
    publishTargetsAndShots(m_currentJobPtr->currentTargetIndex());
}

bool ombrelQt::selectNextTarget4Drop()
{
    qDebug() << "selectNextTarget4Drop";
    qDebug() << " selectNextTarget4Drop called ";
    k4_Job* job = workingJob();
    if (!job)
        return false;
    const int next = job->currentTargetIndex() + 1;
    if (next >= int(job->targets().size()))
        return false;
    job->selectTarget(next);
    setTargets4UIAnimation(next - 1, next);
    emit imagePreLoaded();
    QTimer::singleShot(100, this, &ombrelQt::readyToSelectNextTarget);
    return true;
}

void ombrelQt::publishTargetsAndShots(int current)
{
    const k4_Job* job = workingJob();
    if (!job)
        return;
    m_currentJob.insert(QStringLiteral("targets"), targetsXml(job->targets(), current));
    m_currentJob.insert(QStringLiteral("currentTargetShots"),
                        job->shotsXml(m_chartItem ? m_chartItem->currentShotIndex() : 0));
}

// --- Facts for the pages ------------------------------------------------------------------

QString ombrelQt::getTargetTint(const QString& jobName, int targetIndex)
{
    k4_Job* job = findJobByName(jobName);
    if (!job || job->expertSettings()->illuminantCameraVal() != 1 || targetIndex < 0
        || targetIndex >= int(job->targets().size()))
        return QStringLiteral("transparent");
    return job->targets()[size_t(targetIndex)]->isClone ? QStringLiteral("yellow") : QStringLiteral("blue");
}

bool ombrelQt::areDualShotsSwapped()
{
    k4_Job* job = m_currentJobPtr;
    if (!job || job->expertSettings()->illuminantCameraVal() != 1 || job->targets().size() < 2)
        return false;
    // Under tungsten light a camera's raw white is about three times as red
    // (against blue) as in daylight; half of that tells the order apart
    // from two shots under the same light.
    constexpr double kMuchRedder = 1.5;
    const int remembered = job->currentTargetIndex();
    double redness[2] = {0, 0};
    for (int i = 0; i < 2; ++i) {
        job->selectTarget(i);
        const Target* data = job->currentTargetData();
        const std::optional<std::array<double, 3>> white = data ? qcRawWhite(*data) : std::nullopt;
        redness[i] = white ? (*white)[0] / (*white)[2] : 0;
    }
    job->selectTarget(remembered);
    return redness[0] > 0 && redness[1] > 0 && redness[0] > kMuchRedder * redness[1];
}

QString ombrelQt::targetRows()
{
    return m_currentJobPtr ? QString::number(m_currentJobPtr->currentPatchGrid()->rows()) : QString();
}

QString ombrelQt::targetCols()
{
    return m_currentJobPtr ? QString::number(m_currentJobPtr->currentPatchGrid()->columns()) : QString();
}

bool ombrelQt::hasJobWithOneTarget()
{
    if (!m_currentJobPtr || m_currentJobPtr->targets().size() != 1)
        return false;
    return !m_currentJobPtr->targets().front()->patchShapeMissing;
}

QString ombrelQt::templatesFolderUrl() const
{
    return TargetDescription::templatesFolderUrl();
}

// Listed by their whole base name, as the illuminant setting names them.
QString ombrelQt::getCustomIlluminants()
{
    const QDir folder(m_folders.templates + QStringLiteral("/Illuminants"));
    if (m_folders.templates.isEmpty() || !folder.exists())
        return QString();
    QStringList names;
    for (const QFileInfo& file : folder.entryInfoList(QDir::Files | QDir::Readable, QDir::Name))
        names.append(file.completeBaseName());
    return names.join(QLatin1Char('|'));
}

// --- Shots ------------------------------------------------------------------------------------

// A shot the target already holds is not added again: the measuring page
// drops the chart's own picture after every reading. "currentImage" shows the
// target again after its reference or a patch's role changed (a Ctrl- or
// Alt-click on a shot): it adds the chart's own picture only to a target
// without a shot, never to the user's shots, where it would be listed (and
// profiled) as a shot of theirs.
void ombrelQt::dropShot(const QString& shotPath)
{
    QMutexLocker lock(&m_editMutex);
    qDebug() << "dropShot";
    k4_Job* job = workingJob();
    TargetDescription* target = job ? job->currentTarget() : nullptr;
    if (!target)
        return;
    const bool reshow = shotPath == QLatin1String("currentImage");
    if (!reshow || target->shots.isEmpty()) {
        const QString shot = reshow ? target->templatesImagePath() : shotPath;
        if (shot.isEmpty())
            return;
        const QString local = QFileInfo(localPathOf(shot)).absoluteFilePath();
        bool held = false;
        for (const QString& s : qAsConst(target->shots))
            held = held || QFileInfo(localPathOf(s)).absoluteFilePath() == local;
        if (!held)
            target->addShot(shot);
        // The chart's own picture is no shot of the user's: the shot dialog
        // keeps starting where the user's shots are.
        if (!reshow)
            k4_Settings::instance()->setLastImagePath(QFileInfo(local).absolutePath());
    }
    if (m_chartItem) {
        m_chartItem->setShot(target->shots.first());
        publishTargetsAndShots(job->currentTargetIndex());
    }
}

void ombrelQt::dropC1Tif(const QString& path)
{
    const QUrl url(path);
    if (url.isLocalFile() && m_chartItem)
        m_chartItem->dropC1Tif(url.toLocalFile());
}

void ombrelQt::dropWhite(const QString& path)
{
    const QUrl url(path);
    if (url.isLocalFile() && m_chartItem)
        m_chartItem->dropWhite(url.toLocalFile());
}

// --- Definitions following the job -------------------------------------------------------------

ombrelQt::ChartReference ombrelQt::ChartReference::of(const TargetDescription& definition)
{
    return {definition.referenceFile, definition.ReferencePath, definition.ReferenceName, definition.ReferenceData};
}

void ombrelQt::ChartReference::applyTo(TargetDescription& definition) const
{
    definition.referenceFile = file;
    definition.ReferencePath = folder;
    definition.ReferenceName = name;
    definition.ReferenceData = data;
}

void ombrelQt::restoreChartReferences()
{
    for (const auto& lent : m_lentReferences)
        if (TargetDescription* definition = findTargetDefinition(lent.first))
            lent.second.applyTo(*definition);
    m_lentReferences.clear();
}

// A description without reference file leaves its definition's reference as
// it is: there is nothing to point it at. What the job shown before lent the
// definitions is taken back first, so no job's reference (a half-measured
// one, say) becomes that of a new job.
void ombrelQt::overwriteAllTargetReferenceFilesWithJob(k4_Job* job)
{
    qDebug() << "overwriteAllTargetReferenceFilesWithJob";
    restoreChartReferences();
    if (!job)
        return;
    for (const auto& target : job->targets()) {
        if (target->isClone)
            continue;
        qDebug().noquote() << "looking for target:" << target->name;
        TargetDescription* definition = findTargetDefinition(target->name);
        if (!definition || target->referenceFile.isEmpty())
            continue;
        const QString url = target->referenceUrl(false);
        qDebug().noquote() << "changing to:" << url;
        m_lentReferences.emplace(target->name, ChartReference::of(*definition));
        definition->setReferenceFile(url);
    }
}
