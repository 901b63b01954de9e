// Job management: which job is current, saving (a new job when the name
// changed), the job files and custom-target files a save writes, reloading,
// duplicating and deleting jobs, the enabled jobs, the two stored job orders,
// and the expert-setting and information edits of the working job.
#include "frontend/ombrelQt.h"

#include "app/k4_Settings.h"
#include "colour/SafePath.h"
#include "frontend/UserFileNames.h"
#include "views/ombrelQtChartItemIF.h"
#include "jobs/JobFile.h"
#include "jobs/TargetDescription.h"
#include "jobs/TargetList.h"
#include "jobs/k4_Job.h"
#include "jobs/k4_JobListIF.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutexLocker>
#include <QRegularExpression>
#include <QTimer>

namespace {

const QString kOriginNewJob = QStringLiteral("new job");
const QString kCustomVendor = QStringLiteral("Tessaro custom");

// After a save that created a job, job selections are ignored this long: the
// pages select the job they showed before the save while the list is rebuilt.
constexpr qint64 kSaveGuardMs = 2000;

const char* yesNo(bool b)
{
    return b ? "yes" : "no";
}

QStringList splitStoredList(const QString& text)
{
    return text.split(QLatin1Char('|'));
}

// What a save puts around the job's name in the file names it writes: ".xml"
// of the job file, and " 001 " and ".xml" of the definition file of a custom
// chart (its pictures add "@2x.png"); each file is written beside under a
// name longer still.
constexpr int kCustomTargetFileDecoration = 5 + kXmlFileDecoration;

int jobFileDecoration(const k4_Job& job)
{
    return findTargetByVendor(job.targets(), kCustomVendor) ? kCustomTargetFileDecoration : kXmlFileDecoration;
}

// Why a name the user gave cannot name a job file in `folder`; empty when it can.
QString jobNameTooLong(const QString& folder, const QString& name, int decoration)
{
    return userFileNameTooLong(
        folder, name, decoration,
        ombrelQt::tr("\"%1\" is too long for the name of a job: a job is kept in a file named after it, so its name "
                     "can have at most %2 characters (accented letters and other special characters count as two "
                     "or more); this one has %3."));
}

} // namespace

// --- Finding jobs ----------------------------------------------------------------

k4_Job* ombrelQt::findJobByName(const QString& name, int* index, int* enabledIndex) const
{
    if (index)
        *index = -1;
    if (enabledIndex)
        *enabledIndex = -1;
    if (!m_jobList)
        return nullptr;
    int enabledBefore = 0;
    for (int i = 0; i < m_jobList->count(); ++i) {
        k4_Job* job = m_jobList->jobAt(i);
        if (job->name() == name) {
            if (index)
                *index = i;
            if (enabledIndex)
                *enabledIndex = enabledBefore;
            return job;
        }
        if (job->isEnabled())
            ++enabledBefore;
    }
    return nullptr;
}

void ombrelQt::clearJobList()
{
    if (m_chartItem)
        m_chartItem->setJobByName(QString());
    m_currentJobPtr = nullptr;
    m_jobList.reset();
}

// --- The current job ----------------------------------------------------------------

bool ombrelQt::setCurrentJob(const QString& name, const QString& origin, bool force)
{
    if (m_saveGuardStart >= 0) {
        if (now() - m_saveGuardStart <= kSaveGuardMs)
            return true;
        m_saveGuardStart = -1;
    }
    qDebug().noquote() << "SETCURRENTJOB origin(" << origin << ") is:" << name
                       << " was:" << (m_currentJobPtr ? m_currentJobPtr->name() : QStringLiteral("NONE"))
                       << " ORIGIN is:" << origin;
    if (origin == QLatin1String("FrontPage"))
        QTimer::singleShot(100, this, &ombrelQt::processCommandLineArgs);

    if (!force && m_currentJobPtr && m_currentJobPtr->name() == name) {
        qDebug() << "Job already set as current, no further action needed";
        return !m_jobShown;
    }

    m_jobShown = false;
    m_currentJobPtr = nullptr;
    int stop = 0;
    if (origin != kOriginNewJob && m_jobList) {
        stop = m_jobList->count();
        for (int i = 0; i < m_jobList->count(); ++i)
            if (m_jobList->jobAt(i)->name() == name) {
                m_currentJobPtr = m_jobList->jobAt(i);
                stop = i;
                break;
            }
    }

    if (!m_currentJobPtr && origin == kOriginNewJob && m_scratchJob) {
        qDebug() << "New job requiring freeing targets";
        deleteAllTargets(m_scratchJob->targets());
        restoreChartReferences();
        m_allTargets.insert(QStringLiteral("xml"), makeAllTargetsUIXMLString());
        m_currentJob.insert(QStringLiteral("targetCount"), 0);
        m_currentJob.insert(QStringLiteral("targets"),
                            targetsXml(m_scratchJob->targets(), m_scratchJob->currentTargetIndex()));
        m_currentJob.insert(QStringLiteral("currentTargetShots"),
                            m_scratchJob->shotsXml(m_chartItem ? m_chartItem->currentShotIndex() : 0));
    }

    if (const k4_Job* working = workingJob()) {
        const int method = working->expertSettings().qualityControlCode();
        k4_Settings::instance()->setQCMethod(method);
        k4_Settings::instance()->applyQCMethodThresholds(method);
    }

    int listIndex = -1;
    int enabledIndex = -1;
    findJobByName(name, &listIndex, &enabledIndex);
    m_currentJob.insert(QStringLiteral("name"), name);
    m_currentJob.insert(QStringLiteral("index"), stop);
    m_allJobs.insert(QStringLiteral("currentIndex"), listIndex);
    m_allEnabledJobs.insert(QStringLiteral("currentIndex"), enabledIndex);
    setTargets4UIAnimation(-1, 0);

    resetRuntime(false, false);
    emit currentJobNameChanged();
    return !m_jobShown;
}

bool ombrelQt::setCurrentEnabledJobByIndex(int index, const QString& origin, bool force)
{
    if (!m_jobList || index < 0)
        return false;
    int enabled = 0;
    for (int i = 0; i < m_jobList->count(); ++i) {
        const k4_Job* job = m_jobList->jobAt(i);
        if (!job->isEnabled())
            continue;
        if (enabled == index)
            return setCurrentJob(job->name(), origin, force);
        ++enabled;
    }
    return false;
}

void ombrelQt::setCurrentJobToUI()
{
    const QString name = m_currentJob.value(QStringLiteral("name")).toString();
    qDebug().noquote() << "setCurrentJobToUI looking for name=" << name;
    int listIndex = -1;
    int enabledIndex = -1;
    if (!findJobByName(name, &listIndex, &enabledIndex))
        return;
    m_allJobs.insert(QStringLiteral("currentIndex"), listIndex);
    m_allEnabledJobs.insert(QStringLiteral("currentIndex"), enabledIndex);
    emit currentJobIndexChanged();
}

void ombrelQt::resetRuntime(bool imageOnly, bool updateUI)
{
    qDebug() << "RESET RUNTIME";
    m_correctionsSetupAllowed = false;
    m_hoveredPatch = QPoint(-1, -1);
    m_corrections.clearProfile();
    if (!imageOnly && m_currentJobPtr)
        m_currentJobPtr->resetRuntime();
    if (m_chartItem)
        m_chartItem->resetRuntime(imageOnly);
    if (updateUI) {
        refreshCurrentJob4UI();
        emit currentJobReset();
    }
}

void ombrelQt::resetColorCorrections(const QString& typeStr)
{
    if (!m_currentJobPtr)
        return;
    m_corrections.resetCorrections(colorCorrectionTypeChosen(typeStr), currentIlluminantKey());
}

// --- Saving ---------------------------------------------------------------------------

// A name the user typed that cannot name a job file is refused with a
// message that says why (false: nothing changed, the working job keeps every
// choice, to be saved under another name); a file that cannot be written
// leaves the old one as it was, and a new job then stays in memory as the
// current job so that nothing typed is lost and the save can be tried again.
bool ombrelQt::saveCurrentJob(bool isC1InsteadOfDCP, bool changeVendor)
{
    QMutexLocker lock(&m_editMutex);
    const QString name = m_currentJob.value(QStringLiteral("name")).toString();
    qDebug().noquote() << "SAVING JOB: " << name << "-" << m_currentJob.value(QStringLiteral("illuminant")).toString();
    k4_Job* source = workingJob();
    if (!source || !m_jobList)
        return false;

    const QString tooLong = jobNameTooLong(m_folders.jobs, name, jobFileDecoration(*source));
    const QString path = tooLong.isEmpty() ? userFilePath(m_folders.jobs, name, QStringLiteral(".xml")) : QString();
    if (path.isEmpty()) {
        alertCritical(tr("Job not saved"),
                      !tooLong.isEmpty()
                          ? tooLong
                          : tr("\"%1\" cannot be the name of a job: a name must not be empty, begin with a dot, "
                               "or contain \"/\", \"\\\" or \"|\".")
                                .arg(name));
        return false;
    }

    const bool createsJob = !m_currentJobPtr || name != m_currentJobPtr->name();
    if (createsJob) {
        k4_Job* job = m_jobList->addEmptyJob();
        job->setJobId(name);
        job->setName(name);
        job->setExpertSetName(source->expertSetName());
        *job->expertSettings() = source->expertSettings()->deepCopy();
        job->jobInfo() = source->jobInfo();
        for (auto& target : copyTargets(source->targets()))
            addTarget(job->targets(), std::move(target));
        job->checkCurrentTarget();
        m_currentJobPtr = job;
        m_currentJob.insert(QStringLiteral("index"), m_jobList->count() - 1);
    }

    k4_Job* job = m_currentJobPtr;
    job->setC1InsteadOfDCP(isC1InsteadOfDCP);
    job->setTargetIlluminant(m_currentJob.value(QStringLiteral("illuminantCamera")).toString());
    // Looked up before the text is made: a vendor replacement renames it.
    const bool hasCustomTarget = findTargetByVendor(job->targets(), kCustomVendor) != nullptr;
    const QString text =
        job->toXml(false, job->name(), changeVendor ? QStringLiteral("from custom") : QString()) + QLatin1Char('\n');

    QString error;
    const bool written = QDir().mkpath(m_folders.jobs) && writeJobFile(path, text, &error);
    if (written) {
        job->readFromXML(path);
        if (hasCustomTarget) {
            storeCustomTargetFiles(job->name(), text);
            parseTargetDefinitions();
            m_allTargets.insert(QStringLiteral("xml"), makeAllTargetsUIXMLString());
            m_allTargets.insert(QStringLiteral("firstSelectedIndex"), firstSelectedTargetIndex());
        }
    } else {
        qWarning().noquote() << "job" << name << "not saved:" << error;
        alertCritical(tr("Job not saved"), tr("The job \"%1\" could not be saved. %2").arg(name, error));
    }

    saveSortedJobsList();
    if (createsJob && written) {
        saveDisabledJobsList(false);
        clearJobList();
        m_jobList.reset(k4_JobListIF::create(m_folders.jobs, m_folders.filmCurves, m_folders.temporary));
        loadAndApplyDisabledJobsList();
        loadAndApplySortedJobsList(false);
        setCurrentJob(name, QStringLiteral("save new"), true);
        m_saveGuardStart = now();
    } else if (!createsJob) {
        job->splitTargetsForShots();
    }
    qDebug().noquote() << "DONE SAVING JOB: " << name;
    refreshJobs4UI();
    return true;
}

// A custom target is a chart the user defined; a save keeps its picture and
// its definition (the job's own file text) in the templates, where the
// definitions list finds it. The definition file of job "A" is " NNN A.xml"
// exactly, so saving "A" never rewrites the file of job "AB"; a new one takes
// the number after the highest in use, whatever order the folder lists them.
void ombrelQt::storeCustomTargetFiles(const QString& jobName, const QString& text)
{
    const QString customPicture = m_folders.images + QStringLiteral("/Tessaro custom.png");
    if (!m_folders.images.isEmpty() && QFileInfo::exists(customPicture))
        for (const QString& suffix : {QStringLiteral(".png"), QStringLiteral("@2x.png")}) {
            const QString copy = userFilePath(m_folders.images, jobName, suffix);
            if (!copy.isEmpty() && !QFileInfo::exists(copy))
                QFile::copy(customPicture, copy);
        }

    if (m_folders.targets.isEmpty() || !QDir().mkpath(m_folders.targets))
        return;
    static const QRegularExpression customFile(QStringLiteral("^ (\\d+) (.*)\\.xml$"));
    const QStringList entries =
        QDir(m_folders.targets).entryList({QStringLiteral(" *.xml")}, QDir::Files, QDir::Name);
    QString fileName;
    int highest = 0;
    for (const QString& entry : entries) {
        const QRegularExpressionMatch match = customFile.match(entry);
        if (!match.hasMatch())
            continue;
        if (match.captured(2) == jobName) {
            fileName = entry;
            break;
        }
        highest = std::max(highest, match.captured(1).toInt());
    }
    if (fileName.isEmpty())
        fileName = QStringLiteral(" %1 %2.xml").arg(highest + 1, 3, 10, QLatin1Char('0')).arg(jobName);
    const QString path = userFilePath(m_folders.targets, fileName.chopped(4), QStringLiteral(".xml"));
    QString error;
    if (path.isEmpty() || !writeJobFile(path, text, &error))
        qWarning().noquote() << "custom target of" << jobName << "not stored:" << error;
}

void ombrelQt::reloadJob(const QString& name)
{
    qDebug().noquote() << "Reloading job:" << name;
    k4_Job* job = findJobByName(name);
    if (!job) {
        qDebug().noquote() << "Could not find job " << name;
        return;
    }
    const QString path = jobFilePath(m_folders.jobs, name);
    qDebug().noquote() << "path=" << path;
    if (path.isEmpty())
        return;
    // A job without a readable file (never saved, its save failed, the file
    // broken since) keeps what it holds: reading would empty it. Otherwise
    // the job becomes what its file holds and nothing else: reading on top
    // would keep what the file does not name (an information text the file
    // leaves empty, a value a rule fixed while the job was edited).
    if (isReadableJobFile(path))
        job->rereadFromXML(path);
    else
        qDebug().noquote() << "job file" << path << "cannot be read; the job is kept as it is";
    refreshJobs4UI();
    m_currentJobPtr = job;
    // The pages show the job as it was read: the edits it discarded (the
    // Capture One choice the page wrote into currentJob among them) must not
    // stay on them, and the next selection of the same job publishes nothing.
    refreshCurrentJob4UI();
    // Emptied first, so the page reloads the document even when it reads the same.
    m_allTargets.insert(QStringLiteral("xml"), QString());
    m_allTargets.insert(QStringLiteral("xml"), makeAllTargetsUIXMLString());
    m_allTargets.insert(QStringLiteral("firstSelectedIndex"), firstSelectedTargetIndex());
}

void ombrelQt::createAllJobs()
{
    if (!m_jobList || m_jobList->count() > 0 || !m_scratchJob)
        return;
    // A save that stores a custom target reads the definitions again.
    const TargetList definitions = copyTargets(m_targetDefinitions);
    for (const auto& definition : definitions) {
        m_currentJobPtr = nullptr;
        addTarget(m_scratchJob->targets(), std::make_unique<TargetDescription>(*definition));
        m_currentJob.insert(QStringLiteral("name"), definition->name);
        saveCurrentJob(false, false);
        removeTargetsByName(m_scratchJob->targets(), definition->name);
    }
}

// The copy is written under the new name only when no job or file has that
// name already: duplicating never writes over another job.
void ombrelQt::duplicateJob(const QString& jobName, const QString& newName)
{
    k4_Job* job = findJobByName(jobName);
    if (!job) {
        qDebug().noquote() << "Could not duplicate job " << jobName;
        return;
    }
    const QString tooLong = jobNameTooLong(m_folders.jobs, newName, kXmlFileDecoration);
    const QString path = tooLong.isEmpty() ? userFilePath(m_folders.jobs, newName, QStringLiteral(".xml")) : QString();
    if (path.isEmpty() || findJobByName(newName) || QFileInfo::exists(path)) {
        qDebug().noquote() << "Could not duplicate job " << jobName << "as" << newName;
        alertCritical(tr("Job not duplicated"),
                      !tooLong.isEmpty() ? tooLong
                      : path.isEmpty()   ? tr("\"%1\" cannot be the name of a job.").arg(newName)
                                         : tr("A job named \"%1\" exists already.").arg(newName));
        return;
    }
    job->setName(newName);
    const QString text = job->toXml(true, newName, QString()) + QLatin1Char('\n');
    job->setName(jobName);
    QString error;
    if (!writeJobFile(path, text, &error)) {
        qWarning().noquote() << "job" << newName << "not written:" << error;
        alertCritical(tr("Job not duplicated"), tr("The job \"%1\" could not be written. %2").arg(newName, error));
    }

    clearJobList();
    m_jobList.reset(k4_JobListIF::create(m_folders.jobs, m_folders.filmCurves, m_folders.temporary));
    loadAndApplyDisabledJobsList();
    setCurrentJob(newName, QStringLiteral("duplicate"), false);
    loadAndApplySortedJobsList(true);
    saveSortedJobsList();
}

void ombrelQt::deleteJob(const QString& name)
{
    qDebug().noquote() << "DELETING JOB: " << name;
    k4_Job* job = findJobByName(name);
    if (!job) {
        qDebug() << "job not found";
        return;
    }
    const QString file = job->filePath();
    if (!file.isEmpty()
        && liesInsideFolder(QFile::encodeName(m_folders.jobs).toStdString(), QFile::encodeName(file).toStdString()))
        QFile::remove(file);
    saveDisabledJobsList(false);
    clearJobList();
    m_jobList.reset(k4_JobListIF::create(m_folders.jobs, m_folders.filmCurves, m_folders.temporary));
    loadAndApplyDisabledJobsList();
    loadAndApplySortedJobsList(true);
    saveSortedJobsList();
}

// --- Questions about jobs ------------------------------------------------------------------

bool ombrelQt::doesJobExist(const QString& jobName)
{
    if (!findJobByName(jobName)) {
        qDebug().noquote() << "Does Not exist in memory " << jobName;
        return false;
    }
    const QString path = jobFilePath(m_folders.jobs, jobName);
    return !path.isEmpty() && QFileInfo::exists(path);
}

bool ombrelQt::isJobModified(const QString& jobName)
{
    k4_Job* job = findJobByName(jobName);
    if (!job)
        return false;
    k4_Job stored(m_folders.filmCurves, m_folders.temporary);
    stored.readFromXML(jobFilePath(m_folders.jobs, jobName));
    return stored.toXml(false, QString(), QString()) != job->toXml(true, jobName, QString());
}

bool ombrelQt::isJobD65StdAWithoutSpectral(const QString& /*jobName*/)
{
    const k4_Job* job = workingJob();
    return job && job->expertSettings().illuminantCameraVal() == 1 && !job->hasSpectralReferenceData();
}

bool ombrelQt::doesProfileExist(const QString& profileName)
{
    m_currentJob.insert(QStringLiteral("compareProfileName"), profileName);
    return m_currentJobPtr && m_currentJobPtr->doesProfileExist(profileName);
}

// --- Enabled jobs ------------------------------------------------------------------------------

void ombrelQt::jobEnabled(const QString& name)
{
    if (k4_Job* job = findJobByName(name)) {
        job->setEnabled(true);
        saveDisabledJobsList(false);
        refreshJobs4UI();
    }
}

void ombrelQt::jobDisabled(const QString& name)
{
    if (k4_Job* job = findJobByName(name)) {
        job->setEnabled(false);
        saveDisabledJobsList(false);
        refreshJobs4UI();
    }
}

void ombrelQt::loadAndApplyDisabledJobsList()
{
    if (!m_jobList)
        return;
    const QStringList disabled = splitStoredList(k4_Settings::instance()->getDisabledJobsList());
    for (int i = 0; i < m_jobList->count(); ++i) {
        k4_Job* job = m_jobList->jobAt(i);
        job->setEnabled(!disabled.contains(job->name()));
    }
}

void ombrelQt::saveDisabledJobsList(bool fromFiles)
{
    QStringList names;
    if (m_jobList)
        for (int i = 0; i < m_jobList->count(); ++i) {
            const k4_Job* job = m_jobList->jobAt(i);
            if (fromFiles ? job->isInitiallyDisabled() : !job->isEnabled())
                names.append(job->name());
        }
    k4_Settings::instance()->setDisabledJobsList(names.join(QLatin1Char('|')));
}

// --- Expert settings and information texts ---------------------------------------------------

void ombrelQt::expertParamChanged(const QString& name, const QString& value, bool temporaryChange)
{
    QMutexLocker lock(&m_editMutex);
    k4_Job* job = workingJob();
    if (!job)
        return;
    job->expertSettings()->applyChange(name, value, temporaryChange);
    job->setExpertSetName(QString());
    m_currentJob.insert(QStringLiteral("expertSetName"), QString());
    publishExpertKeys();
}

void ombrelQt::expertParamLockChanged(const QString& name, bool locked)
{
    QMutexLocker lock(&m_editMutex);
    k4_Job* job = workingJob();
    if (!job)
        return;
    job->expertSettings()->setItemLocked(name, locked);
    publishExpertKeys();
}

void ombrelQt::infoParamChanged(const QString& name, const QString& value)
{
    QMutexLocker lock(&m_editMutex);
    k4_Job* job = workingJob();
    if (!job)
        return;
    job->jobInfo().setField(name, value);
    m_currentJob.insert(QStringLiteral("info"), job->jobInfo().toUiXml());
}

void ombrelQt::clearTemporaries()
{
    k4_Job* job = workingJob();
    if (!job)
        return;
    job->expertSettings()->clearTemporaryValues();
    publishExpertKeys();
}

bool ombrelQt::isExpertModeLocked()
{
    const k4_Job* job = workingJob();
    auto ignores = [this](const char* kind) {
        return !m_profileNameTag.isEmpty() && m_profileNameTag != QLatin1String(kind);
    };
    const bool ignoreCamera = ignores("DCP");
    const bool ignoreC1 = ignores("C1");
    const bool ignoreIcc = ignores("ICC");
    qDebug() << "ignore Camera=" << yesNo(ignoreCamera) << "ignore C1=" << yesNo(ignoreC1)
             << " ignore ICC=" << yesNo(ignoreIcc);
    return job
        && job->expertSettings().isExpertModeLocked(ignoreCamera, ignoreC1, ignoreIcc, job->hasSpectralReferenceData());
}

// --- Job order ------------------------------------------------------------------------------------

QStringList ombrelQt::buildDefaultSortList()
{
    QStringList names;
    if (m_jobList)
        for (int i = 0; i < m_jobList->count(); ++i)
            names.append(m_jobList->jobAt(i)->name());
    return names;
}

bool ombrelQt::checkSortedListIntegrity(QStringList& list)
{
    QStringList repaired;
    for (const QString& name : qAsConst(list))
        if (!repaired.contains(name) && findJobByName(name))
            repaired.append(name);
    for (const QString& name : buildDefaultSortList())
        if (!repaired.contains(name))
            repaired.append(name);
    const bool changed = repaired != list;
    list = repaired;
    return changed;
}

void ombrelQt::loadAndApplySortedJobsList(bool refreshUI)
{
    const k4_Settings* settings = k4_Settings::instance();
    m_autoJobs = settings->hasAutoJobsList() ? splitStoredList(settings->getAutoJobsList()) : buildDefaultSortList();
    m_fixedJobs = settings->hasFixedJobsList() ? splitStoredList(settings->getFixedJobsList()) : buildDefaultSortList();
    checkSortedListIntegrity(m_autoJobs);
    checkSortedListIntegrity(m_fixedJobs);
    if (m_jobList)
        m_jobList->sortJobList(m_sortingAutomatic ? m_autoJobs : m_fixedJobs);
    if (refreshUI) {
        refreshJobs4UI();
        m_orderSaved = false;
    }
}

void ombrelQt::applySortedJobsList(bool refreshUI, bool onlyIfChanged)
{
    if (m_jobList)
        m_jobList->sortJobList(m_sortingAutomatic ? m_autoJobs : m_fixedJobs);
    if (refreshUI && (!onlyIfChanged || m_orderSaved)) {
        refreshJobs4UI();
        m_orderSaved = false;
    }
}

void ombrelQt::saveSortedJobsList()
{
    qDebug() << "saveSortedJobsList";
    checkSortedListIntegrity(m_autoJobs);
    checkSortedListIntegrity(m_fixedJobs);
    k4_Settings* settings = k4_Settings::instance();
    settings->setAutoJobsList(m_autoJobs.join(QLatin1Char('|')));
    settings->setFixedJobsList(m_fixedJobs.join(QLatin1Char('|')));
    m_orderSaved = true;
}

void ombrelQt::setSortingJobsAuto(bool isAuto)
{
    m_sortingAutomatic = isAuto;
    if (m_jobList)
        m_jobList->sortJobList(isAuto ? m_autoJobs : m_fixedJobs);
    refreshJobs4UI();
    m_orderSaved = false;
    emit sortingJobsChanged();
    k4_Settings::instance()->setSortingJobsAuto(isAuto);
}

void ombrelQt::loadOptions()
{
    const k4_Settings* settings = k4_Settings::instance();
    if (settings->hasSortingJobsAuto())
        m_sortingAutomatic = settings->getSortingJobsAuto();
}

void ombrelQt::saveOptions()
{
    k4_Settings::instance()->setSortingJobsAuto(m_sortingAutomatic);
}

void ombrelQt::justUsedJob(const QString& jobName)
{
    m_autoJobs.removeAll(jobName);
    m_autoJobs.prepend(jobName);
    if (m_sortingAutomatic) {
        if (m_jobList)
            m_jobList->sortJobList(m_autoJobs);
        refreshJobs4UI();
        m_orderSaved = false;
    }
    saveSortedJobsList();
}

void ombrelQt::movedJobPrepare(const QString& jobName, int indexFrom, int indexTo)
{
    m_movedJobName = jobName;
    if (m_movedJobFrom < 0)
        m_movedJobFrom = indexFrom;
    m_movedJobTo = indexTo;
}

void ombrelQt::movedJobNow()
{
    if (!m_movedJobName.isEmpty() && m_movedJobFrom >= 0 && m_movedJobTo >= 0 && m_movedJobFrom != m_movedJobTo)
        movedJob(m_movedJobName, m_movedJobFrom, m_movedJobTo);
}

void ombrelQt::movedJobReset()
{
    m_movedJobName.clear();
    m_movedJobFrom = -1;
    m_movedJobTo = -1;
}

void ombrelQt::movedJob(const QString& jobName, int indexFrom, int indexTo)
{
    qDebug().noquote() << "Moved " << jobName << " from index " << indexFrom << " to " << indexTo;
    const int size = m_fixedJobs.size();
    if (indexFrom < 0 || indexFrom >= size || indexTo < 0 || indexTo >= size) {
        qDebug() << "Indexes out of range";
        return;
    }
    // The pages may count in the order they show; the job moved is the one
    // named, so another job's entry is never written over.
    int from = indexFrom;
    if (m_fixedJobs.at(from) != jobName && m_fixedJobs.contains(jobName))
        from = m_fixedJobs.indexOf(jobName);
    if (from == indexTo)
        return;
    if (from < indexTo)
        for (int i = from; i < indexTo; ++i)
            m_fixedJobs[i] = m_fixedJobs.at(i + 1);
    else
        for (int i = from; i > indexTo; --i)
            m_fixedJobs[i] = m_fixedJobs.at(i - 1);
    m_fixedJobs[indexTo] = jobName;
    if (m_jobList)
        m_jobList->sortJobList(m_sortingAutomatic ? m_autoJobs : m_fixedJobs);
    saveSortedJobsList();
}
