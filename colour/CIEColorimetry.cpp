#include "colour/CIEColorimetry.h"

#include "colour/CieTables.h"
#include "colour/tSRO_ColorimetryIF.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

// Whites of a perfect reflector (X and Z with Y = 100) that the calculator
// reproduces exactly for these illuminant codes under the two standard
// observers.
struct FixedWhite {
    int32_t code;
    double x2, z2;   // 2 degree
    double x10, z10; // 10 degree
};

constexpr FixedWhite kFixedWhites[] = {
    {1, 96.422, 82.521, 96.72, 81.427},     // D50
    {2, 109.85, 35.585, 111.144, 35.2},     // A
    {3, 95.047, 108.883, 94.811, 107.304},  // D65
    {5, 99.186, 67.393, 103.279, 69.027},   // F2
    {10, 95.041, 108.747, 95.792, 107.686}, // F7
    {14, 100.962, 64.35, 103.863, 65.607},  // F11
    {17, 95.682, 92.149, 95.799, 90.926},   // D55
    {18, 94.972, 122.638, 94.416, 120.641}, // D75
    {20, 98.074, 118.232, 97.285, 116.145}, // C
};

using Ill = tSRO_ColorimetryIF::eIlluminant;
constexpr int32_t kCodeD50 = Ill::ill_D50, kCodeA = Ill::ill_A, kCodeD65 = Ill::ill_D65, kCodeF1 = Ill::ill_F1,
                  kCodeF12 = Ill::ill_F12, kCodeLamp11 = Ill::ill_F8, kCodeE = Ill::ill_E, kCodeD55 = Ill::ill_D55,
                  kCodeD75 = Ill::ill_D75, kCodeB = Ill::ill_B, kCodeC = Ill::ill_C, kCodeFL3_1 = Ill::ill_FL3_1,
                  kCodeFL3_15 = Ill::ill_FL3_15, kCodeHP1 = Ill::ill_HP1, kCodeHP5 = Ill::ill_HP5;
constexpr double kD55Kelvin = 5503.0596;
constexpr double kD75Kelvin = 7504.1724;

Spectrum column(const float (*table)[3], int count, int component, int32_t start, int32_t step)
{
    Spectrum s(nullptr, static_cast<uint32_t>(count), start, step);
    for (int i = 0; i < count; ++i)
        s.samples()[i] = table[i][component];
    return s;
}

Spectrum table(const float* values, int count, int32_t start, int32_t step)
{
    return Spectrum(values, static_cast<uint32_t>(count), start, step);
}

} // namespace

CIEColorimetry::CIEColorimetry() : CIEColorimetry(kCodeD50, observerTwoDegree) {}

CIEColorimetry::CIEColorimetry(int32_t illuminant, int32_t observer)
{
    setObserver(observer);
    setIlluminant(illuminant);
}

uint32_t CIEColorimetry::gridCount() const
{
    return static_cast<uint32_t>((endNm_ - startNm_) / stepNm_ + 1);
}

std::optional<Spectrum> CIEColorimetry::illuminantTable(int32_t code)
{
    using namespace cie;
    if (code == kCodeD50)
        return table(kIlluminantD50_5nm, kWide5nmCount, kWide5nmStart, 5);
    if (code == kCodeA)
        return table(kIlluminantA1nm, kIlluminant1nmCount, kIlluminant1nmStart, 1);
    if (code == kCodeD65)
        return table(kIlluminantD65_1nm, kIlluminant1nmCount, kIlluminant1nmStart, 1);
    if (code == kCodeLamp11)
        return table(kIlluminantCode11_5nm, kCode11Count, kCode11Start, 5);
    if (code >= kCodeF1 && code <= kCodeF12)
        return table(kIlluminantF5nm[code - kCodeF1], kLamp5nmCount, kLamp5nmStart, 5);
    if (code == kCodeE) {
        const float flat[2] = {1.0f, 1.0f};
        return Spectrum(flat, 2, 300, 600);
    }
    if (code == kCodeB)
        return table(kIlluminantB5nm, kNarrow5nmCount, kNarrow5nmStart, 5);
    if (code == kCodeC) {
        // The CIE table from 320 nm on, with its continuation to 830 nm.
        constexpr int skip = (320 - kWide5nmStart) / 5;
        return table(kIlluminantC5nm + skip, kWide5nmCount - skip, 320, 5);
    }
    if (code >= kCodeFL3_1 && code <= kCodeFL3_15)
        return table(kIlluminantFL3_5nm[code - kCodeFL3_1], kLamp5nmCount, kLamp5nmStart, 5);
    if (code >= kCodeHP1 && code <= kCodeHP5)
        return table(kIlluminantHP5nm[code - kCodeHP1], kLamp5nmCount, kLamp5nmStart, 5);
    return std::nullopt;
}

Spectrum CIEColorimetry::daylightSpectrum(double kelvin)
{
    const double t = std::clamp(kelvin, 4000.0, 25000.0);
    const double xD = t < 7000.0 ? 2967800.0 / (t * t) - 4.607e9 / (t * t * t) + 99.11 / t + 0.244063
                                 : 1901800.0 / (t * t) - 2.0064e9 / (t * t * t) + 247.48 / t + 0.23704;
    const double yD = 2.87 * xD - 3.0 * xD * xD - 0.275;
    const double m = 0.0241 + 0.2562 * xD - 0.7341 * yD;
    const double m1 = (-1.3515 - 1.7703 * xD + 5.9114 * yD) / m;
    const double m2 = (0.03 - 31.4424 * xD + 30.0717 * yD) / m;
    Spectrum s(nullptr, cie::kWide5nmCount, cie::kWide5nmStart, 5);
    for (int i = 0; i < cie::kWide5nmCount; ++i)
        s.samples()[i] =
            static_cast<float>(cie::kDaylightS0[i] + m1 * cie::kDaylightS1[i] + m2 * cie::kDaylightS2[i]);
    return s;
}

void CIEColorimetry::setObserver(int32_t observer)
{
    observer_ = observer;
    const float (*functions)[3] = cie::kCie1931Observer1nm;
    int count = cie::kObserver1nmCount;
    int32_t start = cie::kObserver1nmStart;
    int32_t step = 1;
    if (observer == observerTenDegree) {
        functions = cie::kCie1964Observer1nm;
    } else if (observer == observerDeviate) {
        functions = cie::kCieDeviateObserver5nm;
        count = cie::kDeviateObserverCount;
        start = cie::kDeviateObserverStart;
        step = 5;
    }
    const uint32_t n = gridCount();
    observerX_ = column(functions, count, 0, start, step);
    observerY_ = column(functions, count, 1, start, step);
    observerZ_ = column(functions, count, 2, start, step);
    observerX_->ensureGrid(n, startNm_, stepNm_);
    observerY_->ensureGrid(n, startNm_, stepNm_);
    observerZ_->ensureGrid(n, startNm_, stepNm_);
    recomputeWhite();
}

int CIEColorimetry::setObserverByName(const char* name)
{
    if (!name)
        return -1;
    if (std::strcmp(name, "2") == 0)
        setObserver(observerTwoDegree);
    else if (std::strcmp(name, "10") == 0)
        setObserver(observerTenDegree);
    else if (std::strcmp(name, "DEV") == 0)
        setObserver(observerDeviate);
    else
        return -1;
    return 0;
}

void CIEColorimetry::setIlluminant(int32_t code)
{
    illuminant_ = code;
    if (std::optional<Spectrum> t = illuminantTable(code)) {
        setIlluminantSpectrum(*t);
    } else if (code == kCodeD55 || code == kCodeD75) {
        setDaylightIlluminant(code == kCodeD55 ? kD55Kelvin : kD75Kelvin);
        illuminant_ = code;
    } else {
        loadIlluminant();
    }
    recomputeWhite();
}

void CIEColorimetry::setDaylightIlluminant(double kelvin)
{
    setCustomIlluminant(daylightSpectrum(kelvin));
}

void CIEColorimetry::setCustomIlluminant(const Spectrum& spectrum)
{
    illuminant_ = customIlluminant;
    setIlluminantSpectrum(spectrum);
}

void CIEColorimetry::setIlluminantSpectrum(const Spectrum& spectrum)
{
    illuminantSource_ = spectrum;
    illuminantSpectrum_ = spectrum.resampled(gridCount(), startNm_, stepNm_);
    recomputeWhite();
}

void CIEColorimetry::loadIlluminant()
{
    if (!illuminantSource_)
        illuminantSource_ = illuminantTable(kCodeD50);
    illuminantSpectrum_ = illuminantSource_->resampled(gridCount(), startNm_, stepNm_);
}

void CIEColorimetry::setRange(int32_t startNm, int32_t endNm, int32_t stepNm)
{
    if (startNm == startNm_ && endNm == endNm_ && stepNm == stepNm_)
        return;
    if (stepNm <= 0 || endNm < startNm)
        return;
    startNm_ = startNm;
    endNm_ = endNm;
    stepNm_ = stepNm;
    setObserver(observer_);
    setIlluminant(illuminant_);
}

void CIEColorimetry::widenRange(int32_t startNm, int32_t endNm, int32_t stepNm)
{
    if (startNm >= startNm_ && endNm <= endNm_ && stepNm >= stepNm_)
        return;
    setRange(startNm, endNm, stepNm);
}

void CIEColorimetry::recomputeWhite()
{
    if (!illuminantSpectrum_ || !observerX_ || !observerY_ || !observerZ_) {
        whiteX_ = whiteY_ = whiteZ_ = 1.0;
        return;
    }
    const Spectrum& light = *illuminantSpectrum_;
    const double sx = Spectrum::dot(light, *observerX_);
    const double sy = Spectrum::dot(light, *observerY_);
    const double sz = Spectrum::dot(light, *observerZ_);
    // Y of the white is 100; an illuminant the observer does not see at all
    // has no white to scale to, and keeps the plain weights.
    const double kY = sy != 0.0 ? 100.0 / sy : 1.0;
    double kX = kY;
    double kZ = kY;
    if (observer_ == observerTwoDegree || observer_ == observerTenDegree) {
        for (const FixedWhite& w : kFixedWhites) {
            if (w.code != illuminant_)
                continue;
            const bool two = observer_ == observerTwoDegree;
            if (sx != 0.0)
                kX = (two ? w.x2 : w.x10) / sx;
            if (sz != 0.0)
                kZ = (two ? w.z2 : w.z10) / sz;
        }
    }
    weightedX_ = Spectrum::makeProduct(light, *observerX_);
    weightedY_ = Spectrum::makeProduct(light, *observerY_);
    weightedZ_ = Spectrum::makeProduct(light, *observerZ_);
    weightedX_->scale(static_cast<float>(kX));
    weightedY_->scale(static_cast<float>(kY));
    weightedZ_->scale(static_cast<float>(kZ));

    const float ones[2] = {1.0f, 1.0f};
    const Spectrum flat = Spectrum(ones, 2, 0, 1000).copyResampled(gridCount(), startNm_, stepNm_);
    whiteX_ = Spectrum::dot(flat, *weightedX_);
    whiteY_ = Spectrum::dot(flat, *weightedY_);
    whiteZ_ = Spectrum::dot(flat, *weightedZ_);
}

Spectrum CIEColorimetry::onGridStep(const Spectrum& s) const
{
    if (s.stepNm() <= 0 || s.stepNm() >= stepNm_)
        return s;
    const uint32_t n = static_cast<uint32_t>((s.lastNm() - s.startNm()) / stepNm_ + 1);
    return s.copyResampled(n, s.startNm(), stepNm_);
}

void CIEColorimetry::dotFunctions(const Spectrum& s, const std::optional<Spectrum>& fx,
                                  const std::optional<Spectrum>& fy, const std::optional<Spectrum>& fz, float& X,
                                  float& Y, float& Z) const
{
    if (!fx || !fy || !fz) {
        X = Y = Z = 0.0f;
        return;
    }
    const Spectrum onStep = onGridStep(s);
    X = Spectrum::dot(onStep, *fx);
    Y = Spectrum::dot(onStep, *fy);
    Z = Spectrum::dot(onStep, *fz);
}

void CIEColorimetry::spectrumToXYZ(const Spectrum& reflectance, float& X, float& Y, float& Z) const
{
    dotFunctions(reflectance, weightedX_, weightedY_, weightedZ_, X, Y, Z);
}

void CIEColorimetry::emissionToXYZ(const Spectrum& emission, float& X, float& Y, float& Z) const
{
    dotFunctions(emission, observerX_, observerY_, observerZ_, X, Y, Z);
}

void CIEColorimetry::xyzValuesToLab(float X, float Y, float Z, float& L, float& a, float& b) const
{
    const double xyz[3] = {X, Y, Z};
    const double white[3] = {whiteX_, whiteY_, whiteZ_};
    double lab[3];
    tSRO_ColorimetryIF::xyzToLab(xyz, white, lab);
    L = static_cast<float>(lab[0]);
    a = static_cast<float>(lab[1]);
    b = static_cast<float>(lab[2]);
}

void CIEColorimetry::xyzToLab(const float xyz[3], float lab[3]) const
{
    xyzValuesToLab(xyz[0], xyz[1], xyz[2], lab[0], lab[1], lab[2]);
}

void CIEColorimetry::labValuesToXYZ(float L, float a, float b, float& X, float& Y, float& Z) const
{
    const double lab[3] = {L, a, b};
    const double white[3] = {whiteX_, whiteY_, whiteZ_};
    double xyz[3];
    tSRO_ColorimetryIF::labToXYZ(lab, white, xyz);
    X = static_cast<float>(xyz[0]);
    Y = static_cast<float>(xyz[1]);
    Z = static_cast<float>(xyz[2]);
}

void CIEColorimetry::labToXYZ(const float lab[3], float xyz[3]) const
{
    labValuesToXYZ(lab[0], lab[1], lab[2], xyz[0], xyz[1], xyz[2]);
}

const CIEColorimetry& defaultColorimetry()
{
    // Built on first use, thread-safe; it reads only constant tables, so any
    // static initialiser may reach it first.
    static const CIEColorimetry instance;
    return instance;
}

namespace {
// Builds the process-wide calculator before main, so no thread ever races to
// build it.
[[maybe_unused]] const CIEColorimetry& gBuiltBeforeMain = defaultColorimetry();
} // namespace
