#pragma once
// A shot's exposure data as its EXIF directory gives them: rationals as
// numerator and denominator, the ISO speed as a whole number. All zero when
// the shot carries none.

#include <cstdint>

struct ExifInfo {
    int32_t exposureTimeNum = 0;
    int32_t exposureTimeDen = 0;
    int32_t fNumberNum = 0;
    int32_t fNumberDen = 0;
    int32_t isoSpeed = 0;
    int32_t shutterSpeedNum = 0; // ShutterSpeedValue (APEX, signed)
    int32_t shutterSpeedDen = 0;
    int32_t apertureNum = 0;     // ApertureValue (APEX)
    int32_t apertureDen = 0;
    int32_t focalLengthNum = 0;
    int32_t focalLengthDen = 0;

    void clear() { *this = ExifInfo(); }

    // A rational is set when both of its halves are non-zero.
    static bool isRationalSet(int32_t numerator, int32_t denominator)
    {
        return numerator != 0 && denominator != 0;
    }

    bool operator==(const ExifInfo& o) const
    {
        return exposureTimeNum == o.exposureTimeNum && exposureTimeDen == o.exposureTimeDen
            && fNumberNum == o.fNumberNum && fNumberDen == o.fNumberDen && isoSpeed == o.isoSpeed
            && shutterSpeedNum == o.shutterSpeedNum && shutterSpeedDen == o.shutterSpeedDen
            && apertureNum == o.apertureNum && apertureDen == o.apertureDen
            && focalLengthNum == o.focalLengthNum && focalLengthDen == o.focalLengthDen;
    }
    bool operator!=(const ExifInfo& o) const { return !(*this == o); }
};
