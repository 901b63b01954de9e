#pragma once
// Chart shots for the whole road, made by the tests themselves: a ColorChecker
// 24 from Argyll's reference values through the engine tests' camera model,
// and a ColorChecker SG (140 patches) from the camera simulation's spectra
// and sensitivities; each placed, slightly turned, in a frame on a gray card
// and written as a 16-bit TIFF, a JPEG with EXIF (through exiftool) or a
// mosaic DNG for the raw converter. Beside them the files an installation
// gives the program for a chart: its definition in the Targets folder, its
// reference in the References folder and its picture in the Images folder.

#include <QPointF>
#include <QString>
#include <QStringList>

#include <array>
#include <vector>

namespace road {

struct Chart {
    QString name;
    int rows = 0;
    int columns = 0;
    double gap = 0.25; // between patches, in patch widths
    // Row by row: the SAMPLE_LOC, CONTROL and linear camera values (0..1) of
    // every patch.
    QStringList locations;
    QStringList controls;
    std::vector<std::array<double, 3>> camera;
    // The camera's value of a perfect white under the shot's light, on the
    // scale of `camera` (zero when not known).
    std::array<double, 3> white{};
    // The chart's frame and the gray card it lies on.
    std::array<double, 3> frame{};
    std::array<double, 3> card{};
    // The reference file: its name and text (rows in patch order).
    QString referenceName;
    QString reference;

    bool isValid() const { return rows > 0 && camera.size() == size_t(rows) * size_t(columns); }
    // The chart definition (CGATS: SAMPLE_ID, SAMPLE_LOC, CONTROL).
    QString definition() const;
};

// Empty (invalid) when Debian's argyll-ref is missing.
Chart colorChecker24();
// Empty (invalid) when the camera simulation data are missing from `folder`.
// The camera's values are those under D50, or under the light of
// `illuminant5nm` (a table of the CIE tables' wide 5 nm layout, as
// cie::kIlluminantA5nm); the reference is the same under every light.
Chart colorCheckerSG(const QString& cameraSimulationFolder, const float* illuminant5nm = nullptr);

// Where the chart lies: its grid outline (the patches widened by half a gap
// on every side) covers `coverage` of the shot's width, centred, turned by
// `degrees`.
struct Placement {
    int width = 1200;
    int height = 800;
    double coverage = 0.7;
    double degrees = 1.5;
};

// The grid outline in pixels: top-left, top-right, bottom-left, bottom-right.
struct Outline {
    QPointF corners[4];
};
Outline outlineOf(const Chart& chart, const Placement& placement);

// The camera's linear value (0..1) at pixel (x, y) of a shot.
std::array<double, 3> sceneAt(const Chart& chart, const Placement& placement, double x, double y);

// A linear camera value as the TIFF and JPEG shots hold it (gamma 2.2).
std::array<double, 3> encodedCamera(const std::array<double, 3>& linear);

struct Camera {
    std::string make = "Road";
    std::string model = "Simulated 5";
};

// How a TIFF or JPEG holds the camera's linear values.
enum class Encoding { Gamma22, Srgb };

// A rendered camera TIFF: 16 bits, encoded with gamma 2.2 (or the sRGB
// curve), make and model in the TIFF tags.
bool writeTiff16(const QString& path, const Chart& chart, const Placement& placement, const Camera& camera = {},
                 Encoding encoding = Encoding::Gamma22);
// An 8-bit JPEG, gamma 2.2, and then EXIF (make, model, exposure, aperture,
// ISO, date) written by exiftool (`exiftool` is its path).
bool writeJpeg(const QString& path, const Chart& chart, const Placement& placement, const QString& exiftool,
               const Camera& camera = {});
// A mosaic DNG of twice the placement's size, linear, so that the raw
// converter's half-size output is the placement. For a chart with a known
// white its as-shot neutral is that white, and its colour matrices are
// those of the camera simulation under A and D65 (cameraSimulationFolder).
bool writeDng(const QString& path, const Chart& chart, const Placement& placement, const Camera& camera = {},
              const QString& cameraSimulationFolder = QString());

// Writes the chart's definition "<templates>/Targets/<name>.xml", its
// reference "<templates>/References/<referenceName>" and its picture
// "<templates>/Images/<name>.png"; false when a file cannot be written.
bool installChart(const Chart& chart, const QString& templatesFolder);
// Both charts; false when a chart's data are missing or a file cannot be written.
bool installRoadCharts(const QString& templatesFolder, const QString& cameraSimulationFolder);

// What the program's first start puts in place, from what is installed
// beside the program at `programPath`; false when it cannot be installed or
// the shipped ColorChecker's reference (from argyll-ref) is missing.
bool installShippedTemplates(const QString& programPath);

} // namespace road

// The shipped templates in place; without the chart's reference the test is
// skipped (locally) or fails (CI).
#define ROAD_INSTALL_SHIPPED_TEMPLATES()                                                              \
    if (!::road::installShippedTemplates(QStringLiteral(OMBREL_PROGRAM))) {                            \
        if (::testsupport::checkersRequired())                                                         \
            FAIL() << "the chart's reference is missing (argyll-ref)";                                 \
        GTEST_SKIP() << "the chart's reference is missing (argyll-ref)";                               \
    }

// Both charts in the program's Templates folder, from the shared camera
// simulation; when their data are missing the test is skipped (locally) or
// fails (CI).
#define ROAD_INSTALL_CHARTS()                                                                         \
    if (!::road::installRoadCharts(k4_Application::getTemplatesPath(),                               \
                                   ::testsupport::sharedDataPath(QStringLiteral("camera-sim")))) {    \
        if (::testsupport::checkersRequired())                                                        \
            FAIL() << "chart data missing (argyll-ref, ../shared/data/camera-sim)";                   \
        GTEST_SKIP() << "chart data missing";                                                         \
    }
