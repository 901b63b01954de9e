#pragma once
// The colour match: own copies of a source and a destination profile and a
// rendering intent, with the colour worlds built on first use and dropped on
// every change. Intent 4 converts relative colorimetric through XYZ and moves
// the source black point onto the destination's, keeping the D50 white.

#include "framework/tSRO_ColorMatchIF.h"
#include "framework/tSRO_ColorProfileIF.h"
#include "framework/tSRO_ColorWorldIF.h"

#include <memory>

class tSRO_ColorMatch : public tSRO_ColorMatchIF {
public:
    // Black points are Y values on 0..100; a negative one is measured from its profile.
    tSRO_ColorMatch(const tSRO_ColorProfileIF* source, const tSRO_ColorProfileIF* destination, int intent,
                    double sourceBlack, double destinationBlack);
    // Takes over the black points `other` has in use, so that a copy of a
    // match that has converted does not measure them again.
    tSRO_ColorMatch(const tSRO_ColorMatch& other);
    tSRO_ColorMatch& operator=(const tSRO_ColorMatch&) = delete;
    ~tSRO_ColorMatch() override;

    const tSRO_ColorProfileIF* source() const override { return source_.get(); }
    const tSRO_ColorProfileIF* destination() const override { return destination_.get(); }
    int intent() const override { return intent_; }
    double sourceBlackY() const override { return sourceBlackY_; }
    double destinationBlackY() const override { return destinationBlackY_; }

    bool labToCMYK(const double* lab, double* cmyk, int count) override;
    bool labToRGB(const double* lab, double* rgb, int count) override;
    bool cmykToLab(const double* cmyk, double* lab, int count) override;
    bool rgbToLab(const double* rgb, double* lab, int count) override;
    bool xyzToRGB(const double* xyz, double* rgb, int count, bool adapt, bool luminance) override;
    bool rgbToXYZ(const double* rgb, double* xyz, int count, bool adapt, bool luminance) override;
    bool rgbToRGB(const double* in, double* out, int count) override;
    bool rgbToRGBInPlace(double* values, int count) override;
    bool convertImage(const tSRO_ColorImageIF* source, tSRO_ColorImageIF* destination,
                      const double* whiteBalance = nullptr) override;
    bool convertQImage(const QImage& source, QImage& destination) override;

    void setSource(const tSRO_ColorProfileIF* profile) override;
    void setSource(const QString& path) override;
    void setDestination(const tSRO_ColorProfileIF* profile) override;
    void setDestination(const QString& path) override;
    void setIntent(int intent) override;
    double sourceTargetTemperature() const override;
    void setSourceTargetTemperature(double kelvin) override;
    bool isSourceXZScaling() const override;
    void setSourceXZScaling(bool on) override;
    bool getSourceXYZTag(tSRO_Signature tag, double xyz[3]) const override;
    bool setSourceXYZTag(tSRO_Signature tag, const double xyz[3]) override;
    bool getDestinationXYZTag(tSRO_Signature tag, double xyz[3]) const override;
    bool hasDestination() const override { return destination_ != nullptr; }

private:
    using ProfilePtr = std::unique_ptr<tSRO_ColorProfileIF>;
    using WorldPtr = std::unique_ptr<tSRO_ColorWorldIF>;

    void reset();
    void buildWorlds();
    // Builds the worlds unless the direct world or both intent-4 worlds exist;
    // false when the arrays, the count or the colour spaces do not fit.
    bool prepare(const void* in, const void* out, int count, tSRO_Signature from, tSRO_Signature to);
    bool hasXYZRoute() const { return toXYZ_ && fromXYZ_; }
    // The profile the worlds start from: the XYZ reference for a DCP source.
    const tSRO_ColorProfileIF* buildingProfile() const;
    // Y (0..100) of the profile's black point, measured through the XYZ reference; -1 when it cannot be.
    double blackPointY(const tSRO_ColorProfileIF* profile) const;
    bool scaleBlackPoint(double* xyz, int count) const;
    bool scaleBlackPoint(tSRO_ColorImageIF* image) const;
    // The black-point scale k, or 0 when the black points in use do not allow scaling.
    double blackPointScale() const;
    void replaceSide(ProfilePtr& side, tSRO_Signature& space, ProfilePtr profile);

    WorldPtr world_;
    WorldPtr toXYZ_;
    WorldPtr fromXYZ_;
    ProfilePtr source_;
    ProfilePtr destination_;
    ProfilePtr reference_;
    int intent_ = 0;
    double sourceBlackSetting_ = -1.0;
    double destinationBlackSetting_ = -1.0;
    double sourceBlackY_ = -1.0;
    double destinationBlackY_ = -1.0;
    tSRO_Signature sourceSpace_ = kNoSignature;
    tSRO_Signature destinationSpace_ = kNoSignature;
    double sourceAdaptation_[9];
    double inverseSourceAdaptation_[9];
    double destinationAdaptation_[9];
    double sourceLuminance_[3] = {0.0, 1.0, 0.0};
    double destinationLuminance_[3] = {0.0, 1.0, 0.0};
};

// A new match that the caller owns; negative black points are measured.
tSRO_ColorMatchIF* tSRO_createColorMatch(const tSRO_ColorProfileIF* source, const tSRO_ColorProfileIF* destination,
                                         int intent, double sourceBlack, double destinationBlack);
// A copy of a match (null for null or a match of another kind).
tSRO_ColorMatchIF* tSRO_cloneColorMatch(const tSRO_ColorMatchIF* match);
