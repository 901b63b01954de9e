#pragma once
// The colorimetry enums as Qt meta-types, so that colour-difference formulas
// and illuminant codes can travel in queued signals and QVariants. The colour
// library itself carries no Qt; its types are declared here.

#include "colour/tSRO_ColorimetryIF.h"

#include <QMetaType>

Q_DECLARE_METATYPE(tSRO_ColorimetryIF::dE_type)
Q_DECLARE_METATYPE(tSRO_ColorimetryIF::eIlluminant)

// Registers both types under the names "tSRO_ColorimetryIF::dE_type" and
// "tSRO_ColorimetryIF::eIlluminant". Call once at start-up, before the first
// queued connection that carries them; calling again does no harm.
void tSRO_registerColorimetryMetaTypes();
