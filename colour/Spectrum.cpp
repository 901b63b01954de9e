#include "colour/Spectrum.h"

#include <algorithm>
#include <cstdlib>

namespace {

// Below this wavelength `resampled` gives 0, and between it and the first
// sample it ramps up linearly.
constexpr int64_t kRampStartNm = 300;

int64_t floorDiv(int64_t a, int64_t b)
{
    int64_t q = a / b;
    if ((a % b != 0) && ((a < 0) != (b < 0)))
        --q;
    return q;
}

} // namespace

Spectrum::Spectrum() : samples_(1, 0.0f) {}

Spectrum::Spectrum(const float* samples, uint32_t count, int32_t startNm, int32_t stepNm)
    : samples_(std::max<uint32_t>(count, 1), 0.0f), startNm_(startNm), stepNm_(stepNm)
{
    if (samples && count > 0)
        std::copy(samples, samples + count, samples_.begin());
}

bool Spectrum::hasGrid(uint32_t n, int32_t startNm, int32_t stepNm) const
{
    return std::max<uint32_t>(n, 1) == count() && startNm == startNm_ && stepNm == stepNm_;
}

float Spectrum::clampedSample(int64_t k) const
{
    if (k < 0)
        return samples_.front();
    if (k >= static_cast<int64_t>(samples_.size()))
        return samples_.back();
    return samples_[static_cast<size_t>(k)];
}

float Spectrum::midpoint(int64_t k) const
{
    const float pk = clampedSample(k);
    const float pk1 = clampedSample(k + 1);
    return (pk + pk1) / 2.0f + (pk - clampedSample(k - 1) + pk1 - clampedSample(k + 2)) * 0.0625f;
}

Spectrum::Grid Spectrum::commonGrid(const Spectrum& a, const Spectrum& b)
{
    Grid g;
    g.startNm = std::min(a.startNm_, b.startNm_);
    g.stepNm = std::min(a.stepNm_, b.stepNm_);
    const int64_t last = std::max<int64_t>(a.lastNm(), b.lastNm());
    if (g.stepNm <= 0) {
        g.count = 1;
    } else {
        g.count = static_cast<uint32_t>((last - g.startNm) / g.stepNm + 1);
    }
    return g;
}

Spectrum Spectrum::resampled(uint32_t n, int32_t startNm, int32_t stepNm) const
{
    Spectrum out(nullptr, n, startNm, stepNm);
    const int64_t count = samples_.size();
    for (uint32_t i = 0; i < out.count(); ++i) {
        const int64_t lambda = static_cast<int64_t>(startNm) + static_cast<int64_t>(i) * stepNm;
        float v;
        if (lambda <= kRampStartNm) {
            v = 0.0f;
        } else if (lambda < startNm_) {
            v = static_cast<float>(static_cast<double>(lambda - kRampStartNm) /
                                   static_cast<double>(startNm_ - kRampStartNm)) *
                samples_.front();
        } else if (stepNm_ <= 0 || count == 1) {
            // No spacing to interpolate over: the spectrum is its one value.
            v = samples_.back();
        } else {
            const int64_t offset = lambda - startNm_;
            const int64_t k = offset / stepNm_;
            const int64_t r = offset % stepNm_;
            if (k >= count - 1) {
                v = samples_.back();
            } else if (r == 0) {
                v = samples_[static_cast<size_t>(k)];
            } else if (2 * r == stepNm_) {
                v = midpoint(k);
            } else {
                const float t = static_cast<float>(r) / static_cast<float>(stepNm_);
                v = samples_[static_cast<size_t>(k)] * (1.0f - t) + samples_[static_cast<size_t>(k + 1)] * t;
            }
        }
        out.samples_[i] = v;
    }
    return out;
}

void Spectrum::resample(uint32_t n, int32_t startNm, int32_t stepNm, bool extend)
{
    Spectrum out(nullptr, n, startNm, stepNm);
    const float low = extend ? samples_.front() : 0.0f;
    const float high = extend ? samples_.back() : 0.0f;
    const int64_t count = samples_.size();
    // A spectrum without spacing has its one sample at startNm.
    const int64_t oldStep = stepNm_ > 0 ? stepNm_ : 0;
    const int64_t oldLast = oldStep > 0 ? lastNm() : startNm_;
    auto valueAt = [&](int64_t j) { return j < 0 ? low : (j >= count ? high : samples_[static_cast<size_t>(j)]); };

    for (uint32_t i = 0; i < out.count(); ++i) {
        const int64_t lambda = static_cast<int64_t>(startNm) + static_cast<int64_t>(i) * stepNm;
        float v;
        if (oldStep > 0 && stepNm > oldStep) {
            // Coarser: triangular average of the samples within one new step.
            if (lambda + stepNm < startNm_) {
                v = low;
            } else if (oldLast < lambda - stepNm) {
                v = high;
            } else {
                const int64_t jFirst = floorDiv(lambda - stepNm - startNm_, oldStep);
                const int64_t jLast = floorDiv(lambda + stepNm - startNm_, oldStep) + 1;
                double sum = 0.0;
                double weights = 0.0;
                for (int64_t j = jFirst; j <= jLast; ++j) {
                    const int64_t distance = std::llabs(lambda - (startNm_ + j * oldStep));
                    if (distance >= stepNm)
                        continue;
                    const double w = static_cast<double>(stepNm - distance) / stepNm;
                    sum += w * valueAt(j);
                    weights += w;
                }
                v = static_cast<float>(sum / weights);
            }
        } else if (lambda < startNm_) {
            v = low;
        } else if (lambda > oldLast) {
            v = high;
        } else if (oldStep == 0) {
            v = samples_.front();
        } else {
            const int64_t offset = lambda - startNm_;
            const int64_t k = offset / oldStep;
            const int64_t r = offset % oldStep;
            if (r == 0) {
                v = samples_[static_cast<size_t>(k)];
            } else if (2 * r == oldStep) {
                v = midpoint(k);
            } else {
                // Cubic through samples k - 1 .. k + 2 at nodes -s, 0, s, 2s.
                const double s = static_cast<double>(oldStep);
                const double x = static_cast<double>(r);
                const double s3 = s * s * s;
                const double pm = clampedSample(k - 1);
                const double p0 = clampedSample(k);
                const double p1 = clampedSample(k + 1);
                const double p2 = clampedSample(k + 2);
                v = static_cast<float>(p0 * (x + s) * (s - x) * (2 * s - x) / (2 * s3) -
                                       pm * x * (s - x) * (2 * s - x) / (6 * s3) +
                                       p1 * (x + s) * x * (2 * s - x) / (2 * s3) -
                                       p2 * (x + s) * x * (s - x) / (6 * s3));
            }
        }
        out.samples_[i] = v;
    }
    *this = std::move(out);
}

void Spectrum::ensureGrid(uint32_t n, int32_t startNm, int32_t stepNm)
{
    if (!hasGrid(n, startNm, stepNm))
        resample(n, startNm, stepNm, true);
}

Spectrum Spectrum::copyResampled(uint32_t n, int32_t startNm, int32_t stepNm) const
{
    Spectrum out(*this);
    out.ensureGrid(n, startNm, stepNm);
    return out;
}

void Spectrum::multiply(const Spectrum& other)
{
    const Grid g = commonGrid(*this, other);
    ensureGrid(g.count, g.startNm, g.stepNm);
    const Spectrum b = other.copyResampled(g.count, g.startNm, g.stepNm);
    for (size_t i = 0; i < samples_.size(); ++i)
        samples_[i] *= b.samples_[i];
}

void Spectrum::add(const Spectrum& other)
{
    const Grid g = commonGrid(*this, other);
    ensureGrid(g.count, g.startNm, g.stepNm);
    const Spectrum b = other.copyResampled(g.count, g.startNm, g.stepNm);
    for (size_t i = 0; i < samples_.size(); ++i)
        samples_[i] += b.samples_[i];
}

void Spectrum::scale(float k)
{
    for (float& v : samples_)
        v *= k;
}

Spectrum Spectrum::makeProduct(const Spectrum& a, const Spectrum& b)
{
    Spectrum out(a);
    out.multiply(b);
    return out;
}

Spectrum Spectrum::makeSum(const Spectrum& a, const Spectrum& b)
{
    Spectrum out(a);
    out.add(b);
    return out;
}

Spectrum Spectrum::makeScaled(float k, const Spectrum& a)
{
    Spectrum out(a);
    out.scale(k);
    return out;
}

float Spectrum::dot(const Spectrum& a, const Spectrum& b)
{
    const Grid g = commonGrid(a, b);
    const Spectrum ra = a.resampled(g.count, g.startNm, g.stepNm);
    const Spectrum rb = b.resampled(g.count, g.startNm, g.stepNm);
    double sum = 0.0;
    for (size_t i = 0; i < ra.samples_.size(); ++i)
        sum += static_cast<double>(ra.samples_[i]) * rb.samples_[i];
    return static_cast<float>(sum);
}
