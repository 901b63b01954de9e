#pragma once
// What the profile run, the quality control and the chart views read of a
// job's expert settings: the effective text of each setting and the codes the
// engine and the views expect. The text getters give "" for a setting the
// object holds no item for; the decoders then give their fallback code.

#include <QString>

class k4_jobExpertSettingsIF {
public:
    virtual ~k4_jobExpertSettingsIF() = default;

    virtual QString profileTypeCamera() const = 0;
    virtual QString profileTypeC1() const = 0;
    virtual QString profileTypeICC() const = 0;
    virtual QString profileOptimization() const = 0;
    virtual QString qualityControl() const = 0;
    // Quality-control method (eQualityControl) of `text`, or of the job's own
    // setting when `text` is empty.
    virtual int qualityControlCode(const QString& text = QString()) const = 0;
    virtual QString grayCorrection() const = 0;
    virtual QString primCorrection() const = 0;
    virtual QString shading() const = 0;
    virtual QString batchMode() const = 0;
    virtual QString illuminantCamera() const = 0;
    virtual QString illuminantICC() const = 0;
    virtual QString exposureOffset() const = 0;
    virtual QString whitePoint() const = 0;
    virtual QString connectionSpace() const = 0;
    virtual QString grayWeight() const = 0;
    virtual QString observer() const = 0;
    virtual bool stateFlag() const = 0;

    virtual int cameraProfileTypeCode() const = 0;
    virtual int c1ProfileTypeCode() const = 0;
    virtual bool isC1Type7or8() const = 0;
    virtual bool isC1Type6or8or9() const = 0;
    virtual int iccProfileTypeCode() const = 0;
    // Colour-difference formula of `text` (0 dE76, 1 dE94, 2 dE2000, 3 dE2000
    // without lightness weighting), or of the job's own setting when empty.
    virtual int optimizationCode(const QString& text = QString()) const = 0;
    // 1 for the dual-illuminant camera profile, else 0.
    virtual int illuminantCameraVal() const = 0;
    // tSRO_ColorimetryIF::eIlluminant code; 0 for an unknown text.
    virtual int iccIlluminantCode() const = 0;
    // Stops of exposure offset; -1 asks for an automatic offset.
    virtual double exposureOffsetValue() const = 0;
    virtual bool isConnectionSpaceXYZ() const = 0;
    virtual int grayWeightCode() const = 0;
    virtual int observerCode() const = 0;
    virtual bool isGrayCorrectionOn() const = 0;
    virtual bool isPrimCorrectionOn() const = 0;
    virtual bool isShadingOn() const = 0;
    virtual bool isAutoExposure() const = 0;
};
