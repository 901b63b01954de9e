#pragma once
// A ready transform from one profile to another with a rendering intent.
//
// Batches are arrays of doubles, colours one after another: Lab as L on
// 0..100 with signed a and b, XYZ on 0..100 (D50 white 96.422, 100, 82.521),
// device values on 0..1. Every batch operation takes the input, the output
// and the number of colours, and answers whether the conversion ran.

class tSRO_ColorImageIF;

class tSRO_ColorWorldIF {
public:
    enum eRenderingIntent : int {
        Perceptual = 0,
        RelativeColorimetric = 1,
        Saturation = 2,
        AbsoluteColorimetric = 3,
        // Relative colorimetric through XYZ with the source black point moved
        // onto the destination's; only colour matches perform it.
        RelativeBlackPointScaled = 4,
    };

    virtual ~tSRO_ColorWorldIF() = default;

    virtual bool isValid() const = 0;
    virtual bool labTo4(const double* lab, double* out, int count) const = 0;
    virtual bool labTo3(const double* lab, double* out, int count) const = 0;
    virtual bool fourToLab(const double* in, double* lab, int count) const = 0;
    virtual bool threeToLab(const double* in, double* lab, int count) const = 0;
    // Four channels are never converted to or from XYZ: always false.
    virtual bool xyzTo4(const double* xyz, double* out, int count) const = 0;
    virtual bool xyzTo3(const double* xyz, double* out, int count) const = 0;
    virtual bool fourToXYZ(const double* in, double* xyz, int count) const = 0;
    virtual bool threeToXYZ(const double* in, double* xyz, int count) const = 0;
    // Three values in, three out, both in the transform's own normalised
    // encoding (device values 0..1, Lab L/100 and (a + 128)/255, XYZ x 0.005).
    virtual bool threeTo3(const double* in, double* out, int count) const = 0;
    virtual bool threeTo3InPlace(double* values, int count) const = 0;
    // Every pixel of `source` into `destination` (equal sizes), one row at a time.
    virtual bool convertImage(const tSRO_ColorImageIF* source, tSRO_ColorImageIF* destination) const = 0;
};
