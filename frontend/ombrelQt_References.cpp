// The reference files of the current target's folder: listing them for the
// pages, switching the target to another one, pointing targets at a file,
// importing a file (a CxF file converted on the way), and making an empty
// reference to be filled by spot measuring.
#include "frontend/ombrelQt.h"

#include "app/DesktopServicesIF.h"
#include "charts/Patch.h"
#include "colour/AtomicFile.h"
#include "colour/IccSignature.h"
#include "colour/MeasurementSetOps.h"
#include "colour/SafePath.h"
#include "frontend/CxfReference.h"
#include "frontend/ReferenceSet.h"
#include "frontend/ombrelLogFile.h"
#include "views/ombrelQtChartItemIF.h"
#include "jobs/JobFile.h"
#include "jobs/ReferenceFit.h"
#include "jobs/TargetDescription.h"
#include "jobs/TargetList.h"
#include "jobs/k4_Job.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QUrl>

#include <cstdio>
#include <cstring>

namespace {

const QString kCustomVendor = QStringLiteral("Tessaro custom");

// The most samples an empty reference is made with.
constexpr int kMaxReferenceSamples = 100000;

bool isPlainName(const QString& name)
{
    return isPlainFileName(QFile::encodeName(name).toStdString());
}

// The values of a sample of a new reference: not yet measured, mid gray, a
// flat 40 % spectrum from 400 to 700 nm.
void setDefaultSample(MeasurementSample& sample)
{
    std::strncpy(sample.control, "N", kSampleControlSize);
    sample.Lab[0] = 40.0f;
    sample.Lab[1] = 0.0f;
    sample.Lab[2] = 0.0f;
    sample.spectrum.start = 400;
    sample.spectrum.end = 700;
    sample.spectrum.step = 10;
    std::fill(std::begin(sample.spectrum.values), std::end(sample.spectrum.values), 0.0);
    for (int i = 0; i < 31; ++i)
        sample.spectrum.values[i] = 40.0;
}

} // namespace

QString ombrelQt::referencePath(const QString& name) const
{
    if (m_referenceFolder.isEmpty() || !isPlainName(name))
        return QString();
    return m_referenceFolder + QLatin1Char('/') + name;
}

// A reference that holds no colours a chart can take, or whose rows do not
// pair with the chart's patches, is never taken: its samples would be
// paired with patches silently, in every figure the program shows and in
// the profile, and quality control would judge them against the same wrong
// colours.
bool ombrelQt::referenceFitsChart(const QString& targetName, const QString& path, const QString& shownName,
                                  QByteArray* bytes)
{
    const k4_Job* job = workingJob();
    const TargetDescription* chart = job ? findTargetByName(job->targets(), targetName) : nullptr;
    if (!chart)
        chart = findTargetDefinition(targetName);
    QByteArray read;
    ReferenceProblem problem = readReferenceFile(path, read);
    if (!problem.found())
        problem = checkReferenceText(QString::fromUtf8(read), chart);
    if (bytes)
        *bytes = read;
    if (!problem.found())
        return true;
    const QString file = shownName.isEmpty() ? QFileInfo(path).fileName() : shownName;
    const QString message = referenceProblemText(problem, file, chart ? chart->name : targetName) + QLatin1Char(' ')
        + tr("It is not used; the chart keeps its reference.");
    tellReferenceError(tr("Reference refused"), message);
    return false;
}

void ombrelQt::tellReferenceError(const QString& title, const QString& message)
{
    qWarning().noquote() << message;
    if (DesktopServicesIF* services = desktop())
        services->showError(nullptr, title, message);
}

void ombrelQt::listReferenceFolder()
{
    m_referenceNames.clear();
    if (m_referenceFolder.isEmpty())
        return;
    m_referenceNames = QDir(m_referenceFolder).entryList({QStringLiteral("*.*")}, QDir::Files, QDir::Name);
}

// --- The list of the pages --------------------------------------------------------------

// With no listable file the current reference is none.
void ombrelQt::makeReferencesUIList()
{
    if (m_currentJobPtr) {
        const QString reference = m_currentJobPtr->currentReferenceFilePath();
        m_referenceFolder = reference.isEmpty() ? QString() : QFileInfo(reference).absolutePath();
        listReferenceFolder();
    }

    QStringList files;
    for (const QString& name : qAsConst(m_referenceNames)) {
        const QString lower = name.toLower();
        if (name.startsWith(QLatin1String("Read")) || lower.endsWith(QLatin1String(".bak"))
            || lower.endsWith(QLatin1String(".zip")) || lower.endsWith(QLatin1String(".cxf")))
            continue;
        files.append(name);
    }
    QString text = tr("Import new reference file…");
    for (const QString& name : qAsConst(files))
        text += QLatin1Char('|') + name;
    m_allCurrentReferences.insert(QStringLiteral("list"), text);

    if (!files.contains(m_currentJob.value(QStringLiteral("currentReference")).toString())) {
        const QString first = files.isEmpty() ? QString() : files.first();
        m_currentJob.insert(QStringLiteral("currentReference"), first);
        m_currentReferenceName = first;
    }
}

// --- Switching references ---------------------------------------------------------------

// The folder is listed again first, so a file written since the last listing
// (a "_NEW" or "_trans" copy) is found, and a name matches its own file
// before any longer name containing it.
void ombrelQt::currentReferenceChanged(const QString& refName)
{
    if (!m_currentJobPtr || refName == tr("Import new reference file…"))
        return;
    if (!isPlainName(refName)) {
        qDebug().noquote() << "currentReferenceChanged: no file name:" << refName;
        return;
    }
    listReferenceFolder();
    QString matched;
    if (m_referenceNames.contains(refName)) {
        matched = refName;
    } else {
        for (const QString& name : qAsConst(m_referenceNames))
            if (name.contains(refName)) {
                matched = name;
                break;
            }
    }
    if (matched.isEmpty()) {
        qDebug().noquote() << "currentReferenceChanged: no reference file" << refName << "in" << m_referenceFolder;
        return;
    }
    const TargetDescription* target = m_currentJobPtr->currentTarget();
    if (!referenceFitsChart(target ? target->name : QString(), m_referenceFolder + QLatin1Char('/') + matched)) {
        // The pages go back to the reference in use.
        emit referenceChanged();
        return;
    }
    m_currentJob.insert(QStringLiteral("currentReference"), refName);
    m_currentReferenceName = matched;
    changeTargetReferenceFile(target ? target->name : QString(), m_referenceFolder + QLatin1Char('/') + matched);
    dropShot(QStringLiteral("currentImage"));
}

void ombrelQt::setCurrentReference(const QString& refName)
{
    if (refName.isEmpty())
        return;
    qDebug().noquote() << "setCurrentReference to " << refName;
    m_currentJob.insert(QStringLiteral("currentReference"), refName);
    m_currentReferenceName = refName;
    emit referenceChanged();
}

void ombrelQt::changeTargetReferenceFile(const QString& targetName, const QString& url)
{
    if (url.endsWith(QLatin1String("cxf"), Qt::CaseInsensitive)) {
        tellReferenceError(tr("Reference refused"), tr("Please import this CxF file in Reference Review mode!"));
        return;
    }
    k4_Job* job = workingJob();
    if (!job)
        return;
    const QUrl asUrl(url);
    if (!referenceFitsChart(targetName, asUrl.isLocalFile() ? asUrl.toLocalFile() : url))
        return;
    if (!findTargetByName(job->targets(), targetName))
        setSelectedTarget(targetName, true);
    TargetDescription* definition = findTargetDefinition(targetName);
    if (!definition)
        return;
    // Chosen, the reference is the chart's own until the program ends.
    definition->setReferenceFile(url);
    m_lentReferences.erase(targetName);
    for (TargetDescription* target : filterTargetsByName(job->targets(), targetName))
        target->setReferenceFile(url);
    m_allTargets.insert(QStringLiteral("xml"), makeAllTargetsUIXMLString());
    m_allTargets.insert(QStringLiteral("firstSelectedIndex"), firstSelectedTargetIndex());
    qDebug().noquote() << "Changed target is spectral=" << (job->hasSpectralReferenceData() ? "yes" : "no");
    publishExpertKeys();
}

// --- A new reference to measure -------------------------------------------------------------

void ombrelQt::setCurrentTargetName()
{
    if (!m_currentJobPtr)
        return;
    const TargetDescription* target = m_currentJobPtr->currentTarget();
    m_currentJob.insert(QStringLiteral("currentTargetName"), target ? target->name : QString());
    newReferenceName();
}

// The proposal becomes a file name in the reference folder: a chart name
// holding a path separator gives "_" in its place.
void ombrelQt::newReferenceName()
{
    if (!m_currentJobPtr)
        return;
    const TargetDescription* target = m_currentJobPtr->currentTarget();
    const QString targetName = target ? target->name : QString();
    const QString vendor = target ? target->TargetVendor : QString();
    const DesktopServicesIF* services = m_desktop;
    const QDateTime now = services ? services->currentDateTime() : QDateTime::currentDateTime();
    QString name = targetName + QLatin1Char(' ') + now.date().toString(QStringLiteral("yyyy-MM-dd-"))
        + now.time().toString(QStringLiteral("HH-mm")) + QStringLiteral(".txt");
    bool editingAllowed = true;
    if (vendor == kCustomVendor) {
        name = targetName + QStringLiteral(".txt");
        editingAllowed = false;
    }
    name = QString::fromStdString(sanitizeFileName(name.toStdString()));
    m_currentJob.insert(QStringLiteral("newReferenceName"), name);
    m_currentJob.insert(QStringLiteral("Rows"), targetRows());
    m_currentJob.insert(QStringLiteral("Cols"), targetCols());
    m_currentJob.insert(QStringLiteral("targetName"), targetName);
    m_currentJob.insert(QStringLiteral("targetVendor"), vendor);
    m_currentJob.insert(QStringLiteral("isRefNameEditingAllowed"), editingAllowed);
}

// The new file never replaces another reference, except the one of a chart
// the user defined, whose reference always has the chart's name and is made
// again when the chart is measured again. The grid and the job's chart
// change only once the samples are there.
void ombrelQt::createSetReference(const QString& refName, const QString& numRows, const QString& numCols)
{
    if (refName.isEmpty() || !m_measureMode || !m_currentJobPtr)
        return;
    k4_Job* job = m_currentJobPtr;
    const TargetDescription* current = job->currentTarget();
    const bool custom = current && current->TargetVendor == kCustomVendor;
    const QString newPath = referencePath(refName);
    if (newPath.isEmpty() || (!custom && QFileInfo::exists(newPath))) {
        tellReferenceError(tr("Reference not saved"),
                           newPath.isEmpty()
                               ? tr("\"%1\" cannot name a reference file.").arg(refName)
                               : tr("A reference file \"%1\" exists already; please choose another name.").arg(refName));
        return;
    }

    const int rows = numRows.trimmed().toInt();
    const int columns = numCols.trimmed().toInt();
    PatchGrid* grid = job->currentPatchGrid();
    const int gridRows = grid->rows();
    const int gridColumns = grid->columns();
    m_currentJob.insert(QStringLiteral("currentReference"), refName);

    const QString currentPath = m_referenceFolder + QLatin1Char('/') + m_currentReferenceName;
    ReferenceSet reference;
    if (m_currentReferenceName.isEmpty() || reference.read(currentPath) != 0) {
        qDebug().noquote() << "Error reading current reference " << currentPath;
        return;
    }
    MeasurementSet& set = reference.set();

    const bool keepSamples = rows == gridRows && columns == gridColumns;
    if (!keepSamples) {
        if (rows < 1 || columns < 1 || qint64(rows) * columns > kMaxReferenceSamples) {
            qDebug().noquote() << "createSetReference: no layout of" << numRows << "x" << numCols;
            return;
        }
        freeMeasurementSet(&set);
        initMeasurementSet(&set);
        if (allocSamples(&set, rows * columns) != resultSuccess)
            return;
        for (int i = 0; i < rows * columns; ++i) {
            set.samples[i].sampleId = i;
            const QByteArray name =
                QStringLiteral("%1%2").arg(QChar(65 + i / columns)).arg(i % columns + 1).toUtf8();
            std::snprintf(set.samples[i].name, kSampleNameSize, "%s", name.constData());
        }
        grid->setLayout(rows, columns, 1.0);
        // The chart of the new layout is the layout's own, cells named as the
        // samples are; the old chart's patches would pair with none of them.
        if (!job->targets().empty()) {
            auto copy = std::make_unique<TargetDescription>(*job->targets().front());
            copy->rows = rows;
            copy->columns = columns;
            copy->patches = rows * columns;
            copy->targetdefinition = k4_Job::defaultTargetDefinition(rows, columns);
            addTarget(job->targets(), std::move(copy));
        }
    }

    reference.recomputeLabOfXyzSet();
    set.hasSpectra = false;
    for (int i = 0; i < set.sampleCount; ++i)
        setDefaultSample(set.samples[i]);
    // One sample per cell: the chart's ignored cells stay ignored, so the
    // chart pairs its patches with the right samples and a chart counts as
    // measured once its other cells are.
    const Target* model = keepSamples ? job->currentTargetData() : nullptr;
    if (model && set.sampleCount == gridRows * gridColumns)
        for (int i = 0; i < set.sampleCount; ++i)
            if (const Patch* patch = model->patchAt(i % gridColumns, i / gridColumns))
                if (patch->type() == patchIgnored)
                    reference.setControl(i, "I");
    set.deviceSpace = sigLab;
    set.measurementSpace = sigLab;

    if (reference.write(newPath, true) != 0)
        tellReferenceError(tr("Reference not saved"), tr("Sorry, could not write") + QStringLiteral(" %1").arg(newPath));

    setCurrentReference(refName);
    makeReferencesUIList();
    const TargetDescription* target = job->currentTarget();
    changeTargetReferenceFile(target ? target->name : QString(), newPath);
    if (custom)
        saveCurrentJob(false, true);
    dropShot(QStringLiteral("currentImage"));
}

// --- Importing a reference file ---------------------------------------------------------------

bool ombrelQt::convertCxfToCgats(const QString& cxfPath, const QString& cgatsPath)
{
    return convertCxf(cxfPath, cgatsPath).ok;
}

// The file is written beside its destination and replaces it only when
// complete, so a failed import keeps the reference of that name; a file
// already in the reference folder is taken as it is.
void ombrelQt::copyTargetReferenceFile(const QString& targetName, const QString& url)
{
    if (!m_currentJobPtr)
        return;
    QString target = targetName;
    if (target == QLatin1String("currentTarget")) {
        const TargetDescription* current = m_currentJobPtr->currentTarget();
        target = current ? current->name : QString();
    }
    const QString source = localPathOf(url);
    QString fileName = QFileInfo(source).fileName();
    if (fileName.endsWith(QLatin1String("cxf"), Qt::CaseInsensitive))
        fileName = fileName.left(fileName.size() - 3) + QStringLiteral("txt");
    QString destination = referencePath(fileName);
    if (source.isEmpty() || destination.isEmpty()) {
        qDebug().noquote() << "copyTargetReferenceFile: nowhere to import" << url;
        return;
    }
    // A file that does not serve the chart is refused before anything is
    // written into the reference folder (a CxF file is looked at in a trial
    // conversion); the copy is of the bytes checked.
    const bool cxf = source.endsWith(QLatin1String("cxf"), Qt::CaseInsensitive);
    QByteArray bytes;
    if (cxf) {
        QTemporaryDir trial;
        if (trial.isValid()) {
            const CxfConversion converted = convertCxf(source, trial.filePath(fileName));
            if (!converted.ok) {
                tellReferenceError(tr("Reference refused"), converted.error);
                return;
            }
            if (!referenceFitsChart(target, converted.files.isEmpty() ? trial.filePath(fileName) : converted.files.first(),
                                    QFileInfo(source).fileName()))
                return;
        }
    } else if (!referenceFitsChart(target, source, QString(), &bytes)) {
        return;
    }

    QString error;
    bool ok = false;
    if (cxf) {
        appendToLogFile(QStringLiteral(" Importing CxF file ") + source + QStringLiteral(", need to convert to CGATS\n"));
        const CxfConversion conversion = convertCxf(source, destination);
        ok = conversion.ok;
        error = conversion.error;
        // A chart in three pages: the first page becomes the reference.
        if (ok && !conversion.files.isEmpty())
            destination = conversion.files.first();
    } else if (!QFileInfo(source).canonicalFilePath().isEmpty()
               && QFileInfo(source).canonicalFilePath() == QFileInfo(destination).canonicalFilePath()) {
        ok = true;
    } else {
        std::string why;
        ok = writeFileAtomically(QFile::encodeName(destination).toStdString(), bytes.constData(), size_t(bytes.size()),
                                 &why);
        if (!ok)
            error = tr("The reference file \"%1\" could not be copied: %2").arg(source, QString::fromStdString(why));
    }
    qDebug().noquote() << "old path: " << source;
    qDebug().noquote() << "new path: " << destination;

    if (!ok) {
        tellReferenceError(tr("Reference not saved"), error);
        return;
    }
    changeTargetReferenceFile(target, destination);
    const QString name = QFileInfo(destination).fileName();
    m_currentReferenceName = name;
    setCurrentReference(name);
    makeReferencesUIList();
    currentReferenceChanged(name);
}
