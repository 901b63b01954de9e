#include "ProgramProfiles.h"

#include "colour/MeasurementFileReader.h"
#include "colour/MeasurementSetOps.h"
#include "frontend/ombrelStartup.h"
#include "jobs/MakeProfile.h"
#include "jobs/ProfilingJob.h"
#include "jobs/RawImage.h"
#include "jobs/k4_Job.h"
#include "jobs/k4_ProfilingThreadMgr.h"
#include "views/ChartItemHost.h"
#include "views/k4_ImagePatchGridWidget.h"
#include "views/k4_QaColorCorrections.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTransform>
#include <QUrl>

#include <algorithm>
#include <cmath>

namespace programprofiles {

const Ray kNeutral = {"neutral", {1, 1, 1}};
const Ray kColourRays[6] = {{"red", {1, 0, 0}},  {"green", {0, 1, 0}},   {"blue", {0, 0, 1}},
                            {"cyan", {0, 1, 1}}, {"magenta", {1, 0, 1}}, {"yellow", {1, 1, 0}}};

QByteArray readBytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

namespace {

std::vector<SampledPatch> gSampled;
QByteArray gRunFiles[2];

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
    gRunFiles[0] = readBytes(QFile::decodeName(job.devicePath));
    gRunFiles[1] = readBytes(QFile::decodeName(job.measurementPath));
    return makeProfile(job, progress, abort, statistics);
}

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

} // namespace

Reading::Reading(const QByteArray& bytes)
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

Reading::~Reading()
{
    if (device_)
        cmsDeleteTransform(device_);
    if (pixels_)
        cmsDeleteTransform(pixels_);
}

Lab Reading::at(double r, double g, double b) const
{
    const double in[3] = {r / 255.0, g / 255.0, b / 255.0};
    cmsCIELab out{};
    cmsDoTransform(device_, in, &out, 1);
    return {out.L, out.a, out.b};
}

double Reading::blackShare(const QImage& picture, double black) const
{
    std::vector<cmsUInt16Number> lab(size_t(3 * picture.width()));
    const double limit = black * 65535.0 / 100.0;
    double count = 0;
    for (int y = 0; y < picture.height(); ++y) {
        cmsDoTransform(pixels_, picture.constScanLine(y), lab.data(), cmsUInt32Number(picture.width()));
        for (int x = 0; x < picture.width(); ++x)
            count += lab[size_t(3 * x)] < limit ? 1 : 0;
    }
    return 100.0 * count / (double(picture.width()) * picture.height());
}

Fall largestFall(const Reading& profile, const Ray& ray)
{
    Fall largest;
    double lightest = 0.0;
    for (int v = 0; v <= 255; ++v) {
        const Lab lab = profile.at(v * ray.toward[0], v * ray.toward[1], v * ray.toward[2]);
        if (lightest - lab[0] > largest.fall)
            largest = {lightest - lab[0], v, lightest, lab};
        lightest = std::max(lightest, lab[0]);
    }
    return largest;
}

double deltaE2000(const Lab& a, const Lab& b)
{
    const cmsCIELab x{a[0], a[1], a[2]}, y{b[0], b[1], b[2]};
    return cmsCIE2000DeltaE(&x, &y, 1, 1, 1);
}

namespace {

// The patches nearest the black in lightness, whose reading the black's is
// held to, and by how much it may read worse than the worst of them.
constexpr size_t kBlackNeighbours = 4;
constexpr double kBlackBeyondNeighbours = 1.0;

Lab referenceLab(const SampledPatch& patch)
{
    const cmsCIEXYZ xyz{patch.xyz[0] / 100.0, patch.xyz[1] / 100.0, patch.xyz[2] / 100.0};
    cmsCIELab lab;
    cmsXYZ2Lab(cmsD50_XYZ(), &lab, &xyz);
    return {lab.L, lab.a, lab.b};
}

} // namespace

ShotFigures figuresOf(const Reading& profile, const std::vector<SampledPatch>& patches)
{
    ShotFigures f;
    f.ramp = largestFall(profile, kNeutral);
    for (const Ray& ray : kColourRays) {
        const Fall fall = largestFall(profile, ray);
        if (fall.fall >= f.ray.fall) {
            f.ray = fall;
            f.rayName = ray.name;
        }
    }
    std::vector<const SampledPatch*> byLightness;
    for (const SampledPatch& p : patches)
        byLightness.push_back(&p);
    std::sort(byLightness.begin(), byLightness.end(),
              [](const SampledPatch* a, const SampledPatch* b) { return a->lightness < b->lightness; });
    auto error = [&profile](const SampledPatch& p) {
        return deltaE2000(profile.at(p.device[0], p.device[1], p.device[2]), referenceLab(p));
    };
    if (byLightness.empty())
        return f;
    f.black = error(*byLightness.front());
    for (size_t k = 1; k < byLightness.size(); ++k) {
        const double e = error(*byLightness[k]);
        f.others = std::max(f.others, e);
        if (k <= kBlackNeighbours)
            f.neighbours = std::max(f.neighbours, e);
    }
    return f;
}

testing::AssertionResult blackReadsAsItsNeighbours(const ShotFigures& f)
{
    if (f.black > std::max(f.neighbours + kBlackBeyondNeighbours, f.others))
        return testing::AssertionFailure() << "the black patch reads " << f.black
                                           << " CIEDE2000 from its reference, the patches nearest it at most "
                                           << f.neighbours << " and all the others at most " << f.others;
    return testing::AssertionSuccess();
}

QByteArray argyllProfile(const QString& colprof, const QString& folder, const std::vector<SampledPatch>& patches,
                         QByteArray* ti3Out)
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

const SampledPatch& darkestPatch(const std::vector<SampledPatch>& patches)
{
    return *std::min_element(patches.begin(), patches.end(),
                             [](const SampledPatch& a, const SampledPatch& b) { return a.lightness < b.lightness; });
}

const SampledPatch& lightestPatch(const std::vector<SampledPatch>& patches)
{
    return *std::max_element(patches.begin(), patches.end(),
                             [](const SampledPatch& a, const SampledPatch& b) { return a.lightness < b.lightness; });
}

void ProgramProfiles::SetUp()
{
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

void ProgramProfiles::TearDown()
{
    k4_ProfilingThreadMgr::instance()->thread().setProfileMaker(makeProfile);
    item.reset();
    setChartItemHost(nullptr);
    host.reset();
    controller.reset();
}

QString ProgramProfiles::resaved(const ProfiledShot& shot, const QString& name, int quality, bool turned)
{
    const QString path = shots.filePath(name + QStringLiteral(".jpg"));
    const QImage picture = turned ? shot.pixels.transformed(QTransform().rotate(-90)) : shot.pixels;
    if (shot.pixels.isNull() || !picture.save(path, "JPEG", quality))
        return QString();
    return path;
}

double ProgramProfiles::qualityControlMean(const QString& path)
{
    item->setImageProfilePath(path);
    item->gridWidget()->buildStatistics();
    return item->gridWidget()->qcStatistics().allSummary.mean;
}

void ProgramProfiles::profile(const QString& shot, ProfiledShot& out)
{
    ASSERT_FALSE(shot.isEmpty());
    const QString jobName = QStringLiteral("Shot %1").arg(++jobs);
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
    out.runFiles[0] = gRunFiles[0];
    out.runFiles[1] = gRunFiles[1];
    ASSERT_FALSE(out.run.isEmpty());
    ASSERT_FALSE(out.corrected.isEmpty());
    ASSERT_EQ(out.patches.size(), 24u);
    out.qcRun = qualityControlMean(controller->colorCorrections().pristinePath());
    out.qcCorrected = qualityControlMean(controller->jobProfilePath());
}

void ProgramProfiles::keep(const ProfiledShot& shot)
{
    const QString folder = qEnvironmentVariable("OMBREL_KEEP_REAL_PROFILES_DIR");
    if (folder.isEmpty() || !QDir().mkpath(folder))
        return;
    for (const auto& [suffix, bytes] : {std::make_pair(".icc", shot.run),
                                        std::make_pair("-corrected.icc", shot.corrected),
                                        std::make_pair("-colprof-as.icc", shot.argyll)}) {
        if (bytes.isEmpty())
            continue;
        QFile f(QDir(folder).filePath(shot.name + QLatin1String(suffix)));
        if (f.open(QIODevice::WriteOnly))
            f.write(bytes);
    }
    for (const auto& [suffix, bytes] : {std::make_pair("-patches.ti3", shot.patchesTi3),
                                        std::make_pair(".pix", shot.runFiles[0]),
                                        std::make_pair(".cie", shot.runFiles[1])}) {
        QFile f(QDir(folder).filePath(shot.name + QLatin1String(suffix)));
        if (!bytes.isEmpty() && f.open(QIODevice::WriteOnly))
            f.write(bytes);
    }
    // The pixels the program read, to be looked at through the profiles.
    if (!shot.pixels.isNull())
        shot.pixels.save(QDir(folder).filePath(shot.name + QStringLiteral("-shot.png")));
}

} // namespace programprofiles
