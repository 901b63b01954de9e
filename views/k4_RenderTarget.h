#pragma once
// The picture of a chart drawn from its reference data: one 90 x 90 pixel
// square per patch on a 100 pixel pitch, in the reference colours as the
// display shows them, on black. It goes to "RenderedTarget.png" in the
// program's private working folder, from where the pages show it.

#include "colour/MeasurementSet.h"

#include <QString>

#include <vector>

class TargetDescription;

class k4_RenderTarget {
public:
    // Codes besides the reference reader's own.
    static constexpr int kNoProfile = -1;      // no display profile or no Lab profile
    static constexpr int kNoColorMatch = -2;
    static constexpr int kNotWritten = -3;     // the picture could not be saved

    // Reads the description's reference file and renders it; `result` (may
    // be null) receives the reader's code when the file cannot be read, else
    // 0 or one of the codes above. Nothing is written on failure.
    k4_RenderTarget(const TargetDescription& targetDescription, int* result);
    virtual ~k4_RenderTarget();
    k4_RenderTarget(const k4_RenderTarget&) = delete;
    k4_RenderTarget& operator=(const k4_RenderTarget&) = delete;

    // Where the picture goes; empty when there is no private working folder.
    static QString renderedTargetPath();

private:
    int render();

    const TargetDescription& description_;
    MeasurementSet set_;
    std::vector<int> rowOfCell_; // empty: cell k shows sample k
};
