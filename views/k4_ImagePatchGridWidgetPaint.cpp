// The chart view's overlay: grid, handles, the judged patches with their
// verdict, the statistics build and the PNG export.
#include "views/k4_ImagePatchGridWidget.h"

#include "views/QcEvaluationContext.h"
#include "views/QcPaintPass.h"
#include "views/QcPaintRules.h"
#include "views/QcPatchEvaluator.h"
#include "views/QcStatisticsPass.h"
#include "views/VectorRegisterState.h"
#include "views/k4_ChartViewJobIF.h"

#include "app/k4_Settings.h"
#include "charts/Patch.h"
#include "charts/PatchGrid.h"
#include "charts/Target.h"
#include "framework/tSRO_ColorImage.h"
#include "framework/tSRO_ColorMatch.h"
#include "framework/tSRO_ColorProfileIF.h"
#include "framework/tSRO_ColorWorldIF.h"
#include "framework/tSRO_ProfileCreators.h"
#include "jobs/RawImage.h"

#include <QFileInfo>
#include <QPainter>
#include <QPainterPath>
#include <QSaveFile>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <system_error>
#include <thread>

namespace {

using ProfilePtr = std::unique_ptr<tSRO_ColorProfileIF>;

const QColor kHandleColor(53, 219, 144);
constexpr double kHandleRadius = 8;
// Sampling a shot is bound by memory bandwidth: a few threads gain most of
// what more would, and a thread is only worth starting for a few cells.
constexpr size_t kMaxSamplingThreads = 4;
constexpr size_t kMinCellsPerThread = 8;

// The four quadrants of the grid, each as its top-left, top-right,
// bottom-left and bottom-right point.
constexpr int kQuadrants[4][4] = {{0, 1, 7, 8}, {1, 2, 8, 3}, {8, 3, 5, 4}, {7, 8, 6, 5}};

// The 1x1 16-bit RGB image of a display conversion, read back on 0..1.
bool convertPixel(tSRO_ColorMatchIF* match, tSRO_ColorImageIF* device, tSRO_ColorImageIF* rgb,
                  std::array<double, 3>& out)
{
    if (!match || !device || !rgb || !match->convertImage(device, rgb))
        return false;
    for (int c = 0; c < 3; ++c) {
        uint16_t v;
        std::memcpy(&v, rgb->samplePtr(0, 0, c), sizeof v);
        out[size_t(c)] = v / 65535.0;
    }
    return true;
}

double shortestEdge(const QPolygonF& cell)
{
    double shortest = INFINITY;
    for (int i = 0; i < cell.size(); ++i) {
        const QPointF d = cell[(i + 1) % cell.size()] - cell[i];
        shortest = std::min(shortest, std::hypot(d.x(), d.y()));
    }
    return std::isfinite(shortest) ? shortest : 0;
}

QString pngTwinName(const QString& name)
{
    // Only the name's own ending: a folder with ".png" in it stays as it is.
    if (name.endsWith(QLatin1String(".png")))
        return name.left(name.size() - 4) + QStringLiteral("@2x.png");
    return name;
}

} // namespace

struct k4_ImagePatchGridWidget::PatchDrawing {
    Patch* patch = nullptr;
    QcPaintPass* pass = nullptr;
    QcPaintPatch judged;
    LabTriple referenceLab{};
    int cellNumber = 0;
    QPolygonF cell;
    double quickGreen = 0;
    std::array<double, 3> display{};
    const QcEvaluationContext* context = nullptr;
    const QcLightnessMeans* means = nullptr;
    const QPen* outlinePen = nullptr;
    int shape = 0;
    bool synthetic = false;
    bool exporting = false;
    bool spotView = false;
};

// --- Sampling and the statistics build ---------------------------------------

void k4_ImagePatchGridWidget::CellSamples::take(const Patch& p)
{
    valid = true;
    channels = std::min<uint32_t>(p.channelCount(), kChannels);
    for (uint32_t c = 0; c < channels; ++c) {
        values[c] = p.chartValue(c);
        whites[c] = p.whiteValue(c);
    }
    spread = p.chartSpread();
    whiteSpread = p.whiteSpread();
}

void k4_ImagePatchGridWidget::CellSamples::giveBack(Patch& p) const
{
    p.setChannelCount(channels);
    for (uint32_t c = 0; c < channels; ++c) {
        p.setChartValue(c, values[c]);
        p.setWhiteValue(c, whites[c]);
    }
    p.setChartSpread(spread);
    p.setWhiteSpread(whiteSpread);
}

void k4_ImagePatchGridWidget::sampleCell(PatchGrid& g, Target& t, int column, int row, double fraction,
                                         const QTransform& toShot)
{
    const unsigned c = unsigned(column), r = unsigned(row);
    g.setPatchQuad(c, r, fraction);
    g.mapPatchQuad(toShot);
    Patch* patch = t.patchAt(column, row);
    const RawImage* chart = rawChartImage();
    const bool keep = patch && chart && chart->isAllocated() && g.columns() > 0 && column < g.columns() &&
                      row < g.rows() && column >= 0 && row >= 0;
    SampledCell* cell = nullptr;
    if (keep) {
        sizeSampledCells(g);
        cell = &sampledCells_[size_t(column) + size_t(row) * size_t(g.columns())];
        for (const CellSamples& s : cell->kept) {
            bool same = s.valid && s.generation == pixelsGeneration_ && s.fraction == fraction;
            for (int k = 0; same && k < 4; ++k)
                same = s.quad[k] == g.mappedQuadPoint(k);
            if (same) {
                s.giveBack(*patch);
                return;
            }
        }
    }
    g.samplePatch(c, r, &t, chart, false);
    g.sampleWhitePatch(c, r, &t, rawWhiteImage());
    if (!cell)
        return;
    CellSamples& s = cell->kept[cell->next];
    cell->next ^= 1;
    s.generation = pixelsGeneration_;
    s.fraction = fraction;
    for (int k = 0; k < 4; ++k)
        s.quad[k] = g.mappedQuadPoint(k);
    s.take(*patch);
}

void k4_ImagePatchGridWidget::sizeSampledCells(const PatchGrid& g)
{
    const size_t cells = size_t(std::max(g.columns(), 0)) * size_t(std::max(g.rows(), 0));
    if (sampledCells_.size() != cells)
        sampledCells_.assign(cells, SampledCell());
}

void k4_ImagePatchGridWidget::sampleCells(PatchGrid& g, Target& t, const std::vector<QPoint>& cells,
                                          double fraction, const QTransform& toShot, const RawImageIF* tif,
                                          const QTransform& toTif)
{
    const auto sampleRange = [&](PatchGrid& grid, size_t first, size_t end) {
        for (size_t i = first; i < end; ++i) {
            const int column = cells[i].x(), row = cells[i].y();
            if (tif) {
                grid.setPatchQuad(unsigned(column), unsigned(row), fraction);
                grid.mapPatchQuad(toTif);
                grid.samplePatch(unsigned(column), unsigned(row), &t, tif, true);
            }
            sampleCell(grid, t, column, row, fraction, toShot);
        }
    };
    // Each cell is summed on its own, into its own patch and its own kept
    // samples, so cells can be shared among threads without changing a
    // value. A thread owns a copy of the grid (the quad being sampled is
    // kept in it); the kept samples are sized before the threads start.
    const RawImage* chart = rawChartImage();
    const size_t n = cells.size();
    const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
    size_t threads = samplingThreads_ > 0 ? size_t(samplingThreads_) : std::min<size_t>(cores, kMaxSamplingThreads);
    threads = std::min(threads, n / kMinCellsPerThread);
    if (threads <= 1 || !chart || !chart->isAllocated()) {
        sampleRange(g, 0, n);
        return;
    }
    sizeSampledCells(g);
    std::vector<PatchGrid> grids(threads - 1, g);
    std::vector<std::thread> workers;
    workers.reserve(threads - 1);
    // Every thread started is joined, even when this one's share throws.
    struct Joiner {
        std::vector<std::thread>& threads;
        ~Joiner()
        {
            for (std::thread& w : threads)
                w.join();
        }
    } joiner{workers};
    for (size_t k = 0; k + 1 < threads; ++k) {
        const size_t first = n * k / threads, end = n * (k + 1) / threads;
        try {
            workers.emplace_back(sampleRange, std::ref(grids[k]), first, end);
        } catch (const std::system_error&) {
            sampleRange(grids[k], first, end); // no thread to be had: this one does it
        }
    }
    // This thread takes the last cells on the caller's grid.
    sampleRange(g, n * (threads - 1) / threads, n);
}

tSRO_ColorMatchIF* k4_ImagePatchGridWidget::labToDefaultRgbMatch()
{
    if (!labToDefaultRgb_ || labToDefaultRgbPath_ != defaultRGBProfilePath()) {
        labToDefaultRgb_.reset();
        labToDefaultRgbPath_ = defaultRGBProfilePath();
        const ProfilePtr lab(tSRO_createGenericLabProfile());
        const ProfilePtr rgb(tSRO_createProfileFromPath(labToDefaultRgbPath_));
        if (lab && rgb)
            labToDefaultRgb_.reset(
                tSRO_createColorMatch(lab.get(), rgb.get(), tSRO_ColorWorldIF::RelativeColorimetric, -2, -2));
    }
    return labToDefaultRgb_.get();
}

void k4_ImagePatchGridWidget::buildStatistics()
{
    statistics_.reset(curDEType_);
    histogram_.clear();
    if (job_) {
        const tSRO_ColorProfileIF* profile = imageProfile();
        statistics_.profileName = profile ? profile->description() : job_->profileName();
        statistics_.profileType =
            profile ? QString::fromLatin1(profile->isDCP() ? "DCP" : "ICC") : job_->profileKindName();
        statistics_.cameraName = job_->cameraName();
        statistics_.targetFiles = job_->chartImageFileNames();
        statistics_.exposures = job_->exifInfos();
    }
    PatchGrid* g = grid();
    Target* t = target();
    if (!g || !t)
        return;
    const QTransform toShot = imageTransform(false).inverted();
    const QcPatchSampler sampler = [&](int32_t column, int32_t row, double fraction) {
        sampleCell(*g, *t, column, row, fraction, toShot);
    };
    // A DCP renders the shot white-balanced to the white of its neutral patches
    // (finding it reads no white given before).
    setShotWhite(QcPatchEvaluator(jobFacts(), *t, viewFacts()).shotWhite(*t, [&](int32_t column, int32_t row) {
        sampler(column, row, kQcStatisticsFraction);
    }));
    QcPatchEvaluator evaluator(jobFacts(), *t, viewFacts());
    QcStatisticsPassInputs inputs;
    // The limits of the view's own method, which the paint pass applies too:
    // a build between two paints (a shot shown, a method chosen) judges by
    // them whatever method the store applied last.
    inputs.limits = k4_Settings::instance()->qcThresholdsOfMethod(curQCType_);
    inputs.qcMethod = curQCType_;
    inputs.lightnessControlVisible = lightnessControlVisible_;
    inputs.labToDefaultRgb = labToDefaultRgbMatch();
    clearUpperVectorState();
    runQcStatisticsPass(evaluator, *t, sampler, inputs, statistics_, histogram_);
}

void k4_ImagePatchGridWidget::applyQcMethod()
{
    // Storing the method writes the settings file: only when it changes.
    k4_Settings* settings = k4_Settings::instance();
    if (appliedQcMethod_ != curQCType_ || settings->getQCMethod() != curQCType_) {
        settings->setQCMethod(curQCType_);
        appliedQcMethod_ = curQCType_;
    }
}

// --- The judged patches --------------------------------------------------------

void k4_ImagePatchGridWidget::paintPatches(QPainter* painter, PatchGrid& g, Target& t, const QPen& pen,
                                           const QPen& outlinePen, double fraction, int shape, bool synthetic,
                                           bool exporting)
{
    emit signalImageHasProfile(imageProfile() != nullptr);
    const QcPaintSeeds seeds = qcPaintSeeds(histogram_);
    applyQcMethod();
    buildStatistics();

    QcPatchEvaluator evaluator(jobFacts(), t, viewFacts());
    QcPaintPass pass(evaluator, t, k4_Settings::instance()->getQcThresholds(), curQCType_, seeds);
    const QcLightnessMeans means = qcLightnessMeans(evaluator.context(), t);
    const std::unique_ptr<tSRO_ColorImageIF> rgb(tSRO_createImage(1, 1, sigRGB, 16, 3, 0, false));
    const bool spotView = synthetic && labToDisplayMatch_ && !pass.hasLabConversion();
    // A chart the program drew shows no signal colours, also where it shows
    // the reference colours for spot measuring: its patches then answer
    // presses (which signal colours would keep to themselves).
    if (synthetic)
        showSignalPatchColors_ = false;
    const QTransform toShot = imageTransform(false).inverted();

    int cellNumber = 0;
    for (int r = 0; r < g.rows(); ++r) {
        for (int c = 0; c < g.columns(); ++c, ++cellNumber) {
            Patch* patch = t.patchAt(c, r);
            if (!patch)
                continue;
            const unsigned cu = unsigned(c), ru = unsigned(r);
            if (patch->type() == patchIgnored) {
                painter->save();
                painter->setPen(outlinePen);
                painter->drawLine(mapToItem(g.patchCorner(cu, ru)), mapToItem(g.patchCorner(cu + 1, ru + 1)));
                painter->restore();
                continue;
            }
            sampleCell(g, t, c, r, fraction, toShot);
            // The previous patch was drawn: the judging arithmetic follows.
            clearUpperVectorState();

            PatchDrawing d;
            d.patch = patch;
            d.pass = &pass;
            d.cellNumber = cellNumber;
            for (int k = 0; k < 4; ++k)
                d.cell << mapToItem(g.patchQuadPoint(k));
            d.context = &evaluator.context();
            d.means = &means;
            d.outlinePen = &outlinePen;
            d.shape = shape;
            d.synthetic = synthetic;
            d.exporting = exporting;
            d.spotView = spotView;
            if (!isPatchSampled(*patch)) {
                for (int k = 0; k < 3; ++k)
                    d.display[size_t(k)] = patch->deviceValue(k) / 255.0;
                d.judged = pass.unsampledPatch();
                d.referenceLab = evaluator.referenceLab(*patch);
            } else {
                evaluator.fillDeviceImage(*patch);
                std::array<double, 3> quick{};
                if (convertPixel(quickToDefaultMatch(), evaluator.deviceImage(), rgb.get(), quick))
                    d.quickGreen = quick[1];
                if (!convertPixel(imageToMonitorMatch(), evaluator.deviceImage(), rgb.get(), d.display) &&
                    !convertPixel(quickToMonitorMatch(), evaluator.deviceImage(), rgb.get(), d.display)) {
                    const bool one = patch->channelCount() == 1;
                    double values[3];
                    for (uint32_t k = 0; k < 3; ++k)
                        values[k] = patch->chartValue(one ? 0 : k) / 65535;
                    if (job_)
                        job_->normalizeValues(values, 3);
                    d.display = {values[0], values[1], values[2]};
                }
                d.judged = pass.evaluateFilled(*patch);
                d.referenceLab = d.judged.evaluation.referenceLab;
            }
            painter->save();
            painter->setPen(pen);
            drawPatch(painter, d);
            painter->restore();
        }
    }

    const bool verdict = pass.verdict();
    if (pass.hasLabConversion())
        emit statisticsChanged(pass.minimum(), pass.mean(), pass.maximum());
    emit qcChanged(verdict);
    qcVerdict_ = verdict;
}

void k4_ImagePatchGridWidget::drawPatch(QPainter* painter, const PatchDrawing& d)
{
    Patch& patch = *d.patch;
    const int32_t kind = patch.type();
    const bool neutral = kind == patchGrayStep;
    QPainterPath path;
    path.addPolygon(d.cell);
    path.closeSubpath();
    const QRectF box = path.boundingRect();
    const int s = qRound(0.6 * shortestEdge(d.cell));
    const QPointF centre = box.center();

    auto fill = [&](const QColor& colour) {
        painter->setCompositionMode(QPainter::CompositionMode_Source);
        painter->fillPath(path, colour);
    };
    auto stroke = [&](const QColor& colour, double width) {
        painter->setCompositionMode(QPainter::CompositionMode_Source);
        painter->strokePath(path, QPen(colour, width));
    };
    auto icon = [&](const QPixmap& picture, int side, int offset) {
        if (picture.isNull() || side <= 0)
            return;
        painter->setCompositionMode(QPainter::CompositionMode_SourceOver);
        const QPixmap scaled = picture.scaled(side, side, Qt::KeepAspectRatio, Qt::SmoothTransformation);
        painter->drawPixmap(QPointF(centre.x() - offset, centre.y() - offset), scaled);
    };
    // On a drawn chart the icons are smaller, and the uniformity patches show another one.
    auto controlIcon = [&](const QPixmap& own) {
        if (!d.synthetic)
            icon(own, 2 * s, s);
        else
            icon(kind == patchWhite ? QPixmap(QStringLiteral(":/assets/icon-darkning2x.png")) : own, int(0.8 * s),
                 int(0.4 * s));
    };

    if (d.spotView) {
        std::array<int, 3> rgb{};
        qcSpotDisplayColor(labToDisplayMatch_.get(), d.referenceLab, rgb);
        const QColor reference(rgb[0], rgb[1], rgb[2]);
        const QColor highlight = qcSpotHighlightColor(rgb);
        const bool toMeasure = d.cellNumber == pointToMeasureIndex_ && !d.exporting;
        painter->setCompositionMode(QPainter::CompositionMode_Source);
        if (d.shape == 1) {
            painter->setPen(toMeasure ? QPen(highlight, 5) : QPen(reference, 1));
            painter->setBrush(reference);
            painter->drawEllipse(box);
        } else {
            if (toMeasure)
                stroke(highlight, 5);
            fill(reference);
        }
        if (!d.exporting) {
            painter->setCompositionMode(QPainter::CompositionMode_SourceOver);
            painter->setFont(QFont(QStringLiteral("Arial"), 10, QFont::Normal));
            painter->setPen(QPen(qcSpotLabelIsBlack(rgb) ? Qt::black : Qt::white, 3));
            painter->drawText(box, Qt::AlignCenter, qcSpotLabel(neutral, patch.primary()));
        }
    } else if (kind == patchWhite && lightnessControlVisible_) {
        if (!d.synthetic)
            fill(qcUniformityColor(qcLightnessDeviation(*d.context, patch, d.means->uniformity)));
        controlIcon(lightningIcon_);
    } else if (kind == patchBlack && lightnessControlVisible_) {
        if (!d.synthetic) {
            const double deviation = qcLightnessDeviation(*d.context, patch, d.means->reflection);
            fill(qcReflectionColor(deviation, d.means->uniformity[1], d.quickGreen, d.referenceLab[0]));
        }
        controlIcon(reflectionIcon_);
    } else {
        bool passed = true;
        if (qcIsToleranceTested(kind, lightnessControlVisible_, d.spotView))
            passed = d.pass->testPatch(d.judged, neutral);
        if (showSignalPatchColors_) {
            const std::optional<QColor> signal =
                qcSignalFill(deltaColorsEnabled_, deltaColorsLimitForShow_, d.judged.deltaE, passed);
            auto byte = [](double v) { return qBound(0, qRound(v * 255), 255); };
            fill(signal ? *signal : QColor(byte(d.display[0]), byte(d.display[1]), byte(d.display[2])));
            if (d.pass->isWorstPatch(d.judged))
                stroke(qcWorstPatchColor(), 3);
        }
    }

    if (qcNeedsOutline(d.synthetic, patch.chartSpread(), kind)) {
        painter->setCompositionMode(QPainter::CompositionMode_Difference);
        painter->setBrush(Qt::NoBrush);
        painter->setPen(*d.outlinePen);
        painter->drawPath(path);
    }
}

// --- The overlay -----------------------------------------------------------------

void k4_ImagePatchGridWidget::drawHandle(QPainter* painter, const QPointF& at) const
{
    painter->save();
    painter->setCompositionMode(QPainter::CompositionMode_SourceOver);
    painter->setPen(QPen(kHandleColor, 2, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
    painter->setBrush(kHandleColor);
    painter->drawEllipse(at, kHandleRadius, kHandleRadius);
    painter->setPen(QPen(Qt::black, 2));
    painter->setBrush(Qt::black);
    painter->drawEllipse(at, 1, 1);
    painter->restore();
}

void k4_ImagePatchGridWidget::drawGridLines(QPainter* painter, PatchGrid& g, int columns, int rows) const
{
    if (columns <= 0 || rows <= 0)
        return;
    // Whole-number positions, each product truncated by its division as the placement does.
    auto along = [](const QPoint& from, const QPoint& to, int64_t i, int64_t n) {
        return QPoint(int(from.x() + (int64_t(to.x()) - from.x()) * i / n),
                      int(from.y() + (int64_t(to.y()) - from.y()) * i / n));
    };
    for (int q = 0; q < 4; ++q) {
        const QPoint a = g.point(kQuadrants[q][0]), b = g.point(kQuadrants[q][1]);
        const QPoint c = g.point(kQuadrants[q][2]), d = g.point(kQuadrants[q][3]);
        const bool left = q == 0 || q == 3, top = q == 0 || q == 1;
        const int i0 = left ? 2 : (columns % 2 ? 1 : 0);
        for (int i = i0; i < columns; i += 2)
            painter->drawLine(mapToItem(along(a, b, i, columns)), mapToItem(along(c, d, i, columns)));
        const int j0 = top ? 2 : (rows % 2 ? 1 : 0);
        for (int j = j0; j < rows; j += 2)
            painter->drawLine(mapToItem(along(a, c, j, rows)), mapToItem(along(b, d, j, rows)));
    }
}

void k4_ImagePatchGridWidget::paintImage(QPainter* painter, bool rebuilt)
{
    painter->setRenderHint(QPainter::Antialiasing, true);
    k4_ImageWidget::paintImage(painter, rebuilt);
    PatchGrid* g = grid();
    Target* t = target();
    if (!g || !t)
        return;
    g->setLayout(t->rows(), t->columns(), 1.0);
    g->setSize(turnedPixmapSize());
    const bool synthetic = isSyntheticChart();
    if (rebuilt) {
        if (g->noneFixed()) {
            g->resetCorners();
            g->pointMoved(-1);
        }
        if (g->isStageOne()) {
            g->pointMoved(selectedPoint_);
            g->updateCenter();
        }
    }
    if (measurementEnabled_)
        updateQuickProfile(t->scale(), false);

    const QPen pen(Qt::white);
    const QPen outlinePen(Qt::white, 2);
    painter->setPen(pen);
    painter->setCompositionMode(QPainter::CompositionMode_Difference);
    if (selectedPoint_ == 0 || selectedPoint_ == 2 || selectedPoint_ == 4 || selectedPoint_ == 6)
        g->pointMoved(selectedPoint_);
    if (g->isStageOne())
        g->updateCenter();
    if (selectedPoint_ >= 0)
        g->setFixed(selectedPoint_);

    for (int i = 0; i < 8; ++i)
        painter->drawLine(mapToItem(g->point(i)), mapToItem(g->point((i + 1) % 8)));
    if (gridMovable_) {
        // Stage one moves the corners only.
        for (int i = 0; i < PatchGrid::kPointCount; ++i)
            if (g->isStageTwo() || (i % 2 == 0 && i != 8))
                drawHandle(painter, mapToItem(g->point(i)));
    }
    double fraction;
    if (synthetic && !measureMode_) {
        fraction = 0.8 * t->scale();
    } else {
        drawGridLines(painter, *g, t->columns(), t->rows());
        fraction = measureCustom_ ? 0.95 : 0.4;
    }
    paintPatches(painter, *g, *t, pen, outlinePen, fraction, t->patchShape(), synthetic, false);

    if (savePngRequested_) {
        renderPng(pngName_);
        renderPng(pngTwinName(pngName_));
        savePngRequested_ = false;
    }
}

// --- PNG export ------------------------------------------------------------------

QImage k4_ImagePatchGridWidget::renderOverlay()
{
    PatchGrid* g = grid();
    Target* t = target();
    const QSize size = displaySize();
    if (!g || !t || size.isEmpty())
        return QImage();
    // The picture covers the whole shot wherever it was dragged: the item's
    // coordinates are moved so that the shot's corner is the picture's.
    QImage picture(size, QImage::Format_ARGB32_Premultiplied);
    picture.fill(kBackground);
    g->setLayout(t->rows(), t->columns(), 1.0);
    if (measurementEnabled_)
        updateQuickProfile(t->scale(), false);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.translate(-imageOffset());
    const QPen pen(Qt::white);
    const QPen outlinePen(Qt::white, 2);
    painter.setPen(pen);
    painter.setCompositionMode(QPainter::CompositionMode_Difference);
    paintPatches(&painter, *g, *t, pen, outlinePen, float(t->scale()), t->patchShape(), isSyntheticChart(), true);
    painter.end();
    return picture;
}

bool k4_ImagePatchGridWidget::renderPng(const QString& fileName)
{
    if (fileName.isEmpty())
        return false;
    const QImage picture = renderOverlay();
    if (picture.isNull())
        return false;
    // Written beside and renamed: a failed export leaves an older file whole.
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    const QByteArray format = QFileInfo(fileName).suffix().toLatin1();
    if (!picture.save(&file, format.isEmpty() ? "PNG" : format.constData()))
        return false;
    return file.commit();
}
