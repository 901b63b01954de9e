#pragma once
// The chart patch. Patches are shared between copies of a target, so a patch
// is never copied itself.

#include "charts/PatchIF.h"
#include "colour/CIEColor.h"

#include <vector>

class Patch : public PatchIF {
public:
    Patch();
    ~Patch() override;
    Patch(const Patch&) = delete;
    Patch& operator=(const Patch&) = delete;

    void setName(const QString& name) override;
    void setControl(const QString& control) override;
    void setType(int32_t type) override;
    void setPrimary(int32_t primary) override;
    // Lab and XYZ references use the process-wide calculator.
    void setLabReference(double L, double a, double b) override;
    void setXYZReference(double X, double Y, double Z) override;
    // A null calculator stands for the process-wide one.
    void setSpectralReference(const double* values, uint32_t count, int32_t startNm, int32_t stepNm,
                              SharedColorimetry calculator) override;
    // Moves the colour to another calculator (null: the process-wide one); a
    // spectral colour is computed again under it.
    void setColorimetry(SharedColorimetry calculator) override;
    // A new spectral colour from every sample times `factor`, on the same grid
    // and calculator; nothing happens without a spectrum.
    void scaleSpectrum(double factor) override;
    // Growing keeps the old values and fills new ones with 0.
    void setChannelCount(uint32_t n) override;
    // Channel indexes at or beyond the channel count are ignored.
    void setChartValue(uint32_t channel, double value) override;
    void setChartSpread(double value) override;
    void setSecondValue(uint32_t channel, double value) override;
    void setSecondSpread(double value) override;
    void setWhiteValue(uint32_t channel, double value) override;
    void setWhiteSpread(double value) override;
    // n zeroed bytes; a value keeps its low 8 bits.
    void setDeviceChannelCount(int32_t n) override;
    void setDeviceValue(int32_t index, int32_t value) override;

    QString name() const override { return name_; }
    QString control() const override { return control_; }
    int32_t type() const override { return type_; }
    int32_t primary() const override { return primary_; }
    // Components 0..2; 0 without a colour or for any other component.
    double referenceLab(int component) const override;
    double referenceXYZ(int component) const override;
    const Spectrum* referenceSpectrum() const override;
    uint32_t channelCount() const override { return channelCount_; }
    // 0 for an index outside the values.
    uint32_t deviceValue(int32_t index) const override;
    // Device channels the chart definition gave the patch (0 without device values).
    int32_t deviceChannelCount() const { return int32_t(deviceValues_.size()); }
    double chartValue(uint32_t channel) const override;
    double chartSpread() const override { return chartSpread_; }
    double secondValue(uint32_t channel) const override;
    double secondSpread() const override { return secondSpread_; }
    double whiteValue(uint32_t channel) const override;
    double whiteSpread() const override { return whiteSpread_; }
    bool hasSpectrum() const override;
    // 0 without a colour, -1 without a spectrum.
    int32_t spectrumStart() const override;
    int32_t spectrumEnd() const override;
    int32_t spectrumStep() const override;
    void dump() const override;

    // Puts the spectrum on a new grid, 0 outside the measured range; XYZ and
    // Lab stay as they were.
    void resampleSpectrum(uint32_t count, int32_t startNm, int32_t stepNm);

    const CIEColor* color() const { return color_.get(); }

private:
    void replaceColor(std::unique_ptr<CIEColor> color, SharedColorimetry calculator);

    QString name_;
    QString control_;
    int32_t type_ = patchNormal;
    int32_t primary_ = 0;
    std::vector<uint8_t> deviceValues_;
    std::unique_ptr<CIEColor> color_;
    // Keeps the colour's calculator alive as long as the colour uses it.
    SharedColorimetry calculator_;
    uint32_t channelCount_ = 0;
    std::vector<double> chartValues_, secondValues_, whiteValues_;
    double chartSpread_ = 0, secondSpread_ = 0, whiteSpread_ = 0;
};
