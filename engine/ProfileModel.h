#pragma once
// The work record of one profile computation: the runs fill it, the ICC
// writers serialise it. The entry that runs a computation zeroes it at the
// start and owns it for that one run.

#include <cstdint>

#include "engine/LutRecords.h"

constexpr int kProfileDescriptionSize = 256; // 255 characters and the terminator
constexpr int kProfileExtraLutRecords = 4;

struct ProfileModel {
    char description[kProfileDescriptionSize]; // profile name without folder and ".icc" ending
    uint32_t profileClass;     // 'scnr'
    uint16_t version4;         // 1 for a version 4.4 file
    uint32_t deviceSpace;      // ICC signature
    uint32_t connectionSpace;  // ICC signature
    uint16_t reservedWord;     // cleared by the writers
    uint32_t deviceAttributes[2]; // bit 0 of the first word: transparency, bit 2: negative
    float defaultBlackPoint[3];   // set by the writers
    int32_t toneCurveCount[3];    // a count of 1 holds gamma x 1000
    uint16_t* toneCurves[3];
    float mediaWhite[3];          // XYZ on 0..1
    float mediaBlack[3];          // XYZ on 0..1
    float colorants[9];           // red, green and blue XYZ on 0..1
    float p1mx[9];                // the matrix of the private 'P1MX' tag
    MabRecord a2b0Mab;
    uint8_t a2b0IsMab;            // A2B0 is written as 'mAB '
    MabRecord a2b1Mab;
    uint8_t a2b1IsMab;
    LutRecord a2b0Lut;
    uint8_t a2b0AllocGrid;        // the writer set-up allocates the A2B0 grid
    LutRecord a2b1Lut;
    uint8_t a2b1IsLut;            // A2B1 is written from a2b1Lut
    LutRecord extraLuts[kProfileExtraLutRecords]; // cleared by the gray run, otherwise unused
    uint8_t extraLutFlags[kProfileExtraLutRecords];
    char* targetText;             // the camera data file read back for the 'targ' tag, or null
};
