#pragma once
// Stateless colorimetry of the colour framework: colour differences by a
// selectable formula, Lab and XYZ against any white, the sRGB curves, HSV,
// small 3x3 matrices, and the colour temperatures of illuminant and EXIF
// light-source codes. No instances; every function is static.
//
// Triples are three doubles; a 3x3 matrix is nine doubles row by row. The
// plain Lab/XYZ conversions work on a 0..1 scale (white Y = 1), the
// "Percent" ones on 0..100. The types carry no Qt; the framework registers
// dE_type and eIlluminant as meta-types under these names.

#include <array>
#include <cstdint>

class tSRO_ColorimetryIF {
public:
    using Triple = std::array<double, 3>;

    // Colour-difference formulas; any other value counts as dE2000.
    enum dE_type : int32_t {
        dE76 = 0,
        dE94 = 1,
        dE2000 = 2,
        dE2000NoLightness = 3, // CIEDE2000 with SL = 1
        dECMC = 4,             // CMC 2:1
    };

    // Illuminant codes; also those of the built-in spectra and of CGATS
    // reference data. 0 stands for a custom spectrum.
    enum eIlluminant : int32_t {
        ill_Custom = 0,
        ill_D50 = 1, ill_A = 2, ill_D65 = 3,
        ill_F1 = 4, ill_F2, ill_F3, ill_F4, ill_F5, ill_F6, ill_F7, ill_F8, ill_F9, ill_F10, ill_F11,
        ill_F12 = 15,
        ill_E = 16, ill_D55 = 17, ill_D75 = 18, ill_B = 19, ill_C = 20,
        ill_FL3_1 = 21, ill_FL3_2, ill_FL3_3, ill_FL3_4, ill_FL3_5, ill_FL3_6, ill_FL3_7, ill_FL3_8,
        ill_FL3_9, ill_FL3_10, ill_FL3_11, ill_FL3_12, ill_FL3_13, ill_FL3_14, ill_FL3_15 = 35,
        ill_HP1 = 36, ill_HP2, ill_HP3, ill_HP4, ill_HP5 = 40,
    };

    tSRO_ColorimetryIF() = delete;

    // Difference of two Lab triples by `type`, computed in single precision.
    // The outputs that are not null receive the lightness, chroma and hue
    // terms of colour 1 minus colour 2 (colour 1 is the reference of the
    // asymmetric formulas); for dE76 the third is the hue angle difference in
    // degrees (-360..360).
    static double deltaE(const double lab1[3], const double lab2[3], dE_type type, double* lightness = nullptr,
                         double* chroma = nullptr, double* hue = nullptr);

    static double deltaE2000(const float lab1[3], const float lab2[3], float components[3] = nullptr,
                             bool noLightnessWeight = false);
    static double deltaE94(const float lab1[3], const float lab2[3], float components[3] = nullptr);
    static double deltaE76(const float lab1[3], const float lab2[3], float components[3] = nullptr);
    // CMC 2:1 with colour 1 as the standard. Components, when given: the
    // weighted lightness, chroma and hue terms whose squares sum to the
    // square of the result; the hue term is signed by the hue rotation from
    // colour 2 to colour 1.
    static double deltaECMC(const float lab1[3], const float lab2[3], float components[3] = nullptr);

    // Chroma and hue on a 0..100 scale (degrees / 3.6).
    static void abToChromaHue(float a, float b, float& chroma, float& hue);

    // Lab <-> XYZ against a white on the XYZ's scale.
    static void labToXYZ(const double lab[3], const double white[3], double xyz[3]);
    static Triple labToXYZValue(const double lab[3], const double white[3]);
    // Returns L* (also stored in lab[0]).
    static double xyzToLab(const double xyz[3], const double white[3], double lab[3]);
    // XYZ and white on 0..100.
    static Triple xyzToLabPercent(const double xyz[3], const double white[3]);
    static Triple labToXYZPercent(const double lab[3], const double white[3]);

    static Triple scaleToPercent(const double v[3]);
    static void scaleVector(double factor, const double v[3], double out[3]);

    static double sRGBEncode(double linear);
    static double sRGBDecode(double encoded);

    // Hue on 0..6 (one unit per sextant), saturation and value on 0..1.
    static void hsvToRGB(double rgb[3], double hue, double saturation, double value);
    static void rgbToHSV(const double rgb[3], double* hue, double* saturation, double* value);

    static void multiplyMatrixVector(const double m[9], const double v[3], double out[3]);
    // a * m1 + b * m2, element by element.
    static void blendMatrices(double a, const double m1[9], double b, const double m2[9], double out[9]);
    static void copyMatrix(const double source[9], double destination[9]);
    static void zeroMatrix(double m[9]);
    static void identityMatrix(double m[9]);
    static bool isZeroMatrix(const double m[9]);
    // False (output untouched) when the determinant is exactly 0.
    static bool invertMatrix(const double m[9], double out[9]);

    // Colour temperature in kelvin, 0 for a code without one.
    static double illuminantTemperature(int code);
    static double lightSourceTemperature(int exifLightSource);
};
