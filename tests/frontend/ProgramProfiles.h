#pragma once
// Camera ICC profiles made through the program's run as a new user makes
// them: the controller, its chart host and the chart item (no window), a new
// job of the shipped ColorChecker 24 with its defaults, the shot dropped on
// it, the grid the program finds, START PROFILING, and the profile the job's
// default corrections rewrite; each read by lcms2 (relative colorimetric) as
// a user's program reads the file. Shared by the tests of real photographs
// and of the simulated family of shots.
//
// OMBREL_KEEP_REAL_PROFILES_DIR keeps each profile (and Argyll's, and the
// patches it was made from) to look at.

#include "ControllerFixture.h"
#include "TestSupport.h"

#include "frontend/ombrelQt.h"
#include "frontend/ombrelQtChartHost.h"
#include "views/CppImageWidget.h"

#include <QByteArray>
#include <QImage>
#include <QString>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <lcms2.h>

#include <array>
#include <memory>
#include <vector>

namespace programprofiles {

using Lab = std::array<double, 3>;
using Device = std::array<double, 3>; // 0..1 per channel, or 0..255 where said

QByteArray readBytes(const QString& path);

// The rays from device black: to white (the neutral ramp) and to each
// primary and secondary.
struct Ray {
    const char* name;
    Device toward; // 0 or 1 per channel
};
extern const Ray kNeutral;
extern const Ray kColourRays[6];

// The patches the engine got: device values (0..255) and reference XYZ (0..100).
struct SampledPatch {
    Device device;
    std::array<double, 3> xyz;
    double lightness;
};

// One shot as the program profiled it.
struct ProfiledShot {
    QString name;
    QByteArray run;        // as the run wrote it
    QByteArray corrected;  // as the job's corrections rewrote it
    QByteArray argyll;     // colprof -as from the same patches
    QByteArray patchesTi3; // the patches colprof was given
    QByteArray runFiles[2]; // the run's device values and reference colours (".pix", ".cie")
    std::vector<SampledPatch> patches;
    QImage pixels; // as the program loaded them, 8 bits
    double qcRun = 0, qcCorrected = 0;
};

// lcms2's reading of a profile, relative colorimetric.
class Reading {
public:
    explicit Reading(const QByteArray& bytes);
    ~Reading();
    Reading(const Reading&) = delete;
    Reading& operator=(const Reading&) = delete;

    bool ok() const { return device_ && pixels_; }
    // Device values 0..255.
    Lab at(double r, double g, double b) const;
    // The share (percent) of the picture's pixels that read below L* `black`.
    double blackShare(const QImage& picture, double black) const;

private:
    cmsHTRANSFORM device_ = nullptr;
    cmsHTRANSFORM pixels_ = nullptr;
};

// The largest fall of lightness along a ray from device black, at every
// device level from 0 to 255: how far a level reads below the lightest level
// before it, where, and the reading there.
struct Fall {
    double fall = 0.0;
    int level = 0;
    double from = 0.0; // the lightest L* before it
    Lab lab{};
};
Fall largestFall(const Reading& profile, const Ray& ray);

double deltaE2000(const Lab& a, const Lab& b);

// What a profile reads along the rays and at the chart's black.
struct ShotFigures {
    Fall ramp; // the neutral ramp's largest fall
    Fall ray;  // the largest of the six colour rays'
    const char* rayName = "";
    double black = 0;      // the black patch's CIEDE2000 from its reference
    double neighbours = 0; // the worst of the four patches nearest it in lightness
    double others = 0;     // the worst of all the other patches
};
ShotFigures figuresOf(const Reading& profile, const std::vector<SampledPatch>& patches);

// The chart's black reads no worse than the patches around it: within a
// unit of CIEDE2000 of the worst of the four nearest it in lightness, or no
// worse than the worst of all the others.
testing::AssertionResult blackReadsAsItsNeighbours(const ShotFigures& f);

// Argyll's shaper and matrix profile of the patches (colprof -as).
QByteArray argyllProfile(const QString& colprof, const QString& folder, const std::vector<SampledPatch>& patches,
                         QByteArray* ti3Out = nullptr);

// The chart's black and white: the patches of least and most reference lightness.
const SampledPatch& darkestPatch(const std::vector<SampledPatch>& patches);
const SampledPatch& lightestPatch(const std::vector<SampledPatch>& patches);

class ProgramProfiles : public testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // A new job of the shipped chart with its defaults, the shot dropped on
    // it, profiled; the profile as the run wrote it and as the corrections
    // rewrote it.
    void profile(const QString& shot, ProfiledShot& out);
    // The shot's pixels as the program loaded them, saved again as a JPEG
    // of `quality` (turned a quarter to the left when asked), as an editor
    // saves them; empty when it cannot be written.
    QString resaved(const ProfiledShot& shot, const QString& name, int quality, bool turned);
    // Keeps the shot's profiles, patches and pixels to look at, in
    // $OMBREL_KEEP_REAL_PROFILES_DIR when it is set.
    static void keep(const ProfiledShot& shot);

    QTemporaryDir shots;

private:
    double qualityControlMean(const QString& path);

    testsupport::ScopedDataHome dataHome;
    RecordingDesktop desktop;
    std::unique_ptr<ombrelQt> controller;
    std::unique_ptr<ombrelQtChartHost> host;
    std::unique_ptr<CppImageWidget> item;
    qint64 clockMs = 1000000;
    int jobs = 0;
};

} // namespace programprofiles
