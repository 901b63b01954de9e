#pragma once
// A colour transform between two profiles, as the rest of the program uses
// it: batches of Lab, XYZ, RGB and CMYK doubles, colour images and QImages.
// Value scales are those of the colour worlds (Lab L 0..100, XYZ 0..100,
// device values 0..1). Every conversion answers false when the colour
// spaces of the two profiles are not those of the operation.

#include "framework/IccSignature.h"

#include <QString>

class QImage;
class tSRO_ColorImageIF;
class tSRO_ColorProfileIF;

class tSRO_ColorMatchIF {
public:
    virtual ~tSRO_ColorMatchIF() = default;

    // The match keeps both profiles; null when a side has none.
    virtual const tSRO_ColorProfileIF* source() const = 0;
    virtual const tSRO_ColorProfileIF* destination() const = 0;
    // tSRO_ColorWorldIF::eRenderingIntent, 0 to 4.
    virtual int intent() const = 0;
    // Y (0..100) of the black points in use by intent 4; -1 before they are set up.
    virtual double sourceBlackY() const = 0;
    virtual double destinationBlackY() const = 0;

    virtual bool labToCMYK(const double* lab, double* cmyk, int count) = 0;
    virtual bool labToRGB(const double* lab, double* rgb, int count) = 0;
    virtual bool cmykToLab(const double* cmyk, double* lab, int count) = 0;
    virtual bool rgbToLab(const double* rgb, double* lab, int count) = 0;
    // `adapt` applies the destination's chromatic adaptation ('chad'),
    // `luminance` divides by the destination's luminance Y ('lumi').
    virtual bool xyzToRGB(const double* xyz, double* rgb, int count, bool adapt, bool luminance) = 0;
    // `adapt` undoes the source's chromatic adaptation, `luminance`
    // multiplies by the source's luminance Y.
    virtual bool rgbToXYZ(const double* rgb, double* xyz, int count, bool adapt, bool luminance) = 0;
    virtual bool rgbToRGB(const double* in, double* out, int count) = 0;
    virtual bool rgbToRGBInPlace(double* values, int count) = 0;
    // Images of equal size whose colour spaces are those of the source and
    // destination profiles. The white-balance triple goes to a DCP source.
    virtual bool convertImage(const tSRO_ColorImageIF* source, tSRO_ColorImageIF* destination,
                              const double* whiteBalance = nullptr) = 0;
    // Two 32-bit QImages (possibly the same one) as 8-bit RGB images.
    virtual bool convertQImage(const QImage& source, QImage& destination) = 0;

    // Each setter takes a copy; a missing profile or a path that does not open changes nothing.
    virtual void setSource(const tSRO_ColorProfileIF* profile) = 0;
    virtual void setSource(const QString& path) = 0;
    virtual void setDestination(const tSRO_ColorProfileIF* profile) = 0;
    virtual void setDestination(const QString& path) = 0;
    virtual void setIntent(int intent) = 0;
    virtual double sourceTargetTemperature() const = 0;
    virtual void setSourceTargetTemperature(double kelvin) = 0;
    virtual bool isSourceXZScaling() const = 0;
    virtual void setSourceXZScaling(bool on) = 0;
    virtual bool getSourceXYZTag(tSRO_Signature tag, double xyz[3]) const = 0;
    virtual bool setSourceXYZTag(tSRO_Signature tag, const double xyz[3]) = 0;
    virtual bool getDestinationXYZTag(tSRO_Signature tag, double xyz[3]) const = 0;
    virtual bool hasDestination() const = 0;
};
