#pragma once
// The colour of one chart patch, given as XYZ, as L*a*b* or as a reflectance
// spectrum. It always holds both XYZ (Y of the white 100) and Lab, computed
// through a calculator that it uses but does not own: the calculator must
// outlive the colour.

#include "colour/CIEColorimetry.h"
#include "colour/Spectrum.h"

#include <cstdint>
#include <memory>

class CIEColor {
public:
    enum Kind : int32_t { kindXYZ = 0, kindLab = 1, kindSpectral = 2 };

    // kindXYZ: the values are X, Y, Z and Lab is computed; kindLab: the values
    // are L*, a*, b* and XYZ is computed. Any other kind is reported on the
    // standard error stream and gives black (XYZ and Lab 0) of kind XYZ.
    CIEColor(int32_t kind, float v1, float v2, float v3, const CIEColorimetry* colorimetry);
    // kindSpectral: a spectrum of `count` values (as floats; zeros when
    // `values` is null), then update().
    CIEColor(const double* values, uint32_t count, int32_t startNm, int32_t stepNm,
             const CIEColorimetry* colorimetry);
    CIEColor(const CIEColor& other);
    CIEColor& operator=(const CIEColor& other);
    ~CIEColor();

    // Keeps a copy of `spectrum` (nothing happens when it is the spectrum
    // already held), becomes spectral and updates.
    void setSpectrum(const Spectrum& spectrum);
    // With a spectrum: XYZ from the calculator (emission or reflectance),
    // Lab from XYZ times the scales; the stored XYZ stays unscaled. Without a
    // spectrum nothing changes.
    void update();

    const Spectrum* spectrum() const { return spectrum_.get(); }
    Spectrum* spectrum() { return spectrum_.get(); }
    // The spectrum's grid, -1 without a spectrum.
    int32_t spectrumStart() const;
    int32_t spectrumStep() const;
    int32_t spectrumCount() const;
    // Sample min(i, count - 1) (0 for a negative i); 0 without a spectrum.
    double spectrumValue(int32_t i) const;

    float L = 0, a = 0, b = 0;
    float X = 0, Y = 0, Z = 0;
    float scaleX = 1, scaleY = 1, scaleZ = 1;
    bool emissive = false;
    int32_t kind = kindXYZ;
    const CIEColorimetry* colorimetry = nullptr;

private:
    std::unique_ptr<Spectrum> spectrum_;
};
