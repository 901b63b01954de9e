#pragma once
// The one CIEDE2000 computation behind both families of colour differences:
// the colour-data library runs it in double precision, the colorimetry unit in
// single precision (with the standard functions evaluated in double). The
// steps are the published formula with kL = kC = kH = 1.

#include <cmath>

namespace ciede2000detail {

// Fills components (when given) with (L1 - L2) / SL, (C1' - C2') / SC and
// -dH' / SH, so that colour 1 minus colour 2 reads the same in every formula.
template <typename T>
T compute(const float lab1[3], const float lab2[3], T components[3], bool noLightnessWeight)
{
    const T pi = static_cast<T>(3.14159265358979323846);
    const T toRadians = pi / T(180);
    const T L1 = lab1[0], a1 = lab1[1], b1 = lab1[2];
    const T L2 = lab2[0], a2 = lab2[1], b2 = lab2[2];
    const auto sqrtT = [](T x) { return static_cast<T>(std::sqrt(static_cast<double>(x))); };
    const auto cosT = [](T x) { return static_cast<T>(std::cos(static_cast<double>(x))); };
    const auto sinT = [](T x) { return static_cast<T>(std::sin(static_cast<double>(x))); };
    const auto expT = [](T x) { return static_cast<T>(std::exp(static_cast<double>(x))); };
    const auto pow7 = [](T x) { return static_cast<T>(std::pow(static_cast<double>(x), 7.0)); };

    // 1. a' from the mean chroma; C' and h' of each colour.
    const T meanC = (sqrtT(a1 * a1 + b1 * b1) + sqrtT(a2 * a2 + b2 * b2)) / T(2);
    const T G = meanC > T(0) ? T(0.5) * (T(1) - sqrtT(T(1) / (pow7(T(25) / meanC) + T(1)))) : T(0.5);
    const T a1p = (T(1) + G) * a1, a2p = (T(1) + G) * a2;
    const T C1p = sqrtT(a1p * a1p + b1 * b1), C2p = sqrtT(a2p * a2p + b2 * b2);
    const auto hueOf = [](T b, T ap) {
        T h = static_cast<T>(std::atan2(static_cast<double>(b), static_cast<double>(ap))
                             * (180.0 / 3.14159265358979323846));
        return h < T(0) ? h + T(360) : h;
    };
    const T h1p = hueOf(b1, a1p), h2p = hueOf(b2, a2p);

    // 2. Mean hue across the shorter arc.
    T meanH;
    if (std::fabs(h1p - h2p) <= T(180))
        meanH = (h1p + h2p) / T(2);
    else if (h1p + h2p < T(360))
        meanH = (h1p + h2p + T(360)) / T(2);
    else
        meanH = (h1p + h2p - T(360)) / T(2);

    // 3. Hue weighting.
    const T t = T(1) - T(0.17) * cosT((meanH - T(30)) * toRadians) + T(0.24) * cosT(T(2) * meanH * toRadians)
        + T(0.32) * cosT((T(3) * meanH + T(6)) * toRadians) - T(0.20) * cosT((T(4) * meanH - T(63)) * toRadians);

    // 4. Hue difference along the shorter arc.
    T dhp = h2p - h1p;
    if (std::fabs(dhp) > T(180))
        dhp += h1p >= h2p ? T(360) : T(-360);
    const T dHp = T(2) * sqrtT(C1p * C2p) * sinT(dhp / T(2) * toRadians);

    // 5. Lightness weighting.
    const T meanL = (L1 + L2) / T(2);
    const T l50 = (meanL - T(50)) * (meanL - T(50));
    const T SL = noLightnessWeight ? T(1) : T(1) + T(0.015) * l50 / sqrtT(T(20) + l50);

    // 6. Chroma and hue weighting, rotation term.
    const T meanCp = (C1p + C2p) / T(2);
    const T SC = T(1) + T(0.045) * meanCp;
    const T SH = T(1) + T(0.015) * meanCp * t;
    const T q = (meanH - T(275)) / T(25);
    const T dTheta = T(30) * expT(-(q * q));
    const T RC = meanCp > T(0) ? T(2) * sqrtT(T(1) / (pow7(T(25) / meanCp) + T(1))) : T(0);
    const T RT = -sinT(T(2) * dTheta * toRadians) * RC;

    // 7. The difference.
    const T l = (L2 - L1) / SL;
    const T c = (C2p - C1p) / SC;
    const T h = dHp / SH;
    if (components) {
        components[0] = -l;
        components[1] = -c;
        components[2] = -h;
    }
    return sqrtT(l * l + c * c + h * h + RT * c * h);
}

} // namespace ciede2000detail
