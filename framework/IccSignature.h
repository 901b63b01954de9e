#pragma once
// Signatures as the framework's interfaces carry them (see colour/IccSignature.h).

#include "colour/IccSignature.h"

using tSRO_Signature = uint32_t;

constexpr tSRO_Signature kNoSignature = sigNone;
