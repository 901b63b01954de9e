#pragma once
// A DNG camera profile behind the colour profile interface: the colour
// conversion through the profile and the edits of its hue/saturation/value maps.

#include "framework/tSRO_ColorProfileIF.h"

class tSRO_ColorImageIF;

class tSRO_ColorProfileDCPIF : public tSRO_ColorProfileIF {
public:
    // Camera RGB (count triples, 0..1) to XYZ (0..1, white Y = 1) at the
    // target colour temperature. A white-balance triple is the shot's camera
    // neutral (its raw white, three positive values): the camera values are
    // then rendered as a raw developer renders them through the profile,
    // white-balanced to it and adapted to D50, the neutral keeping the
    // luminance the colour matrices give it.
    virtual bool convertToXYZ(const double* camera, double* xyz, int count,
                              const double* whiteBalance = nullptr) const = 0;
    // A camera image (this profile's colour space, 8-bit or 16-bit samples) into a
    // 16-bit 'XYZ ' image of the same size, 32768 standing for 1.0. Three-channel
    // images go through the colour matrix; one-channel images of a profile with
    // only a tone curve read the curve as lightness; the white balance works
    // as in convertToXYZ. False when the images or the profile do not fit or a
    // pixel cannot be converted (the destination is then not to be used).
    virtual bool convertImageToXYZ(const tSRO_ColorImageIF* source, tSRO_ColorImageIF* destination,
                                   const double* whiteBalance = nullptr) const = 0;
    // Dimensions are hue, saturation and value divisions; values are triples
    // (hue shift in degrees, saturation scale, value scale), value-major.
    virtual bool setHueSatMap1(const std::vector<int>& dims, const std::vector<float>& values) = 0;
    virtual bool setHueSatMap2(const std::vector<int>& dims, const std::vector<float>& values) = 0;
    virtual bool setHueSatMaps(const std::vector<int>& dims, const std::vector<float>& map1,
                               const std::vector<float>& map2) = 0;
    // Writes the DCP file image into the profile's bytes (read back by data()).
    virtual bool serialize() = 0;
};
