// The spectrophotometer driver against the scripted instrument library: the
// search order, the option sequence, result codes, readings, and the hand-over
// of button events from the library's thread to the GUI thread.
#include "charts/InstrumentBackendSimulated.h"
#include "charts/Measure.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>
#include <gtest/gtest.h>
#include <lcms2.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <string>
#include <thread>
#include <vector>

using namespace instrument;

namespace {

std::vector<float> rampSpectrum(size_t n)
{
    std::vector<float> v(n);
    for (size_t i = 0; i < n; ++i)
        v[i] = 0.05f + 0.02f * static_cast<float>(i % 40);
    return v;
}

// The value set last for an option key, from the call log.
std::string lastOption(const std::vector<std::string>& calls, const std::string& prefix)
{
    std::string value;
    for (const std::string& c : calls)
        if (c.rfind(prefix, 0) == 0)
            value = c.substr(prefix.size());
    return value;
}

// Processes queued events until done() holds or five seconds pass.
bool processEventsUntil(const std::function<bool()>& done)
{
    QElapsedTimer timer;
    timer.start();
    while (!done() && timer.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    return done();
}

class MeasureTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m = Measure::instance();
        m->closeDevice();
        m->setInstrumentLibrary(&sim);
        Measure::Dialogs dialogs;
        dialogs.chooseCondition = [this](const QString& text, const QStringList& buttons) {
            conditionTexts.push_back(text);
            conditionButtons = buttons;
            return answer;
        };
        dialogs.inform = [this](const QString& title, const QString& text) {
            ++infoBoxes;
            infoTitle = title;
            infoText = text;
        };
        m->setDialogs(dialogs);
        m->setNewMeasurementHandler([this] {
            ++requests;
            onGuiThread = onGuiThread && QThread::currentThread() == qApp->thread();
            lastMeasureCode = m->measure();
            return lastMeasureCode;
        });
    }

    void TearDown() override
    {
        m->closeDevice();
        QCoreApplication::processEvents();
        m->setNewMeasurementHandler({});
        m->setDialogs({});
        m->setInstrumentLibrary(nullptr);
    }

    Measure* m = nullptr;
    InstrumentBackendSimulated sim;
    int answer = 0;
    std::vector<QString> conditionTexts;
    QStringList conditionButtons;
    int infoBoxes = 0;
    QString infoTitle;
    QString infoText;
    int requests = 0;
    bool onGuiThread = true;
    int lastMeasureCode = 12345;
};

TEST_F(MeasureTest, DefaultLibraryFindsNoInstrument)
{
    m->setInstrumentLibrary(nullptr);
    int result = 0;
    EXPECT_EQ(m->initDevice(Measure::kI1Pro, false, &result), Measure::kNotFound);
    EXPECT_EQ(result, Measure::kNotFound);
    EXPECT_FALSE(m->calibrated());
    EXPECT_EQ(infoBoxes, 0);
    EXPECT_TRUE(conditionTexts.empty());
    EXPECT_EQ(m->measure(), Measure::kNoReading);
}

TEST_F(MeasureTest, SearchTriesEveryKindInOrderAndFindsNone)
{
    int result = 0;
    EXPECT_EQ(m->initDevice(Measure::kI1Pro, false, &result), Measure::kNotFound);
    EXPECT_EQ(result, Measure::kNotFound);
    EXPECT_EQ(m->deviceKind(), Measure::kMyiro);
    const std::vector<std::string> expected = {"i1Pro.getDevices", "i1Pro3.getDevices",
                                               "fdx.getPortList"};
    EXPECT_EQ(sim.calls(), expected);
    m->closeDevice();
    EXPECT_EQ(sim.calls(), expected) << "nothing to disconnect after a failed search";
    EXPECT_EQ(m->initDevice(Measure::kNoDevice, false, &result), Measure::kNotFound);
}

TEST_F(MeasureTest, I1ProOpensCalibratesAndReads)
{
    sim.pro.present = true;
    sim.pro.spectrum = rampSpectrum(36);
    sim.pro.XYZ[0] = 41.24f;
    sim.pro.XYZ[1] = 35.02f;
    sim.pro.XYZ[2] = 12.7f;

    int result = -99;
    ASSERT_EQ(m->initDevice(Measure::kI1Pro, false, &result), 0);
    EXPECT_EQ(result, 0);
    EXPECT_EQ(m->deviceKind(), Measure::kI1Pro);
    EXPECT_TRUE(m->calibrated());
    EXPECT_TRUE(conditionTexts.empty()) << "only revision E asks for a condition";
    EXPECT_EQ(infoBoxes, 1);
    EXPECT_EQ(infoTitle, QStringLiteral("Measure"));
    EXPECT_EQ(infoText,
              QStringLiteral("Please use the measure button on the side of the instrument to measure!"));
    const std::vector<std::string> opening = {
        "i1Pro.getDevices",
        "i1Pro.open",
        "i1Pro.get HWRevision",
        "i1Pro.set MeasurementMode=ReflectanceSpot",
        "i1Pro.set Colorimetric.Illumination=D50",
        "i1Pro.set ColorSpaceDescription.Type=CIEXYZ",
        "i1Pro.register",
        "i1Pro.calibrate"};
    EXPECT_EQ(sim.calls(), opening);

    ASSERT_EQ(m->measure(), 0);
    const MeasurementRecord& r = m->reading();
    EXPECT_EQ(r.spectrum.start, 380);
    EXPECT_EQ(r.spectrum.end, 730);
    EXPECT_EQ(r.spectrum.step, 10);
    for (int i = 0; i < kSpectralValueCount; ++i) {
        SCOPED_TRACE(i);
        const double expected = i < 36 ? sim.pro.spectrum[i] * 100.0 : 0.0;
        EXPECT_NEAR(r.spectrum.values[i], expected, 1e-4);
    }
    EXPECT_FLOAT_EQ(r.XYZ[0], 41.24f);
    EXPECT_FLOAT_EQ(r.XYZ[1], 35.02f);
    EXPECT_FLOAT_EQ(r.XYZ[2], 12.7f);
    // Lab against lcms2, given the white on the 0..1 scale explicitly.
    const cmsCIEXYZ white = {0.96422, 1.0, 0.82521};
    const cmsCIEXYZ xyz = {r.XYZ[0] / 100.0, r.XYZ[1] / 100.0, r.XYZ[2] / 100.0};
    cmsCIELab lab;
    cmsXYZ2Lab(&white, &lab, &xyz);
    EXPECT_NEAR(r.Lab[0], lab.L, 2e-3);
    EXPECT_NEAR(r.Lab[1], lab.a, 2e-3);
    EXPECT_NEAR(r.Lab[2], lab.b, 2e-3);

    const std::vector<std::string> calls = sim.calls();
    const std::vector<std::string> reading(calls.begin() + static_cast<long>(opening.size()), calls.end());
    const std::vector<std::string> expectedReading = {
        "i1Pro.set MeasurementMode=ReflectanceSpot", "i1Pro.trigger", "i1Pro.getSpectrum",
        "i1Pro.getTriStimulus"};
    EXPECT_EQ(reading, expectedReading);

    // Every initialisation calibrates again.
    ASSERT_EQ(m->initDevice(Measure::kI1Pro, false, &result), 0);
    const std::vector<std::string> after = sim.calls();
    EXPECT_EQ(std::count(after.begin(), after.end(), std::string("i1Pro.calibrate")), 2);
    EXPECT_EQ(infoBoxes, 2);

    m->closeDevice();
    const std::vector<std::string> closed = sim.calls();
    EXPECT_EQ(closed[closed.size() - 2], "i1Pro.close");
    EXPECT_EQ(closed.back(), "i1Pro.unregister");
    EXPECT_EQ(m->deviceKind(), Measure::kNoDevice);
    EXPECT_FALSE(m->calibrated());
}

TEST_F(MeasureTest, ConditionDialogsChooseConditionAndOptions)
{
    struct Case {
        const char* name;
        int kind;
        const char* revision;
        std::vector<int> answers; // one initialisation per answer; -1 closes the dialog
        int condition;
        const char* resultIndexKey; // empty: none set
        const char* mode;
    };
    const std::vector<Case> cases = {
        {"i1Pro E, M2", Measure::kI1Pro, "E01", {0}, Measure::kM2, "M2", "DualReflectanceSpot"},
        {"i1Pro E, M0", Measure::kI1Pro, "E01", {2}, Measure::kM0, "M0", "DualReflectanceSpot"},
        {"i1Pro E, closed after M1", Measure::kI1Pro, "E01", {1, -1}, Measure::kM1, "M1",
         "DualReflectanceSpot"},
        {"i1Pro3, M3", Measure::kI1Pro3, "", {0}, Measure::kM3, "M3", "ReflectanceM3Spot"},
        {"i1Pro3, M1", Measure::kI1Pro3, "", {2}, Measure::kM1, "M1", "ReflectanceSpot"},
        {"i1Pro3, closed after M0", Measure::kI1Pro3, "", {3, -1}, Measure::kM0, "M0",
         "ReflectanceSpot"},
        {"Myiro-1, M1", Measure::kMyiro, "", {1}, Measure::kM1, "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        InstrumentBackendSimulated fresh;
        m->setInstrumentLibrary(&fresh);
        SimulatedI1& i1 = c.kind == Measure::kI1Pro ? fresh.pro : fresh.pro3;
        i1.present = c.kind != Measure::kMyiro;
        i1.hardwareRevision = c.revision;
        fresh.fdx.present = c.kind == Measure::kMyiro;
        const char* family = c.kind == Measure::kI1Pro ? "i1Pro" : "i1Pro3";
        for (int a : c.answers) {
            answer = a;
            int result = -99;
            ASSERT_EQ(m->initDevice(Measure::kI1Pro, false, &result), 0);
            EXPECT_EQ(m->deviceKind(), c.kind);
            m->closeDevice();
        }
        EXPECT_EQ(m->condition(), c.condition);
        const std::vector<std::string> calls = fresh.calls();
        if (*c.resultIndexKey) {
            EXPECT_EQ(lastOption(calls, std::string(family) + ".set ResultIndexKey="), c.resultIndexKey);
            EXPECT_EQ(lastOption(calls, std::string(family) + ".set MeasurementMode="), c.mode);
        }
        m->setInstrumentLibrary(&sim);
    }
    EXPECT_EQ(conditionButtons, QStringList({"M2", "M1", "M0"}));
    EXPECT_EQ(conditionTexts.back(),
              QStringLiteral("Please put the Myiro-1 on its calibration plate and select an "
                             "illumination standard"));
}

TEST_F(MeasureTest, InitialisationResultCodes)
{
    struct Case {
        const char* name;
        std::function<void(InstrumentBackendSimulated&)> script;
        int code;
        int kind;
    };
    const std::vector<Case> cases = {
        {"i1Pro open answers 20", [](auto& s) { s.pro.present = true; s.pro.openResult = 20; }, 0,
         Measure::kI1Pro},
        {"i1Pro does not open, nothing else", [](auto& s) { s.pro.present = true; s.pro.openResult = 5; },
         Measure::kNotFound, Measure::kMyiro},
        {"i1Pro calibration fails", [](auto& s) { s.pro.present = true; s.pro.calibrateResult = 7; }, 7,
         Measure::kI1Pro},
        {"i1Pro refuses D50, Myiro-1 takes over",
         [](auto& s) {
             s.pro.present = true;
             s.pro.setOptionResults["Colorimetric.Illumination"] = 9;
             s.fdx.present = true;
         },
         0, Measure::kMyiro},
        {"i1Pro3 search result non-zero",
         [](auto& s) { s.pro3.present = true; s.pro3.getDevicesResult = 3; }, Measure::kNotFound,
         Measure::kMyiro},
        {"i1Pro3 calibration fails", [](auto& s) { s.pro3.present = true; s.pro3.calibrateResult = 31; },
         31, Measure::kI1Pro3},
        {"Myiro-1 already connected",
         [](auto& s) { s.fdx.present = true; s.fdx.connectResult = kFdxAlreadyConnected; }, 0,
         Measure::kMyiro},
        {"Myiro-1 does not connect", [](auto& s) { s.fdx.present = true; s.fdx.connectResult = -7; },
         Measure::kNotFound, Measure::kMyiro},
        {"Myiro-1 off the calibration plate",
         [](auto& s) { s.fdx.present = true; s.fdx.calibrationResult = kFdxNotOnCalibrationPlate; },
         Measure::kNotOnCalibrationPlate, Measure::kMyiro},
        {"Myiro-1 calibration fails", [](auto& s) { s.fdx.present = true; s.fdx.calibrationResult = -42; },
         -42, Measure::kMyiro},
        {"Myiro-1 set calibration fails",
         [](auto& s) { s.fdx.present = true; s.fdx.setCalibrationResult = 11; }, 11, Measure::kMyiro},
        {"Myiro-1 condition refused", [](auto& s) { s.fdx.present = true; s.fdx.setConditionResult = 12; },
         12, Measure::kMyiro},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        InstrumentBackendSimulated fresh;
        c.script(fresh);
        m->setInstrumentLibrary(&fresh);
        int result = -99;
        EXPECT_EQ(m->initDevice(Measure::kI1Pro, false, &result), c.code);
        EXPECT_EQ(result, c.code);
        EXPECT_EQ(m->deviceKind(), c.kind);
        EXPECT_LE(fresh.openInstruments(), 1) << "a kind that failed is closed before the next";
        m->closeDevice();
        EXPECT_EQ(fresh.openInstruments(), 0) << "closing leaves nothing open";
        m->setInstrumentLibrary(&sim);
    }
}

TEST_F(MeasureTest, FailedReadingReturnsTheCodeAndKeepsTheReading)
{
    struct Case {
        const char* name;
        std::function<void(SimulatedI1&)> fail;
        int code;
        bool spectrumKept; // the spectrum comes before the tristimulus call
    };
    const std::vector<Case> cases = {
        {"mode refused", [](auto& s) { s.setOptionResults["MeasurementMode"] = 8; }, 8, true},
        {"trigger fails", [](auto& s) { s.triggerResult = 12; }, 12, true},
        {"spectrum fails", [](auto& s) { s.spectrumResult = 13; }, 13, true},
        {"tristimulus fails", [](auto& s) { s.triStimulusResult = 14; }, 14, false},
    };
    sim.pro3.present = true;
    sim.pro3.spectrum = rampSpectrum(36);
    sim.pro3.XYZ[1] = 20.0f;
    ASSERT_EQ(m->initDevice(Measure::kI1Pro3, false, nullptr), 0);
    ASSERT_EQ(m->measure(), 0);
    const MeasurementRecord before = m->reading();
    // A reading that would differ everywhere.
    sim.pro3.spectrum.assign(36, 0.9f);
    sim.pro3.XYZ[1] = 70.0f;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SimulatedI1 script = sim.pro3;
        c.fail(sim.pro3);
        EXPECT_EQ(m->measure(), c.code);
        const MeasurementRecord& r = m->reading();
        EXPECT_EQ(std::memcmp(r.XYZ, before.XYZ, sizeof r.XYZ), 0);
        EXPECT_EQ(std::memcmp(r.Lab, before.Lab, sizeof r.Lab), 0);
        EXPECT_EQ(std::memcmp(&r.spectrum, &before.spectrum, sizeof r.spectrum) == 0, c.spectrumKept);
        sim.pro3 = script;
    }
}

TEST_F(MeasureTest, MeasureWithoutOpenInstrumentIsAnError)
{
    struct Case {
        const char* name;
        std::function<void()> arrange;
    };
    sim.pro.present = true;
    sim.pro.spectrum = rampSpectrum(36);
    const std::vector<Case> cases = {
        {"never opened", [] {}},
        {"search found nothing", [this] {
             InstrumentBackendSimulated none;
             m->setInstrumentLibrary(&none);
             m->initDevice(Measure::kI1Pro, false, nullptr);
             m->setInstrumentLibrary(&sim);
         }},
        {"closed after a reading", [this] {
             ASSERT_EQ(m->initDevice(Measure::kI1Pro, false, nullptr), 0);
             ASSERT_EQ(m->measure(), 0);
             m->closeDevice();
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.arrange();
        const size_t callsBefore = sim.calls().size();
        EXPECT_EQ(m->measure(), Measure::kNoReading);
        EXPECT_EQ(sim.calls().size(), callsBefore) << "no instrument call without an instrument";
    }
}

TEST_F(MeasureTest, OverlongSpectrumIsCutToTheReadingsBands)
{
    struct Case {
        const char* name;
        int kind;
    };
    for (const Case& c : {Case{"i1Pro3", Measure::kI1Pro3}, Case{"Myiro-1", Measure::kMyiro}}) {
        SCOPED_TRACE(c.name);
        InstrumentBackendSimulated fresh;
        fresh.pro3.present = c.kind == Measure::kI1Pro3;
        fresh.pro3.spectrum.assign(500, 0.5f);
        fresh.fdx.present = c.kind == Measure::kMyiro;
        fresh.fdx.spectrum.assign(500, 0.5f);
        m->setInstrumentLibrary(&fresh);
        ASSERT_EQ(m->initDevice(Measure::kI1Pro, false, nullptr), 0);
        if (c.kind == Measure::kMyiro) {
            fresh.raiseFdxEvent(kFdxMeasureComplete, 1, 0);
            fresh.raiseFdxEvent(kFdxButtonPressed, 1, 0);
        }
        ASSERT_EQ(m->measure(), 0);
        const SpectralData& s = m->reading().spectrum;
        EXPECT_EQ(s.end, 730);
        for (int i = 0; i < kSpectralValueCount; ++i)
            ASSERT_EQ(s.values[i], i < 36 ? 50.0 : 0.0) << i;
        m->closeDevice();
        QCoreApplication::processEvents();
        m->setInstrumentLibrary(&sim);
    }
}

TEST_F(MeasureTest, ButtonFromLibraryThreadRequestsOneReadingOnGuiThread)
{
    sim.pro.present = true;
    sim.pro.spectrum = rampSpectrum(36);
    sim.pro.XYZ[1] = 50.0f;
    ASSERT_EQ(m->initDevice(Measure::kI1Pro, false, nullptr), 0);

    bool raised = false;
    std::thread library([&] {
        raised = sim.raiseI1Event(I1Family::Pro, 2) && sim.raiseI1Event(I1Family::Pro, kI1ButtonPressed);
    });
    library.join();
    ASSERT_TRUE(raised);
    EXPECT_EQ(requests, 0) << "the request is queued, not run on the library's thread";
    ASSERT_TRUE(processEventsUntil([this] { return requests > 0; }));
    QCoreApplication::processEvents();
    EXPECT_EQ(requests, 1);
    EXPECT_TRUE(onGuiThread);
    EXPECT_EQ(lastMeasureCode, 0);
    EXPECT_FLOAT_EQ(m->reading().XYZ[1], 50.0f);

    // After closing, the library has no handler left to call.
    m->closeDevice();
    EXPECT_FALSE(sim.raiseI1Event(I1Family::Pro, kI1ButtonPressed));
}

TEST_F(MeasureTest, MyiroEventsHandOverOnlyCompletedMeasurements)
{
    sim.fdx.present = true;
    sim.fdx.spectrum = rampSpectrum(36);
    sim.fdx.XYZ[0] = 30.0f;
    sim.fdx.XYZ[1] = 31.0f;
    sim.fdx.XYZ[2] = 32.0f;
    answer = 0; // M2
    ASSERT_EQ(m->initDevice(Measure::kI1Pro, false, nullptr), 0);
    ASSERT_EQ(m->deviceKind(), Measure::kMyiro);

    auto fromLibrary = [this](std::vector<int> events) {
        std::thread library([this, events] {
            for (int e : events)
                sim.raiseFdxEvent(e, 1, 0);
        });
        library.join();
    };

    // A failed measurement and its button press ask for nothing.
    fromLibrary({kFdxMeasureFailed, kFdxButtonPressed});
    QCoreApplication::processEvents();
    EXPECT_EQ(requests, 0);

    fromLibrary({kFdxMeasureComplete, kFdxButtonPressed});
    ASSERT_TRUE(processEventsUntil([this] { return requests > 0; }));
    QCoreApplication::processEvents();
    EXPECT_EQ(requests, 1);
    EXPECT_TRUE(onGuiThread);
    ASSERT_EQ(lastMeasureCode, 0);
    EXPECT_FLOAT_EQ(m->reading().XYZ[2], 32.0f);
    EXPECT_NEAR(m->reading().spectrum.values[3], sim.fdx.spectrum[3] * 100.0, 1e-4);
    // Condition index 2 for M2; data kinds spectrum, spectrum, XYZ.
    const std::vector<std::pair<int32_t, int32_t>> expectedRequests = {{2, 10}, {2, 10}, {2, 4}};
    EXPECT_EQ(sim.fdxRequests(), expectedRequests);

    // The press that follows a failure after a consumed reading asks for nothing.
    fromLibrary({kFdxMeasureFailed, kFdxButtonPressed});
    QCoreApplication::processEvents();
    EXPECT_EQ(requests, 1);
}

TEST_F(MeasureTest, MyiroWithoutDataIsAnError)
{
    struct Case {
        const char* name;
        std::function<void(SimulatedFdx&)> script;
        int code;
    };
    const std::vector<Case> cases = {
        {"no data", [](auto& s) { s.countResult = kFdxNoData; }, Measure::kNoReading},
        {"count fails", [](auto& s) { s.countResult = 17; }, 17},
        {"count 0", [](auto& s) { s.dataCount = 0; }, Measure::kNoReading},
        {"spectrum fails", [](auto& s) { s.spectrumResult = 18; }, 18},
        {"XYZ fails", [](auto& s) { s.xyzResult = 19; }, 19},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        InstrumentBackendSimulated fresh;
        fresh.fdx.present = true;
        fresh.fdx.spectrum = rampSpectrum(36);
        c.script(fresh.fdx);
        m->setInstrumentLibrary(&fresh);
        ASSERT_EQ(m->initDevice(Measure::kMyiro, false, nullptr), 0);
        fresh.raiseFdxEvent(kFdxMeasureComplete, 1, 0);
        fresh.raiseFdxEvent(kFdxButtonPressed, 1, 0);
        EXPECT_EQ(m->measure(), c.code);
        m->closeDevice();
        QCoreApplication::processEvents();
        m->setInstrumentLibrary(&sim);
    }
}

} // namespace
