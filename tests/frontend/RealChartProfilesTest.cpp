// Camera ICC profiles of every real photograph of ../shared/data/real-charts
// and of each again turned a quarter and saved as a JPEG of quality 97 (as
// an editor saves it), made through the program's run as a new user makes
// them: the controller, its chart host and the chart item (no window), a new
// job of the shipped ColorChecker 24 with its defaults, the photograph
// dropped on it, the grid the program finds, START PROFILING, and the
// profile the job's default corrections rewrite. Both profiles are read by
// lcms2 where the chart's colours end, below its black and beyond its most
// saturated patches, where a user's photographs have their shadows and their
// strongest colours: the device's neutral ramp never falls and rises from
// device black up to the chart's black, device black is neutral and no
// lighter than the black patch, no device colour lighter than the black
// patch in one channel reads black, and no more of the photograph's own
// pixels read black than through Argyll's shaper and matrix profile made
// from the same sampled patches (and a point). Along the rays from device
// black to the primaries and secondaries the lightness never falls, and
// beyond the chart's white their colours keep the hue they have on the
// white's level. The window's roads over a few of these photographs are
// tests/e2e/RoadRealChartsTest.cpp.
//
// OMBREL_KEEP_REAL_PROFILES_DIR keeps each profile (and Argyll's, and the
// patches it was made from) to look at.
#include "ControllerFixture.h"
#include "TestSupport.h"

#include "colour/MeasurementFileReader.h"
#include "colour/MeasurementSetOps.h"
#include "frontend/ombrelQt.h"
#include "frontend/ombrelQtChartHost.h"
#include "frontend/ombrelStartup.h"
#include "jobs/MakeProfile.h"
#include "jobs/ProfilingJob.h"
#include "jobs/RawImage.h"
#include "jobs/k4_Job.h"
#include "jobs/k4_ProfilingThreadMgr.h"
#include "views/ChartItemHost.h"
#include "views/CppImageWidget.h"
#include "views/k4_ImagePatchGridWidget.h"
#include "views/k4_QaColorCorrections.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTransform>
#include <QUrl>
#include <gtest/gtest.h>
#include <lcms2.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

using Lab = std::array<double, 3>;
using Device = std::array<double, 3>; // 0..1

const char* const kPhotographs[] = {
    "jarrelscy_IMG_20140613_203438.jpg", "jarrelscy_IMG_20140613_203444.jpg", "jarrelscy_IMG_20140613_203451.jpg",
    "jarrelscy_IMG_20140613_203500.jpg", "jarrelscy_IMG_20140613_203507.jpg", "jarrelscy_IMG_20140613_203518.jpg",
    "jarrelscy_IMG_20140613_203524.jpg", "pedro_img-colorchecker.jpg",        "pierrre_input.jpg",
    "bllanos_d3_wb.tif",                 "bllanos_d3_M_homog.tif",            "bllanos_550_rgb01.tif",
};

// What the ramp may fall by, and the share of a photograph's pixels (in
// points) it may read black beyond Argyll's profile of the same patches.
constexpr double kRampFall = 0.5;
constexpr double kMoreBlackPixels = 1.0;
// Black in L*, and the device values' steps along the ramp below the chart's black.
constexpr double kBlack = 1.0;
constexpr int kRisingStep = 8;
// Along a ray from device black to a primary or secondary, beyond the
// chart's white, a colour of more chroma than this keeps within kHueBound of
// the ray's hue on the white's level. The model's own hue drifts there by
// up to about 10 degrees (its channel curves and the floor of its shadows,
// and the corrections' turn of each hue), while a turn towards the white's
// colour went through neutral (100 to 150 degrees); 30 degrees is less than
// the step from one hue name to the next (blue to violet).
constexpr double kHueBound = 30.0;
constexpr double kChromaWithHue = 15.0;
// The photograph under 550 nm light: every patch lies along the device's
// green axis, in no order of lightness (the red patch lighter than the blue
// at the same green), and red and blue span no more than 11 levels; it has
// no colours whose hue or order a ray could keep.
const char* const kWithoutColours = "bllanos_550_rgb01";

struct Ray {
    const char* name;
    Device toward; // 0 or 1 per channel
};
const Ray kRays[] = {{"red", {1, 0, 0}},  {"green", {0, 1, 0}},   {"blue", {0, 0, 1}},
                     {"cyan", {0, 1, 1}}, {"magenta", {1, 0, 1}}, {"yellow", {1, 1, 0}}};

QByteArray readBytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The patches the engine got: device values (0..255) and reference XYZ (0..100).
struct SampledPatch {
    Device device;
    std::array<double, 3> xyz;
    double lightness;
};
std::vector<SampledPatch> gSampled;

std::vector<SampledPatch> sampledPatches(const ProfilingJob& job)
{
    std::vector<SampledPatch> patches;
    MeasurementSet device, measured;
    initMeasurementSet(&device);
    initMeasurementSet(&measured);
    if (readMeasurementFile(job.devicePath.constData(), &device) == resultSuccess
        && readMeasurementFile(job.measurementPath.constData(), &measured) == resultSuccess
        && device.sampleCount == measured.sampleCount)
        for (int i = 0; i < device.sampleCount; ++i) {
            float xyz[3], lab[3];
            if (getSampleXYZ(&measured, i, xyz) != resultSuccess || getSampleLab(&measured, i, lab) != resultSuccess)
                continue;
            const float* d = device.samples[i].device;
            patches.push_back({{d[0], d[1], d[2]}, {xyz[0], xyz[1], xyz[2]}, lab[0]});
        }
    freeMeasurementSet(&device);
    freeMeasurementSet(&measured);
    return patches;
}

// The run as the profiling thread makes it, keeping the patches it was given.
EngineCode keepPatchesAndMakeProfile(const ProfilingJob& job, void (*progress)(int32_t, int32_t), int32_t (*abort)(),
                                     FitStatistics* statistics)
{
    gSampled = sampledPatches(job);
    return makeProfile(job, progress, abort, statistics);
}

// One photograph as the program profiled it.
struct ProfiledShot {
    QString name;
    QByteArray run;       // as the run wrote it
    QByteArray corrected; // as the job's corrections rewrote it
    QByteArray argyll;    // colprof -as from the same patches
    QByteArray patchesTi3; // the patches colprof was given
    std::vector<SampledPatch> patches;
    QImage pixels; // as the program loaded them, 8 bits
    double qcRun = 0, qcCorrected = 0;
};

// The shot's pixels at 8 bits (the high byte of 16-bit samples).
QImage eightBitPixels(const RawImage& raw)
{
    QImage image(int(raw.width()), int(raw.height()), QImage::Format_RGB32);
    const int channels = raw.channels();
    for (uint32_t y = 0; y < raw.height(); ++y) {
        QRgb* line = reinterpret_cast<QRgb*>(image.scanLine(int(y)));
        for (uint32_t x = 0; x < raw.width(); ++x) {
            int v[3];
            for (int c = 0; c < 3; ++c) {
                const uint16_t channel = uint16_t(channels >= 3 ? c : 0);
                switch (raw.type()) {
                case RawImageIF::kUInt8: v[c] = raw.value8(x, y, channel); break;
                case RawImageIF::kUInt16: v[c] = raw.highByte16(x, y, channel); break;
                default: v[c] = int(std::lround(std::clamp(raw.valueFloat(x, y, channel), 0.0f, 1.0f) * 255.0f));
                }
            }
            line[x] = qRgb(v[0], v[1], v[2]);
        }
    }
    return image;
}

// lcms2's reading of a profile, relative colorimetric.
class Reading {
public:
    explicit Reading(const QByteArray& bytes)
    {
        cmsHPROFILE profile = cmsOpenProfileFromMem(bytes.constData(), cmsUInt32Number(bytes.size()));
        cmsHPROFILE lab = cmsCreateLab4Profile(nullptr);
        if (profile) {
            device_ = cmsCreateTransform(profile, TYPE_RGB_DBL, lab, TYPE_Lab_DBL, INTENT_RELATIVE_COLORIMETRIC, 0);
            pixels_ = cmsCreateTransform(profile, TYPE_BGRA_8, lab, TYPE_Lab_16, INTENT_RELATIVE_COLORIMETRIC, 0);
            cmsCloseProfile(profile);
        }
        cmsCloseProfile(lab);
    }
    ~Reading()
    {
        if (device_)
            cmsDeleteTransform(device_);
        if (pixels_)
            cmsDeleteTransform(pixels_);
    }
    Reading(const Reading&) = delete;
    Reading& operator=(const Reading&) = delete;

    bool ok() const { return device_ && pixels_; }

    // Device values 0..255.
    Lab at(double r, double g, double b) const
    {
        const double in[3] = {r / 255.0, g / 255.0, b / 255.0};
        cmsCIELab out{};
        cmsDoTransform(device_, in, &out, 1);
        return {out.L, out.a, out.b};
    }

    // The share (percent) of the picture's pixels that read below L* kBlack.
    double blackShare(const QImage& picture) const
    {
        std::vector<cmsUInt16Number> lab(size_t(3 * picture.width()));
        const double limit = kBlack * 65535.0 / 100.0;
        double black = 0;
        for (int y = 0; y < picture.height(); ++y) {
            cmsDoTransform(pixels_, picture.constScanLine(y), lab.data(), cmsUInt32Number(picture.width()));
            for (int x = 0; x < picture.width(); ++x)
                black += lab[size_t(3 * x)] < limit ? 1 : 0;
        }
        return 100.0 * black / (double(picture.width()) * picture.height());
    }

private:
    cmsHTRANSFORM device_ = nullptr;
    cmsHTRANSFORM pixels_ = nullptr;
};

// Argyll's shaper and matrix profile of the patches.
QByteArray argyllProfile(const QString& colprof, const QString& folder, const std::vector<SampledPatch>& patches,
                         QByteArray* ti3Out = nullptr)
{
    const QString base = QDir(folder).filePath(QStringLiteral("patches"));
    QByteArray ti3 = "CTI3\n\nDESCRIPTOR \"sampled patches\"\nORIGINATOR \"ombrel tests\"\n"
                     "DEVICE_CLASS \"INPUT\"\nCOLOR_REP \"XYZ_RGB\"\n\nNUMBER_OF_FIELDS 7\nBEGIN_DATA_FORMAT\n"
                     "SAMPLE_ID RGB_R RGB_G RGB_B XYZ_X XYZ_Y XYZ_Z\nEND_DATA_FORMAT\n\nNUMBER_OF_SETS "
        + QByteArray::number(int(patches.size())) + "\nBEGIN_DATA\n";
    for (size_t i = 0; i < patches.size(); ++i) {
        const SampledPatch& p = patches[i];
        ti3 += QStringLiteral("%1 %2 %3 %4 %5 %6 %7\n")
                   .arg(i + 1)
                   .arg(p.device[0] / 2.55, 0, 'f', 4)
                   .arg(p.device[1] / 2.55, 0, 'f', 4)
                   .arg(p.device[2] / 2.55, 0, 'f', 4)
                   .arg(p.xyz[0], 0, 'f', 4)
                   .arg(p.xyz[1], 0, 'f', 4)
                   .arg(p.xyz[2], 0, 'f', 4)
                   .toLatin1();
    }
    ti3 += "END_DATA\n";
    if (ti3Out)
        *ti3Out = ti3;
    QFile file(base + QStringLiteral(".ti3"));
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(ti3) != ti3.size())
        return QByteArray();
    file.close();
    const QString icc = base + QStringLiteral(".icc");
    QFile::remove(icc);
    const auto made =
        testsupport::runTool(colprof, {QStringLiteral("-as"), QStringLiteral("-bn"), QStringLiteral("-O"), icc, base});
    return made.exitCode == 0 ? readBytes(icc) : QByteArray();
}

// The chart's black: the patch of least reference lightness.
const SampledPatch& darkestPatch(const std::vector<SampledPatch>& patches)
{
    return *std::min_element(patches.begin(), patches.end(),
                             [](const SampledPatch& a, const SampledPatch& b) { return a.lightness < b.lightness; });
}

// What a profile of the shot must give where the chart's colours end.
testing::AssertionResult soundBeyondTheChart(const Reading& profile, const ProfiledShot& shot, double argyllShare)
{
    if (!profile.ok())
        return testing::AssertionFailure() << "lcms2 does not read the profile";
    const SampledPatch& black = darkestPatch(shot.patches);
    const double blackTop = *std::max_element(black.device.begin(), black.device.end());

    // The neutral ramp: no fall, and rising from device black up to the chart's black.
    std::vector<Lab> ramp;
    for (int v = 0; v <= 255; ++v)
        ramp.push_back(profile.at(v, v, v));
    double lightest = ramp[0][0];
    for (int v = 1; v <= 255; ++v) {
        if (ramp[size_t(v)][0] < lightest - kRampFall)
            return testing::AssertionFailure() << "the ramp falls from L* " << lightest << " to "
                                               << ramp[size_t(v)][0] << " at device " << v;
        lightest = std::max(lightest, ramp[size_t(v)][0]);
    }
    for (int v = kRisingStep; v <= blackTop; v += kRisingStep)
        if (!(ramp[size_t(v)][0] > ramp[size_t(v - kRisingStep)][0]))
            return testing::AssertionFailure() << "the ramp does not rise from device " << v - kRisingStep << " (L* "
                                               << ramp[size_t(v - kRisingStep)][0] << ") to " << v << " (L* "
                                               << ramp[size_t(v)][0] << "), below the chart's black at "
                                               << blackTop;

    // Device black: neutral, and no lighter than the black patch.
    const Lab deviceBlack = ramp[0];
    const Lab patch = profile.at(black.device[0], black.device[1], black.device[2]);
    if (std::hypot(deviceBlack[1], deviceBlack[2]) >= 5.0 || deviceBlack[0] > patch[0])
        return testing::AssertionFailure() << "device black reads " << deviceBlack[0] << " " << deviceBlack[1] << " "
                                           << deviceBlack[2] << ", the black patch L* " << patch[0];

    // Nothing lighter than the black patch in one channel reads black.
    for (int r = 0; r <= 255; r += 15)
        for (int g = 0; g <= 255; g += 15)
            for (int b = 0; b <= 255; b += 15) {
                if (r <= black.device[0] && g <= black.device[1] && b <= black.device[2])
                    continue;
                const Lab lab = profile.at(r, g, b);
                if (lab[0] < kBlack)
                    return testing::AssertionFailure()
                        << "device " << r << ", " << g << ", " << b << " reads black (L* " << lab[0]
                        << "), the black patch lying at " << black.device[0] << ", " << black.device[1] << ", "
                        << black.device[2];
            }

    // The photograph's own pixels.
    const double share = profile.blackShare(shot.pixels);
    if (share > argyllShare + kMoreBlackPixels)
        return testing::AssertionFailure() << share << " % of the photograph reads black, through Argyll's profile "
                                           << argyllShare << " %";
    return testing::AssertionSuccess();
}

// The chart's white: the patch of most reference lightness.
const SampledPatch& lightestPatch(const std::vector<SampledPatch>& patches)
{
    return *std::max_element(patches.begin(), patches.end(),
                             [](const SampledPatch& a, const SampledPatch& b) { return a.lightness < b.lightness; });
}

double hueOf(const Lab& lab)
{
    return std::atan2(lab[2], lab[1]) * 180.0 / M_PI;
}

// Along each ray from device black to a primary or secondary: no fall of
// lightness, and beyond the chart's white (where the ray's first channel
// reaches the white patch's level of it) the ray's hue on the white's level.
testing::AssertionResult raysKeepLightnessAndHue(const Reading& profile, const ProfiledShot& shot)
{
    const SampledPatch& white = lightestPatch(shot.patches);
    for (const Ray& ray : kRays) {
        double onWhite = 255.0;
        for (size_t c = 0; c < 3; ++c)
            if (ray.toward[c] > 0.0)
                onWhite = std::min(onWhite, white.device[c]);
        auto at = [&](double v) { return profile.at(v * ray.toward[0], v * ray.toward[1], v * ray.toward[2]); };
        const Lab reference = at(onWhite);
        const bool hasHue = std::hypot(reference[1], reference[2]) > kChromaWithHue;
        double lightest = 0.0;
        for (int v = 0; v <= 255; ++v) {
            const Lab lab = at(v);
            if (lab[0] < lightest - kRampFall)
                return testing::AssertionFailure() << "the " << ray.name << " ray falls from L* " << lightest
                                                   << " to " << lab[0] << " at device " << v;
            lightest = std::max(lightest, lab[0]);
            if (!hasHue || v < onWhite || std::hypot(lab[1], lab[2]) <= kChromaWithHue)
                continue;
            const double turn = std::fabs(std::remainder(hueOf(lab) - hueOf(reference), 360.0));
            if (turn > kHueBound)
                return testing::AssertionFailure()
                    << "the " << ray.name << " ray turns by " << turn << " degrees at device " << v << " (L*a*b* "
                    << lab[0] << " " << lab[1] << " " << lab[2] << ") from its hue on the white's level at " << onWhite
                    << " (" << reference[0] << " " << reference[1] << " " << reference[2] << ")";
        }
    }
    return testing::AssertionSuccess();
}

class RealChartProfiles : public testing::Test {
protected:
    void SetUp() override
    {
        if (!QFileInfo(testsupport::sharedDataPath(QStringLiteral("real-charts"))).isDir()) {
            if (testsupport::checkersRequired())
                FAIL() << "real photographs missing (../shared/data/real-charts)";
            GTEST_SKIP() << "real photographs missing (../shared/data/real-charts)";
        }
        ASSERT_TRUE(dataHome.active());
        ShippedTemplates shipped = ShippedTemplates::standard();
        shipped.source = QStringLiteral(OMBREL_SOURCE_DIR "/frontend/Templates");
        if (!installShippedTemplates(shipped)
            || !QFileInfo::exists(shipped.target + QStringLiteral("/References/ColorChecker.cie"))) {
            if (testsupport::checkersRequired())
                FAIL() << "the chart's reference is missing (argyll-ref)";
            GTEST_SKIP() << "the chart's reference is missing (argyll-ref)";
        }
        controller = std::make_unique<ombrelQt>();
        desktop.controller = controller.get();
        controller->setDesktopServices(&desktop);
        controller->setClock([this] { return clockMs; });
        controller->initColorCorrections();
        host = std::make_unique<ombrelQtChartHost>(*controller, &desktop);
        setChartItemHost(host.get());
        controller->init(QCoreApplication::applicationFilePath());
        item = std::make_unique<CppImageWidget>();
        k4_ProfilingThreadMgr::instance()->thread().setProfileMaker(keepPatchesAndMakeProfile);
    }

    void TearDown() override
    {
        k4_ProfilingThreadMgr::instance()->thread().setProfileMaker(makeProfile);
        item.reset();
        setChartItemHost(nullptr);
        host.reset();
        controller.reset();
    }

    static QString photograph(const char* file)
    {
        return testsupport::sharedDataPath(QStringLiteral("real-charts/") + QLatin1String(file));
    }

    // The photograph as the program loaded it, turned a quarter to the left
    // and saved again as a JPEG of quality 97, as an editor saves it.
    QString turned(const ProfiledShot& shot)
    {
        const QString path = shots.filePath(shot.name + QStringLiteral(" turned.jpg"));
        if (shot.pixels.isNull() || !shot.pixels.transformed(QTransform().rotate(-90)).save(path, "JPEG", 97))
            return QString();
        return path;
    }

    // Quality control's mean over the chart through the profile at `path`.
    double qualityControlMean(const QString& path)
    {
        item->setImageProfilePath(path);
        item->gridWidget()->buildStatistics();
        return item->gridWidget()->qcStatistics().allSummary.mean;
    }

    // A new job of the shipped chart with its defaults, the shot dropped on
    // it, profiled; the profile as the run wrote it and as the corrections
    // rewrote it.
    void profile(const QString& shot, ProfiledShot& out)
    {
        ASSERT_FALSE(shot.isEmpty());
        const QString jobName = QStringLiteral("Real %1").arg(++jobs);
        controller->setCurrentJob(QStringLiteral("New Job"), QStringLiteral("new job"), true);
        controller->targetSelected(QStringLiteral("ColorChecker 24"));
        controller->currentJobMap().insert(QStringLiteral("name"), jobName);
        controller->saveCurrentJob(false);
        clockMs += 5000; // past the guard after saving a job
        controller->setCurrentJob(jobName, QStringLiteral("afterSave"), false);
        controller->refreshCurrentJob4UI();
        k4_Job* job = controller->currentJob();
        ASSERT_TRUE(job);
        QSignalSpy loaded(job, &k4_JobIF::chartImageLoaded);
        controller->dropShot(QUrl::fromLocalFile(shot).toString());
        ASSERT_TRUE(testsupport::waitFor([&] { return loaded.count() > 0; }, 120000) && loaded.at(0).at(0).toBool());
        ASSERT_TRUE(item->isLastShot());
        EXPECT_FALSE(controller->currentJobMap().value(QStringLiteral("alertWarningTitle")).toString()
                         == QStringLiteral("Chart not found"));
        const RawImage* raw = job->chartRawImage();
        ASSERT_TRUE(raw && raw->isAllocated());
        out.pixels = eightBitPixels(*raw);

        QSignalSpy done(controller.get(), &ombrelQt::signalProfilingSuccess);
        QSignalSpy rewritten(&controller->colorCorrections(), &k4_QaColorCorrections::signalEditedProfilePath);
        gSampled.clear();
        item->setProperty("action", QStringLiteral("startProfiling"));
        ASSERT_TRUE(testsupport::waitFor([&] { return done.count() > 0; }, 120000))
            << controller->currentJobMap().value(QStringLiteral("alertCriticalMessage")).toString().toStdString();
        ASSERT_TRUE(testsupport::waitFor([&] { return !rewritten.isEmpty(); }, 30000))
            << "a new job's corrections rewrite the profile";
        out.run = readBytes(controller->colorCorrections().pristinePath());
        out.corrected = readBytes(controller->jobProfilePath());
        out.patches = gSampled;
        ASSERT_FALSE(out.run.isEmpty());
        ASSERT_FALSE(out.corrected.isEmpty());
        ASSERT_EQ(out.patches.size(), 24u);
        out.qcRun = qualityControlMean(controller->colorCorrections().pristinePath());
        out.qcCorrected = qualityControlMean(controller->jobProfilePath());
    }

    // Keeps the shot's profiles to look at.
    static void keep(const ProfiledShot& shot)
    {
        const QString folder = qEnvironmentVariable("OMBREL_KEEP_REAL_PROFILES_DIR");
        if (folder.isEmpty() || !QDir().mkpath(folder))
            return;
        for (const auto& [suffix, bytes] : {std::make_pair(".icc", shot.run),
                                            std::make_pair("-corrected.icc", shot.corrected),
                                            std::make_pair("-colprof-as.icc", shot.argyll)}) {
            QFile f(QDir(folder).filePath(shot.name + QLatin1String(suffix)));
            if (f.open(QIODevice::WriteOnly))
                f.write(bytes);
        }
        QFile patches(QDir(folder).filePath(shot.name + QStringLiteral("-patches.ti3")));
        if (patches.open(QIODevice::WriteOnly))
            patches.write(shot.patchesTi3);
    }

    testsupport::ScopedDataHome dataHome;
    QTemporaryDir shots;
    RecordingDesktop desktop;
    std::unique_ptr<ombrelQt> controller;
    std::unique_ptr<ombrelQtChartHost> host;
    std::unique_ptr<CppImageWidget> item;
    qint64 clockMs = 1000000;
    int jobs = 0;
};

} // namespace

// Before: on the phone photographs the neutral ramp read L* 0 from device 0
// up to device 36 to 64 (the black patch lies at 75 to 112) and a third of
// their pixels, up to 56 %, read black where Argyll's profile reads none;
// device blue read black on most of them; device black took a colour of its
// own on the hand-held JPEG (L* 18, a* -30, b* 32) and on the camera TIFFs.
// Then, on the warm-lit phone JPEGs (the white patch at device blue 120)
// device blue, cyan and magenta turned through neutral into the white's
// yellow (blue 100, 0.4, 15.7), and the corrections made the rays to red
// and blue fall by up to 6 L*.
TEST_F(RealChartProfiles, ShadowsAndStrongColoursOfEveryPhotographStaySound)
{
    OMBREL_NEED_TOOL(colprof, "colprof", "argyll");
    for (const char* file : kPhotographs) {
        ProfiledShot original;
        original.name = QFileInfo(QLatin1String(file)).completeBaseName();
        ProfiledShot turnedShot;
        turnedShot.name = original.name + QStringLiteral("-turned");
        for (ProfiledShot* shot : {&original, &turnedShot}) {
            SCOPED_TRACE(shot->name.toStdString());
            ASSERT_NO_FATAL_FAILURE(profile(shot == &original ? photograph(file) : turned(original), *shot));
            shot->argyll = argyllProfile(colprof, shots.path(), shot->patches, &shot->patchesTi3);
            ASSERT_FALSE(shot->argyll.isEmpty()) << "colprof made no profile";
            keep(*shot);
            const Reading argyll(shot->argyll), run(shot->run), corrected(shot->corrected);
            ASSERT_TRUE(argyll.ok());
            const double argyllShare = argyll.blackShare(shot->pixels);
            EXPECT_TRUE(soundBeyondTheChart(run, *shot, argyllShare)) << "the run's profile";
            EXPECT_TRUE(soundBeyondTheChart(corrected, *shot, argyllShare)) << "the corrected profile";
            if (original.name != QLatin1String(kWithoutColours)) {
                EXPECT_TRUE(raysKeepLightnessAndHue(run, *shot)) << "the run's profile";
                EXPECT_TRUE(raysKeepLightnessAndHue(corrected, *shot)) << "the corrected profile";
            }
            const Lab black = run.at(0, 0, 0);
            std::printf("%-38s black %5.1f %6.1f %6.1f  black pixels %5.2f %% (Argyll %5.2f %%)  quality control "
                        "%.4f, corrected %.4f\n ",
                        qPrintable(shot->name), black[0], black[1], black[2], run.blackShare(shot->pixels),
                        argyllShare, shot->qcRun, shot->qcCorrected);
            for (const Ray& ray : kRays) {
                const Lab lab = run.at(255 * ray.toward[0], 255 * ray.toward[1], 255 * ray.toward[2]);
                std::printf(" %s %.1f %.1f %.1f", ray.name, lab[0], lab[1], lab[2]);
            }
            std::printf("\n");
        }
    }
}
