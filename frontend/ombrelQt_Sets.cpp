// Expert-setting sets: named copies of a job's expert settings in the Sets
// folder, one file per set, applied to the working job on request.
//
// A set file is written exactly so (read leniently):
//   <Set>
//   	<ExpertSettings>
//   		<ExpertKey locked='true'>value</ExpertKey>     one line per item, by key
//   	</ExpertSettings>
//   </Set>
//   (an empty line)
// Values are the effective ones (a temporary value where set), escaped.
#include "frontend/ombrelQt.h"

#include "colour/AtomicFile.h"
#include "frontend/UserFileNames.h"
#include "jobs/JobFile.h"
#include "jobs/k4_Job.h"

#include <QDebug>
#include <QDir>
#include <QDomDocument>
#include <QDomElement>
#include <QDomNodeList>
#include <QFile>
#include <QFileInfo>
#include <QMutexLocker>

namespace {

// The pages mark a set whose settings were edited after applying it.
QString withoutEditedMarker(const QString& name)
{
    const QString marker = QStringLiteral(" (*)");
    return name.endsWith(marker) ? name.chopped(marker.size()) : name;
}

} // namespace

void ombrelQt::applySet(const QString& name)
{
    QMutexLocker lock(&m_editMutex);
    k4_Job* job = workingJob();
    const QString path = userFilePath(m_folders.sets, name, QStringLiteral(".xml"));
    if (!job || path.isEmpty() || !QDir(m_folders.sets).exists())
        return;
    QDomDocument document;
    if (!readJobXmlDocument(path, document))
        return;
    const QDomElement root = document.documentElement();
    if (root.tagName() != QLatin1String("Set")) {
        qDebug() << "ombrelQt::applySet" << "first Node is not \"Set\", exiting";
        return;
    }

    const QDomNodeList settings = root.elementsByTagName(QStringLiteral("ExpertSettings"));
    if (settings.size() > 1) {
        qDebug() << "ombrelQt::applySet" << "found multiple ExpertSettings tags" << "ERROR";
    } else {
        if (settings.size() == 1)
            job->expertSettings()->readFromXml(settings.at(0).toElement());
        const QDomNodeList info = root.elementsByTagName(QStringLiteral("JobInfo"));
        if (info.size() > 1)
            qDebug() << "ombrelQt::applySet" << "found multiple JobInfo tags" << "ERROR";
        else if (info.size() == 1)
            job->jobInfo().readFromXml(info.at(0).toElement());
    }

    job->setExpertSetName(name);
    m_currentJob.insert(QStringLiteral("expertSetName"), name);
    publishExpertKeys();
    m_currentJob.insert(QStringLiteral("info"), job->jobInfo().toUiXml());
}

void ombrelQt::saveSet(const QString& name)
{
    const QString setName = withoutEditedMarker(name);
    // A set that was not written (duplicateSet said why) is not recorded either.
    if (!duplicateSet(setName, setName))
        return;
    if (k4_Job* job = workingJob())
        job->setExpertSetName(setName);
    m_currentJob.insert(QStringLiteral("expertSetName"), setName);
}

// Writes the working job's settings, whatever set `name` names.
bool ombrelQt::duplicateSet(const QString& /*name*/, const QString& newName)
{
    const k4_Job* job = workingJob();
    if (!job)
        return false;
    const QString tooLong = userFileNameTooLong(
        m_folders.sets, newName, kXmlFileDecoration,
        tr("\"%1\" is too long for the name of a set: a set is kept in a file named after it, so its "
           "name can have at most %2 characters (accented letters and other special characters count "
           "as two or more); this one has %3."));
    if (!tooLong.isEmpty()) {
        alertCritical(tr("Set not saved"), tooLong);
        return false;
    }
    const QString path = userFilePath(m_folders.sets, newName, QStringLiteral(".xml"));
    if (path.isEmpty()) {
        alertCritical(tr("Set not saved"),
                      tr("\"%1\" cannot be the name of a set: a name must not be empty, begin with a dot, "
                         "or contain \"/\", \"\\\" or \"|\".")
                          .arg(newName));
        return false;
    }
    const QString text = QStringLiteral("<Set>\n") + job->expertSettings().toJobXml(false) + QStringLiteral("</Set>\n\n");
    std::string error;
    if (!QDir().mkpath(m_folders.sets)
        || !writeFileAtomically(QFile::encodeName(path).toStdString(), text.toUtf8().toStdString(), &error)) {
        qWarning().noquote() << "set" << newName << "not saved:" << QString::fromStdString(error);
        alertCritical(tr("Set not saved"), tr("The set \"%1\" could not be written.").arg(newName));
        return false;
    }
    m_allSets.insert(QStringLiteral("list"), prepareSetsUIList());
    return true;
}

void ombrelQt::deleteSet(const QString& name)
{
    QMutexLocker lock(&m_editMutex);
    qDebug() << "deleteSet";
    if (!QDir(m_folders.sets).exists())
        return;
    const QString path = userFilePath(m_folders.sets, name, QStringLiteral(".xml"));
    if (!path.isEmpty())
        QFile::remove(path);
    m_allSets.insert(QStringLiteral("list"), prepareSetsUIList());
}

bool ombrelQt::doesSetExist(const QString& name)
{
    const QString setName = withoutEditedMarker(name);
    qDebug().noquote() << "Does Set Exist ? " << setName;
    const QString path = userFilePath(m_folders.sets, setName, QStringLiteral(".xml"));
    const bool exists = !path.isEmpty() && QFileInfo::exists(path);
    qDebug() << (exists ? "yes" : "No");
    return exists;
}
