#include "jobs/k4_Job.h"

#include "jobs/CameraName.h"
#include "jobs/CgatsTexts.h"
#include "jobs/JobPictures.h"
#include "jobs/JobXmlText.h"
#include "jobs/k4_LoadImageWorker.h"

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
    initialize();
    for (const auto& point : kDefaultFilmCurve)
        m_defaultFilmCurveSpline.addPoint(point[0], point[1]);
    m_defaultFilmCurveSpline.calculate();
}

k4_Job::k4_Job(const QString& filmCurveFolder, const QString& temporaryFolder, const QString& profileName,
               const QString& chartImagePath, const QString& whiteImagePath, QObject* parent)
    : k4_JobIF(parent)
    , m_filmCurveFolder(filmCurveFolder)
    , m_temporaryFolder(temporaryFolder)
    , m_profileName(profileName)
{
    initialize();
    if (!prepareCurrentTarget())
        qDebug("Error, either targetdefinition or reference data are malformed");
    setChartImagePath(chartImagePath);
    setWhiteImagePath(whiteImagePath);
}

void k4_Job::initialize()
{
    appendEmptyTargetEntry();
    for (LoadingSlot* slot : {&m_c1TifSlot, &m_chartSlot, &m_whiteSlot}) {
        slot->retryTimer.setInterval(100);
        slot->retryTimer.setSingleShot(true);
    }
    connect(&m_c1TifSlot.retryTimer, &QTimer::timeout, this, &k4_Job::startChartC1TifLoading);
    connect(&m_chartSlot.retryTimer, &QTimer::timeout, this, &k4_Job::startChartImageLoading);
    connect(&m_whiteSlot.retryTimer, &QTimer::timeout, this, &k4_Job::startChartWhiteLoading);
}

// A loader writes into its slot's image until it finishes: stop them all
// before the slots go.
k4_Job::~k4_Job()
{
    stopLoading(m_c1TifSlot);
    stopLoading(m_chartSlot);
    stopLoading(m_whiteSlot);
}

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

void k4_Job::setFilmCurveLut(const tSRO_BezierLut& lut)
{
    m_filmCurveLut = lut;
    m_filmCurveLut.calculateLut();
}

void k4_Job::setFilmCurveSpline(const tSRO_Spline1& spline)
{
    m_filmCurveSpline = spline;
    m_filmCurveSpline.calculate();
}

// The film curve belongs to Capture One profiles of raw shots only.
tSRO_BezierLut* k4_Job::filmCurveLut()
{
    if (isChartImageFileIcc() || isChartImageFileTxt() || !allShotsRaw() || !m_c1InsteadOfDCP)
        return nullptr;
    return m_filmCurveLut.isEmpty() ? nullptr : &m_filmCurveLut;
}

tSRO_Spline1* k4_Job::filmCurveSpline()
{
    if (isChartImageFileIcc() || isChartImageFileTxt() || !allShotsRaw() || !m_c1InsteadOfDCP)
        return nullptr;
    return m_filmCurveSpline.isEmpty() ? &m_defaultFilmCurveSpline : &m_filmCurveSpline;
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
    initJobPictures();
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

QString k4_Job::c1TifPath() const
{
    return m_currentTargetIndex < m_c1TifPaths.size() ? m_c1TifPaths.at(m_currentTargetIndex) : QString();
}

bool k4_Job::isChartImageFileIcc() const
{
    return QFileInfo(chartImagePath(-1)).suffix().toLower() == QLatin1String("icc");
}

bool k4_Job::isChartImageFileTxt() const
{
    return QFileInfo(chartImagePath(-1)).suffix().toLower() == QLatin1String("txt");
}

QString k4_Job::cameraName() const
{
    return normalizeCameraName(cameraMake(), cameraModel(), fullImageSize(), m_isDcp);
}

QString k4_Job::cameraMake() const
{
    return currentChartImage()._make;
}

QString k4_Job::cameraModel() const
{
    return currentChartImage()._model;
}

QSize k4_Job::fullImageSize() const
{
    const RawImage& raw = currentChartImage()._rawImage;
    return QSize(int(raw.fullWidth()), int(raw.fullHeight()));
}

QSize k4_Job::imageSize() const
{
    const RawImage& raw = currentChartImage()._rawImage;
    return QSize(int(raw.width()), int(raw.height()));
}

namespace {

bool hasCurve(const Image& image)
{
    return image._transferFunction.channelCount() > 0 && image._transferFunction.length() > 0;
}

} // namespace

// Entries without a loaded picture (charts not shot yet) do not count.
template <typename Test>
bool k4_Job::everyLoadedShot(Test test) const
{
    for (const auto& image : m_chartImages)
        if (image->_rawImage.type() != 0 && !test(*image))
            return false;
    return true;
}

bool k4_Job::allShotsHaveTransferFunction() const
{
    return everyLoadedShot([](const Image& image) { return image._transferFunction.channelCount() > 0; });
}

bool k4_Job::hasTransferFunction() const
{
    return hasCurve(currentChartImage());
}

bool k4_Job::allShotsRaw() const
{
    return everyLoadedShot([](const Image& image) { return image._isRaw; });
}

bool k4_Job::isCurrentShotRaw() const
{
    return currentChartImage()._isRaw;
}

const TransferFunction& k4_Job::transferFunction() const
{
    return currentChartImage()._transferFunction;
}

ExifInfo k4_Job::exifInfo() const
{
    return currentChartImage()._exifInfo;
}

QVector<ExifInfo> k4_Job::exifInfos() const
{
    QVector<ExifInfo> infos;
    for (const auto& image : m_chartImages)
        infos.append(image->_exifInfo);
    return infos;
}

QPixmap k4_Job::chartPixmap() const
{
    return currentChartImage()._pixmap;
}

QPixmap k4_Job::chartNormalizedPixmap() const
{
    return currentChartImage()._normalizedPixmap;
}

bool k4_Job::normalizeValues(double* values, int count) const
{
    return currentChartImage().normalizeValues(values, count);
}

const RawImage* k4_Job::chartRawImage() const
{
    return &currentChartImage()._rawImage;
}

const RawImage* k4_Job::c1TifRawImage() const
{
    return &m_c1TifImages[size_t(m_currentTargetIndex)]->_rawImage;
}

QPixmap k4_Job::whitePixmap() const
{
    return m_whiteImages[size_t(m_currentTargetIndex)]->_pixmap;
}

const RawImage* k4_Job::whiteRawImage() const
{
    return &m_whiteImages[size_t(m_currentTargetIndex)]->_rawImage;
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
