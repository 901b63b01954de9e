#include "colour/CIEColor.h"

#include <algorithm>
#include <cstdio>
#include <vector>

CIEColor::CIEColor(int32_t k, float v1, float v2, float v3, const CIEColorimetry* calculator)
    : kind(k), colorimetry(calculator)
{
    if (k == kindXYZ) {
        X = v1;
        Y = v2;
        Z = v3;
        if (colorimetry)
            colorimetry->xyzValuesToLab(X, Y, Z, L, a, b);
    } else if (k == kindLab) {
        L = v1;
        a = v2;
        b = v3;
        if (colorimetry)
            colorimetry->labValuesToXYZ(L, a, b, X, Y, Z);
    } else {
        std::fputs("CIEColor: unsupported colorspace!\n", stderr);
        kind = kindXYZ;
    }
}

CIEColor::CIEColor(const double* values, uint32_t count, int32_t startNm, int32_t stepNm,
                   const CIEColorimetry* calculator)
    : kind(kindSpectral), colorimetry(calculator)
{
    std::vector<float> samples(std::max<uint32_t>(count, 1), 0.0f);
    if (values)
        std::copy(values, values + count, samples.begin());
    spectrum_ = std::make_unique<Spectrum>(samples.data(), count, startNm, stepNm);
    update();
}

CIEColor::CIEColor(const CIEColor& other)
    : L(other.L), a(other.a), b(other.b), X(other.X), Y(other.Y), Z(other.Z), scaleX(other.scaleX),
      scaleY(other.scaleY), scaleZ(other.scaleZ), emissive(other.emissive), kind(other.kind),
      colorimetry(other.colorimetry),
      spectrum_(other.spectrum_ ? std::make_unique<Spectrum>(*other.spectrum_) : nullptr)
{
}

CIEColor& CIEColor::operator=(const CIEColor& other)
{
    if (this == &other)
        return *this;
    std::unique_ptr<Spectrum> copy = other.spectrum_ ? std::make_unique<Spectrum>(*other.spectrum_) : nullptr;
    L = other.L;
    a = other.a;
    b = other.b;
    X = other.X;
    Y = other.Y;
    Z = other.Z;
    scaleX = other.scaleX;
    scaleY = other.scaleY;
    scaleZ = other.scaleZ;
    emissive = other.emissive;
    kind = other.kind;
    colorimetry = other.colorimetry;
    spectrum_ = std::move(copy);
    return *this;
}

CIEColor::~CIEColor() = default;

void CIEColor::setSpectrum(const Spectrum& s)
{
    if (&s == spectrum_.get())
        return;
    spectrum_ = std::make_unique<Spectrum>(s);
    kind = kindSpectral;
    update();
}

void CIEColor::update()
{
    if (!spectrum_ || !colorimetry)
        return;
    if (emissive)
        colorimetry->emissionToXYZ(*spectrum_, X, Y, Z);
    else
        colorimetry->spectrumToXYZ(*spectrum_, X, Y, Z);
    colorimetry->xyzValuesToLab(X * scaleX, Y * scaleY, Z * scaleZ, L, a, b);
}

int32_t CIEColor::spectrumStart() const
{
    return spectrum_ ? spectrum_->startNm() : -1;
}

int32_t CIEColor::spectrumStep() const
{
    return spectrum_ ? spectrum_->stepNm() : -1;
}

int32_t CIEColor::spectrumCount() const
{
    return spectrum_ ? static_cast<int32_t>(spectrum_->count()) : -1;
}

double CIEColor::spectrumValue(int32_t i) const
{
    if (!spectrum_)
        return 0.0;
    const int64_t last = static_cast<int64_t>(spectrum_->count()) - 1;
    return spectrum_->sample(static_cast<uint32_t>(std::clamp<int64_t>(i, 0, last)));
}
