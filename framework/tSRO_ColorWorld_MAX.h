#pragma once
// A colour world over the ICC library: one transform from a source ICC
// profile to a destination ICC profile, built once and applied on batches
// of single-precision values.

#include "framework/tSRO_ColorWorld.h"

#include <memory>

class tSRO_ColorProfile_MAX;

class tSRO_ColorWorld_MAX : public tSRO_ColorWorld {
public:
    // Intents 1, 2 and 3 are passed on as they are, every other value as
    // perceptual. Without both profiles, or when the library refuses them,
    // the world holds no transform and is invalid.
    tSRO_ColorWorld_MAX(const tSRO_ColorProfile_MAX* source, const tSRO_ColorProfile_MAX* destination, int intent);
    ~tSRO_ColorWorld_MAX() override;

    tSRO_ColorWorld_MAX(const tSRO_ColorWorld_MAX&) = delete;
    tSRO_ColorWorld_MAX& operator=(const tSRO_ColorWorld_MAX&) = delete;

    bool isValid() const override;
    bool labTo4(const double* lab, double* out, int count) const override;
    bool labTo3(const double* lab, double* out, int count) const override;
    bool fourToLab(const double* in, double* lab, int count) const override;
    bool threeToLab(const double* in, double* lab, int count) const override;
    bool xyzTo4(const double*, double*, int) const override { return false; }
    bool xyzTo3(const double* xyz, double* out, int count) const override;
    bool fourToXYZ(const double*, double*, int) const override { return false; }
    bool threeToXYZ(const double* in, double* xyz, int count) const override;
    bool threeTo3(const double* in, double* out, int count) const override;
    bool threeTo3InPlace(double* values, int count) const override;
    bool convertImage(const tSRO_ColorImageIF* source, tSRO_ColorImageIF* destination) const override;

    // How a batch's doubles relate to the normalised encoding at the library's boundary.
    enum class ValueKind { Lab, XYZ, Device, Normalised };

private:
    struct TransformCloser {
        void operator()(void* transform) const;
    };

    bool convertBatch(const double* in, ValueKind inKind, int inChannels, double* out, ValueKind outKind,
                      int outChannels, int count) const;
    // Normalised values to and from the library's own float conventions on
    // the side with the given lcms2 colour-space type.
    static float toLibrary(int spaceType, int channel, float normalised);
    static float fromLibrary(int spaceType, int channel, float value);

    std::unique_ptr<void, TransformCloser> transform_;
    int inputSpace_ = 0;
    int outputSpace_ = 0;
    int inputChannels_ = 0;
    int outputChannels_ = 0;
};
