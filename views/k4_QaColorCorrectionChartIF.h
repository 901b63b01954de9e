#pragma once
// What the colour corrections read of the chart on show: the patch
// information the chart item gives for one patch of a target (its grid view
// evaluates the patch's stored samples through the current profile). The
// chart item implements it; tests give a small fake.

#include <QColor>

class Patch;
class TargetIF;

struct k4_QaCorrectionPatchInfo {
    bool isGrey = false;       // a gray-balance patch
    QColor displayColor;       // how the current profile shows the patch
    double referenceLab[3] = {0.0, 0.0, 0.0};
    double renderedLab[3] = {0.0, 0.0, 0.0}; // the Lab the current profile gives its camera values
};

class k4_QaColorCorrectionChartIF {
public:
    virtual ~k4_QaColorCorrectionChartIF() = default;
    // False when the patch cannot be evaluated (no conversion to Lab yet).
    virtual bool patchInfoAt(const TargetIF& target, const Patch& patch, k4_QaCorrectionPatchInfo& info) const = 0;
};
