// Spot measuring through the simulated instrument: opening it, readings into
// the reference cell by cell, a maker's reference left untouched, the
// button from the instrument's thread, failed readings, and clicks that
// classify (Ctrl) or ignore (Alt) patches, also as presses on the chart item.
#include "ReferenceFixture.h"

#include "app/k4_Application.h"
#include "charts/InstrumentBackendSimulated.h"
#include "charts/Measure.h"
#include "charts/Patch.h"
#include "charts/PatchGrid.h"
#include "colour/ColourConversions.h"
#include "frontend/PatchClassification.h"
#include "frontend/ReferenceSet.h"
#include "frontend/ombrelQtChartHost.h"
#include "jobs/ReferenceFit.h"
#include "jobs/TargetDescription.h"
#include "jobs/k4_Job.h"
#include "views/ChartItemHost.h"
#include "views/CppImageWidget.h"
#include "views/k4_ImagePatchGridWidget.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QQuickView>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>

#include <thread>

using instrument::I1Family;
using instrument::InstrumentBackendSimulated;

namespace {

std::vector<float> rampSpectrum(float offset)
{
    std::vector<float> v(36);
    for (size_t i = 0; i < v.size(); ++i)
        v[i] = offset + 0.01f * float(i);
    return v;
}

// The CONTROL code of a sample location in a chart definition text.
QString definitionControl(const QString& definition, const QString& location)
{
    const QRegularExpression line(QStringLiteral("^\\d+\\t%1\\t(\\S+)\\t").arg(location),
                                  QRegularExpression::MultilineOption);
    return line.match(definition).captured(1);
}

// A 2 x 3 Lab reference, not yet measured, with L* = 10 + the cell index.
QByteArray labReference(bool columnByColumn)
{
    QByteArray text = "IT8.7/2\nKEYWORD\tCONTROL\nNUMBER_OF_FIELDS\t5\nBEGIN_DATA_FORMAT\n"
                      "SAMPLE_ID\tCONTROL\tLAB_L\tLAB_A\tLAB_B\nEND_DATA_FORMAT\nNUMBER_OF_SETS\t6\nBEGIN_DATA\n";
    for (int k = 0; k < 6; ++k) {
        const int cell = columnByColumn ? (k % 2) * 3 + k / 2 : k;
        text += QByteArray::number(k + 1) + "\tN\t" + QByteArray::number(10 + cell) + "\t0\t0\n";
    }
    return text + "END_DATA\n";
}

bool processEventsUntil(const std::function<bool()>& done)
{
    QElapsedTimer timer;
    timer.start();
    while (!done() && timer.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return done();
}

} // namespace

class SpotMeasuring : public ReferenceTest {
protected:
    void SetUp() override
    {
        ReferenceTest::SetUp();
        measure = Measure::instance();
        measure->closeDevice();
        measure->setInstrumentLibrary(&sim);
        sim.pro.present = true;
        sim.pro.spectrum = rampSpectrum(0.2f);
        sim.pro.XYZ[0] = 96.422f;
        sim.pro.XYZ[1] = 100.0f;
        sim.pro.XYZ[2] = 82.521f;
    }
    void TearDown() override
    {
        measure->closeDevice();
        QCoreApplication::processEvents();
        ReferenceTest::TearDown();
        measure->setInstrumentLibrary(nullptr);
    }
    // Opens the instrument; the calibration's own message is not an error.
    void open()
    {
        desktop.informations.clear();
        controller->initMeasure();
        ASSERT_TRUE(controller->isMeasureMode());
        for (const QString& info : desktop.informations)
            ASSERT_FALSE(info.startsWith(QStringLiteral("Error|"))) << info.toStdString();
        desktop.informations.clear();
    }
    QStringList controls(const QString& name) const
    {
        ReferenceSet set;
        QStringList codes;
        if (set.read(ref(name)) == 0)
            for (int i = 0; i < set.count(); ++i)
                codes.append(set.control(i));
        return codes;
    }

    Measure* measure = nullptr;
    InstrumentBackendSimulated sim;
};

TEST_F(SpotMeasuring, OpeningTheInstrumentSaysWhatWentWrong)
{
    const struct {
        const char* name;
        std::function<void(InstrumentBackendSimulated&)> script;
        const char* message; // "" none
    } cases[] = {
        {"no instrument", [](auto& s) { s.pro.present = false; }, "Error, could not find a supported instrument"},
        {"off the calibration plate", [](auto& s) { s.pro.calibrateResult = 54; }, "Error, not on calibration plate"},
        {"calibration fails", [](auto& s) { s.pro.calibrateResult = 7; }, "Error initializing instrument"},
    };
    startWithReference(QStringLiteral("A.txt"), labReference(false), 2, 3);
    QSignalSpy modeChanged(controller.get(), &ombrelQt::measureModeChanged);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        InstrumentBackendSimulated fresh = {};
        fresh.pro.present = true;
        c.script(fresh);
        measure->setInstrumentLibrary(&fresh);
        desktop.informations.clear();
        modeChanged.clear();
        controller->initMeasure();
        EXPECT_FALSE(controller->isMeasureMode());
        EXPECT_EQ(modeChanged.count(), 1);
        EXPECT_TRUE(desktop.informations.contains(QStringLiteral("Error|") + QLatin1String(c.message)));
        EXPECT_EQ(fresh.openInstruments(), 0) << "closed again";
        EXPECT_EQ(chart.measureMode, 0);
        measure->setInstrumentLibrary(&sim);
    }

    const struct {
        int code;
        const char* text;
    } texts[] = {{-1, "Error, could not find a supported instrument"}, {-2, "Error opening device"},
                 {54, "Error, not on calibration plate"}, {7, "Error initializing instrument"},
                 {-3, ""}, {-4, ""}, {-5, ""}};
    for (const auto& t : texts)
        EXPECT_EQ(ombrelQt::instrumentErrorText(t.code), QLatin1String(t.text)) << t.code;

    open();
    EXPECT_EQ(chart.measureMode, 1);
    EXPECT_EQ(chart.measureCustom, 0);
    EXPECT_EQ(chart.allMeasured, QStringList({"0|"}));
    EXPECT_EQ(chart.pointerIndexes, QList<int>({0}));
    EXPECT_EQ(value("currentTargetName"), QStringLiteral("Chart"));
    EXPECT_EQ(value("newReferenceName"), QStringLiteral("Chart 2024-03-05-14-07.txt"));
    controller->endMeasure();
    EXPECT_FALSE(controller->isMeasureMode());
    EXPECT_EQ(sim.openInstruments(), 0);
    EXPECT_EQ(chart.measureMode, 0);
}

TEST_F(SpotMeasuring, ReadingsFillANewReferenceCellByCell)
{
    startWithReference(QStringLiteral("Maker.txt"), labReference(false), 2, 3);
    open();
    controller->createSetReference(QStringLiteral("Fresh.txt"), QStringLiteral("2"), QStringLiteral("3"));
    ASSERT_EQ(controller->currentReferenceName(), QStringLiteral("Fresh.txt"));
    chart.allMeasured.clear();

    for (int k = 0; k < 7; ++k) {
        SCOPED_TRACE(k);
        sim.pro.spectrum = rampSpectrum(0.1f + 0.1f * float(k % 6));
        ASSERT_EQ(controller->newMeasurement(), 0);
        ReferenceSet set;
        ASSERT_EQ(set.read(ref(QStringLiteral("Fresh.txt"))), 0);
        ASSERT_EQ(set.count(), 6);
        const int sample = k % 6;
        EXPECT_EQ(set.control(sample), QStringLiteral("M"));
        const SpectralData& s = set.sample(sample).spectrum;
        EXPECT_EQ(s.start, 380);
        EXPECT_EQ(s.end, 730);
        EXPECT_NEAR(s.values[0], 100.0 * (0.1 + 0.1 * (k % 6)), 1e-3);
        EXPECT_NEAR(s.values[35], 100.0 * (0.1 + 0.1 * (k % 6) + 0.35), 1e-3);
        if (k < 5) {
            // Samples not yet measured: their 400-700 nm spectra on the reading's bands.
            EXPECT_EQ(set.control(5), QStringLiteral("N"));
            EXPECT_EQ(set.sample(5).spectrum.start, 380);
            EXPECT_DOUBLE_EQ(set.sample(5).spectrum.values[0], 0.0);
            EXPECT_DOUBLE_EQ(set.sample(5).spectrum.values[2], 40.0);
        }
        EXPECT_EQ(controller->pointerIndex(), (k + 1) % 6);
        EXPECT_EQ(controller->measuredIndex(), (k + 1) % 6);
        EXPECT_EQ(chart.pointerIndexes.last(), (k + 1) % 6);
        EXPECT_EQ(chart.allMeasured.last().startsWith(QLatin1String("1|")), k >= 5);
    }
    EXPECT_TRUE(chart.allMeasured.last().endsWith(QStringLiteral("Images/Fresh.png")))
        << chart.allMeasured.last().toStdString();
    EXPECT_EQ(controller->currentReferenceName(), QStringLiteral("Fresh.txt"));
    EXPECT_EQ(job()->currentReferenceFilePath(), ref(QStringLiteral("Fresh.txt")));
    EXPECT_EQ(readFile(ref(QStringLiteral("Maker.txt"))), labReference(false));
}

TEST_F(SpotMeasuring, AMakersReferenceIsNeverWrittenReadingsGoToItsNewCopy)
{
    OMBREL_NEED_COLORCHECKER(colorChecker);
    startWithReference(QStringLiteral("ColorChecker.cie"), colorChecker);
    const QString before = sha1(readFile(ref(QStringLiteral("ColorChecker.cie"))));
    open();
    ASSERT_EQ(controller->newMeasurement(), 0);
    sim.pro.XYZ[0] = 20.0f;
    ASSERT_EQ(controller->newMeasurement(), 0);

    EXPECT_EQ(sha1(readFile(ref(QStringLiteral("ColorChecker.cie")))), before);
    const QString copy = QStringLiteral("ColorChecker_NEW.txt");
    EXPECT_EQ(controller->currentReferenceName(), copy);
    EXPECT_EQ(value("currentReference"), copy);
    EXPECT_TRUE(listedReferences().contains(copy));
    EXPECT_EQ(job()->currentReferenceFilePath(), ref(copy));
    ReferenceSet set;
    ASSERT_EQ(set.read(ref(copy)), 0);
    ASSERT_EQ(set.count(), 24);
    EXPECT_EQ(set.control(0), QStringLiteral("M"));
    EXPECT_EQ(set.control(1), QStringLiteral("M")) << "the second reading goes into the copy too";
    // The D50 white reads as L* 100; the maker's other values stay.
    EXPECT_NEAR(set.sample(0).Lab[0], 100.0, 0.01);
    EXPECT_NEAR(set.sample(0).Lab[1], 0.0, 0.01);
    EXPECT_NEAR(set.sample(0).Lab[2], 0.0, 0.01);
    EXPECT_NEAR(set.sample(2).Lab[0], 49.93, 0.01);
    EXPECT_NEAR(set.sample(2).Lab[2], -21.93, 0.01);
}

// A maker's reference naming its patches, listed column by column: each
// reading goes to the sample of the patch the pointer shows, and the copy
// the readings go into lists the samples in the chart's order, so the chart
// pairs it, numbered, as the maker's file by name.
TEST_F(SpotMeasuring, ReadingsIntoAReferenceNamingItsPatchesInAnotherOrderReachTheirPatches)
{
    OMBREL_NEED_COLORCHECKER(colorChecker);
    QList<QByteArray> lines = colorChecker.split('\n');
    const int first = int(lines.indexOf("BEGIN_DATA")) + 1;
    const QList<QByteArray> rows = lines.mid(first, 24);
    for (int k = 0; k < 24; ++k)
        lines[first + k] = rows[(k % 4) * 6 + k / 4];
    startWithReference(QStringLiteral("CC24 columns.cie"), lines.join('\n'));
    open();
    ASSERT_EQ(controller->newMeasurement(), 0);
    sim.pro.XYZ[0] = 20.0f;
    sim.pro.XYZ[1] = 20.0f;
    sim.pro.XYZ[2] = 20.0f;
    ASSERT_EQ(controller->newMeasurement(), 0);

    const QString copy = QStringLiteral("CC24 columns_NEW.txt");
    ASSERT_EQ(controller->currentReferenceName(), copy);
    ReferenceSet set;
    ASSERT_EQ(set.read(ref(copy)), 0);
    ASSERT_EQ(set.count(), 24);
    EXPECT_EQ(set.control(0), QStringLiteral("M"));
    EXPECT_EQ(set.control(1), QStringLiteral("M"));
    EXPECT_NEAR(set.sample(0).Lab[0], 100.0, 0.01) << "A1's reading";
    EXPECT_LT(set.sample(1).Lab[0], 60.0) << "A2's reading";
    EXPECT_NEAR(set.sample(2).Lab[0], 49.93, 0.01) << "A3's colour";
    EXPECT_NEAR(set.sample(6).Lab[0], 62.66, 0.01) << "B1's colour, not a reading";
    ASSERT_TRUE(job()->prepareCurrentTarget());
    const Target* model = job()->currentTargetData();
    EXPECT_NEAR(model->patch(1)->referenceLab(0), set.sample(1).Lab[0], 0.01);
    EXPECT_NEAR(model->patch(6)->referenceLab(0), 62.66, 0.01);
    EXPECT_NEAR(model->patch(18)->referenceLab(0), 96.54, 0.01);
}

TEST_F(SpotMeasuring, TheButtonOnTheInstrumentsThreadMeasuresOnceOnTheGuiThread)
{
    startWithReference(QStringLiteral("A.txt"), labReference(false), 2, 3);
    open();
    chart.measuringThread = nullptr;
    std::thread library([this] { sim.raiseI1Event(I1Family::Pro, instrument::kI1ButtonPressed); });
    library.join();
    EXPECT_EQ(controls(QStringLiteral("A.txt")).count(QStringLiteral("M")), 0) << "queued, not taken on that thread";
    ASSERT_TRUE(processEventsUntil([this] { return chart.measuringThread != nullptr; }));
    QCoreApplication::processEvents(QEventLoop::AllEvents, 100);
    EXPECT_EQ(chart.measuringThread, qApp->thread());
    EXPECT_EQ(controls(QStringLiteral("A.txt")), QStringList({"M", "N", "N", "N", "N", "N"}));
    EXPECT_EQ(controller->pointerIndex(), 1);
}

TEST_F(SpotMeasuring, AFailedReadingKeepsThePreviousOneAndSaysSo)
{
    startWithReference(QStringLiteral("A.txt"), labReference(false), 2, 3);
    open();
    ASSERT_EQ(controller->newMeasurement(), 0);
    const QByteArray stored = readFile(ref(QStringLiteral("A.txt")));
    sim.pro.triggerResult = 9;
    EXPECT_EQ(controller->newMeasurement(), 9);
    EXPECT_EQ(readFile(ref(QStringLiteral("A.txt"))), stored);
    EXPECT_EQ(controller->pointerIndex(), 1);
    ASSERT_EQ(desktop.informations.size(), 1);
    EXPECT_TRUE(desktop.informations[0].startsWith(QStringLiteral("Error|The measurement failed (instrument error 9)")));

    sim.pro.triggerResult = 0;
    controller->endMeasure();
    EXPECT_NE(controller->newMeasurement(), 0) << "no instrument open: nothing taken";
    EXPECT_EQ(readFile(ref(QStringLiteral("A.txt"))), stored);
}

TEST_F(SpotMeasuring, AReferenceListedColumnByColumnIsPutInGridOrderOnce)
{
    startWithReference(QStringLiteral("A.txt"), labReference(true), 2, 3);
    open();
    chart.referenceReversed = true;
    ASSERT_EQ(controller->newMeasurement(), 0);
    EXPECT_FALSE(chart.referenceReversed) << "the file is in grid order now";
    ASSERT_EQ(controller->newMeasurement(), 0);
    ReferenceSet set;
    ASSERT_EQ(set.read(ref(QStringLiteral("A.txt"))), 0);
    ASSERT_EQ(set.count(), 6);
    EXPECT_EQ(controls(QStringLiteral("A.txt")), QStringList({"M", "M", "N", "N", "N", "N"}));
    for (int i = 2; i < 6; ++i)
        EXPECT_NEAR(set.sample(i).Lab[0], 10.0 + i, 0.01) << "cell " << i;
}

TEST_F(SpotMeasuring, PatchColoursClassifyByHueAndChroma)
{
    const struct {
        double chroma;
        double hue;
        int primaries;
        const char* code;
    } cases[] = {
        {3, 200, 0, "GB"},  {5, 30, 0, "GB"},   {50, 92, 0, "PY"},  {50, 180, 0, "SX"}, {20, 30, 0, "SX"},
        {31, 21, 0, "PR"},  {31, 20, 0, "SX"},  {50, 355, 0, "PM"}, {50, 0.5, 0, "SX"}, {50, 340.5, 0, "PM"}, {50, 290, 5, "PB"},
        {50, 290, 6, "SX"}, {4, 290, 6, "GB"},  {30, 140, 0, "SX"}, {60, 225, 0, "PC"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(classifyPatchColour(c.chroma, c.hue, c.primaries), QLatin1String(c.code))
            << "C " << c.chroma << " h " << c.hue << " primaries " << c.primaries;
}

TEST_F(SpotMeasuring, CtrlClickClassifiesTheColorCheckersPatches)
{
    OMBREL_NEED_COLORCHECKER(colorChecker);
    startWithReference(QStringLiteral("ColorChecker.cie"), colorChecker, 4, 6, QStringLiteral("Maker"),
                       {QStringLiteral("A1=I")});
    auto ctrlClick = [&](int column, int row) {
        const int cell = row * 6 + column;
        controller->setCurrentMeasureIndex(cell, cell, column, row, 6, 4, true, false);
    };
    auto code = [&](const char* location) {
        return definitionControl(job()->currentTarget()->targetdefinition, QLatin1String(location));
    };
    const struct {
        const char* location;
        const char* code;
    } expected[] = {{"C1", "PB"}, {"C2", "PG"}, {"C3", "PR"}, {"C4", "PY"}, {"C5", "PM"}, {"C6", "PC"},
                    {"D1", "GB"}, {"D2", "GB"}, {"D3", "GB"}, {"D4", "GB"}, {"D5", "GB"}, {"D6", "GB"}};
    for (const auto& e : expected) {
        SCOPED_TRACE(e.location);
        ctrlClick(e.location[1] - '1', e.location[0] - 'A');
        EXPECT_EQ(code(e.location), QLatin1String(e.code));
    }
    ctrlClick(0, 0);
    EXPECT_EQ(code("A1"), QStringLiteral("I")) << "an ignored patch keeps its role";
    EXPECT_EQ(readFile(ref(QStringLiteral("ColorChecker.cie"))), colorChecker) << "the reference is not written";

    // With the chart's six primaries known, a colourful patch is a special one,
    // and a gray patch clicked again is a plain one.
    ASSERT_TRUE(job()->prepareCurrentTarget());
    chart.target = job()->currentTargetData();
    ctrlClick(1, 1); // B2: C* 47, hue 283
    EXPECT_EQ(code("B2"), QStringLiteral("SX"));
    ctrlClick(0, 3);
    EXPECT_EQ(code("D1"), QStringLiteral("N"));
    EXPECT_EQ(job()->currentTargetData()->patchAt(0, 3)->type(), int(patchNormal));
}

TEST_F(SpotMeasuring, AltClickIgnoresAndRestoresInACopyMadeOnce)
{
    startWithReference(QStringLiteral("A.txt"), labReference(false), 2, 3);
    auto altClick = [&] { controller->setCurrentMeasureIndex(4, 4, 1, 1, 3, 2, false, true); };
    altClick();
    EXPECT_EQ(controller->currentReferenceName(), QStringLiteral("A_trans.txt"));
    EXPECT_EQ(controls(QStringLiteral("A_trans.txt")), QStringList({"N", "N", "N", "N", "I", "N"}));
    EXPECT_EQ(definitionControl(job()->currentTarget()->targetdefinition, QStringLiteral("B2")), QStringLiteral("I"));
    EXPECT_EQ(job()->currentTargetData()->patchAt(1, 1)->type(), int(patchIgnored));
    EXPECT_EQ(job()->currentReferenceFilePath(), ref(QStringLiteral("A_trans.txt")));
    EXPECT_TRUE(listedReferences().contains(QStringLiteral("A_trans.txt")));

    altClick();
    EXPECT_EQ(controller->currentReferenceName(), QStringLiteral("A_trans.txt"));
    EXPECT_EQ(controls(QStringLiteral("A_trans.txt")), QStringList({"N", "N", "N", "N", "N", "N"}));
    EXPECT_EQ(definitionControl(job()->currentTarget()->targetdefinition, QStringLiteral("B2")), QStringLiteral("N"));
    EXPECT_EQ(job()->currentTargetData()->patchAt(1, 1)->type(), int(patchNormal));
    EXPECT_FALSE(QFileInfo::exists(ref(QStringLiteral("A_trans_trans.txt"))));
    EXPECT_EQ(readFile(ref(QStringLiteral("A.txt"))), labReference(false));
}

// Cells of the 2 x 3 chart: A1 A2 A3 / B1 B2 B3 are 0 to 5. Clicks that
// ignore (Alt) or classify (Ctrl) a patch leave the pointer where it is, so
// the next reading goes where the chart shows the pointer; ignoring the
// patch under the pointer moves the pointer on.
TEST_F(SpotMeasuring, AnAltOrCtrlClickLeavesTheReadingWhereThePointerShows)
{
    startWithReference(QStringLiteral("A.txt"), labReference(false), 2, 3);
    open();
    auto click = [&](int cell, bool ctrl, bool alt) {
        controller->setCurrentMeasureIndex(cell, cell, cell % 3, cell / 3, 3, 2, ctrl, alt);
    };
    click(1, false, false);
    EXPECT_EQ(chart.pointerIndexes.last(), 1);

    click(4, false, true);
    EXPECT_EQ(controller->pointerIndex(), 1);
    ASSERT_EQ(controller->newMeasurement(), 0);
    EXPECT_EQ(controls(QStringLiteral("A_trans.txt")), QStringList({"N", "M", "N", "N", "I", "N"}));
    EXPECT_EQ(chart.pointerIndexes.last(), 2);

    click(0, true, false);
    EXPECT_EQ(definitionControl(job()->currentTarget()->targetdefinition, QStringLiteral("A1")), QStringLiteral("GB"));
    ASSERT_EQ(controller->newMeasurement(), 0);
    EXPECT_EQ(controls(QStringLiteral("A_trans.txt")), QStringList({"N", "M", "M", "N", "I", "N"}));

    // B1 under the pointer ignored: the pointer passes over it and the
    // ignored B2 to B3.
    click(3, false, true);
    EXPECT_EQ(controller->pointerIndex(), 5);
    EXPECT_EQ(chart.pointerIndexes.last(), 5);
    ASSERT_EQ(controller->newMeasurement(), 0);
    EXPECT_EQ(controls(QStringLiteral("A_trans.txt")), QStringList({"N", "M", "M", "I", "I", "M"}));
}

TEST_F(SpotMeasuring, IgnoredCellsAreSkippedAndCountAsDone)
{
    startWithReference(QStringLiteral("Maker.txt"), labReference(false), 2, 3, QStringLiteral("Maker"),
                       {QStringLiteral("A2=I")});
    open();
    controller->createSetReference(QStringLiteral("Fresh.txt"), QStringLiteral("2"), QStringLiteral("3"));
    EXPECT_EQ(controls(QStringLiteral("Fresh.txt")), QStringList({"N", "I", "N", "N", "N", "N"}));
    chart.allMeasured.clear();
    for (int k = 0; k < 5; ++k)
        ASSERT_EQ(controller->newMeasurement(), 0);
    EXPECT_EQ(controls(QStringLiteral("Fresh.txt")), QStringList({"M", "I", "M", "M", "M", "M"}));
    EXPECT_EQ(chart.pointerIndexes.mid(chart.pointerIndexes.size() - 5), QList<int>({2, 3, 4, 5, 0}))
        << "the pointer passes over the ignored cell";
    EXPECT_TRUE(chart.allMeasured.last().startsWith(QLatin1String("1|")));
}

TEST_F(SpotMeasuring, TheChartItemAndTheInstrumentsDialogsAreSetUpForMeasuring)
{
    startWithReference(QStringLiteral("A.txt"), labReference(false), 2, 3);
    controller->setMeasureTarget();
    EXPECT_EQ(chart.calls, QStringList({"setGridMovable(false)", "setLightnessControlVisible(true)",
                                        "setRenderingIntentToLab(3)"}));

    // An instrument that asks for its measurement condition asks through the
    // desktop services, like every dialog of the program.
    sim.pro.hardwareRevision = "E";
    open();
    EXPECT_EQ(desktop.dialogs, 1);
}

// The measuring page as the user has it: the real chart item in a scene,
// registered with the controller through the program's host, showing the
// chart's own picture. Presses on its patches move the patch measured next,
// Ctrl-presses classify a patch and Alt-presses ignore it.
TEST_F(SpotMeasuring, PressesOnTheChartItemReachTheController)
{
    startWithReference(QStringLiteral("A.txt"), labReference(false), 2, 3);
    // The chart's picture where the templates keep it: 3 x 2 cells of 100 px.
    const QString picture = k4_Application::getTemplatesPath() + QStringLiteral("/Images/Chart.png");
    ASSERT_TRUE(QDir().mkpath(QFileInfo(picture).absolutePath()));
    QImage drawn(300, 200, QImage::Format_RGB32);
    for (int cell = 0; cell < 6; ++cell)
        for (int y = 0; y < 100; ++y)
            for (int x = 0; x < 100; ++x)
                drawn.setPixel((cell % 3) * 100 + x, (cell / 3) * 100 + y, qRgb(40 * cell, 200 - 30 * cell, 90));
    ASSERT_TRUE(drawn.save(picture));
    struct Removed {
        QString path;
        ~Removed() { QFile::remove(path); }
    } removed{picture};

    ombrelQtChartHost host(*controller, &desktop);
    setChartItemHost(&host);
    struct Unset {
        ~Unset() { setChartItemHost(nullptr); }
    } unset;
    registerChartViewQmlTypes();
    const QString scene = dataPath(QStringLiteral("scene.qml"));
    writeFile(scene, "import QtQuick 2.3\nimport CppImage 1.0\n"
                     "CppImageWidget { objectName: \"chartItem\"; width: 640; height: 480 }\n");
    QQuickView view;
    view.setSource(QUrl::fromLocalFile(scene));
    ASSERT_EQ(view.status(), QQuickView::Ready);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    auto* item = qobject_cast<CppImageWidget*>(view.rootObject());
    ASSERT_NE(item, nullptr);

    // goMeasureTarget, then the measure button.
    controller->refreshCurrentJob4UI();
    ASSERT_EQ(item->job(), job());
    QSignalSpy loaded(job(), &k4_JobIF::chartImageLoaded);
    auto reloaded = [&](int loads) { return processEventsUntil([&] { return loaded.count() >= loads; }); };
    controller->setMeasureTarget();
    controller->dropShot(QStringLiteral("currentImage"));
    ASSERT_TRUE(reloaded(1));
    open();
    ASSERT_TRUE(reloaded(2));
    QSignalSpy frame(&view, &QQuickWindow::frameSwapped);
    item->update();
    ASSERT_TRUE(frame.wait(5000));

    auto press = [&](int column, int row, Qt::KeyboardModifiers keys) {
        const PatchGrid* grid = job()->currentPatchGrid();
        const k4_ImagePatchGridWidget* gridView = item->gridWidget();
        const QPointF centre = (gridView->mapToItem(grid->patchCorner(unsigned(column), unsigned(row)))
                                + gridView->mapToItem(grid->patchCorner(unsigned(column + 1), unsigned(row + 1))))
            / 2;
        const int loads = loaded.count();
        QTest::mouseClick(&view, Qt::LeftButton, keys, item->mapToScene(centre).toPoint());
        return reloaded(loads + 1);
    };

    // A press on the last patch makes it the one the next reading fills.
    ASSERT_TRUE(press(2, 1, Qt::NoModifier)) << "the controller takes the press and shows the chart again";
    ASSERT_EQ(controller->newMeasurement(), 0);
    EXPECT_EQ(controls(QStringLiteral("A.txt")), QStringList({"N", "N", "N", "N", "N", "M"}));

    // Ctrl: the neutral patch A2 (L* 11, no chroma) becomes a gray-balance patch.
    ASSERT_TRUE(press(1, 0, Qt::ControlModifier));
    EXPECT_EQ(definitionControl(job()->currentTarget()->targetdefinition, QStringLiteral("A2")), QStringLiteral("GB"));

    // Alt: B1 is ignored, in a copy of the reference.
    ASSERT_TRUE(press(0, 1, Qt::AltModifier));
    EXPECT_EQ(controller->currentReferenceName(), QStringLiteral("A_trans.txt"));
    EXPECT_EQ(controls(QStringLiteral("A_trans.txt")), QStringList({"N", "N", "N", "I", "N", "M"}));
    EXPECT_EQ(job()->currentTargetData()->patchAt(0, 1)->type(), int(patchIgnored));
}

// A session of measuring writes the program's own reference files (the
// maker's reference copied to "_NEW", that copy with a patch ignored into
// "_trans", a new reference) and reads each again after every change: the
// log says nothing of header keywords those files never carry.
TEST_F(SpotMeasuring, ASessionOnItsOwnFilesLogsNoMissingHeaderKeywords)
{
    OMBREL_NEED_COLORCHECKER(colorChecker);
    startWithReference(QStringLiteral("ColorChecker.cie"), colorChecker);
    LogCapture log;
    open();
    for (int k = 0; k < 3; ++k)
        ASSERT_EQ(controller->newMeasurement(), 0);
    ASSERT_EQ(controller->currentReferenceName(), QStringLiteral("ColorChecker_NEW.txt"));
    controller->setCurrentMeasureIndex(4, 4, 4, 0, 6, 4, false, true);
    ASSERT_EQ(controller->currentReferenceName(), QStringLiteral("ColorChecker_NEW_trans.txt"));
    ASSERT_EQ(controller->newMeasurement(), 0);
    controller->createSetReference(QStringLiteral("Fresh.txt"), QStringLiteral("4"), QStringLiteral("6"));
    ASSERT_EQ(controller->currentReferenceName(), QStringLiteral("Fresh.txt"));
    for (int k = 0; k < 3; ++k)
        ASSERT_EQ(controller->newMeasurement(), 0);
    controller->dropShot(QStringLiteral("currentImage"));
    QCoreApplication::processEvents();

    const QStringList missing =
        log.lines.filter(QRegularExpression(QStringLiteral("(ORIGINATOR|DESCRIPTOR|CREATED) is missing")));
    EXPECT_TRUE(missing.isEmpty()) << missing.size() << " warnings, the first: " << missing.value(0).toStdString();
}

// Every reference spot measuring writes, in every state it writes it, passes
// the reference check: a maker's reference with a reading in its "_NEW"
// copy, that copy with a patch ignored ("_trans"), a new reference of
// nothing measured but its ignored cell, partly and fully measured, and one
// of another layout. The chart takes each, without a word to the user.
TEST_F(SpotMeasuring, TheProgramsOwnReferencesPassTheCheckInEveryStateItWritesThem)
{
    OMBREL_NEED_COLORCHECKER(colorChecker);
    startWithReference(QStringLiteral("ColorChecker.cie"), colorChecker);
    open();
    auto taken = [&](const char* state) {
        SCOPED_TRACE(state);
        const QString name = controller->currentReferenceName();
        EXPECT_EQ(desktop.errors, QStringList());
        desktop.errors.clear();
        const ReferenceProblem problem = checkReferenceText(QString::fromLatin1(readFile(ref(name))));
        EXPECT_FALSE(problem.found()) << name.toStdString() << ": " << referenceProblemText(problem, name).toStdString();
        EXPECT_EQ(job()->currentReferenceFilePath(), ref(name)) << "the chart points at it";
        EXPECT_TRUE(job()->prepareCurrentTarget()) << job()->referenceRefusal().toStdString();
    };
    ASSERT_EQ(controller->newMeasurement(), 0);
    ASSERT_EQ(controller->currentReferenceName(), QStringLiteral("ColorChecker_NEW.txt"));
    taken("a maker's reference with a reading in its copy");
    controller->setCurrentMeasureIndex(4, 4, 4, 0, 6, 4, false, true);
    ASSERT_EQ(controller->currentReferenceName(), QStringLiteral("ColorChecker_NEW_trans.txt"));
    taken("the copy with a patch ignored");

    controller->createSetReference(QStringLiteral("Fresh.txt"), QStringLiteral("4"), QStringLiteral("6"));
    ASSERT_EQ(controller->currentReferenceName(), QStringLiteral("Fresh.txt"));
    EXPECT_EQ(controls(QStringLiteral("Fresh.txt")).count(QStringLiteral("I")), 1);
    taken("a new reference, nothing measured but its ignored cell");
    for (int k = 0; k < 3; ++k) {
        sim.pro.spectrum = rampSpectrum(0.05f + 0.1f * float(k));
        ASSERT_EQ(controller->newMeasurement(), 0);
    }
    taken("a new reference partly measured");
    for (int k = 0; k < 20; ++k)
        ASSERT_EQ(controller->newMeasurement(), 0);
    ASSERT_EQ(controls(QStringLiteral("Fresh.txt")).count(QStringLiteral("N")), 0);
    taken("a new reference fully measured");

    controller->createSetReference(QStringLiteral("Small.txt"), QStringLiteral("2"), QStringLiteral("3"));
    ASSERT_EQ(controller->currentReferenceName(), QStringLiteral("Small.txt"));
    taken("a new reference of another layout");
    ASSERT_EQ(controller->newMeasurement(), 0);

    taken("that one with a reading");
}
