// The gray and colour correction panels beside quality control, through the
// program's window: a real phone JPEG turned and saved again and a 16-bit
// TIFF (camera ICC profiles) and a raw DNG (a DNG camera profile). After the
// run, once the job's corrections have rewritten the profile, and after each
// edit, every entry of both panels shows its patch as quality control does
// (its statistics row and the patch popup); an edited correction moves
// quality control's figure the way the panel's delta goes.
#include "RoadProgram.h"
#include "RoadShots.h"

#include "TestSupport.h"
#include "app/k4_Application.h"
#include "charts/Patch.h"
#include "charts/Target.h"
#include "jobs/k4_Job.h"
#include "views/CppImageWidget.h"
#include "views/k4_ImagePatchGridWidget.h"
#include "views/k4_QaColorCorrectionItem.h"
#include "views/k4_QaColorCorrections.h"

#include <QFile>
#include <QImage>
#include <QQuickItem>
#include <QTemporaryDir>
#include <QTransform>
#include <gtest/gtest.h>

#include <cmath>

namespace {

using Entries = QList<k4_QaColorCorrectionItem*>;

// The ColorChecker 24 with the controls of the program's own definition:
// the six primaries and secondaries join the colour panel.
road::Chart colorChecker24WithPrimaries()
{
    road::Chart chart = road::colorChecker24();
    if (chart.isValid())
        chart.controls = QStringList({"N", "N", "N", "N", "N", "N", "N", "N", "N", "N", "N", "N",
                                      "PB", "PG", "PR", "PY", "PM", "PC", "GBW", "GB", "GB", "GB", "GB", "GBL"});
    return chart;
}

// The ColorChecker SG with its reddest, greenest and bluest patch (by the
// camera's values) as the primaries of the colour panel.
road::Chart colorCheckerSGWithPrimaries()
{
    road::Chart chart = road::colorCheckerSG(testsupport::sharedDataPath(QStringLiteral("camera-sim")));
    if (!chart.isValid())
        return chart;
    const char* const names[3] = {"PR", "PG", "PB"};
    for (size_t channel = 0; channel < 3; ++channel) {
        int best = -1;
        double bestShare = 0;
        for (int i = 0; i < chart.controls.size(); ++i) {
            const std::array<double, 3>& v = chart.camera[size_t(i)];
            const double share = v[channel] / (v[0] + v[1] + v[2] + 1e-9);
            if (chart.controls[i] == QLatin1String("N") && share > bestShare) {
                bestShare = share;
                best = i;
            }
        }
        if (best >= 0)
            chart.controls[best] = QLatin1String(names[channel]);
    }
    return chart;
}

// The profile written again from the corrections, and quality control
// judging by it: the controller takes the rewritten profile into the chart
// (a queued call after the rewrite) and says so.
class RewriteShown {
public:
    RewriteShown(k4_QaColorCorrections& corrections, ombrelQt& controller)
        : rewrite_(QObject::connect(&corrections, &k4_QaColorCorrections::signalEditedProfilePath,
                                    [this] { rewritten_ = true; })),
          shown_(QObject::connect(&controller, &ombrelQt::hasImageProfileChanged, [this] { shown = rewritten_; }))
    {
    }
    ~RewriteShown()
    {
        QObject::disconnect(rewrite_);
        QObject::disconnect(shown_);
    }
    RewriteShown(const RewriteShown&) = delete;
    RewriteShown& operator=(const RewriteShown&) = delete;

    bool rewritten() const { return rewritten_; }
    bool shown = false;

private:
    bool rewritten_ = false;
    QMetaObject::Connection rewrite_;
    QMetaObject::Connection shown_;
};

class RoadPanels : public ::testing::Test {
protected:
    void SetUp() override
    {
        ROAD_INSTALL_CHARTS();
        const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
        program.setPictureSet(QStringLiteral("panels-") + QString::fromLatin1(test->name()).toLower());
    }

    // A job of the chart with both corrections chosen, the shot dropped on
    // it, profiled; quality control shows the profile as the job's
    // corrections rewrote it.
    void profileWithCorrections(const road::Chart& chart, const QString& shot, const QString& name)
    {
        ASSERT_TRUE(chart.isValid());
        ASSERT_TRUE(road::installChart(chart, k4_Application::getTemplatesPath()));
        ASSERT_TRUE(program.start());
        ASSERT_TRUE(program.skipIntro());
        ASSERT_TRUE(program.newJobUpToSave(chart.name, name));
        ASSERT_TRUE(program.saveAndStartProfiling());
        k4_jobExpertSettings* expert = program.controller().currentJob()->expertSettings();
        expert->applyChange(QStringLiteral("grayCorrection"), QStringLiteral("On"), false);
        expert->applyChange(QStringLiteral("primCorrection"), QStringLiteral("On"), false);
        page = program.dropShot(program.currentJobDrop(), shot);
        ASSERT_TRUE(page) << program.alertsText().toStdString();
        RewriteShown rewrite(model(), program.controller());
        ASSERT_TRUE(program.profile(page)) << program.alertsText().toStdString();
        ASSERT_TRUE(program.waitFor([&] { return rewrite.rewritten(); })) << "the corrections write the profile";
        ASSERT_TRUE(program.waitFor([&] { return rewrite.shown; })) << "quality control judges by it";
        chartItem = qobject_cast<CppImageWidget*>(program.find(page, QStringLiteral("chartItem")));
        ASSERT_TRUE(chartItem && chartItem->gridWidget());
        key = model().items(1).isEmpty() ? 3 : 1;
        ASSERT_FALSE(model().grayItems(key).isEmpty());
        ASSERT_FALSE(model().primItems(key).isEmpty());
    }

    k4_QaColorCorrections& model() { return program.controller().colorCorrections(); }
    Entries entries() { return model().grayItems(key) + model().primItems(key); }

    // Quality control's row of the entry's patch.
    const QcPatchRow* qcRow(const k4_QaColorCorrectionItem* entry)
    {
        const Target* target = program.controller().currentJob()->currentTargetData();
        const Patch* patch = target ? target->patchAt(entry->patchCol(), entry->patchRow()) : nullptr;
        if (!patch)
            return nullptr;
        for (const QcPatchRow& row : chartItem->gridWidget()->qcStatistics().patches)
            if (row.name == patch->name())
                return &row;
        return nullptr;
    }

    // Every entry of both panels against quality control's statistics row of
    // its patch, and the first of each panel against the patch popup.
    void expectPanelsShowQualityControl(const char* when)
    {
        SCOPED_TRACE(when);
        for (const k4_QaColorCorrectionItem* entry : entries()) {
            const QcPatchRow* row = qcRow(entry);
            ASSERT_TRUE(row) << entry->patchCol() << "," << entry->patchRow();
            SCOPED_TRACE(row->name.toStdString());
            const LabTriple& qc = row->measuredLab;
            EXPECT_NEAR(entry->inLab_L(), qc[0], 0.1);
            EXPECT_NEAR(entry->inLab_a(), qc[1], 0.1);
            EXPECT_NEAR(entry->inLab_b(), qc[2], 0.1);
            EXPECT_NEAR(entry->inLab_C(), std::hypot(qc[1], qc[2]), 0.1);
            if (entry->inLab_C() > 2) {
                EXPECT_NEAR(std::remainder(entry->inLab_h() - k4_QaColorCorrectionItem::hueAngle(qc[1], qc[2]), 360.0),
                            0.0, 0.1);
            }
        }
        for (const Entries& panel : {model().grayItems(key), model().primItems(key)}) {
            const k4_QaColorCorrectionItem* entry = panel.first();
            program.controller().showHoverCenteredAtPatch(entry->patchCol(), entry->patchRow());
            const QQmlPropertyMap& popup = program.controller().qaPatchInfo();
            EXPECT_EQ(popup.value(QStringLiteral("profL")).toString(), ombrelQt::oneDecimalText(entry->inLab_L()));
            EXPECT_EQ(popup.value(QStringLiteral("profA")).toString(), ombrelQt::oneDecimalText(entry->inLab_a()));
            EXPECT_EQ(popup.value(QStringLiteral("profB")).toString(), ombrelQt::oneDecimalText(entry->inLab_b()));
            EXPECT_EQ(popup.value(QStringLiteral("profC")).toString(), ombrelQt::oneDecimalText(entry->inLab_C()));
        }
    }

    // The panel of that kind opened from the tool bar.
    QQuickItem* openPanel(const char* kind)
    {
        const QString name = QLatin1String(kind);
        QQuickItem* toolBar = program.find(page, QStringLiteral("toolBar"));
        EXPECT_TRUE(program.click(program.find(toolBar, name + QStringLiteral("Button"))));
        QQuickItem* panel = program.find(page, name + QStringLiteral("Panel"));
        EXPECT_TRUE(panel && panel->isVisible());
        return panel;
    }

    // Types the new delta into a field of the panel's row (as a user does)
    // and waits for the profile to be written again.
    void typeDelta(QQuickItem* panel, int row, const char* field, double delta)
    {
        RewriteShown rewrite(model(), program.controller());
        QQuickItem* rowItem = program.find(panel, QStringLiteral("correctionRow") + QString::number(row));
        ASSERT_TRUE(rowItem);
        ASSERT_TRUE(program.click(program.find(program.find(rowItem, QLatin1String(field)), QStringLiteral("deltaInput"))));
        program.type(ombrelQt::oneDecimalText(delta));
        program.pressKey(Qt::Key_Return);
        ASSERT_TRUE(program.waitFor([&] { return rewrite.rewritten(); })) << "the profile is written again";
        ASSERT_TRUE(program.waitFor([&] { return rewrite.shown; })) << "quality control judges by it";
    }

    // Quality control's figure of the entry's patch: L*, a*, b* (0 to 2) or C* (3).
    double qcFigure(const k4_QaColorCorrectionItem* entry, int channel)
    {
        const LabTriple& lab = qcRow(entry)->measuredLab;
        return channel < 3 ? lab[size_t(channel)] : std::hypot(lab[1], lab[2]);
    }

    // Adds `step` to a correction through the panel's row; quality control's
    // figure of that channel moves at least `least` the same way, and the
    // panels show quality control again.
    void expectEditMovesQualityControl(QQuickItem* panel, const Entries& list, int row, const char* field,
                                       double step, double least)
    {
        SCOPED_TRACE(field);
        k4_QaColorCorrectionItem* entry = list[row];
        const char channelName = field[5]; // "fieldL", "fielda", "fieldb", "fieldC"
        const int channel = channelName == 'L' ? 0 : channelName == 'a' ? 1 : channelName == 'b' ? 2 : 3;
        const double delta = channel == 0 ? entry->deltaLab_L() : channel == 1 ? entry->deltaLab_a()
                           : channel == 2 ? entry->deltaLab_b() : entry->deltaLab_C();
        const double before = qcFigure(entry, channel);
        ASSERT_NO_FATAL_FAILURE(typeDelta(panel, row, field, delta + step));
        const double after = qcFigure(entry, channel);
        std::printf("panels: %s %c %.2f -> %.2f for a step of %+.1f\n", qPrintable(shotName), channelName, before,
                    after, step);
        EXPECT_GT((after - before) * (step > 0 ? 1 : -1), least) << "quality control moves the way the panel says";
        ASSERT_NO_FATAL_FAILURE(expectPanelsShowQualityControl("after the edit"));
    }

    // Both panels against quality control; then edits in them move quality
    // control's figures the way their deltas go, and the panels follow. A
    // DNG camera profile corrects through its hue and saturation map, which
    // can take a gray's cast away but cannot give a neutral gray one: its
    // gray is not pushed off the axis.
    void checkPanels(bool grayOffAxis)
    {
        ASSERT_NO_FATAL_FAILURE(expectPanelsShowQualityControl("after the run"));

        QQuickItem* colourPanel = openPanel("prim");
        program.picture(shotName + QStringLiteral("-colour-panel"));
        ASSERT_NO_FATAL_FAILURE(expectEditMovesQualityControl(colourPanel, model().primItems(key), 0, "fieldL", 4.0, 1.0));
        ASSERT_NO_FATAL_FAILURE(expectEditMovesQualityControl(colourPanel, model().primItems(key), 0, "fieldC", -5.0, 1.0));
        program.picture(shotName + QStringLiteral("-colour-edited"));

        if (!grayOffAxis)
            return;
        QQuickItem* grayPanel = openPanel("gray");
        // The gray correction keeps to the neutral axis (its chroma range):
        // how far it moves a gray depends on the gray, not its direction. The
        // second gray from the dark end: a row the panel shows unscrolled.
        ASSERT_NO_FATAL_FAILURE(expectEditMovesQualityControl(grayPanel, model().grayItems(key), 1, "fieldb", 3.0, 0.2));
        program.picture(shotName + QStringLiteral("-gray-edited"));
    }

    QTemporaryDir dir;
    road::Program program;
    QQuickItem* page = nullptr;
    CppImageWidget* chartItem = nullptr;
    int key = 1;
    QString shotName;
};

TEST_F(RoadPanels, RealPhoneJpegTurnedToACameraIccProfile)
{
    const QImage photograph(testsupport::sharedDataPath(QStringLiteral("real-charts/jarrelscy_IMG_20140613_203500.jpg")));
    ASSERT_FALSE(photograph.isNull());
    const QString shot = dir.filePath(QStringLiteral("jarrelscy_203500_turned.jpg"));
    ASSERT_TRUE(photograph.transformed(QTransform().rotate(-90)).save(shot, "JPEG", 97));
    ASSERT_NO_FATAL_FAILURE(profileWithCorrections(colorChecker24WithPrimaries(), shot, QStringLiteral("Phone")));
    shotName = QStringLiteral("jpeg");
    checkPanels(true);
}

TEST_F(RoadPanels, TiffToACameraIccProfile)
{
    const road::Chart chart = colorChecker24WithPrimaries();
    const QString shot = dir.filePath(QStringLiteral("Studio 24.tif"));
    ASSERT_TRUE(road::writeTiff16(shot, chart, road::Placement()));
    ASSERT_NO_FATAL_FAILURE(profileWithCorrections(chart, shot, QStringLiteral("Studio")));
    shotName = QStringLiteral("tiff");
    checkPanels(true);
}

TEST_F(RoadPanels, RawDngToADngCameraProfile)
{
    OMBREL_NEED_TOOL(dcraw, "dcraw_emu", "libraw-bin");
    const road::Chart chart = colorCheckerSGWithPrimaries();
    const QString shot = dir.filePath(QStringLiteral("Raw SG.dng"));
    ASSERT_TRUE(road::writeDng(shot, chart, road::Placement()));
    ASSERT_NO_FATAL_FAILURE(profileWithCorrections(chart, shot, QStringLiteral("Raw")));
    shotName = QStringLiteral("raw");
    checkPanels(false);
}

} // namespace
