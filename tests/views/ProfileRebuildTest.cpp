// Profiles rebuilt from corrections, judged by outside readers: camera ICC
// profiles of the engine (version 2 with 'mft2', version 4 with 'mAB ') read
// by lcms2's transicc and Argyll's iccdump, DNG camera profiles read by
// exiftool; what a failed write, a reset and an unusable table leave on
// disk; the lightness match against a generic camera profile.
#include "tests/engine/IccProfileChecks.h"
#include "TestSupport.h"
#include "tests/views/CorrectionFixtures.h"
#include "views/k4_QaColorCorrections.h"

#include "framework/tSRO_ColorProfileDCP.h"

#include <QCoreApplication>
#include <QDir>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <lcms2.h>

#include <csignal>
#include <map>
#include <sys/resource.h>

using namespace corrections;

namespace {

constexpr int kGray = k4_QaColorCorrections::correctionGray;
constexpr int kPrimary = k4_QaColorCorrections::correctionPrimary;
constexpr int kGrayPatches[] = {19, 20, 21, 22};

// The ICC profiles come from a camera run of about two seconds, made only
// for the tests that need them.
struct Fixtures {
    SyntheticChart chart;
    std::unique_ptr<Target> target;
    QByteArray dcpSingle;
    QByteArray dcpDual;

    // 'mft2', legacy Lab, a 'wofl' text asking for the lightness match.
    const QByteArray& iccV2()
    {
        if (iccV2_.isEmpty()) {
            QTemporaryDir run;
            iccV2_ = runCameraIcc(chart, run.path().toStdString(), "match Generic");
        }
        return iccV2_;
    }
    // The same grid in an 'mAB ' table, version-4 Lab.
    const QByteArray& iccV4()
    {
        if (iccV4_.isEmpty())
            iccV4_ = mabProfileFromMft2(iccV2());
        return iccV4_;
    }
    // A version-4 camera profile as the run writes it: 'mft2' tables.
    const QByteArray& iccV4Mft2()
    {
        if (iccV4Mft2_.isEmpty()) {
            QTemporaryDir run;
            iccV4Mft2_ = runCameraIcc(chart, run.path().toStdString(), nullptr, true);
        }
        return iccV4Mft2_;
    }

private:
    QByteArray iccV2_;
    QByteArray iccV4_;
    QByteArray iccV4Mft2_;
};

Fixtures* fixtures = nullptr;

// Device values of a patch on 0..255.
std::array<double, 3> deviceOf(int patch)
{
    const auto& rgb = fixtures->chart.rgb;
    return {rgb[size_t(3 * patch)], rgb[size_t(3 * patch + 1)], rgb[size_t(3 * patch + 2)]};
}

// The colours lcms2 gives the chart's device values through `profile`.
std::vector<std::array<double, 3>> renderedBy(const QByteArray& profile)
{
    std::vector<std::array<double, 3>> out;
    for (int i = 0; i < kChartPatches; ++i) {
        const auto rgb = deviceOf(i);
        const double device[3] = {rgb[0] / 255.0, rgb[1] / 255.0, rgb[2] / 255.0};
        std::array<double, 3> lab{};
        lcmsEvaluate(profile, device, lab.data());
        out.push_back(lab);
    }
    return out;
}

// What lcms2's transicc reads: Lab (relative colorimetric) of device values on 0..255.
std::vector<std::array<double, 3>> transiccLab(const QString& transicc, const QString& profile,
                                               const std::vector<std::array<double, 3>>& devices, std::string* transcript)
{
    QByteArray input;
    for (const auto& d : devices)
        input += QByteArray::number(d[0], 'f', 4) + ' ' + QByteArray::number(d[1], 'f', 4) + ' '
            + QByteArray::number(d[2], 'f', 4) + '\n';
    const auto run = testsupport::runTool(transicc, {"-i" + profile, "-o*Lab", "-t1", "-n"}, 30000, input);
    *transcript = run.transcript();
    std::vector<std::array<double, 3>> out;
    static const QRegularExpression triple("^\\s*(-?[0-9.]+)\\s+(-?[0-9.]+)\\s+(-?[0-9.]+)\\s*$");
    for (const QString& line : run.out.split('\n')) {
        const auto m = triple.match(line);
        if (m.hasMatch())
            out.push_back({m.captured(1).toDouble(), m.captured(2).toDouble(), m.captured(3).toDouble()});
    }
    return out;
}

// exiftool reads the file; its only warnings may be its notes on arrays it
// does not decode, and, where the gray map's 100,980 points are expected,
// that it leaves such a map unread.
testing::AssertionResult exiftoolAccepts(const QString& exiftool, const QString& path, bool largeMaps = false)
{
    const auto check = testsupport::runTool(exiftool, {"-a", "-G1", "-s", "-validate", "-warning", path});
    QStringList warnings;
    for (const QString& line : check.out.split('\n')) {
        if (!line.contains(QRegularExpression("\\bWarning\\s*:")) || line.contains("Not decoding some large array(s)"))
            continue;
        if (largeMaps && line.contains(QRegularExpression("Ignoring IFD0 ProfileHueSatMapData[12] with excessive count")))
            continue;
        warnings << line;
    }
    if (check.exitCode != 0 || !check.out.contains(QRegularExpression("Validate\\s*:")) || !warnings.isEmpty())
        return testing::AssertionFailure() << check.transcript();
    return testing::AssertionSuccess();
}

QString exiftoolValue(const QString& exiftool, const QString& path, const QString& tag)
{
    return testsupport::runTool(exiftool, {"-s3", "-n", "-" + tag, path}).out.trimmed();
}

// The bytes of a profile outside its A2B tag data and its ID.
QByteArray outsideTheTables(const QByteArray& profile)
{
    QByteArray out = profile;
    out.replace(84, 16, QByteArray(16, '\0'));
    for (const TagEntry& t : tagTable(profile))
        if (t.signature == "A2B0" || t.signature == "A2B1")
            out.replace(int(t.offset), int(t.size), QByteArray(int(t.size), '\0'));
    return out;
}

// L* of an RGB device value through a profile, relative colorimetric with
// black-point compensation, as lcms2 computes it.
double lightnessThroughLcms(const QByteArray& profile, const double rgb[3])
{
    cmsHPROFILE in = cmsOpenProfileFromMem(profile.constData(), cmsUInt32Number(profile.size()));
    cmsHPROFILE lab = cmsCreateLab4Profile(nullptr);
    cmsHTRANSFORM xf = in ? cmsCreateTransform(in, TYPE_RGB_DBL, lab, TYPE_Lab_DBL, INTENT_RELATIVE_COLORIMETRIC,
                                               cmsFLAGS_BLACKPOINTCOMPENSATION | cmsFLAGS_NOCACHE)
                          : nullptr;
    double out[3] = {-1, 0, 0};
    if (xf)
        cmsDoTransform(xf, rgb, out, 1);
    if (xf)
        cmsDeleteTransform(xf);
    cmsCloseProfile(lab);
    if (in)
        cmsCloseProfile(in);
    return out[0];
}

QByteArray tagData(const QByteArray& profile, const char* signature)
{
    const auto tags = tagTable(profile);
    const TagEntry* t = findTag(tags, signature);
    return t ? profile.mid(int(t->offset), int(t->size)) : QByteArray();
}

} // namespace

// One profile file under edit with its model, chart item and host.
class ProfileRebuild : public testing::Test {
protected:
    static void SetUpTestSuite()
    {
        fixtures = new Fixtures;
        fixtures->chart = makeSyntheticChart(kChartPatches);
        fixtures->target = makeChartTarget(fixtures->chart);
        fixtures->dcpSingle = engineDcp(false);
        fixtures->dcpDual = engineDcp(true);
    }
    static void TearDownTestSuite()
    {
        delete fixtures;
        fixtures = nullptr;
    }

    void SetUp() override
    {
        ASSERT_TRUE(fixtures->target);
        ASSERT_FALSE(fixtures->dcpSingle.isEmpty());
        ASSERT_FALSE(fixtures->dcpDual.isEmpty());
        model.init();
        model.setHost(&host);
    }

    // Puts `bytes` under edit as `name`; the chart item renders the chart as
    // `rendering` does (an ICC profile through lcms2), or a little off the
    // references.
    QString edit(const QByteArray& bytes, const QString& name, const QByteArray& rendering = QByteArray())
    {
        path = dir.filePath(name);
        pristine = bytes;
        EXPECT_TRUE(writeBytes(path, bytes));
        std::vector<std::array<double, 3>> rendered;
        if (!rendering.isEmpty()) {
            rendered = renderedBy(rendering);
        } else {
            for (int i = 0; i < kChartPatches; ++i) {
                const double* ref = &fixtures->chart.lab[size_t(3 * i)];
                rendered.push_back({ref[0] - 1.0, ref[1] + 2.0 * std::sin(i), ref[2] + 2.0 * std::cos(i)});
            }
        }
        chartItem = std::make_unique<FakeChartItem>(*fixtures->target, rendered);
        model.setProfilePath(path);
        return path;
    }

    void setUp(int flags, int key)
    {
        model.setupCorrections(chartItem.get(), &chartGrid(), fixtures->target.get(), flags, key);
        QCoreApplication::processEvents();
    }

    QTemporaryDir dir;
    FakeHost host;
    k4_QaColorCorrections model;
    std::unique_ptr<FakeChartItem> chartItem;
    QString path;
    QByteArray pristine;
};

TEST_F(ProfileRebuild, GrayCorrectionMovesTheNeutralsOfIccProfilesByTheEditedDeltas)
{
    ASSERT_FALSE(fixtures->iccV4().isEmpty()) << "the engine's camera run failed";
    OMBREL_NEED_TOOL(transicc, "transicc", "liblcms2-utils");
    OMBREL_NEED_TOOL(iccdump, "iccdump", "argyll");
    OMBREL_NEED_TOOL(exiftool, "exiftool", "libimage-exiftool-perl");
    const struct {
        const char* name;
        const QByteArray& bytes;
        bool version4;
    } cases[] = {{"version 4, 'mAB '", fixtures->iccV4(), true}, {"version 2, 'mft2'", fixtures->iccV2(), false}};
    std::vector<std::array<double, 3>> grays;
    for (int p : kGrayPatches)
        grays.push_back(deviceOf(p));
    grays.push_back({255, 255, 255});

    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QSignalSpy rebuilt(&model, &k4_QaColorCorrections::signalEditedProfilePath);
        edit(c.bytes, "camera.icc", c.bytes);
        // Gray corrections fade out with chroma; the grid nodes around a
        // neutral are a few units off it, so a wide range lets what lcms2
        // interpolates there take the whole correction.
        model.setGrayCorrectionChromaRange(1.0);
        model.enableCorrection(kGray, 1, true);
        setUp(kGray, 1);
        ASSERT_EQ(model.grayItems(1).size(), 4);
        for (k4_QaColorCorrectionItem* item : model.grayItems(1)) {
            item->setDeltaLab_L(0.0);
            item->setDeltaLab_a(3.0);
            item->setDeltaLab_b(-2.0);
        }
        ASSERT_GE(rebuilt.count(), 1);
        const QByteArray edited = readBytes(path);
        ASSERT_NE(edited, c.bytes);

        std::string before, after;
        const QString original = dir.filePath("original.icc");
        ASSERT_TRUE(writeBytes(original, c.bytes));
        const auto labBefore = transiccLab(transicc, original, grays, &before);
        const auto labAfter = transiccLab(transicc, path, grays, &after);
        ASSERT_EQ(labBefore.size(), grays.size()) << before;
        ASSERT_EQ(labAfter.size(), grays.size()) << after;
        for (size_t i = 0; i + 1 < grays.size(); ++i) {
            SCOPED_TRACE(i);
            EXPECT_NEAR(labAfter[i][0] - labBefore[i][0], 0.0, 0.5);
            EXPECT_NEAR(labAfter[i][1] - labBefore[i][1], 3.0, 0.5);
            EXPECT_NEAR(labAfter[i][2] - labBefore[i][2], -2.0, 0.5);
        }
        EXPECT_NEAR(labAfter.back()[0], 100.0, 0.1) << "white";

        if (c.version4) {
            EXPECT_NE(tagData(edited, "A2B0"), tagData(edited, "A2B1")) << "the perceptual table apart";
        } else {
            EXPECT_EQ(tagData(edited, "A2B0"), tagData(edited, "A2B1"));
        }
        EXPECT_EQ(outsideTheTables(edited), outsideTheTables(c.bytes)) << "every other byte as it was";
        if (c.version4) {
            EXPECT_EQ(edited.mid(84, 16), md5sumProfileId(edited));
            EXPECT_TRUE(readsAsVersion4(edited, exiftool));
        } else {
            EXPECT_EQ(edited.mid(84, 16), QByteArray(16, '\0')) << "version 2 keeps its reserved bytes";
            EXPECT_TRUE(iccdumpAccepts(iccdump, edited)); // Debian's Argyll reads no version-4 profile
        }
    }
}

// The corrections rewrite both tables of a version-4 profile alike: the
// perceptual one reads what the corrected colorimetric one reads, device
// black and mid-gray included (the corrected table copied there as it was
// read device black 3 L* lower under the perceptual intent).
TEST_F(ProfileRebuild, CorrectedVersion4ProfilesReadAlikeUnderThePerceptualIntent)
{
    ASSERT_FALSE(fixtures->iccV4Mft2().isEmpty()) << "the engine's camera run failed";
    ASSERT_FALSE(fixtures->iccV4().isEmpty()) << "the engine's camera run failed";
    const struct {
        const char* name;
        const QByteArray& bytes;
    } cases[] = {{"'mft2', as the camera run writes it", fixtures->iccV4Mft2()}, {"'mAB '", fixtures->iccV4()}};
    std::vector<DeviceValue> devices = {{0, 0, 0}, {128 / 255.0, 128 / 255.0, 128 / 255.0}, {1, 1, 1}};
    for (int i = 0; i < kChartPatches; ++i) {
        const auto rgb = deviceOf(i);
        devices.push_back({rgb[0] / 255.0, rgb[1] / 255.0, rgb[2] / 255.0});
    }
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QSignalSpy rebuilt(&model, &k4_QaColorCorrections::signalEditedProfilePath);
        edit(c.bytes, "camera.icc", c.bytes);
        model.enableCorrection(kGray, 1, true);
        model.enableCorrection(kPrimary, 1, true);
        setUp(kGray | kPrimary, 1);
        ASSERT_GE(rebuilt.count(), 1);
        const QByteArray edited = readBytes(path);
        ASSERT_NE(tagData(edited, "A2B1"), tagData(c.bytes, "A2B1")) << "the corrections change the table";
        EXPECT_TRUE(perceptualReadsAsColorimetric(edited, {devices[0], devices[1]}, 0.05));
        EXPECT_TRUE(perceptualReadsAsColorimetric(edited, devices, 0.1));
        EXPECT_EQ(outsideTheTables(edited), outsideTheTables(c.bytes)) << "every other byte as it was";
        model.clearProfile();
        model.enableCorrection(kGray, 1, false);
        model.enableCorrection(kPrimary, 1, false);
    }
}

TEST_F(ProfileRebuild, CorrectionsBringTheChartCloserToItsReferences)
{
    ASSERT_FALSE(fixtures->iccV4().isEmpty()) << "the engine's camera run failed";
    // The entries start as the full difference to the reference: switched
    // on, they pull the gray steps and primaries of the chart toward it.
    const int primaries[] = {12, 13, 14, 15, 16, 17};
    const struct {
        const char* name;
        int flags;
        std::vector<int> patches;
    } cases[] = {{"gray", kGray, {19, 20, 21, 22}}, {"primary", kPrimary, {std::begin(primaries), std::end(primaries)}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        edit(fixtures->iccV2(), "camera.icc", fixtures->iccV2());
        model.enableCorrection(c.flags, 1, true);
        setUp(c.flags, 1);
        const auto before = renderedBy(fixtures->iccV2());
        const auto after = renderedBy(readBytes(path));
        double sumBefore = 0, sumAfter = 0;
        for (int p : c.patches) {
            const double* ref = &fixtures->chart.lab[size_t(3 * p)];
            sumBefore += tSRO_ColorimetryIF::deltaE(ref, before[size_t(p)].data(), tSRO_ColorimetryIF::dE2000);
            sumAfter += tSRO_ColorimetryIF::deltaE(ref, after[size_t(p)].data(), tSRO_ColorimetryIF::dE2000);
        }
        EXPECT_LT(sumAfter, 0.7 * sumBefore) << sumBefore / double(c.patches.size()) << " -> "
                                              << sumAfter / double(c.patches.size());
        model.clearProfile();
        model.enableCorrection(c.flags, 1, false);
    }
}

TEST_F(ProfileRebuild, DcpCorrectionsRewriteOnlyTheirMaps)
{
    OMBREL_NEED_TOOL(exiftool, "exiftool", "libimage-exiftool-perl");
    constexpr int kDims = 50937, kMap1 = 50938, kMap2 = 50939, kEncoding = 51107;
    const struct {
        const char* name;
        bool dual;
        int flags, key;
        const char* dims;
        bool map1Kept, map2Kept;
    } cases[] = {
        {"single, primary", false, kPrimary, 1, "60 21 1", false, true},
        {"single, gray", false, kGray, 1, "60 33 51", false, true},
        {"dual, primary of D65 only", true, kPrimary, 3, "60 21 1", true, false},
        {"dual, gray of D65 only", true, kGray, 3, "60 33 51", false, false},
        {"dual, nothing enabled", true, 0, 3, "60 21 1", true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QByteArray& original = c.dual ? fixtures->dcpDual : fixtures->dcpSingle;
        edit(original, "camera.dcp");
        QSignalSpy rebuilt(&model, &k4_QaColorCorrections::signalEditedProfilePath);
        model.enableCorrection(c.flags, c.key, true);
        setUp(kGray | kPrimary, c.key);
        ASSERT_GE(rebuilt.count(), 1);

        const QByteArray edited = readBytes(path);
        EXPECT_TRUE(exiftoolAccepts(exiftool, path, c.flags == kGray));
        EXPECT_EQ(exiftoolValue(exiftool, path, "ProfileHueSatMapDims"), c.dims);
        const auto before = dcpEntries(original), after = dcpEntries(edited);
        for (const auto& [tag, value] : before) {
            SCOPED_TRACE(tag);
            ASSERT_TRUE(after.count(tag)) << "entry lost";
            if (tag == kDims || (tag == kMap1 && !c.map1Kept) || (tag == kMap2 && !c.map2Kept))
                continue;
            if (tag == kEncoding && c.flags != 0) {
                // The corrections' maps have a linear value axis: the file says so now.
                EXPECT_EQ(after.at(tag).mid(6), QByteArray::fromHex("00000000")) << "linear";
                continue;
            }
            EXPECT_EQ(after.at(tag), value) << "changed";
        }
        EXPECT_EQ(after.size(), before.size());
        if (c.flags == 0) {
            EXPECT_EQ(edited, original) << "nothing enabled: the profile as it came";
        }

        std::unique_ptr<tSRO_ColorProfileDCP> read(tSRO_ColorProfileDCP::createFromData(edited));
        ASSERT_TRUE(read && read->isValid());
        EXPECT_EQ(read->hueSatMap1().size(), read->hueSatMapDims()[0] * read->hueSatMapDims()[1] * read->hueSatMapDims()[2] * 3);
        EXPECT_EQ(read->hasDualCalibration(), c.dual);
        if (c.dual && c.flags == kGray) {
            // The untouched map of illuminant A, resampled onto the finer
            // dimensions: where the saturation steps meet, its values as they were.
            std::unique_ptr<tSRO_ColorProfileDCP> old(tSRO_ColorProfileDCP::createFromData(original));
            ASSERT_TRUE(old);
            const auto& was = old->hueSatMap1();
            const auto& now = read->hueSatMap1();
            ASSERT_EQ(now.size(), size_t(60 * 33 * 51 * 3));
            for (int v : {0, 25, 50})
                for (int h = 0; h < 60; h += 7)
                    for (int s = 0; s <= 32; s += 8)
                        for (int k = 0; k < 3; ++k)
                            ASSERT_NEAR(now[size_t(((v * 60 + h) * 33 + s) * 3 + k)],
                                        was[size_t((h * 21 + s * 20 / 32) * 3 + k)], 1e-5)
                                << v << " " << h << " " << s << " " << k;
        }
        model.clearProfile();
        model.enableCorrection(kGray | kPrimary, c.key, false);
    }
}

// A dual DCP without maps corrected shot by shot: the light without
// corrections gets a map that changes nothing, and editing one shot's
// corrections leaves the other light's map as it was, byte for byte.
TEST_F(ProfileRebuild, DualDcpGetsBothMapsAndEachShotEditsOnlyItsOwn)
{
    OMBREL_NEED_TOOL(exiftool, "exiftool", "libimage-exiftool-perl");
    constexpr int kMap1 = 50938, kMap2 = 50939, kEncoding = 51107;
    const QByteArray bare = engineDcp(true, false);
    ASSERT_FALSE(bare.isEmpty());
    ASSERT_EQ(dcpEntries(bare).count(kMap1), 0u);
    edit(bare, "camera.dcp");
    model.enableCorrection(kGray, 2, true);
    model.enableCorrection(kGray, 3, true);
    auto maps = [&] { return dcpEntries(readBytes(path)); };

    setUp(kGray, 3); // the daylight shot shows first
    auto entries = maps();
    ASSERT_EQ(entries.count(kMap1), 1u) << "no second map without a first";
    ASSERT_EQ(entries.count(kMap2), 1u);
    EXPECT_EQ(entries.count(kEncoding), 0u) << "maps with a linear value axis: no encoding to declare";
    EXPECT_TRUE(exiftoolAccepts(exiftool, path, true));
    std::unique_ptr<tSRO_ColorProfileDCP> read(tSRO_ColorProfileDCP::createFromData(readBytes(path)));
    ASSERT_TRUE(read);
    const auto& first = read->hueSatMap1();
    ASSERT_EQ(first.size(), read->hueSatMap2().size());
    for (size_t i = 0; i < first.size(); i += 3)
        ASSERT_TRUE(first[i] == 0 && first[i + 1] == 1 && first[i + 2] == 1) << "illuminant A unchanged, node " << i / 3;
    EXPECT_NE(read->hueSatMap2(), first) << "the daylight gray correction";
    const QByteArray daylightMap = entries.at(kMap2);
    const QByteArray unchangedMap = entries.at(kMap1);

    setUp(kGray, 3 - 1); // the tungsten shot clicked
    entries = maps();
    EXPECT_EQ(entries.at(kMap2), daylightMap) << "the daylight map as it was";
    const QByteArray tungstenMap = entries.at(kMap1);
    EXPECT_NE(tungstenMap, unchangedMap) << "the tungsten gray correction";

    model.grayItems(2).first()->setDeltaLab_a(7.5);
    entries = maps();
    EXPECT_EQ(entries.at(kMap2), daylightMap) << "a tungsten edit leaves daylight alone";
    EXPECT_NE(entries.at(kMap1), tungstenMap);
    const QByteArray edited = entries.at(kMap1);
    model.grayItems(3).first()->setDeltaLab_b(7.5);
    entries = maps();
    EXPECT_EQ(entries.at(kMap1), edited) << "a daylight edit leaves tungsten alone";
    EXPECT_NE(entries.at(kMap2), daylightMap);
}

TEST_F(ProfileRebuild, FailedWriteKeepsThePreviousProfile)
{
    edit(fixtures->dcpSingle, "camera.dcp");
    model.enableCorrection(kPrimary, 1, true);
    setUp(kPrimary, 1);
    const QByteArray written = readBytes(path);
    ASSERT_NE(written, fixtures->dcpSingle);

    // A file-size limit makes the write fail part-way, as a full disk would (and works as root).
    QSignalSpy rebuilt(&model, &k4_QaColorCorrections::signalEditedProfilePath);
    struct rlimit old {};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit tiny = old;
    tiny.rlim_cur = 64;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &tiny), 0);
    model.primItems(1)[0]->setDeltaLab_h(12.0);
    setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, oldHandler);

    EXPECT_EQ(rebuilt.count(), 0) << "a failed write is not announced";
    EXPECT_EQ(readBytes(path), written);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"camera.dcp"}) << "no half-written file beside it";
}

TEST_F(ProfileRebuild, ResetBringsBackThePristineBytes)
{
    ASSERT_FALSE(fixtures->iccV4().isEmpty()) << "the engine's camera run failed";
    const struct {
        const char* name;
        const QByteArray& bytes;
        const char* file;
        int key;
        bool icc;
    } cases[] = {{"ICC", fixtures->iccV2(), "camera.icc", 1, true}, {"DCP", fixtures->dcpDual, "camera.dcp", 3, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        edit(c.bytes, c.file, c.icc ? c.bytes : QByteArray());
        model.enableCorrection(kGray | kPrimary, c.key, true);
        setUp(kGray | kPrimary, c.key);
        model.grayItems(c.key)[0]->setDeltaLab_L(4.0);
        ASSERT_NE(readBytes(path), c.bytes);

        model.enableCorrection(kGray | kPrimary, c.key, false);
        model.resetCorrections(kGray | kPrimary, c.key);
        EXPECT_EQ(readBytes(path), c.bytes);
        EXPECT_EQ(model.grayItems(c.key)[0]->deltaLab_L(), model.grayItems(c.key)[0]->refLab_L()
                                                               - model.grayItems(c.key)[0]->inLab_L());
        model.clearProfile();
    }
}

TEST_F(ProfileRebuild, TablesTheCorrectionsCannotEditAreNeverWritten)
{
    ASSERT_FALSE(fixtures->iccV4().isEmpty()) << "the engine's camera run failed";
    const std::vector<TagEntry> tags = tagTable(fixtures->iccV2());
    const int a2b1Entry = 132 + 12 * int(findTag(tags, "A2B1") - tags.data());
    auto patched = [&](int at, const QByteArray& bytes) {
        QByteArray p = fixtures->iccV2();
        p.replace(at, bytes.size(), bytes);
        return p;
    };
    const struct {
        const char* name;
        QByteArray bytes;
    } cases[] = {
        {"A2B1 data past the end of the file", patched(a2b1Entry + 8, QByteArray::fromHex("7fffffff"))},
        {"no A2B1 tag", patched(a2b1Entry, "XXXX")},
        {"four inputs", patched(int(findTag(tags, "A2B1")->offset) + 8, QByteArray(1, '\4'))},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        edit(c.bytes, "camera.icc");
        QSignalSpy rebuilt(&model, &k4_QaColorCorrections::signalEditedProfilePath);
        model.enableCorrection(kGray, 1, true);
        setUp(kGray, 1);
        EXPECT_EQ(rebuilt.count(), 0);
        EXPECT_EQ(readBytes(path), c.bytes);
        model.enableCorrection(kGray, 1, false);
    }
}

TEST_F(ProfileRebuild, LightnessIsMatchedToTheGenericProfileThroughTheOutputTable)
{
    ASSERT_FALSE(fixtures->iccV4().isEmpty()) << "the engine's camera run failed";
    const QString generics = dir.filePath("Color Profiles");
    ASSERT_TRUE(QDir().mkpath(generics + "/DSLR"));
    host.folder = generics;
    auto firstOutputTable = [](const QByteArray& profile) {
        const QByteArray table = tagData(profile, "A2B1");
        IccClutLayout layout;
        std::vector<uint16_t> values;
        if (readClutLayout(table, layout))
            for (int i = 0; i < layout.outputEntries; ++i)
                values.push_back(be16(table, layout.outputTableStart + 2 * size_t(i)));
        return values;
    };

    // Matched to itself: the table's own identity, 257 x i.
    ASSERT_TRUE(writeBytes(generics + "/DSLR/Cam-Generic.icm", fixtures->iccV2()));
    edit(fixtures->iccV2(), "Cam-Test.icc");
    model.enableCorrection(kGray, 1, true);
    std::vector<uint16_t> table = firstOutputTable(readBytes(path));
    ASSERT_EQ(table.size(), 256u);
    for (int i = 0; i < 256; ++i)
        ASSERT_EQ(table[size_t(i)], 257 * i) << i;
    EXPECT_TRUE(host.questions.isEmpty());

    // Matched to sRGB: the lightness of sRGB's grays along the neutral axis.
    cmsHPROFILE srgb = cmsCreate_sRGBProfile();
    ASSERT_TRUE(cmsSaveProfileToFile(srgb, QFile::encodeName(generics + "/DSLR/Cam-Generic.icm").constData()));
    cmsCloseProfile(srgb);
    model.enableCorrection(kGray, 1, false);
    table = firstOutputTable(readBytes(path));
    ASSERT_EQ(table.size(), 256u);
    const double device[3] = {128 / 255.0, 128 / 255.0, 128 / 255.0};
    const double difference = lightnessThroughLcms(readBytes(generics + "/DSLR/Cam-Generic.icm"), device)
        - lightnessThroughLcms(fixtures->iccV2(), device);
    EXPECT_NEAR((table[128] - 257.0 * 128) / 655.35, difference, 0.5);
    EXPECT_NE(table[128], 257 * 128);

    // No generic profile and the user declines: asked once, corrections
    // still written. A change that arrives while the question is open is
    // rebuilt after the running rebuild, not inside it.
    QFile::remove(generics + "/DSLR/Cam-Generic.icm");
    edit(fixtures->iccV2(), "Cam-Test.icc", fixtures->iccV2());
    QSignalSpy rebuilt(&model, &k4_QaColorCorrections::signalEditedProfilePath);
    host.duringQuestion = [this] { model.setGrayCorrectionChromaRange(0.3); };
    model.enableCorrection(kGray, 1, true);
    EXPECT_EQ(rebuilt.count(), 2) << "the running rebuild, then the one that waited";
    host.duringQuestion = nullptr;
    setUp(kGray, 1);
    model.grayItems(1)[0]->setDeltaLab_L(2.0);
    EXPECT_EQ(rebuilt.count(), 4);
    ASSERT_EQ(host.questions.size(), 1) << host.questions.join("\n").toStdString();
    EXPECT_TRUE(host.questions[0].contains("Cam-Generic.icm not found! Do you want to select another profile?"));
    EXPECT_NE(tagData(readBytes(path), "A2B1"), tagData(fixtures->iccV2(), "A2B1"));

    // Yes, and a chosen profile: remembered in the setting.
    host.answerYes = true;
    host.chosenFile = dir.filePath("chosen.icc");
    ASSERT_TRUE(writeBytes(host.chosenFile, fixtures->iccV2()));
    edit(fixtures->iccV2(), "Cam-Test.icc");
    model.enableCorrection(kGray, 1, false);
    EXPECT_EQ(host.fileDialogs.size(), 1);
    EXPECT_EQ(host.setting, host.chosenFile);

    // A profile whose job did not ask for the match is left alone.
    host.questions.clear();
    host.setting.clear();
    edit(fixtures->iccV4(), "Cam-Test.icc");
    model.enableCorrection(kGray, 1, true);
    EXPECT_TRUE(host.questions.isEmpty());
}

TEST(GenericProfileCandidate, IsNamedAfterTheProfileAndItsMaker)
{
    const QString folder = "C:/Program Files/Phase One/Capture One 20/Color Profiles";
    const struct {
        const char* file;
        QString expected;
    } cases[] = {
        {"PhaseOne-IQ4-Flat.icc", folder + "/DB/PhaseOne-IQ4-Generic.icm"},
        {"Mamiya-DM28-Flat.icc", folder + "/DB/Mamiya-DM28-Generic.icm"},
        {"Canon-EOS.icc", folder + "/DSLR/Canon-Generic.icm"},
        {"Canon EOS.icc", QString()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        EXPECT_EQ(k4_QaColorCorrections::genericProfileCandidate(folder, c.file), c.expected);
    }
    EXPECT_EQ(k4_QaColorCorrections::genericProfileCandidate(QString(), "Canon-EOS.icc"), "Canon-Generic.icm");
}
