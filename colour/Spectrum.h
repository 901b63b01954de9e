#pragma once
// A sampled spectrum: float samples on a regular wavelength grid
// (sample i lies at startNm + i * stepNm), with the arithmetic that brings two
// spectra onto a common grid.

#include <cstdint>
#include <vector>

class Spectrum {
public:
    // One zero sample at 0 nm.
    Spectrum();
    // Copies `count` samples, or zero-fills when `samples` is null; a count of
    // 0 becomes 1.
    Spectrum(const float* samples, uint32_t count, int32_t startNm, int32_t stepNm);

    uint32_t count() const { return static_cast<uint32_t>(samples_.size()); }
    int32_t startNm() const { return startNm_; }
    int32_t stepNm() const { return stepNm_; }
    int32_t lastNm() const { return startNm_ + static_cast<int32_t>(count() - 1) * stepNm_; }
    const float* samples() const { return samples_.data(); }
    float* samples() { return samples_.data(); }
    float sample(uint32_t i) const { return samples_[i]; }

    bool hasGrid(uint32_t count, int32_t startNm, int32_t stepNm) const;

    // New spectra: a copy of `a` multiplied by `b`, added to `b`, or times `k`.
    static Spectrum makeProduct(const Spectrum& a, const Spectrum& b);
    static Spectrum makeSum(const Spectrum& a, const Spectrum& b);
    static Spectrum makeScaled(float k, const Spectrum& a);

    // In place; multiply and add first bring both onto the common grid.
    void multiply(const Spectrum& other);
    void add(const Spectrum& other);
    void scale(float k);

    // Sum of products on the common grid (both spectra through `resampled`).
    static float dot(const Spectrum& a, const Spectrum& b);

    // A new spectrum on the given grid. Below 300 nm the value is 0, between
    // 300 nm and the first sample it ramps up from 0 to the first sample, past
    // the last sample it is the last sample.
    Spectrum resampled(uint32_t count, int32_t startNm, int32_t stepNm) const;

    // In place. Outside the sampled range the end samples (`extend`) or 0.
    // A coarser step averages the samples within one new step (triangular
    // weights); a finer or equal step interpolates with a cubic.
    void resample(uint32_t count, int32_t startNm, int32_t stepNm, bool extend);

    // `resample` (extending) only when the grid differs.
    void ensureGrid(uint32_t count, int32_t startNm, int32_t stepNm);

    // A copy put on the grid with `ensureGrid`.
    Spectrum copyResampled(uint32_t count, int32_t startNm, int32_t stepNm) const;

    // The grid of two spectra: the smaller start, the smaller step and the
    // larger last wavelength.
    struct Grid {
        uint32_t count;
        int32_t startNm;
        int32_t stepNm;
    };
    static Grid commonGrid(const Spectrum& a, const Spectrum& b);

private:
    // Sample k with the end samples continuing past either end.
    float clampedSample(int64_t k) const;
    // Value halfway between samples k and k + 1.
    float midpoint(int64_t k) const;

    std::vector<float> samples_;
    int32_t startNm_ = 0;
    int32_t stepNm_ = 0;
};
