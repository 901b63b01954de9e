#pragma once
// Normalisation and facts of ICC signatures: the colour spaces, profile
// classes and tags the framework accepts, and channel counts.

#include "framework/IccSignature.h"

// Accepted colour spaces map to themselves ('MCHn' to 'nCLR', 'NAME' to 'nmcl'); others to 0.
tSRO_Signature mapColorSpaceSignature(tSRO_Signature space);
// Accepted profile classes map to themselves ('enc3' to 'cenc'); others to 0.
tSRO_Signature mapProfileClassSignature(tSRO_Signature profileClass);
// 'ncol' becomes 'nmcl'; every other tag stays as it is.
tSRO_Signature mapTagSignature(tSRO_Signature tag);

// Number of channels of a colour space; 0 for spaces without a fixed count here.
int tSRO_channelCount(tSRO_Signature space);
// True for the n-colour spaces '4CLR' to 'FCLR' and 'MCH5' to 'MCH8'.
bool tSRO_isNColorSpace(tSRO_Signature space);

// A process-wide flag that the program sets at start-up; nothing reads it.
void tSRO_setFrameworkFlag(unsigned char flag);
