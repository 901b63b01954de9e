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
#include <string>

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

} // namespace

TEST(ChartProfileRun, ProfileFromTheTargetsFilesMapsThePatches)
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

    // The run maps the chart to its white patch; with the white at the D50
    // white that mapping changes nothing, and the references stay what the
    // profile is judged against.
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
    options.profileType = kProfilePhotography;
    options.formula = 2;
    options.connectionSpace = sigLab;
    options.skipLutWriter = 1;
    options.cameraModel = "Test Camera";
    FitStatistics stats{};
    ProfileRequest request{pix.c_str(), cie.c_str(), nullptr, profile.c_str(), iccSignature("tSRO"),
                           "Copyright test", &prefs, &options, &stats, nullptr};
    ASSERT_EQ(RunProfileRequest(&request), kEngineOk);

    QFile written(QString::fromStdString(profile));
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    const QByteArray bytes = written.readAll();
    double sum = 0;
    double worst = 0;
    for (int i = 0; i < 24; ++i) {
        const double device[3] = {rgb[size_t(i)][0] / 255.0, rgb[size_t(i)][1] / 255.0, rgb[size_t(i)][2] / 255.0};
        double lab[3];
        ASSERT_TRUE(lcmsEvaluate(bytes, device, lab)) << "lcms2 refused the profile";
        const Patch* p = target.patch(i);
        const float ours[3] = {float(lab[0]), float(lab[1]), float(lab[2])};
        const float expected[3] = {float(p->referenceLab(0)), float(p->referenceLab(1)), float(p->referenceLab(2))};
        const double dE = deltaE2000(ours, expected);
        sum += dE;
        worst = std::max(worst, dE);
    }
    EXPECT_NEAR(sum / 24, stats.meanDeltaE, 0.1);
    EXPECT_LE(worst, stats.maxDeltaE + 0.1);
    EXPECT_LT(stats.meanDeltaE, 3.0);
}
