// The chart definitions the user chooses targets from, the "<targets>"
// document of the pages, and the icons and tints of the working job's targets.
#include "frontend/ombrelQt.h"

#include "jobs/TargetDescription.h"
#include "jobs/TargetList.h"
#include "jobs/k4_Job.h"
#include "views/TargetIconAddress.h"

#include <QDebug>
#include <QDir>
#include <QFileInfo>

// The lent references hold what to put back into the loaded definitions, so they are dropped with
// them instead of being restored. Pointers obtained from findTargetDefinition dangle after this
// call.
void ombrelQt::freeTargetDefinitions()
{
    m_targetDefinitions.clear();
    m_lentReferences.clear();
}

// A file that cannot be read still gives a (mostly empty) definition, so the
// definitions keep the positions of their files.
void ombrelQt::parseTargetDefinitions()
{
    freeTargetDefinitions();
    const QDir folder(m_folders.targets);
    // The empty test is needed because a QDir made from an empty path means the current directory,
    // which exists. The old definitions are already gone here, so returning leaves an empty list.
    if (m_folders.targets.isEmpty() || !folder.exists())
        return;
    const QFileInfoList files =
        folder.entryInfoList({QStringLiteral("*.xml")}, QDir::Files | QDir::Readable, QDir::Name);
    for (const QFileInfo& file : files) {
        auto definition = std::make_unique<TargetDescription>();
        definition->readFromFile(file.absoluteFilePath());
        m_targetDefinitions.push_back(std::move(definition));
    }
}

TargetDescription* ombrelQt::findTargetDefinition(const QString& name) const
{
    // With two definitions of the same name, the one whose file sorts first wins. The vector keeps
    // ownership of the result.
    for (const auto& definition : m_targetDefinitions)
        if (definition->name == name)
            return definition.get();
    return nullptr;
}

int ombrelQt::firstSelectedTargetIndex() const
{
    const k4_Job* job = workingJob();
    if (!job)
        return 0;
    // The position counts in file order, not in the job's order: with definitions A, B, C and a
    // job holding C and B, the result is 1. A result of 0 can also mean that nothing is selected.
    for (size_t i = 0; i < m_targetDefinitions.size(); ++i)
        if (findTargetByName(job->targets(), m_targetDefinitions[i]->name))
            return int(i);
    return 0;
}

QString ombrelQt::makeAllTargetsUIXMLString()
{
    qDebug() << "--makeAllTargetsUIXMLString start";
    const k4_Job* job = workingJob();
    QString selected;
    QString others;
    for (size_t i = 0; i < m_targetDefinitions.size(); ++i) {
        TargetDescription& definition = *m_targetDefinitions[i];
        definition.selected = job && findTargetByName(job->targets(), definition.name);
        // Selected charts come first, but each keeps its index in m_targetDefinitions: with B and
        // D selected out of A to D, the order is B, D, A, C with indices 1, 3, 0, 2.
        if (definition.selected)
            qDebug().noquote() << "----one selected:" << definition.name;
        (definition.selected ? selected : others) += definition.uiXml(true, false, int(i), false);
    }
    qDebug() << "--makeAllTargetsUIXMLString end\n";
    return QStringLiteral("<?xml version='1.0' encoding='UTF-8'?>\n<targets>\n") + selected + others
        + QStringLiteral("</targets>\n");
}

void ombrelQt::setTargets4UIAnimation(int previous, int current)
{
    k4_Job* job = workingJob();
    if (!job)
        return;
    const bool dual = job->expertSettings()->illuminantCameraVal() == 1;
    const TargetList& targets = job->targets();
    auto exists = [&](int index) { return index >= 0 && index < int(targets.size()); };
    auto icon = [&](int index) {
        return exists(index) ? targetIconUrl(job->name(), index) : QString();
    };
    // A dual-illuminant job tints every slot, a per-shot copy yellow.
    auto tint = [&](int index) {
        if (!dual)
            return QString();
        // An index outside the list still gets blue here, while its icon is empty.
        return exists(index) && targets[size_t(index)]->isClone ? QStringLiteral("yellow") : QStringLiteral("blue");
    };
    m_currentJob.insert(QStringLiteral("previousTint"), tint(previous));
    m_currentJob.insert(QStringLiteral("currentTint"), tint(current));
    // This comes from the job, not from `current`, so the caller has to select the target first,
    // as selectNextTarget4Drop does.
    m_currentJob.insert(QStringLiteral("currentTarget"), job->currentTargetIndex());
    m_currentJob.insert(QStringLiteral("previousTargetIcon"), icon(previous));
    m_currentJob.insert(QStringLiteral("currentTargetIcon"), icon(current));
}
