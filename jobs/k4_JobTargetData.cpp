// The chart model of the current chart from its description (layout,
// definition, reference data), the placement of its patch grid, and
// forgetting a job's shots.
#include "jobs/k4_Job.h"

#include "app/Config.h"
#include "charts/ISO12642_Parser.h"
#include "charts/ISO12642_QFile_Scanner.h"
#include "engine/ProfileRequest.h"
#include "jobs/CgatsTexts.h"
#include "jobs/ReferenceFit.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDebug>
#include <QFile>
#include <QFileInfo>

int k4_Job::loadTargetData(bool reorder)
{
    TargetDescription* target = currentTarget();
    if (!target)
        return kNoCgatsData;
    Target* model = currentTargetData();

    QString reference = target->ReferenceData;
    if (reference.isEmpty()) {
        qDebug().noquote() << "k4_Job::loadTargetData: reference file" << target->referenceFile;
        reference = target->readReferenceText();
    }
    reference = unquoteCgatsLines(reference);
    if (!model->isCgatsText(reference)) {
        // No reference at all is told where the run is set up.
        if (reference.trimmed().isEmpty() || !refuseReference(*target, checkReferenceText(reference)))
            m_referenceRefusal.clear();
        return kNoCgatsData;
    }

    // A definition that does not fit the layout gives way to the default one;
    // a layout of more cells than a count holds has none.
    QString definition = chartDefinitionText(*target);
    const long long cells = (long long)target->rows * target->columns;
    if (target->patches != cells)
        target->patches = cells == int32_t(cells) ? int32_t(cells) : 0;
    if (target->field_order == QLatin1String("TRR") || target->field_order == QLatin1String("TLR"))
        reorderByFieldOrder(target->field_order, definition);

    // The chart as it is stays, patches and colours, when the reference is
    // refused: it is checked on the chart's new patches, its rows paired
    // as the load pairs them, before any patch takes a colour from it.
    const Target before = *model;
    int result = model->loadDefFromISO12642(definition);
    if (result != 0) {
        // The reference's own faults are told first.
        ReferenceProblem problem;
        const int checked = checkReference(reference, nullptr, false, problem);
        if (!refuseReference(*target, problem))
            m_referenceRefusal.clear();
        if (checked == Target::loadParseError)
            return kReferenceUnparsable;
        if (checked != 0)
            return checked;
        // A failed load leaves the model without a layout.
        model->setRows(target->rows);
        model->setColumns(target->columns);
        if (result == 2)
            return kDefinitionMalformed;
        if (result == Target::loadParseError)
            return kDefinitionUnparsable;
        return result;
    }

    if (reorder)
        reorderReferenceData(target->field_order, reference);
    result = model->loadReferenceFromISO12642(reference, Target::referenceCheck);
    if (!refuseReference(*target, model->referenceProblem()))
        m_referenceRefusal.clear();
    if (result != 0) {
        *model = before;
        if (result == 2)
            return kReferenceMalformed;
        if (result == Target::loadParseError)
            return kReferenceUnparsable;
        return result;
    }
    result = model->loadReferenceFromISO12642(reference, Target::referenceLoad);
    const int profileType = m_expertSettings.cameraProfileTypeCode();
    if (result == 0 && allShotsRaw() && !m_c1InsteadOfDCP
        && (profileType == kProfileReproPlus || profileType == kProfileGrayscale))
        model->adjustReferenceLightness();
    return result;
}

bool k4_Job::refuseReference(const TargetDescription& chart, const ReferenceProblem& problem)
{
    if (!problem.found())
        return false;
    QString shown = QFileInfo(chart.referenceFile).fileName();
    if (shown.isEmpty())
        shown = chart.ReferenceName.isEmpty() ? chart.name : chart.ReferenceName;
    const QString refusal = referenceProblemText(problem, shown, chart.name) + QLatin1Char(' ')
        + QCoreApplication::translate("ReferenceCheck", "Please choose another reference for the chart \"%1\".")
              .arg(chart.name);
    if (refusal != m_referenceRefusal)
        qWarning().noquote() << refusal;
    m_referenceRefusal = refusal;
    return true;
}

bool k4_Job::prepareCurrentTarget()
{
    const TargetDescription* target = currentTarget();
    if (!target)
        return false;
    Target* model = currentTargetData();
    model->setRows(target->rows);
    model->setColumns(target->columns);
    const double pitch = double(target->patchWidth) + double(target->horizontalGap);
    model->setScale(pitch > 0 ? target->patchWidth / pitch : 1.0);
    model->setPatchShape(target->patchShape);
    return loadTargetData(false) == kTargetDataOk;
}

void k4_Job::checkCurrentTarget()
{
    if (!m_targets.empty() && !prepareCurrentTarget())
        qDebug("Error, either targetdefinition or reference data are malformed");
}

bool k4_Job::isChartDcpData() const
{
    if (!isChartImageFileTxt())
        return false;
    QFile file(chartImagePath(-1));
    if (!file.open(QIODevice::ReadOnly))
        return false;
    ISO12642_QFile_Scanner scanner(&file);
    ISO12642_Parser parser(&scanner);
    if (parser.parse() != 0)
        return false;
    return parser.keywordValue(QStringLiteral("DESCRIPTOR")).contains(QLatin1String("DCP Profile"));
}

namespace {

// Tag files outlive the program and are named by the shot's base name alone:
// where the shot lies, its size and its time tell this shot from another of
// the same name (the next card's IMG_0001, a shot written over), whose
// placement must not be taken for this one's.
QString shotIdentity(const QString& shot)
{
    const QFileInfo info(shot);
    if (!info.exists())
        return QString();
    return QStringLiteral("%1\t%2\t%3")
        .arg(info.canonicalFilePath())
        .arg(info.size())
        .arg(info.lastModified().toMSecsSinceEpoch());
}

} // namespace

bool k4_Job::loadGridTagFile(int rotation)
{
    const QString chart = chartImagePath(-1);
    if (chart.isEmpty())
        return false;
    return currentPatchGrid()->readTagFile(Config::instance()->getRstFilePath(chart), QFileInfo(chart).fileName(),
                                           rotation, &currentChartImage()._pixmap, shotIdentity(chart));
}

bool k4_Job::saveGridTagFile(int rotation)
{
    const QString chart = chartImagePath(-1);
    if (chart.isEmpty())
        return false;
    return currentPatchGrid()->writeTagFile(Config::instance()->getRstFilePath(chart), QFileInfo(chart).fileName(),
                                            rotation, false, shotIdentity(chart));
}

void k4_Job::resetPatchGrid()
{
    PatchGrid* grid = currentPatchGrid();
    grid->clearFixed();
    grid->resetCorners();
    grid->pointMoved(-1);
    grid->updateCenter();
}

void k4_Job::resetRuntime()
{
    for (const auto& target : m_targets)
        target->clearShots();
    selectTarget(0);
    m_profileName.clear();
    m_c1TifPaths.clear();
    m_chartImagePaths.clear();
    m_whiteImagePaths.clear();
    m_c1TifImages.clear();
    m_chartImages.clear();
    m_whiteImages.clear();
    m_targetModels.clear();
    m_patchGrids.clear();
    appendEmptyTargetEntry();
}
