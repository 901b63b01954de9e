#pragma once
// The chart views' side of a job object: what they read and ask of the
// job's current chart, handed on to the job. The chart item makes one for
// the job it binds and gives it to its views.

#include "views/k4_ChartViewJobIF.h"

class k4_JobIF;

class k4_ChartViewJob : public k4_ChartViewJobIF {
public:
    // Not owned; it must outlive this adapter.
    explicit k4_ChartViewJob(k4_JobIF* job) : job_(job) {}

    k4_JobIF* job() const { return job_; }

    Target* currentTargetData() override;
    PatchGrid* currentPatchGrid() override;
    int currentTargetPatchCount() const override;
    const RawImageIF* chartRawImage() const override;
    const RawImageIF* c1TifRawImage() const override;
    QString chartImagePath() const override;
    QStringList chartImageFileNames() const override;
    QList<ExifInfo> exifInfos() const override;
    QString cameraName() const override;
    QString profileName() const override;
    QString profileKindName() const override;
    bool allShotsRaw() const override;
    bool allShotsHaveTransferFunction() const override;
    bool isC1InsteadOfDCP() const override;
    const k4_jobExpertSettingsIF* expertSettings() const override;
    const Spectrum* illuminantSpectrum() const override;
    tSRO_BezierLut* filmCurveLut() override;
    tSRO_Spline1* filmCurveSpline() override;
    void setFilmCurve(const tSRO_BezierLut& lut, const tSRO_Spline1& spline) override;
    bool hasFilmCurve(const QString& name) override;
    bool saveFilmCurve(const tSRO_ColorCurve& curve, const QString& name) override;
    int loadTargetData(bool reversed) override;
    bool saveGridTagFile(int rotation) override;
    bool normalizeValues(double* values, int count) const override;

private:
    k4_JobIF* job_;
};
