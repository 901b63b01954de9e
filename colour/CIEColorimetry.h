#pragma once
// The colorimetry calculator: an observer (colour-matching functions) and an
// illuminant on one wavelength grid, the illuminant-weighted observer and the
// white of a perfect reflector, and the conversions between spectra, XYZ and
// L*a*b* that follow from them.
//
// Every setter ends by recomputing the white, so a calculator is always
// consistent. One thread at a time uses a calculator; the process-wide D50 /
// 2 degree calculator is only read.

#include "colour/Spectrum.h"

#include <cstdint>
#include <optional>

class CIEColorimetry {
public:
    // Observer codes.
    enum : int32_t { observerTwoDegree = 0, observerTenDegree = 1, observerDeviate = 2 };
    // Illuminant code of a custom or daylight spectrum.
    static constexpr int32_t customIlluminant = 0;

    // D50 and the 2 degree observer.
    CIEColorimetry();
    // `illuminant` is an eIlluminant code, `observer` an observer code.
    CIEColorimetry(int32_t illuminant, int32_t observer);

    int32_t observer() const { return observer_; }
    int32_t illuminant() const { return illuminant_; }
    int32_t startNm() const { return startNm_; }
    int32_t endNm() const { return endNm_; }
    int32_t stepNm() const { return stepNm_; }
    uint32_t gridCount() const;

    // The functions on the grid; null only while the calculator is being built.
    const Spectrum* observerX() const { return ptr(observerX_); }
    const Spectrum* observerY() const { return ptr(observerY_); }
    const Spectrum* observerZ() const { return ptr(observerZ_); }
    const Spectrum* illuminantSpectrum() const { return ptr(illuminantSpectrum_); }
    const Spectrum* weightedX() const { return ptr(weightedX_); }
    const Spectrum* weightedY() const { return ptr(weightedY_); }
    const Spectrum* weightedZ() const { return ptr(weightedZ_); }
    double whiteX() const { return whiteX_; }
    double whiteY() const { return whiteY_; }
    double whiteZ() const { return whiteZ_; }

    // 1 ten degree, 2 deviate observer, any other value the 2 degree
    // functions (the value itself is kept).
    void setObserver(int32_t observer);
    // "2", "10" or "DEV": 0; a null or any other text: -1 and nothing changes.
    int setObserverByName(const char* name);
    // A tabulated code takes its table, 17 and 18 their daylight spectra;
    // any other code keeps the current spectrum (D50 when there is none).
    void setIlluminant(int32_t code);
    // CIE daylight at `kelvin` (clamped to 4000..25000); the code becomes 0.
    void setDaylightIlluminant(double kelvin);
    // The spectrum put on the grid; the code becomes 0.
    void setCustomIlluminant(const Spectrum& spectrum);
    // The same, keeping the code.
    void setIlluminantSpectrum(const Spectrum& spectrum);
    // A new grid; observer and illuminant are loaded again onto it. Nothing
    // happens for the current grid or for one without a positive step and an
    // end at or after its start.
    void setRange(int32_t startNm, int32_t endNm, int32_t stepNm);
    // setRange with exactly these values, unless the grid already covers them
    // (start not below, end not above, step not finer).
    void widenRange(int32_t startNm, int32_t endNm, int32_t stepNm);

    // XYZ of a reflectance (fraction: 1 is a perfect reflector) on the white's
    // scale.
    void spectrumToXYZ(const Spectrum& reflectance, float& X, float& Y, float& Z) const;
    // XYZ of an emission: the plain colour-matching functions, no illuminant,
    // no scaling.
    void emissionToXYZ(const Spectrum& emission, float& X, float& Y, float& Z) const;

    // L*a*b* against the calculator's white, and back.
    void xyzToLab(const float xyz[3], float lab[3]) const;
    void xyzValuesToLab(float X, float Y, float Z, float& L, float& a, float& b) const;
    void labToXYZ(const float lab[3], float xyz[3]) const;
    void labValuesToXYZ(float L, float a, float b, float& X, float& Y, float& Z) const;

    // The built-in table of an eIlluminant code, as stored (not on a grid);
    // none for codes without a table (0, 17, 18, unknown codes).
    static std::optional<Spectrum> illuminantTable(int32_t code);
    // The CIE daylight spectrum, 300..830 nm at 5 nm, at `kelvin` clamped to
    // 4000..25000.
    static Spectrum daylightSpectrum(double kelvin);

private:
    template <typename T>
    static const T* ptr(const std::optional<T>& o) { return o ? &*o : nullptr; }
    // Step of the grid a spectrum is dotted on: a spectrum finer than the grid
    // is averaged onto the grid's step over its own range first.
    Spectrum onGridStep(const Spectrum& s) const;
    // X, Y, Z of `s` dotted with three functions of the grid; 0 without them.
    void dotFunctions(const Spectrum& s, const std::optional<Spectrum>& fx, const std::optional<Spectrum>& fy,
                      const std::optional<Spectrum>& fz, float& X, float& Y, float& Z) const;
    void loadIlluminant();
    void recomputeWhite();

    int32_t observer_ = observerTwoDegree;
    int32_t illuminant_ = 1;
    int32_t startNm_ = 380;
    int32_t endNm_ = 730;
    int32_t stepNm_ = 10;
    std::optional<Spectrum> observerX_, observerY_, observerZ_;
    std::optional<Spectrum> illuminantSpectrum_;
    // The illuminant as it was given, before it was put on the grid, so a new
    // grid starts from the full spectrum again.
    std::optional<Spectrum> illuminantSource_;
    std::optional<Spectrum> weightedX_, weightedY_, weightedZ_;
    double whiteX_ = 1.0;
    double whiteY_ = 1.0;
    double whiteZ_ = 1.0;
};

// The process-wide calculator for D50 and the 2 degree observer. It is built
// before main (and safely on first use from any static initialiser) and only
// read afterwards.
const CIEColorimetry& defaultColorimetry();
