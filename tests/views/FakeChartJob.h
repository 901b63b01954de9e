#pragma once
// A job that hands the chart views its chart, grid and shot and records what
// they ask of it. Shared by the chart-view tests and benchmark.

#include "views/k4_ChartViewJobIF.h"

#include "charts/PatchGrid.h"
#include "charts/Target.h"
#include "framework/tSRO_BezierLut.h"
#include "framework/tSRO_ColorCurve.h"
#include "framework/tSRO_Spline1.h"
#include "jobs/RawImage.h"
#include "jobs/k4_jobExpertSettings.h"

#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

// The job as the views see it; every request is recorded.
class FakeChartJob : public k4_ChartViewJobIF {
public:
    Target target;
    PatchGrid grid;
    std::unique_ptr<RawImage> chart;
    std::unique_ptr<RawImage> captureOne;
    QString chartPath = QStringLiteral("/shots/chart.tif");
    k4_jobExpertSettings expert;
    bool allRaw = false;
    bool allTransfer = false;
    bool c1 = false;
    int patchCount = -1; // -1: the target's own count
    std::unique_ptr<tSRO_BezierLut> lut;
    std::unique_ptr<tSRO_Spline1> spline;
    bool storedFilmCurve = false;

    std::vector<bool> loadedOrders; // the reversed flag of every reload
    std::function<void(bool reversed)> onLoadTargetData;
    std::vector<int> savedTagFileRotations;
    std::vector<tSRO_ColorCurve> savedFilmCurves;
    int filmCurvesSet = 0;

    FakeChartJob() { expert.setDefaults(); }

    Target* currentTargetData() override { return &target; }
    PatchGrid* currentPatchGrid() override { return &grid; }
    int currentTargetPatchCount() const override { return patchCount >= 0 ? patchCount : target.patchCount(); }
    const RawImageIF* chartRawImage() const override { return chart.get(); }
    const RawImageIF* c1TifRawImage() const override { return captureOne.get(); }
    QString chartImagePath() const override { return chartPath; }
    QStringList chartImageFileNames() const override { return {QStringLiteral("chart.tif")}; }
    QList<ExifInfo> exifInfos() const override { return {ExifInfo()}; }
    QString cameraName() const override { return QStringLiteral("Test Camera"); }
    QString profileName() const override { return QStringLiteral("Test Profile"); }
    QString profileKindName() const override { return QStringLiteral("ICC"); }
    bool allShotsRaw() const override { return allRaw; }
    bool allShotsHaveTransferFunction() const override { return allTransfer; }
    bool isC1InsteadOfDCP() const override { return c1; }
    const k4_jobExpertSettingsIF* expertSettings() const override { return &expert; }
    const Spectrum* illuminantSpectrum() const override { return nullptr; }
    tSRO_BezierLut* filmCurveLut() override { return lut.get(); }
    tSRO_Spline1* filmCurveSpline() override { return spline.get(); }
    void setFilmCurve(const tSRO_BezierLut& l, const tSRO_Spline1& s) override
    {
        lut = std::make_unique<tSRO_BezierLut>(l);
        spline = std::make_unique<tSRO_Spline1>(s);
        ++filmCurvesSet;
    }
    bool hasFilmCurve(const QString&) override { return storedFilmCurve; }
    bool saveFilmCurve(const tSRO_ColorCurve& curve, const QString&) override
    {
        savedFilmCurves.push_back(curve);
        return true;
    }
    int loadTargetData(bool reversed) override
    {
        loadedOrders.push_back(reversed);
        if (onLoadTargetData)
            onLoadTargetData(reversed);
        return 0;
    }
    bool saveGridTagFile(int rotation) override
    {
        savedTagFileRotations.push_back(rotation);
        return true;
    }
    bool normalizeValues(double*, int) const override { return false; }
};
