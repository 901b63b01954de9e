#pragma once
// The bridge from a queued profiling job to the profile engine: the engine's
// request records filled for one run, and the run itself.

#include "engine/EngineResultCodes.h"
#include "engine/ProfileRequest.h"

#include <array>
#include <vector>

struct ProfilingJob;
class Spectrum;
class TransferFunction;

// The viewing illuminant as the engine takes it: at most 120 values, every
// f-th sample (f = 1, 5, 10, 20, ...) from the first.
SpectralData decimatedIlluminant(const Spectrum& spectrum);

// The engine's view of a transfer function: one or three curves, or none.
class EngineTransferCurves {
public:
    explicit EngineTransferCurves(const TransferFunction& function);
    EngineTransferCurves(const EngineTransferCurves&) = delete;
    EngineTransferCurves& operator=(const EngineTransferCurves&) = delete;
    const TransferCurves& record() const { return record_; }

private:
    std::array<std::vector<uint16_t>, 3> curves_;
    std::array<uint16_t*, 3> pointers_{};
    TransferCurves record_{};
};

// Fills the engine's records as a profiling run passes them; the records
// point into `job` and `curves`, which must outlive their use.
void fillProfileOptions(const ProfilingJob& job, const TransferCurves& curves, ProfileOptions& options);
void fillScanPrefs(const ProfilingJob& job, ScanPrefs& prefs);

// Runs the engine for `job` with the given callbacks; the engine's code, 0
// when the profile was written. `statistics` receives the fit statistics.
EngineCode makeProfile(const ProfilingJob& job, void (*progress)(int32_t, int32_t), int32_t (*abort)(),
                       FitStatistics* statistics);
