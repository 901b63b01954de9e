#include "ProfilingFixtures.h"

#include "ShotFixtures.h"
#include "app/Config.h"
#include "charts/PatchGrid.h"
#include "colour/ColourConversions.h"
#include "tests/engine/SyntheticChart.h"

#include <QElapsedTimer>
#include <QFile>
#include <QRegularExpression>

#include <cmath>

namespace profiling {

const char* const kColorCheckerReference = "/usr/share/color/argyll/ref/ColorChecker.cie";

std::vector<std::array<double, 3>> colorCheckerDeviceValues(bool linear)
{
    const std::vector<std::array<double, 3>> lab = colorCheckerLab();
    if (lab.size() != 24)
        return {};
    CameraSimulation camera;
    camera.linear = linear;
    std::vector<std::array<double, 3>> values;
    for (const auto& l : lab) {
        const float labF[3] = {float(l[0]), float(l[1]), float(l[2])};
        float xyzF[3];
        labToXYZ(labF, xyzF);
        const double xyz[3] = {xyzF[0], xyzF[1], xyzF[2]};
        std::array<double, 3> rgb{};
        camera.deviceFromXYZ(xyz, rgb.data());
        values.push_back(rgb);
    }
    return values;
}

bool renderColorChecker(const QString& path, RenderedChart& chart, bool linear, const std::string& make,
                        const std::string& model, int cell, int margin)
{
    chart.rgb = colorCheckerDeviceValues(linear);
    if (chart.rgb.empty())
        return false;
    chart.width = 2 * margin + 6 * cell;
    chart.height = 2 * margin + 4 * cell;
    chart.topLeft = QPoint(margin, margin);
    chart.topRight = QPoint(margin + 6 * cell, margin);
    chart.bottomLeft = QPoint(margin, margin + 4 * cell);
    chart.bottomRight = QPoint(margin + 6 * cell, margin + 4 * cell);

    shots::TiffSpec spec;
    spec.width = uint32_t(chart.width);
    spec.height = uint32_t(chart.height);
    spec.rowsPerStrip = 16;
    spec.make = make;
    spec.model = model;
    const std::vector<std::array<double, 3>> rgb = chart.rgb;
    spec.value = [=](uint32_t x, uint32_t y, uint16_t c) {
        const int column = (int(x) - margin) / cell;
        const int row = (int(y) - margin) / cell;
        if (int(x) < margin || int(y) < margin || column >= 6 || row >= 4)
            return 0.0;
        return std::round(rgb[size_t(row * 6 + column)][c] * 257.0);
    };
    return shots::writeTiff(path, spec);
}

QString colorCheckerDefinition()
{
    QString text = "IS12642\nORIGINATOR \"test\"\nDESCRIPTOR \"ColorChecker 24\"\nNUMBER_OF_FIELDS 3\n"
                   "BEGIN_DATA_FORMAT\nSAMPLE_ID SAMPLE_LOC CONTROL\nEND_DATA_FORMAT\nNUMBER_OF_SETS 24\nBEGIN_DATA\n";
    const QStringList lastRow = {"LC", "GB", "GB", "GB", "GB", "BK"};
    for (int row = 0; row < 4; ++row) {
        for (int column = 0; column < 6; ++column) {
            const QString name = QString("%1%2").arg(QChar('A' + row)).arg(column + 1, 2, 10, QChar('0'));
            text += QString("%1 %2 %3\n").arg(row * 6 + column + 1).arg(name).arg(row == 3 ? lastRow[column] : "N");
        }
    }
    return text + "END_DATA\n";
}

QString columnsFromTheRight(const QString& text, int rows, int columns)
{
    QStringList lines = text.split('\n');
    const int begin = int(lines.indexOf(QRegularExpression("^BEGIN_DATA\\s*$"))) + 1;
    const QStringList data = lines.mid(begin, rows * columns);
    QStringList reordered;
    for (int column = columns - 1; column >= 0; --column)
        for (int row = 0; row < rows; ++row)
            reordered << data[row * columns + column];
    for (int i = 0; i < reordered.size(); ++i)
        lines[begin + i] = reordered[i];
    return lines.join('\n');
}

std::unique_ptr<TargetDescription> colorCheckerDescription(const QString& name)
{
    auto description = std::make_unique<TargetDescription>();
    description->name = name;
    description->model = name;
    description->TargetVendor = QStringLiteral("Test vendor");
    description->rows = 4;
    description->columns = 6;
    description->patches = 24;
    description->patchWidth = 10;
    description->horizontalGap = 0;
    description->targetdefinition = colorCheckerDefinition();
    description->referenceFile = QString::fromLatin1(kColorCheckerReference);
    return description;
}

void placeAndSample(k4_Job& job, const RenderedChart& chart)
{
    PatchGrid* grid = job.currentPatchGrid();
    Target* model = job.currentTargetData();
    grid->setSize(QSize(chart.width, chart.height));
    grid->setLayout(model->rows(), model->columns(), model->scale());
    grid->setCorners(chart.topLeft, chart.topRight, chart.bottomLeft, chart.bottomRight);
    for (int row = 0; row < model->rows(); ++row) {
        for (int column = 0; column < model->columns(); ++column) {
            grid->setPatchQuad(unsigned(column), unsigned(row), 0.5);
            grid->samplePatch(unsigned(column), unsigned(row), model, job.chartRawImage(), false);
        }
    }
}

void setUpProgramFolders()
{
    if (Config::instance()->getTmpPath().isEmpty())
        Config::instance()->setup(QString(), QString(), QString());
}

bool waitFor(QSignalSpy& spy, int count, int ms)
{
    QElapsedTimer clock;
    clock.start();
    while (spy.count() < count && clock.elapsed() < ms)
        spy.wait(std::max<int>(10, ms - int(clock.elapsed())));
    return spy.count() >= count;
}

} // namespace profiling
