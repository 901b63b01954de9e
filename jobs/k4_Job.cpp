#include "jobs/k4_Job.h"

#include "jobs/CgatsTexts.h"
#include "jobs/JobXmlText.h"

#include <QBuffer>
#include <QFileInfo>
#include <QImage>
#include <QSaveFile>

namespace {

// The film curve of Capture One profiles when the camera has none of its own.
const double kDefaultFilmCurve[][2] = {
    {0, 0},
    {303.0 / 65535, 5.0 / 255},
    {910.0 / 65535, 15.0 / 255},
    {2323.0 / 65535, 35.0 / 255},
    {4356.0 / 65535, 55.0 / 255},
    {8596.0 / 65535, 85.0 / 255},
    {16469.0 / 65535, 125.0 / 255},
    {26879.0 / 65535, 165.0 / 255},
    {34810.0 / 65535, 190.0 / 255},
    {46816.0 / 65535, 220.0 / 255},
    {56775.0 / 65535, 240.0 / 255},
    {62478.0 / 65535, 250.0 / 255},
    {1, 1},
};

} // namespace

k4_Job::k4_Job(const QString& filmCurveFolder, const QString& temporaryFolder, QObject* parent)
    : k4_JobIF(parent)
    , m_filmCurveFolder(filmCurveFolder)
    , m_temporaryFolder(temporaryFolder)
{
    appendEmptyTargetEntry();
    for (const auto& point : kDefaultFilmCurve)
        m_defaultFilmCurveSpline.addPoint(point[0], point[1]);
    m_defaultFilmCurveSpline.calculate();
    for (LoadingSlot* slot : {&m_c1TifSlot, &m_chartSlot, &m_whiteSlot}) {
        slot->retryTimer.setInterval(100);
        slot->retryTimer.setSingleShot(true);
    }
}

k4_Job::~k4_Job() = default;

void k4_Job::appendEmptyTargetEntry()
{
    m_c1TifPaths.append(QString());
    m_chartImagePaths.append(QString());
    m_whiteImagePaths.append(QString());
    m_c1TifImages.push_back(std::make_unique<Image>());
    m_chartImages.push_back(std::make_unique<Image>());
    m_whiteImages.push_back(std::make_unique<Image>());
    m_targetModels.push_back(std::make_unique<Target>());
    m_patchGrids.push_back(std::make_unique<PatchGrid>());
}

void k4_Job::selectTarget(int index)
{
    if (index == m_currentTargetIndex || index < 0)
        return;
    m_currentTargetIndex = index;
    while (int(m_targetModels.size()) <= index)
        appendEmptyTargetEntry();
}

QString k4_Job::name() const
{
    return m_humanReadableName.isEmpty() ? m_jobId : m_humanReadableName;
}

TargetDescription* k4_Job::currentTarget() const
{
    if (m_currentTargetIndex < 0 || m_currentTargetIndex >= int(m_targets.size()))
        return nullptr;
    return m_targets[size_t(m_currentTargetIndex)].get();
}

QString k4_Job::currentTargetVendor() const
{
    const TargetDescription* target = currentTarget();
    return target ? target->TargetVendor : QString();
}

QString k4_Job::currentReferenceFilePath() const
{
    const TargetDescription* target = currentTarget();
    return target ? target->referenceFile : QString();
}

JobTargetSummary k4_Job::currentTargetSummary() const
{
    JobTargetSummary summary;
    const TargetDescription* target = currentTarget();
    if (!target)
        return summary;
    summary.vendor = target->TargetVendor;
    summary.targetName = target->name;
    const Target* model = m_targetModels[size_t(m_currentTargetIndex)].get();
    summary.patches = model->patchCount();
    summary.columns = model->columns();
    summary.rows = model->rows();
    bool noReference = false;
    const bool spectral = target->referenceIsSpectral(&noReference);
    summary.spectral = !noReference && spectral;
    return summary;
}

// The chart picture lives in the Templates folder; a job brought from another
// computer carries a thumbnail of it, which then takes its place there.
QPixmap k4_Job::targetPixmap(int index)
{
    if (index < 0)
        index = m_currentTargetIndex;
    if (index < 0 || index >= int(m_targets.size()))
        return QPixmap();
    const TargetDescription& target = *m_targets[size_t(index)];
    const QString path = target.templatesImagePath();
    QPixmap pixmap;
    if (!path.isEmpty() && pixmap.load(path))
        return pixmap;
    QImage stored;
    if (!target.targetimage.isEmpty() && stored.loadFromData(QByteArray::fromBase64(target.targetimage.toLatin1()), "PNG")) {
        if (!path.isEmpty()) {
            QSaveFile file(path);
            if (file.open(QIODevice::WriteOnly) && stored.save(&file, "PNG"))
                file.commit();
        }
        return QPixmap::fromImage(stored);
    }
    pixmap.load(QStringLiteral(":/images/missing-target.png"));
    return pixmap;
}

void k4_Job::setIlluminantSpectrum(const Spectrum* spectrum)
{
    m_illuminantSpectrum = spectrum ? std::make_unique<Spectrum>(*spectrum) : nullptr;
}

QString k4_Job::profileKindName() const
{
    switch (m_profileKind) {
    case kProfileIcc: return QStringLiteral("ICC");
    case kProfileDng: return QStringLiteral("DNG");
    case kProfileC1Icc: return QStringLiteral("ICC for Capture One");
    default: return QStringLiteral("?");
    }
}

QStringList k4_Job::chartImageFileNames() const
{
    QStringList names;
    for (const QString& path : m_chartImagePaths)
        names.append(QFileInfo(path).fileName());
    return names;
}

QString k4_Job::chartImagePath(int index) const
{
    if (index < 0)
        index = m_currentTargetIndex;
    return index < m_chartImagePaths.size() ? m_chartImagePaths.at(index) : QString();
}

QString k4_Job::chartImageFileName(int index) const
{
    return QFileInfo(chartImagePath(index)).fileName();
}

QString k4_Job::whiteImagePath() const
{
    return m_currentTargetIndex < m_whiteImagePaths.size() ? m_whiteImagePaths.at(m_currentTargetIndex) : QString();
}

QString k4_Job::whiteImageFileName() const
{
    return QFileInfo(whiteImagePath()).fileName();
}

Target* k4_Job::currentTargetData()
{
    return m_targetModels[size_t(m_currentTargetIndex)].get();
}

Target* k4_Job::targetData()
{
    return m_targetModels.front().get();
}

Target* k4_Job::lastTargetData()
{
    return m_targetModels.back().get();
}

PatchGrid* k4_Job::currentPatchGrid()
{
    return m_patchGrids[size_t(m_currentTargetIndex)].get();
}

QString k4_Job::checkAndReadTagToText(const QDomElement& element, const QString& tag, QString* attribute)
{
    return readUniqueTagText(element, tag, attribute);
}

QString k4_Job::defaultTargetDefinition(int rows, int columns)
{
    return ::defaultTargetDefinition(rows, columns);
}

bool k4_Job::reorderByFieldOrder(const QString& fieldOrder, QString& text) const
{
    const TargetDescription* target = currentTarget();
    return target && ::reorderByFieldOrder(fieldOrder, text, target->rows, target->columns, target->patches);
}

bool k4_Job::reorderReferenceData(const QString& fieldOrder, QString& text) const
{
    const TargetDescription* target = currentTarget();
    if (!target)
        return false;
    const Target* model = m_targetModels[size_t(m_currentTargetIndex)].get();
    return ::reorderReferenceData(fieldOrder, text, target->rows, target->columns, [model](int column, int row) {
        const Patch* patch = model->patchAt(column, row);
        return patch && patch->type() != 1;
    });
}
