#pragma once
// One patch of a chart: its name and CONTROL code, the device values the
// chart definition gives it, its reference colour, and the values sampled
// from the chart shot, the second shot and the white frame.

#include "colour/CIEColorimetry.h"
#include "colour/Spectrum.h"

#include <QString>

#include <cstdint>
#include <memory>

// The longest spectrum a reference or illuminant file may give; a wider range
// is no spectrum but a fault of the file.
constexpr int kMaxSpectrumSamples = 1000;

// Patch types of the CONTROL codes.
enum PatchType : int32_t {
    patchNormal = 0,
    patchIgnored = 1,
    patchGrayStep = 2,
    patchWhite = 3,
    patchBlack = 4
};

// A calculator shared by every colour made with it: it lives as long as the
// last colour (or target) that uses it.
using SharedColorimetry = std::shared_ptr<const CIEColorimetry>;

// The process-wide D50 / 2 degree calculator as a shared calculator.
const SharedColorimetry& processColorimetry();

class PatchIF {
public:
    virtual ~PatchIF() = default;

    virtual void setName(const QString& name) = 0;
    virtual void setControl(const QString& control) = 0;
    virtual void setType(int32_t type) = 0;
    virtual void setPrimary(int32_t primary) = 0;
    virtual void setLabReference(double L, double a, double b) = 0;
    virtual void setXYZReference(double X, double Y, double Z) = 0;
    virtual void setSpectralReference(const double* values, uint32_t count, int32_t startNm, int32_t stepNm,
                                      SharedColorimetry calculator) = 0;
    virtual void setColorimetry(SharedColorimetry calculator) = 0;
    virtual void scaleSpectrum(double factor) = 0;
    virtual void setChannelCount(uint32_t n) = 0;
    virtual void setChartValue(uint32_t channel, double value) = 0;
    virtual void setChartSpread(double value) = 0;
    virtual void setSecondValue(uint32_t channel, double value) = 0;
    virtual void setSecondSpread(double value) = 0;
    virtual void setWhiteValue(uint32_t channel, double value) = 0;
    virtual void setWhiteSpread(double value) = 0;
    virtual void setDeviceChannelCount(int32_t n) = 0;
    virtual void setDeviceValue(int32_t index, int32_t value) = 0;
    virtual QString name() const = 0;
    virtual QString control() const = 0;
    virtual int32_t type() const = 0;
    virtual int32_t primary() const = 0;
    virtual double referenceLab(int component) const = 0;
    virtual double referenceXYZ(int component) const = 0;
    virtual const Spectrum* referenceSpectrum() const = 0;
    virtual uint32_t channelCount() const = 0;
    virtual uint32_t deviceValue(int32_t index) const = 0;
    virtual double chartValue(uint32_t channel) const = 0;
    virtual double chartSpread() const = 0;
    virtual double secondValue(uint32_t channel) const = 0;
    virtual double secondSpread() const = 0;
    virtual double whiteValue(uint32_t channel) const = 0;
    virtual double whiteSpread() const = 0;
    virtual bool hasSpectrum() const = 0;
    virtual int32_t spectrumStart() const = 0;
    virtual int32_t spectrumEnd() const = 0;
    virtual int32_t spectrumStep() const = 0;
    virtual void dump() const = 0;
};
