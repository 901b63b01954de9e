#include "views/k4_RenderTarget.h"

#include "colour/MeasurementFileReader.h"
#include "colour/MeasurementSetOps.h"
#include "colour/PrivateWorkingFolder.h"
#include "colour/ResultCodes.h"
#include "charts/ReferenceCheck.h"
#include "charts/ReferencePairing.h"
#include "charts/Target.h"
#include "framework/tSRO_ColorMatch.h"
#include "framework/tSRO_ColorWorldIF.h"
#include "framework/tSRO_ProfileCreators.h"
#include "jobs/ReferenceFit.h"
#include "jobs/TargetDescription.h"
#include "views/DisplayProfile.h"

#include <QFile>
#include <QImage>
#include <QPainter>

#include <algorithm>
#include <memory>

namespace {

using ProfilePtr = std::unique_ptr<tSRO_ColorProfileIF>;
using MatchPtr = std::unique_ptr<tSRO_ColorMatchIF>;

constexpr int kPitch = 100;
constexpr int kSquare = 90;
constexpr int kLeft = 5;
constexpr int kTop = 3;

int channel(double value)
{
    return std::clamp(qRound(std::clamp(value, 0.0, 1.0) * 255.0), 0, 255);
}

// Per cell, the sample drawn in it: the row naming its patch where the
// reference names the chart's patches (in any order), else none (the cells
// take the samples in turn).
std::vector<int> rowsNamingTheCells(const TargetDescription& chart, const QByteArray& text)
{
    Target model;
    if (!loadChartModel(chart, model))
        return {};
    return referenceRowNamingEachPatch(QString::fromUtf8(text), model.chartPatches());
}

} // namespace

k4_RenderTarget::k4_RenderTarget(const TargetDescription& targetDescription, int* result)
    : description_(targetDescription)
{
    initMeasurementSet(&set_);
    // Looked at before the reader opens it: a pipe or a device would hold the
    // window in open() or read().
    QByteArray text;
    ResultCode code = errFile;
    if (!readReferenceFile(description_.referenceFile, text).found()) {
        const QByteArray path = QFile::encodeName(description_.referenceFile);
        code = readMeasurementFile(path.constData(), &set_);
        rowOfCell_ = rowsNamingTheCells(description_, text);
    }
    const int outcome = code != resultSuccess ? int(code) : render();
    if (result)
        *result = outcome;
}

k4_RenderTarget::~k4_RenderTarget()
{
    freeMeasurementSet(&set_);
}

QString k4_RenderTarget::renderedTargetPath()
{
    return QString::fromStdString(workingFilePath("RenderedTarget.png"));
}

int k4_RenderTarget::render()
{
    const ProfilePtr display(createViewDisplayProfile());
    if (!display)
        return kNoProfile;
    const ProfilePtr lab(tSRO_createGenericLabProfile());
    if (!lab)
        return kNoProfile;
    const MatchPtr match(
        tSRO_createColorMatch(lab.get(), display.get(), tSRO_ColorWorldIF::RelativeColorimetric, -2, -2));
    if (!match)
        return kNoColorMatch;

    const int columns = std::max(0, int(description_.columns));
    const int rows = std::max(0, int(description_.rows));
    QImage picture(columns * kPitch, rows * kPitch, QImage::Format_RGB32);
    picture.fill(Qt::black);
    {
        QPainter painter(&picture);
        for (int i = 0; i < rows; ++i) {
            for (int j = 0; j < columns; ++j) {
                // Cells past the reference's samples, or whose patch no
                // sample names, stay black.
                const int cell = i * columns + j;
                const int sample = rowOfCell_.empty() ? cell : cell < int(rowOfCell_.size()) ? rowOfCell_[size_t(cell)] : -1;
                float labF[3];
                if (sample < 0 || sample >= set_.sampleCount || getSampleLab(&set_, sample, labF) != resultSuccess)
                    continue;
                const double labD[3] = {labF[0], labF[1], labF[2]};
                double rgb[3] = {0, 0, 0};
                if (!match->labToRGB(labD, rgb, 1))
                    continue;
                const QRect square(j * kPitch + kLeft, i * kPitch + kTop, kSquare, kSquare);
                painter.drawRect(square);
                painter.fillRect(square, QColor(channel(rgb[0]), channel(rgb[1]), channel(rgb[2]), 255));
            }
        }
    }
    const QString path = renderedTargetPath();
    if (path.isEmpty() || !picture.save(path))
        return kNotWritten;
    return 0;
}
