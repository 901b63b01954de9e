// A profiling run from a chart target: the chart definition and its reference
// file loaded into a Target, device values of a known camera sampled into its
// patches, the run's two files written by the target, and the engine's
// profile judged by lcms2 against the references.
#include "charts/Target.h"
#include "colour/DeltaE.h"
#include "colour/IccSignature.h"
#include "colour/PrivateWorkingFolder.h"
#include "engine/ProfileEntries.h"
#include "engine/ScanPrefs.h"
#include "tests/engine/IccProfileChecks.h"
#include "tests/engine/SyntheticChart.h"

#include <QFile>
#include <QStringList>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <string>
#include <vector>

namespace {

const char* const kColorCheckerReference = "/usr/share/color/argyll/ref/ColorChecker.cie";

// The ColorChecker 24 as a chart definition: rows A to D of six patches,
// white, gray steps and black in the last row.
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

// The run's profile read by lcms2 for every patch of a ColorChecker seen by
// the simulated camera, beside the references it is judged against.
struct ChartRunResult {
    FitStatistics stats{};
    double lab[24][3] = {};
    float reference[24][3] = {};
};

// A run of profile type `type` from the target's files. With `whiteAt100`
// the white patch's reference is the D50 white, which the run's mapping to
// the chart white then leaves as it is; otherwise the chart's own white.
void runColorChecker(int32_t type, bool whiteAt100, ChartRunResult& out)
{
    QFile reference(kColorCheckerReference);
    if (!reference.open(QIODevice::ReadOnly))
        GTEST_SKIP() << "Argyll reference files missing (Debian package argyll)";
    const QString referenceText = QString::fromLatin1(reference.readAll());

    Target target;
    target.setRows(4);
    target.setColumns(6);
    ASSERT_EQ(target.loadDefFromISO12642(colorCheckerDefinition()), Target::loadOk);
    ASSERT_EQ(target.loadReferenceFromISO12642(referenceText, Target::referenceCheck), Target::loadOk);
    ASSERT_EQ(target.referenceSetCount(), 24);
    ASSERT_EQ(target.loadReferenceFromISO12642(referenceText, Target::referenceLoad), Target::loadOk);
    if (whiteAt100)
        target.patch(18)->setLabReference(100, 0, 0);

    // The shot: each patch's reference seen through the camera, on the
    // 16-bit scale the patch grid samples.
    const CameraSimulation camera;
    std::vector<std::array<double, 3>> rgb(24);
    for (int i = 0; i < 24; ++i) {
        Patch* p = target.patch(i);
        ASSERT_NE(p, nullptr);
        const double xyz[3] = {p->referenceXYZ(0), p->referenceXYZ(1), p->referenceXYZ(2)};
        camera.deviceFromXYZ(xyz, rgb[size_t(i)].data());
        p->setChannelCount(3);
        for (uint32_t k = 0; k < 3; ++k)
            p->setChartValue(k, rgb[size_t(i)][k] * 257.0);
    }

    const std::string pix = workingFilePath(uniqueWorkingFileName("chart", ".pix"));
    const std::string cie = workingFilePath(uniqueWorkingFileName("chart", ".cie"));
    const std::string profile = workingFilePath(uniqueWorkingFileName("chart", ".icc"));
    int64_t sets = 0, cieOffset = 0, pixOffset = 0;
    int32_t badValues = -1;
    ASSERT_EQ(target.writeMeasurementFiles(QString::fromStdString(cie), QString::fromStdString(pix), true, true, sets,
                                           cieOffset, pixOffset, 0, 1, QString(), badValues, false, nullptr, nullptr,
                                           1.0, 0.0, true),
              1);
    ASSERT_EQ(sets, 24);
    ASSERT_EQ(badValues, 0);

    ScanPrefs prefs{};
    setRunScanPrefs(prefs);
    ProfileOptions options{};
    options.profileType = type;
    options.formula = 2;
    options.connectionSpace = sigLab;
    options.skipLutWriter = 1;
    options.cameraModel = "Test Camera";
    ProfileRequest request{pix.c_str(), cie.c_str(), nullptr, profile.c_str(), iccSignature("tSRO"),
                           "Copyright test", &prefs, &options, &out.stats, nullptr};
    ASSERT_EQ(RunProfileRequest(&request), kEngineOk);

    QFile written(QString::fromStdString(profile));
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    const QByteArray bytes = written.readAll();
    for (int i = 0; i < 24; ++i) {
        const double device[3] = {rgb[size_t(i)][0] / 255.0, rgb[size_t(i)][1] / 255.0, rgb[size_t(i)][2] / 255.0};
        ASSERT_TRUE(lcmsEvaluate(bytes, device, out.lab[i])) << "lcms2 refused the profile";
        for (int c = 0; c < 3; ++c)
            out.reference[i][c] = float(target.patch(i)->referenceLab(c));
    }
}

double patchDeltaE(const ChartRunResult& run, int i)
{
    const float ours[3] = {float(run.lab[i][0]), float(run.lab[i][1]), float(run.lab[i][2])};
    return deltaE2000(ours, run.reference[i]);
}

} // namespace

TEST(ChartProfileRun, ProfileFromTheTargetsFilesMapsThePatches)
{
    ChartRunResult run;
    runColorChecker(kProfilePhotography, true, run);
    if (IsSkipped() || HasFatalFailure())
        return;
    double sum = 0;
    double worst = 0;
    for (int i = 0; i < 24; ++i) {
        sum += patchDeltaE(run, i);
        worst = std::max(worst, patchDeltaE(run, i));
    }
    EXPECT_NEAR(sum / 24, run.stats.meanDeltaE, 0.1);
    EXPECT_LE(worst, run.stats.maxDeltaE + 0.1);
    EXPECT_LT(run.stats.meanDeltaE, 3.0);
}

// An archival profile keeps the chart's own colours: its white (L* 96.5)
// is not raised to the D50 white. The neutral row read through the profile
// stays near its references, the white keeps its hue, and the fit is as
// good as the model allows on this chart (a search that parked the white
// in the model's output clamp gave it L* 100 and a* +2.9, the grays a
// colour cast and a squeezed tone scale: mean 2.7, neutrals 2.7 to 5.5).
TEST(ChartProfileRun, ArchivalProfileKeepsTheNeutralRowOfAChartWithItsOwnWhite)
{
    ChartRunResult run;
    runColorChecker(kProfileArtRepro, false, run);
    if (IsSkipped() || HasFatalFailure())
        return;
    double sum = 0;
    for (int i = 0; i < 24; ++i)
        sum += patchDeltaE(run, i);
    EXPECT_LT(sum / 24, 1.5);
    for (int i = 18; i < 24; ++i) {
        SCOPED_TRACE(i);
        EXPECT_LT(patchDeltaE(run, i), 2.5);
        EXPECT_NEAR(run.lab[i][1], run.reference[i][1], 1.0) << "a*";
        EXPECT_NEAR(run.lab[i][2], run.reference[i][2], 1.5) << "b*";
    }
}
