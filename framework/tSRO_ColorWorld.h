#pragma once
// The common base of the colour worlds of any colour library.

#include "framework/tSRO_ColorWorldIF.h"

class tSRO_ColorWorld : public tSRO_ColorWorldIF {};
