#include "charts/Patch.h"

#include <QDebug>

#include <vector>

const SharedColorimetry& processColorimetry()
{
    // Not owned: the process-wide calculator lives until the process ends.
    static const SharedColorimetry shared(&defaultColorimetry(), [](const CIEColorimetry*) {});
    return shared;
}

namespace {

double valueAt(const std::vector<double>& values, uint32_t count, uint32_t channel)
{
    return channel < count && channel < values.size() ? values[channel] : 0.0;
}

void storeAt(std::vector<double>& values, uint32_t count, uint32_t channel, double value)
{
    if (channel < count && channel < values.size())
        values[channel] = value;
}

double componentOf(int component, float c0, float c1, float c2)
{
    return component == 0 ? c0 : component == 1 ? c1 : component == 2 ? c2 : 0.0;
}

} // namespace

Patch::Patch() = default;
Patch::~Patch() = default;

void Patch::setName(const QString& name) { name_ = name; }
void Patch::setControl(const QString& control) { control_ = control; }
void Patch::setType(int32_t type) { type_ = type; }
void Patch::setPrimary(int32_t primary) { primary_ = primary; }

void Patch::replaceColor(std::unique_ptr<CIEColor> color, SharedColorimetry calculator)
{
    color_ = std::move(color);
    calculator_ = std::move(calculator);
}

void Patch::setLabReference(double L, double a, double b)
{
    const SharedColorimetry& calc = processColorimetry();
    replaceColor(std::make_unique<CIEColor>(CIEColor::kindLab, float(L), float(a), float(b), calc.get()), calc);
}

void Patch::setXYZReference(double X, double Y, double Z)
{
    const SharedColorimetry& calc = processColorimetry();
    replaceColor(std::make_unique<CIEColor>(CIEColor::kindXYZ, float(X), float(Y), float(Z), calc.get()), calc);
}

void Patch::setSpectralReference(const double* values, uint32_t count, int32_t startNm, int32_t stepNm,
                                 SharedColorimetry calculator)
{
    if (!calculator)
        calculator = processColorimetry();
    auto color = std::make_unique<CIEColor>(values, count, startNm, stepNm, calculator.get());
    replaceColor(std::move(color), std::move(calculator));
}

void Patch::setColorimetry(SharedColorimetry calculator)
{
    if (!color_)
        return;
    if (!calculator)
        calculator = processColorimetry();
    if (color_->colorimetry == calculator.get())
        return;
    color_->colorimetry = calculator.get();
    calculator_ = std::move(calculator);
    color_->update();
}

void Patch::scaleSpectrum(double factor)
{
    if (!color_ || !color_->spectrum())
        return;
    const Spectrum& s = *color_->spectrum();
    std::vector<double> scaled(s.count());
    for (uint32_t i = 0; i < s.count(); ++i)
        scaled[i] = double(s.sample(i)) * factor;
    setSpectralReference(scaled.data(), s.count(), s.startNm(), s.stepNm(), calculator_);
}

void Patch::setChannelCount(uint32_t n)
{
    if (n > channelCount_) {
        chartValues_.resize(n, 0.0);
        secondValues_.resize(n, 0.0);
        whiteValues_.resize(n, 0.0);
    }
    channelCount_ = n;
}

void Patch::setChartValue(uint32_t channel, double value) { storeAt(chartValues_, channelCount_, channel, value); }
void Patch::setChartSpread(double value) { chartSpread_ = value; }
void Patch::setSecondValue(uint32_t channel, double value) { storeAt(secondValues_, channelCount_, channel, value); }
void Patch::setSecondSpread(double value) { secondSpread_ = value; }
void Patch::setWhiteValue(uint32_t channel, double value) { storeAt(whiteValues_, channelCount_, channel, value); }
void Patch::setWhiteSpread(double value) { whiteSpread_ = value; }

double Patch::chartValue(uint32_t channel) const { return valueAt(chartValues_, channelCount_, channel); }
double Patch::secondValue(uint32_t channel) const { return valueAt(secondValues_, channelCount_, channel); }
double Patch::whiteValue(uint32_t channel) const { return valueAt(whiteValues_, channelCount_, channel); }

void Patch::setDeviceChannelCount(int32_t n)
{
    deviceValues_.assign(n > 0 ? size_t(n) : 0, 0);
}

void Patch::setDeviceValue(int32_t index, int32_t value)
{
    if (index >= 0 && size_t(index) < deviceValues_.size())
        deviceValues_[size_t(index)] = uint8_t(value & 0xFF);
}

uint32_t Patch::deviceValue(int32_t index) const
{
    return index >= 0 && size_t(index) < deviceValues_.size() ? deviceValues_[size_t(index)] : 0;
}

double Patch::referenceLab(int component) const
{
    return color_ ? componentOf(component, color_->L, color_->a, color_->b) : 0.0;
}

double Patch::referenceXYZ(int component) const
{
    return color_ ? componentOf(component, color_->X, color_->Y, color_->Z) : 0.0;
}

const Spectrum* Patch::referenceSpectrum() const
{
    return color_ ? color_->spectrum() : nullptr;
}

bool Patch::hasSpectrum() const
{
    return color_ && color_->spectrum();
}

int32_t Patch::spectrumStart() const
{
    return color_ ? color_->spectrumStart() : 0;
}

int32_t Patch::spectrumStep() const
{
    return color_ ? color_->spectrumStep() : 0;
}

int32_t Patch::spectrumEnd() const
{
    if (!color_)
        return 0;
    const Spectrum* s = color_->spectrum();
    return s ? s->lastNm() : -1;
}

void Patch::dump() const
{
    qDebug("patch _name=%s, _type=%d, _primary=%d", name_.toLatin1().constData(), type_, primary_);
}

void Patch::resampleSpectrum(uint32_t count, int32_t startNm, int32_t stepNm)
{
    if (color_ && color_->spectrum())
        color_->spectrum()->resample(count, startNm, stepNm, false);
}
