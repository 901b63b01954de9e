// Spot measuring: the chart's reference built patch by patch from readings
// of a spectrophotometer. The instrument's button reaches newMeasurement on
// the GUI thread (the driver queues it there); clicks on the chart point at
// the next patch, classify it (Ctrl) or ignore it (Alt).
//
// Readings and clicks address samples by cell (row-major over every cell of
// the grid, ignored cells included) whenever the reference has one sample
// per cell; a reference without samples for its ignored cells is addressed
// by the count of the patches that are not ignored. A reference listed
// column by column is brought into grid order once, before anything is
// stored in it, and the chart item is told it no longer is; one whose rows
// name their patches is put in the chart's order whenever it is read.
#include "frontend/ombrelQt.h"

#include "app/DesktopServicesIF.h"
#include "charts/Measure.h"
#include "charts/Patch.h"
#include "charts/ReferenceCheck.h"
#include "charts/ReferencePairing.h"
#include "charts/Target.h"
#include "colour/ColourConversions.h"
#include "colour/MeasurementSetOps.h"
#include "colour/ResultCodes.h"
#include "colour/SpectralWeighting.h"
#include "frontend/PatchClassification.h"
#include "frontend/ReferenceSet.h"
#include "views/ombrelQtChartItemIF.h"
#include "jobs/TargetDescription.h"
#include "jobs/TargetList.h"
#include "jobs/k4_Job.h"

#include <QAbstractButton>
#include <QDebug>
#include <QFileInfo>
#include <QMessageBox>
#include <QPushButton>

#include <algorithm>

namespace {

const QString kCustomVendor = QStringLiteral("Tessaro custom");

// "name.txt" -> "name_trans.txt": the suffix is everything after the first dot.
QString withTrans(const QString& name)
{
    const QFileInfo info(name);
    const QString suffix = info.completeSuffix();
    const QString base = suffix.isEmpty() ? name : name.left(name.size() - suffix.size() - 1);
    return suffix.isEmpty() ? base + QStringLiteral("_trans") : base + QStringLiteral("_trans.") + suffix;
}

// A reference whose rows pair with the patches by name may list them in any
// order; readings and clicks address samples by cell, so its samples are put
// in the chart's order before anything is taken from or stored in them (the
// file written numbers them, in that order). False when it is in order.
bool putInChartOrder(ReferenceSet& reference, const QString& path, k4_Job* job)
{
    const Target* model = job ? job->currentTargetData() : nullptr;
    QByteArray bytes;
    if (!model || readReferenceFile(path, bytes).found())
        return false;
    const std::vector<int> order = referenceRowsInChartOrder(QString::fromUtf8(bytes), model->chartPatches());
    for (size_t i = 0; i < order.size(); ++i)
        if (order[i] != int(i))
            return reference.reorder(order);
    return false;
}

} // namespace

// --- The instrument ---------------------------------------------------------------------

void ombrelQt::connectInstrument()
{
    Measure* measure = Measure::instance();
    measure->setNewMeasurementHandler([this] { return newMeasurement(); });
    Measure::Dialogs dialogs;
    dialogs.inform = [this](const QString& title, const QString& text) {
        if (DesktopServicesIF* services = desktop())
            services->showInformation(nullptr, title, text);
    };
    dialogs.chooseCondition = [this](const QString& text, const QStringList& buttons) {
        DesktopServicesIF* services = desktop();
        if (!services)
            return -1;
        QMessageBox box;
        box.setText(text);
        QList<QAbstractButton*> added;
        for (const QString& label : buttons)
            added.append(box.addButton(label, QMessageBox::YesRole));
        services->runDialog(box);
        return int(added.indexOf(box.clickedButton()));
    };
    measure->setDialogs(std::move(dialogs));
    m_instrumentConnected = true;
}

void ombrelQt::releaseInstrument()
{
    if (!m_instrumentConnected)
        return;
    Measure::instance()->setNewMeasurementHandler({});
    Measure::instance()->setDialogs({});
    m_instrumentConnected = false;
}

void ombrelQt::setMeasureTarget()
{
    if (m_chartItem) {
        m_chartItem->setGridMovable(false);
        m_chartItem->setLightnessControlVisible(true);
        m_chartItem->setRenderingIntentToLab(3);
    }
    qDebug() << "MEASURE TARGET";
}

void ombrelQt::initMeasure()
{
    m_measuredIndex = 0;
    m_pointerIndex = 0;
    connectInstrument();
    int result = 0;
    const int code = Measure::instance()->initDevice(Measure::kI1Pro, false, &result);
    if (code != 0) {
        const QString text = instrumentErrorText(code);
        if (!text.isEmpty())
            if (DesktopServicesIF* services = desktop())
                services->showInformation(nullptr, tr("Error"), text);
        endMeasure();
        return;
    }

    setMeasureMode(true);
    setCurrentTargetName();
    if (!m_chartItem || !m_currentJobPtr)
        return;
    const bool custom = findTargetByVendor(m_currentJobPtr->targets(), kCustomVendor) != nullptr;
    m_chartItem->setMeasureMode(true, custom);
    skipIgnoredPatches();
    int columns = 0;
    int rows = 0;
    m_chartItem->getColsRows(columns, rows);
    setCurrentMeasureIndex(0, m_pointerIndex, 0, 0, columns, rows, false, false);
    m_chartItem->setAllMeasured(false, QString());
}

QString ombrelQt::instrumentErrorText(int code)
{
    switch (code) {
    case Measure::kModeRefused:
    case Measure::kIlluminationRefused:
    case Measure::kColourSpaceRefused:
        return QString();
    case Measure::kNotOnCalibrationPlate:
        return tr("Error, not on calibration plate");
    case Measure::kOpenFailed:
        return tr("Error opening device");
    case Measure::kNotFound:
        return tr("Error, could not find a supported instrument");
    default:
        return tr("Error initializing instrument");
    }
}

void ombrelQt::endMeasure()
{
    setMeasureMode(false);
    Measure::instance()->closeDevice();
    if (m_chartItem)
        m_chartItem->setMeasureMode(false, false);
}

// --- Indexes ---------------------------------------------------------------------------------

bool ombrelQt::measuredGrid(int& columns, int& rows) const
{
    columns = 0;
    rows = 0;
    if (m_chartItem)
        m_chartItem->getColsRows(columns, rows);
    else if (m_currentJobPtr) {
        columns = m_currentJobPtr->currentPatchGrid()->columns();
        rows = m_currentJobPtr->currentPatchGrid()->rows();
    }
    return columns > 0 && rows > 0;
}

int ombrelQt::sampleIndexFor(int count, int columns, int rows, int cell, int patchesBefore)
{
    return count > 0 && columns * rows == count ? cell : patchesBefore;
}

// Past the last cell the chart item starts again at the first: the next
// sample is then the first one too.
void ombrelQt::skipIgnoredPatches()
{
    if (!m_chartItem)
        return;
    int columns = 0;
    int rows = 0;
    m_chartItem->getColsRows(columns, rows);
    int steps = std::max(1, columns * rows);
    for (;;) {
        const int asked = m_pointerIndex;
        const PatchIF* patch = m_chartItem->getPatch(m_pointerIndex);
        if (m_pointerIndex < asked)
            m_measuredIndex = 0;
        if (!patch || patch->type() != patchIgnored || --steps <= 0)
            break;
        ++m_pointerIndex;
    }
}

// --- Readings ------------------------------------------------------------------------------------

int ombrelQt::newMeasurement()
{
    Measure* measure = Measure::instance();
    const int code = measure->measure();
    if (code != 0) {
        qWarning().noquote() << "newMeasurement: the instrument answered" << code << "- nothing stored";
        if (DesktopServicesIF* services = desktop())
            services->showInformation(nullptr, tr("Error"),
                                      tr("The measurement failed (instrument error %1). Nothing was stored: the "
                                         "patch keeps its previous reading. Please measure it again.")
                                          .arg(code));
        return code;
    }

    QString path = m_referenceFolder + QLatin1Char('/') + m_currentReferenceName;
    qDebug().noquote() << "newMeasurement into" << path;
    ReferenceSet reference;
    const uint16_t read = m_currentReferenceName.isEmpty() ? uint16_t(errFile) : reference.read(path);
    if (read != 0) {
        qDebug().noquote() << "newMeasurement: the reference cannot be read:" << resultCodeName(read).c_str();
        return read;
    }
    MeasurementSet& set = reference.set();
    putInChartOrder(reference, path, m_currentJobPtr);

    // A reference that is not being measured (a maker's file) is never
    // written: the readings go into a copy of it.
    bool newFile = false;
    if (!reference.hasControl("N") && !reference.hasControl("M")) {
        m_currentReferenceName = QFileInfo(m_currentReferenceName).completeBaseName() + QStringLiteral("_NEW.txt");
        path = m_referenceFolder + QLatin1Char('/') + m_currentReferenceName;
        newFile = true;
    }

    int columns = 0;
    int rows = 0;
    measuredGrid(columns, rows);
    bool transposed = false;
    if (m_chartItem && m_chartItem->isReferenceReversed()) {
        transposed = transposeSamples(&set, columns, rows) == resultSuccess;
        if (!transposed)
            qDebug() << "newMeasurement: a reversed reference of" << set.sampleCount << "samples does not fit a"
                     << columns << "x" << rows << "grid; left in its order";
    }

    const MeasurementRecord& reading = measure->reading();
    const int index = sampleIndexFor(set.sampleCount, columns, rows, m_pointerIndex, m_measuredIndex);
    if (index >= 0 && index < set.sampleCount) {
        MeasurementSample& sample = set.samples[index];
        std::copy(reading.XYZ, reading.XYZ + 3, sample.XYZ);
        sample.spectrum = reading.spectrum;
        reference.setControl(index, "M");
        xyzToLab(sample.XYZ, sample.Lab);
    } else {
        qDebug() << "newMeasurement: sample" << index << "is not in the reference; reading dropped";
    }
    reference.recomputeLabOfXyzSet();

    if (set.hasSpectra)
        for (int i = 0; i < set.sampleCount; ++i)
            regridSpectralData(set.samples[i].spectrum, int16_t(reading.spectrum.start),
                               int16_t(reading.spectrum.end), int16_t(reading.spectrum.step));
    const uint16_t written = reference.write(path);
    if (written != 0) {
        qWarning().noquote() << "newMeasurement: cannot write" << path << resultCodeName(written).c_str();
        tellReferenceError(tr("Reference not saved"), tr("Sorry, could not write") + QStringLiteral(" %1").arg(path));
        return written;
    }
    if (transposed)
        m_chartItem->setReferenceReversed(false);

    const bool allMeasured = !reference.hasControl("N");
    ++m_pointerIndex;
    ++m_measuredIndex;
    const bool cells = set.sampleCount > 0 && columns * rows == set.sampleCount;
    if (m_measuredIndex >= set.sampleCount || (cells && m_pointerIndex >= set.sampleCount)) {
        m_measuredIndex = 0;
        m_pointerIndex = 0;
    }

    if (m_chartItem) {
        skipIgnoredPatches();
        QString imageName;
        if (const TargetDescription* target = m_currentJobPtr ? m_currentJobPtr->currentTarget() : nullptr) {
            const QFileInfo image(target->imagePath(true));
            imageName = image.path() + QLatin1Char('/') + QFileInfo(m_currentReferenceName).completeBaseName()
                + QLatin1Char('.') + image.suffix();
        }
        m_chartItem->setAllMeasured(allMeasured, imageName);
        m_chartItem->setPointToMeasureIndex(m_pointerIndex);
    }

    currentReferenceChanged(m_currentReferenceName);
    if (newFile)
        makeReferencesUIList();
    return 0;
}

// --- Clicks on the chart ------------------------------------------------------------------------

void ombrelQt::setCurrentMeasureIndex(int currentMeasureIndex, int currentTargetIndex, int xp, int yp, int columns,
                                      int rows, bool isCntrl, bool isAlt)
{
    if (!m_currentJobPtr)
        return;
    // Only a plain click moves the pointer: a patch classified or ignored is
    // not the one measured next, and the next reading goes where the chart
    // shows the pointer.
    if (!isCntrl && !isAlt) {
        m_measuredIndex = currentMeasureIndex;
        m_pointerIndex = currentTargetIndex;
    }
    QString path = m_referenceFolder + QLatin1Char('/') + m_currentReferenceName;
    Target* model = m_currentJobPtr->currentTargetData();
    TargetDescription* target = m_currentJobPtr->currentTarget();
    Patch* patch = model ? model->patchAt(xp, yp) : nullptr;
    bool newFile = false;

    if (isCntrl) {
        ReferenceSet reference;
        if (!m_currentReferenceName.isEmpty() && reference.read(path) == 0 && patch && target) {
            putInChartOrder(reference, path, m_currentJobPtr);
            int primaries = 0;
            for (int r = 0; r < rows; ++r)
                for (int c = 0; c < columns; ++c)
                    if (const Patch* p = model->patchAt(c, r))
                        primaries += p->primary() != 0 && p->primary() != 17;
            QString code;
            if (patch->type() == patchIgnored) {
                // An ignored patch keeps its role.
            } else if (patch->type() == patchNormal && patch->primary() == 0) {
                const int index =
                    sampleIndexFor(reference.count(), columns, rows, currentTargetIndex, currentMeasureIndex);
                if (index >= 0 && index < reference.count()) {
                    const float* lab = reference.sample(index).Lab;
                    float chroma = 0.0f;
                    float hue = 0.0f;
                    labToLCh(lab[1], lab[2], chroma, hue);
                    code = classifyPatchColour(chroma, hue, primaries);
                }
            } else {
                patch->setType(patchNormal);
                patch->setPrimary(0);
                patch->setControl(QStringLiteral("N"));
                code = QStringLiteral("N");
            }
            if (!code.isEmpty())
                target->setSampleControl(patch->name(), code);
        }
    } else if (isAlt) {
        ReferenceSet reference;
        if (!m_currentReferenceName.isEmpty() && reference.read(path) == 0) {
            putInChartOrder(reference, path, m_currentJobPtr);
            reference.recomputeLabOfXyzSet();
            const int index =
                sampleIndexFor(reference.count(), columns, rows, currentTargetIndex, currentMeasureIndex);
            if (index >= 0 && index < reference.count())
                reference.setControl(index, reference.control(index) == QLatin1String("I") ? "N" : "I");
            // Looked for in the name: a folder may hold "_trans" too.
            if (!m_currentReferenceName.contains(QLatin1String("_trans"))) {
                m_currentReferenceName = withTrans(m_currentReferenceName);
                path = m_referenceFolder + QLatin1Char('/') + m_currentReferenceName;
                newFile = true;
            }
            if (reference.write(path) != 0)
                qWarning().noquote() << "setCurrentMeasureIndex: cannot write" << path;
        }
        if (patch) {
            if (patch->type() == patchIgnored) {
                patch->setType(patchNormal);
                patch->setControl(QStringLiteral("N"));
            } else {
                patch->setType(patchIgnored);
                patch->setControl(QStringLiteral("I"));
            }
            if (target)
                target->toggleSampleIgnored(patch->name());
        }
        // The patch under the pointer ignored: the pointer moves on to the
        // next patch to measure.
        if (m_chartItem && currentTargetIndex == m_pointerIndex && patch && patch->type() == patchIgnored) {
            skipIgnoredPatches();
            m_chartItem->setPointToMeasureIndex(m_pointerIndex);
        }
    } else {
        if (m_chartItem && m_chartItem->isReferenceReversed()) {
            ReferenceSet reference;
            if (!m_currentReferenceName.isEmpty() && reference.read(path) == 0) {
                reference.recomputeLabOfXyzSet();
                if (transposeSamples(&reference.set(), columns, rows) == resultSuccess) {
                    if (!m_currentReferenceName.contains(QLatin1String("_trans"))) {
                        m_currentReferenceName = withTrans(m_currentReferenceName);
                        path = m_referenceFolder + QLatin1Char('/') + m_currentReferenceName;
                        newFile = true;
                    }
                    if (reference.write(path) == 0)
                        m_chartItem->setReferenceReversed(false);
                    else
                        qWarning().noquote() << "setCurrentMeasureIndex: cannot write" << path;
                } else {
                    qDebug() << "setCurrentMeasureIndex: a reversed reference of" << reference.count()
                             << "samples does not fit a" << columns << "x" << rows << "grid; left in its order";
                }
            }
        }
        if (m_chartItem)
            m_chartItem->setPointToMeasureIndex(m_pointerIndex);
    }

    currentReferenceChanged(m_currentReferenceName);
    if (newFile)
        makeReferencesUIList();
}
