#pragma once
// Operations of an ICC profile that need nothing but the profile's other
// operations: the info block, saving, colorants and tone-curve summaries.

#include "framework/tSRO_ColorProfileIF.h"

class tSRO_ColorProfile : public tSRO_ColorProfileIF {
public:
    // "Tessaro", then for each of the 'Exif', 'wofl' and 'targ' text tags the
    // profile holds: the tag's name and its text in UTF-8; parts separated by
    // one NUL. Empty when the profile holds none of the three.
    QByteArray privateData() const override;
    // Copies the profile's file, or writes its bytes, to `destination`,
    // replacing it whole or not at all. Saving onto the profile's own file
    // succeeds without touching it.
    bool saveAs(const QString& destination) const override;
    bool getColorants(double* red, double* green, double* blue) const override;
    bool getColorantArray(double (*xyz)[3]) const override;
    bool getPrimariesMatrix(double (*matrix)[3]) const override;
    bool getTRCInfo(std::vector<int>* tables, double* gammas, bool* isGamma, bool* isLstar) const override;
};
