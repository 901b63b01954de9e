#pragma once
// Colour-difference formulas of the colour-data library. Each takes two
// L*a*b* triples, returns the difference and, when `components` is given,
// fills it with signed lightness, chroma and hue terms of colour 1 minus
// colour 2.

// CIE 1976. Components: L1 - L2, C1 - C2 and the hue-angle difference
// h1 - h2 in degrees (not wrapped: -360..360).
float deltaE76(const float lab1[3], const float lab2[3], float components[3] = nullptr);

// CIE 1994, graphic-arts weights (K1 0.045, K2 0.015), weighted by the
// geometric mean of both chromas, so it is symmetric in its arguments.
// Components: L1 - L2, dC / SC and dH / SH, signed.
float deltaE94(const float lab1[3], const float lab2[3], float components[3] = nullptr);

// CIEDE2000 (kL = kC = kH = 1) in double precision; `noLightnessWeight`
// sets SL = 1. Components: (L1 - L2) / SL, (C1' - C2') / SC, -dH' / SH.
float deltaE2000(const float lab1[3], const float lab2[3], float components[3] = nullptr,
                 bool noLightnessWeight = false);
float deltaE2000NoLightness(const float lab1[3], const float lab2[3], float components[3] = nullptr);
