#pragma once
// What the job-object and profiling tests share: a ColorChecker 24 shot
// rendered from the public reference values through a known camera model
// into a 16-bit TIFF, its chart description over Argyll's reference file,
// the grid placed on the known corners and sampled as the chart view does,
// and waiting for signals.

#include "jobs/TargetDescription.h"
#include "jobs/k4_Job.h"

#include <QPoint>
#include <QSignalSpy>
#include <QString>

#include <array>
#include <memory>
#include <string>
#include <vector>

namespace profiling {

// Argyll's ColorChecker reference (Debian package argyll-ref).
extern const char* const kColorCheckerReference;

struct RenderedChart {
    int width = 0;
    int height = 0;
    QPoint topLeft, topRight, bottomLeft, bottomRight; // outer corners of the 6 x 4 cells
    std::vector<std::array<double, 3>> rgb;             // device values 0..255, patch order
};

// The ColorChecker's 24 reference colours as the tests' camera records them
// (device values 0..255, patch order); `linear` as a raw converter gives
// them. Empty when the reference is missing.
std::vector<std::array<double, 3>> colorCheckerDeviceValues(bool linear = false);

// Renders the chart into `path`: cells of `cell` pixels inside `margin`,
// make and model in the TIFF tags; `linear` as a raw converter gives it (no
// gamma), else as a camera's rendered TIFF. False when the reference is
// missing or libtiff refuses.
bool renderColorChecker(const QString& path, RenderedChart& chart, bool linear = false,
                        const std::string& make = "Test", const std::string& model = "Camera", int cell = 40,
                        int margin = 20);

// The chart definition: rows A to D of six patches, white, grays and black
// in the last row.
QString colorCheckerDefinition();
// The data lines of a row-ordered CGATS text given column by column from the
// right (the "TRR" field order of a chart read that way).
QString columnsFromTheRight(const QString& text, int rows, int columns);
// A description of the 4 x 6 chart named `name` over the reference file.
std::unique_ptr<TargetDescription> colorCheckerDescription(const QString& name = QStringLiteral("ColorChecker"));

// Lays the current grid over the chart's corners and samples every patch of
// the current chart model from the current shot, as the chart view does.
void placeAndSample(k4_Job& job, const RenderedChart& chart);

// Sets the program's folders up as start-up does (the private temporary
// folder for tag files and run files), once per process.
void setUpProgramFolders();

// Waits until `spy` has at least `count` signals; false after `ms`.
bool waitFor(QSignalSpy& spy, int count = 1, int ms = 30000);

} // namespace profiling
