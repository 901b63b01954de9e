#include "RoadShots.h"

#include "TestSupport.h"
#include "frontend/ombrelStartup.h"
#include "tests/engine/CameraSimChart.h"
#include "tests/engine/SyntheticChart.h"
#include "tests/jobs/ShotFixtures.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QImage>

#include <algorithm>
#include <cmath>

namespace road {
namespace {

constexpr const char* kArgyllColorChecker = "/usr/share/color/argyll/ref/ColorChecker.cie";
constexpr double kGamma = 2.2;
constexpr double kFrameMargin = 0.5; // the frame beyond the grid outline, in patch widths

QString readText(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

bool writeText(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

std::array<double, 3> scaled(const std::array<double, 3>& v, double factor)
{
    return {v[0] * factor, v[1] * factor, v[2] * factor};
}

double encoded(double linear, Encoding encoding = Encoding::Gamma22)
{
    return encoding == Encoding::Srgb ? camsim::encodeValue(camsim::Encoding::Srgb, linear)
                                      : std::pow(std::clamp(linear, 0.0, 1.0), 1.0 / kGamma);
}

// The shot's geometry: chart units (patch (c, r) covers [c p, c p + 1] x
// [r p, r p + 1], p = 1 + gap) to pixels and back.
struct Frame {
    double pitch, scale, cosA, sinA;
    double centreX, centreY; // of the outline, in chart units
    double imageX, imageY;   // the same point in pixels

    Frame(const Chart& chart, const Placement& placement)
    {
        pitch = 1.0 + chart.gap;
        scale = placement.coverage * placement.width / (chart.columns * pitch);
        const double a = placement.degrees * M_PI / 180.0;
        cosA = std::cos(a);
        sinA = std::sin(a);
        centreX = (chart.columns * pitch - chart.gap) / 2.0;
        centreY = (chart.rows * pitch - chart.gap) / 2.0;
        imageX = placement.width / 2.0;
        imageY = placement.height / 2.0;
    }
    QPointF toImage(double u, double v) const
    {
        const double du = (u - centreX) * scale, dv = (v - centreY) * scale;
        return {imageX + cosA * du - sinA * dv, imageY + sinA * du + cosA * dv};
    }
    void toChart(double x, double y, double& u, double& v) const
    {
        const double dx = (x - imageX) / scale, dy = (y - imageY) / scale;
        u = centreX + cosA * dx + sinA * dy;
        v = centreY - sinA * dx + cosA * dy;
    }
};

QString twoDigits(int n)
{
    return QString::number(n).rightJustified(2, QLatin1Char('0'));
}

QImage render8(const Chart& chart, const Placement& placement)
{
    QImage image(placement.width, placement.height, QImage::Format_RGB32);
    for (int y = 0; y < placement.height; ++y) {
        QRgb* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < placement.width; ++x) {
            const std::array<double, 3> v = sceneAt(chart, placement, x + 0.5, y + 0.5);
            line[x] = qRgb(int(std::lround(255 * encoded(v[0]))), int(std::lround(255 * encoded(v[1]))),
                           int(std::lround(255 * encoded(v[2]))));
        }
    }
    return image;
}

} // namespace

QString Chart::definition() const
{
    QString text = QStringLiteral("IS12642\nORIGINATOR \"road test\"\nDESCRIPTOR \"%1\"\nCREATED \"2024-05-02\"\nNUMBER_OF_FIELDS 3\n"
                                  "BEGIN_DATA_FORMAT\nSAMPLE_ID SAMPLE_LOC CONTROL\nEND_DATA_FORMAT\n"
                                  "NUMBER_OF_SETS %2\nBEGIN_DATA\n")
                       .arg(name)
                       .arg(locations.size());
    for (int i = 0; i < locations.size(); ++i)
        text += QStringLiteral("%1 %2 %3\n").arg(i + 1).arg(locations[i], controls[i]);
    return text + QStringLiteral("END_DATA\n");
}

Chart colorChecker24()
{
    Chart chart;
    const std::vector<std::array<double, 3>> lab = colorCheckerLab();
    const QString reference = readText(QString::fromLatin1(kArgyllColorChecker));
    if (lab.size() != 24 || reference.isEmpty())
        return chart;
    chart.name = QStringLiteral("ColorChecker 24");
    chart.rows = 4;
    chart.columns = 6;
    chart.referenceName = QStringLiteral("ColorChecker.cie");
    chart.reference = reference;
    CameraSimulation camera;
    camera.linear = true;
    const QStringList lastRow = {"LC", "GB", "GB", "GB", "GB", "BK"};
    for (int i = 0; i < 24; ++i) {
        const float labF[3] = {float(lab[size_t(i)][0]), float(lab[size_t(i)][1]), float(lab[size_t(i)][2])};
        float xyzF[3];
        labToXYZ(labF, xyzF);
        const double xyz[3] = {xyzF[0], xyzF[1], xyzF[2]};
        std::array<double, 3> rgb{};
        camera.deviceFromXYZ(xyz, rgb.data());
        chart.camera.push_back(scaled(rgb, 1.0 / 255.0));
        chart.locations << QChar('A' + i / 6) + twoDigits(i % 6 + 1);
        chart.controls << (i >= 18 ? lastRow[i - 18] : QStringLiteral("N"));
    }
    chart.frame = scaled(chart.camera[23], 0.5); // below the black patch
    chart.card = chart.camera[20];               // the middle gray
    return chart;
}

Chart colorCheckerSG(const QString& cameraSimulationFolder, const float* illuminant5nm)
{
    Chart chart;
    const std::string folder = cameraSimulationFolder.toStdString();
    const SyntheticChart sim =
        camsim::loadCameraSimChart(folder, illuminant5nm ? illuminant5nm : cie::kIlluminantD50_5nm);
    const std::vector<camsim::Patch> spectra = camsim::readChart(folder + "/ccsg.cie");
    if (sim.count() != 140 || spectra.size() != 140)
        return chart;
    chart.name = QStringLiteral("ColorChecker SG");
    chart.rows = 10;
    chart.columns = 14;
    chart.referenceName = QStringLiteral("ColorChecker SG.cie");

    // The data name a patch by column letter and row number; the chart is
    // read row by row.
    QHash<QString, int> byName;
    for (int i = 0; i < sim.count(); ++i)
        byName.insert(QString::fromStdString(sim.names[size_t(i)]), i);
    QString header = QStringLiteral("CGATS.17\nORIGINATOR \"road test, from the camera simulation data\"\n"
                                    "DESCRIPTOR \"ColorChecker SG\"\nCREATED \"2024-05-02\"\nNUMBER_OF_FIELDS 40\nBEGIN_DATA_FORMAT\n"
                                    "SAMPLE_ID XYZ_X XYZ_Y XYZ_Z");
    for (int nm = 380; nm <= 730; nm += 10)
        header += QStringLiteral(" SPECTRAL_NM_%1").arg(nm);
    QString data;
    int darkest = -1;
    for (int row = 1; row <= chart.rows; ++row) {
        for (int column = 0; column < chart.columns; ++column) {
            const QString name = QChar('A' + column) + twoDigits(row);
            const int i = byName.value(name, -1);
            if (i < 0)
                return Chart();
            const size_t at = size_t(i);
            chart.locations << name;
            chart.controls << QString::fromStdString(sim.controls[at]);
            chart.camera.push_back({sim.rgb[3 * at] / 255.0, sim.rgb[3 * at + 1] / 255.0, sim.rgb[3 * at + 2] / 255.0});
            if (darkest < 0 || sim.xyz[3 * at + 1] < sim.xyz[3 * size_t(darkest) + 1])
                darkest = i;
            const camsim::Patch& p = spectra[at];
            data += name;
            for (double v : p.xyz)
                data += QLatin1Char(' ') + QString::number(v, 'f', 4);
            for (double r : p.reflectance)
                data += QLatin1Char(' ') + QString::number(100.0 * r, 'f', 3);
            data += QLatin1Char('\n');
        }
    }
    for (size_t c = 0; c < 3; ++c)
        chart.white[c] = sim.white[c] / 255.0;
    chart.reference = header + QStringLiteral("\nEND_DATA_FORMAT\nNUMBER_OF_SETS 140\nBEGIN_DATA\n") + data
        + QStringLiteral("END_DATA\n");
    const size_t d = size_t(darkest);
    chart.frame = {0.6 * sim.rgb[3 * d] / 255.0, 0.6 * sim.rgb[3 * d + 1] / 255.0, 0.6 * sim.rgb[3 * d + 2] / 255.0};
    // A gray card about as light as the chart's middle grays.
    const size_t gray = size_t(byName.value(QStringLiteral("A03")));
    chart.card = {sim.rgb[3 * gray] / 255.0, sim.rgb[3 * gray + 1] / 255.0, sim.rgb[3 * gray + 2] / 255.0};
    return chart;
}

std::array<double, 3> encodedCamera(const std::array<double, 3>& linear)
{
    return {encoded(linear[0]), encoded(linear[1]), encoded(linear[2])};
}

Outline outlineOf(const Chart& chart, const Placement& placement)
{
    const Frame f(chart, placement);
    const double low = -chart.gap / 2.0;
    const double right = chart.columns * f.pitch - chart.gap / 2.0;
    const double bottom = chart.rows * f.pitch - chart.gap / 2.0;
    Outline o;
    o.corners[0] = f.toImage(low, low);
    o.corners[1] = f.toImage(right, low);
    o.corners[2] = f.toImage(low, bottom);
    o.corners[3] = f.toImage(right, bottom);
    return o;
}

std::array<double, 3> sceneAt(const Chart& chart, const Placement& placement, double x, double y)
{
    const Frame f(chart, placement);
    double u, v;
    f.toChart(x, y, u, v);
    const double low = -chart.gap / 2.0 - kFrameMargin;
    if (u < low || v < low || u > chart.columns * f.pitch - chart.gap / 2.0 + kFrameMargin
        || v > chart.rows * f.pitch - chart.gap / 2.0 + kFrameMargin)
        return chart.card;
    const int column = int(std::floor(u / f.pitch));
    const int row = int(std::floor(v / f.pitch));
    const double inU = u - column * f.pitch, inV = v - row * f.pitch;
    if (column < 0 || row < 0 || column >= chart.columns || row >= chart.rows || inU > 1.0 || inV > 1.0)
        return chart.frame;
    return chart.camera[size_t(row * chart.columns + column)];
}

bool writeTiff16(const QString& path, const Chart& chart, const Placement& placement, const Camera& camera,
                 Encoding encoding)
{
    shots::TiffSpec spec;
    spec.width = uint32_t(placement.width);
    spec.height = uint32_t(placement.height);
    spec.rowsPerStrip = 16;
    spec.make = camera.make;
    spec.model = camera.model;
    // One row of the scene at a time: the writer asks channel by channel.
    struct Row {
        int y = -1;
        std::vector<std::array<double, 3>> values;
    };
    auto row = std::make_shared<Row>();
    spec.value = [=](uint32_t x, uint32_t y, uint16_t c) {
        if (row->y != int(y)) {
            row->y = int(y);
            row->values.resize(size_t(placement.width));
            for (int i = 0; i < placement.width; ++i)
                row->values[size_t(i)] = sceneAt(chart, placement, i + 0.5, y + 0.5);
        }
        return std::round(65535.0 * encoded(row->values[x][c], encoding));
    };
    return shots::writeTiff(path, spec);
}

bool writeJpeg(const QString& path, const Chart& chart, const Placement& placement, const QString& exiftool,
               const Camera& camera)
{
    if (!render8(chart, placement).save(path, "JPG", 92))
        return false;
    const testsupport::ToolResult r = testsupport::runTool(
        exiftool, {QStringLiteral("-q"), QStringLiteral("-overwrite_original"),
                   QStringLiteral("-Make=") + QString::fromStdString(camera.make),
                   QStringLiteral("-Model=") + QString::fromStdString(camera.model),
                   QStringLiteral("-ExposureTime=1/125"), QStringLiteral("-FNumber=8"), QStringLiteral("-ISO=100"),
                   QStringLiteral("-FocalLength=50"), QStringLiteral("-DateTimeOriginal=2024:05:02 10:30:00"), path});
    return r.exitCode == 0;
}

bool writeDng(const QString& path, const Chart& chart, const Placement& placement, const Camera& camera,
              const QString& cameraSimulationFolder)
{
    shots::RawColour colour;
    if (chart.white[0] > 0 && chart.white[1] > 0 && chart.white[2] > 0) {
        const double largest = std::max({chart.white[0], chart.white[1], chart.white[2]});
        for (size_t c = 0; c < 3; ++c)
            colour.asShotNeutral[c] = float(chart.white[c] / largest);
    }
    if (!cameraSimulationFolder.isEmpty()) {
        const std::string folder = cameraSimulationFolder.toStdString();
        const std::array<double, 9> a = camsim::loadCameraSimChart(folder, cie::kIlluminantA5nm).xyzToCamera;
        const std::array<double, 9> d65 = camsim::loadCameraSimChart(folder, cie::kIlluminantD65_5nm).xyzToCamera;
        for (size_t k = 0; k < 9; ++k) {
            colour.colorMatrix1[k] = float(a[k]);
            colour.colorMatrix2[k] = float(d65[k]);
        }
        colour.illuminant1 = 17;
        colour.illuminant2 = 21;
    }
    struct Row {
        int y = -1;
        std::vector<std::array<double, 3>> values;
    };
    auto row = std::make_shared<Row>();
    const auto value = [=](uint32_t x, uint32_t y) {
        const int half = int(y / 2);
        if (row->y != half) {
            row->y = half;
            row->values.resize(size_t(placement.width));
            for (int i = 0; i < placement.width; ++i)
                row->values[size_t(i)] = sceneAt(chart, placement, i + 0.5, half + 0.5);
        }
        const int channel = y % 2 == 0 && x % 2 == 0 ? 0 : y % 2 == 1 && x % 2 == 1 ? 2 : 1;
        return uint16_t(std::lround(65535.0 * std::clamp(row->values[x / 2][size_t(channel)], 0.0, 1.0)));
    };
    return shots::writeCfaDng(path, uint32_t(2 * placement.width), uint32_t(2 * placement.height), value, camera.make,
                              camera.model, colour);
}

bool installChart(const Chart& chart, const QString& templatesFolder)
{
    if (!chart.isValid())
        return false;
    const QString picture = QStringLiteral("Images/") + chart.name + QStringLiteral(".png");
    // The picture: the chart alone, upright, filling the image.
    Placement alone;
    alone.width = 60 * chart.columns;
    alone.height = int(std::lround(alone.width * double(chart.rows) / chart.columns));
    alone.coverage = 0.92;
    alone.degrees = 0;
    QDir().mkpath(templatesFolder + QStringLiteral("/Images"));
    if (!render8(chart, alone).save(templatesFolder + QLatin1Char('/') + picture, "PNG"))
        return false;
    const QString patch = QStringLiteral("10mm"), gap = QString::number(10.0 * chart.gap) + QStringLiteral("mm");
    const QString xml =
        QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<targetdescription>\n"
                       "\t<name>%1</name>\n\t<TargetVendor>Road test</TargetVendor>\n"
                       "\t<TargetFullResFilePath>%2</TargetFullResFilePath>\n"
                       "\t<ReferencePath>References</ReferencePath>\n\t<ReferenceName>%3</ReferenceName>\n"
                       "\t<patches>%4</patches>\n\t<rows>%5</rows>\n\t<columns>%6</columns>\n"
                       "\t<patchWidth>%7</patchWidth>\n\t<patchHeight>%7</patchHeight>\n"
                       "\t<horizontalGap>%8</horizontalGap>\n\t<verticalGap>%8</verticalGap>\n"
                       "\t<patchShape>square</patchShape>\n\t<targetdefinition>\n%9\t</targetdefinition>\n"
                       "</targetdescription>\n")
            .arg(chart.name.toHtmlEscaped(), picture.toHtmlEscaped(), chart.referenceName.toHtmlEscaped())
            .arg(chart.locations.size())
            .arg(chart.rows)
            .arg(chart.columns)
            .arg(patch, gap, chart.definition().toHtmlEscaped());
    return writeText(templatesFolder + QStringLiteral("/References/") + chart.referenceName, chart.reference.toUtf8())
        && writeText(templatesFolder + QStringLiteral("/Targets/") + chart.name + QStringLiteral(".xml"), xml.toUtf8());
}

bool installRoadCharts(const QString& templatesFolder, const QString& cameraSimulationFolder)
{
    return installChart(colorChecker24(), templatesFolder)
        && installChart(colorCheckerSG(cameraSimulationFolder), templatesFolder);
}

bool installShippedTemplates(const QString& programPath)
{
    ShippedTemplates shipped = ShippedTemplates::standard();
    shipped.source = QFileInfo(programPath).absolutePath() + QStringLiteral("/Templates");
    return ::installShippedTemplates(shipped)
        && QFileInfo::exists(shipped.target + QStringLiteral("/References/ColorChecker.cie"));
}

} // namespace road
