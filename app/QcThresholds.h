#pragma once
// The quality-control methods and the nine limits a chart's patches are judged
// against. Plain records and pure functions, no Qt: the settings store keeps
// the limits in force, and quality control reads them as one record.

// The quality-control methods; the code is what the setting "QCMethod" and a
// job's quality-control expert setting hold.
enum eQualityControl : int {
    qcMetamorfozeV2ExtraLight = 0,
    qcMetamorfozeV2Light = 1,
    qcMetamorfozeV2Full = 2,
    qcIsoLevelA = 3,
    qcIsoLevelB = 4,
    qcIsoLevelC = 5,
    qcMetamorfozeExtraLight = 6,
    qcMetamorfozeLight = 7,
    qcMetamorfozeFull = 8,
    qcFadgi = 9,
    qcCustom = 10,
};

// The nine limits. Delta-E, lightness and chroma limits are in CIE units; the
// gain-modulation ranges are in percent.
struct QcThresholds {
    double maxDeltaE;        // delta-E limit of a colour (non-neutral) patch
    double overallDeltaE;    // limit of the chart's average delta-E
    double neutralLight;     // limit of the lightness difference of a neutral patch
    double neutralChroma;    // limit of the chroma term of a neutral patch
    double neutralDeltaE;    // delta-E limit of a neutral patch (methods 6, 7, 8 and Custom)
    double highlightGainLo;  // gain-modulation range between two highlight patches
    double highlightGainHi;
    double gainLo;           // gain-modulation range between other patch pairs
    double gainHi;
};

// The limits at start-up: they belong to no method and hold until the first
// change of method (note neutralDeltaE 2.828 here against 2.83 in the table).
constexpr QcThresholds kQcThresholdsAtStart{10.0, 3.0, 2.0, 2.0, 2.828, 80.0, 108.0, 70.0, 130.0};

// One row of the method table. A method that does not set the neutral delta-E
// limit keeps the value in force before it was applied.
struct QcMethodThresholds {
    int method;                // eQualityControl code, 0 to 9
    QcThresholds limits;       // limits.neutralDeltaE counts only when setsNeutralDeltaE
    bool setsNeutralDeltaE;
};

// The row of a method; null for Custom (10) and any code outside 0..9, which
// keep every limit.
const QcMethodThresholds* findQcMethodThresholds(int method);

// The limits after applying `method` to the limits `before`: the method's row
// with its kept cells taken from `before`; `before` unchanged for Custom and
// unknown codes.
QcThresholds qcThresholdsAfterMethod(const QcThresholds& before, int method);
