#include "views/k4_ChartViewJob.h"

#include "jobs/RawImage.h"
#include "jobs/k4_JobIF.h"
#include "jobs/k4_jobExpertSettings.h"

Target* k4_ChartViewJob::currentTargetData() { return job_->currentTargetData(); }
PatchGrid* k4_ChartViewJob::currentPatchGrid() { return job_->currentPatchGrid(); }
int k4_ChartViewJob::currentTargetPatchCount() const { return job_->currentTargetSummary().patches; }
const RawImageIF* k4_ChartViewJob::chartRawImage() const { return job_->chartRawImage(); }
const RawImageIF* k4_ChartViewJob::c1TifRawImage() const { return job_->c1TifRawImage(); }
QString k4_ChartViewJob::chartImagePath() const { return job_->chartImagePath(-1); }
QStringList k4_ChartViewJob::chartImageFileNames() const { return job_->chartImageFileNames(); }
QList<ExifInfo> k4_ChartViewJob::exifInfos() const { return job_->exifInfos().toList(); }
QString k4_ChartViewJob::cameraName() const { return job_->cameraName(); }
QString k4_ChartViewJob::profileName() const { return job_->profileName(); }
QString k4_ChartViewJob::profileKindName() const { return job_->profileKindName(); }
bool k4_ChartViewJob::allShotsRaw() const { return job_->allShotsRaw(); }
bool k4_ChartViewJob::allShotsHaveTransferFunction() const { return job_->allShotsHaveTransferFunction(); }
bool k4_ChartViewJob::isC1InsteadOfDCP() const { return job_->isC1InsteadOfDCP(); }
const k4_jobExpertSettingsIF* k4_ChartViewJob::expertSettings() const { return job_->expertSettings(); }
const Spectrum* k4_ChartViewJob::illuminantSpectrum() const { return job_->illuminantSpectrum(); }
tSRO_BezierLut* k4_ChartViewJob::filmCurveLut() { return job_->filmCurveLut(); }
tSRO_Spline1* k4_ChartViewJob::filmCurveSpline() { return job_->filmCurveSpline(); }

void k4_ChartViewJob::setFilmCurve(const tSRO_BezierLut& lut, const tSRO_Spline1& spline)
{
    job_->setFilmCurveLut(lut);
    job_->setFilmCurveSpline(spline);
}

bool k4_ChartViewJob::hasFilmCurve(const QString& name) { return job_->hasFilmCurve(name); }
bool k4_ChartViewJob::saveFilmCurve(const tSRO_ColorCurve& curve, const QString& name)
{
    return job_->saveFilmCurve(curve, name);
}
int k4_ChartViewJob::loadTargetData(bool reversed) { return job_->loadTargetData(reversed); }
bool k4_ChartViewJob::saveGridTagFile(int rotation) { return job_->saveGridTagFile(rotation); }
bool k4_ChartViewJob::normalizeValues(double* values, int count) const
{
    return job_->normalizeValues(values, count);
}
