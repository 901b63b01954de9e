#pragma once
// An ICC profile: the bytes or the file it came from, and the profile as the
// ICC library parsed it. Header and tag queries go to the parsed profile;
// tags are read raw and decoded here, so private tags read like any other.

#include "framework/tSRO_ColorProfile.h"

#include <array>
#include <map>
#include <memory>

class tSRO_ColorWorldIF;

class tSRO_ColorProfile_MAX : public tSRO_ColorProfile {
public:
    // Parses the bytes; when they are no profile the bytes are dropped and the object is invalid.
    explicit tSRO_ColorProfile_MAX(const QByteArray& bytes);
    // Opens the file. With `stamp`, the file's header version becomes 4.3 and
    // its profile ID is renewed in place; every tag stays as it was.
    tSRO_ColorProfile_MAX(const QString& path, bool stamp);
    // A copy that re-reads the source's bytes or file; a source that is not a
    // valid ICC profile gives an invalid copy.
    explicit tSRO_ColorProfile_MAX(const tSRO_ColorProfileIF& source);
    ~tSRO_ColorProfile_MAX() override;

    tSRO_ColorProfile_MAX(const tSRO_ColorProfile_MAX& source)
        : tSRO_ColorProfile_MAX(static_cast<const tSRO_ColorProfileIF&>(source)) {}
    tSRO_ColorProfile_MAX& operator=(const tSRO_ColorProfile_MAX&) = delete;

    bool isDCP() const override { return false; }
    bool hasDualCalibration() const override { return false; }
    uint32_t calibrationIlluminant1() const override { return 0; }
    uint32_t calibrationIlluminant2() const override { return 0; }
    double targetTemperature() const override { return 0.0; }
    void setTargetTemperature(double) override {}
    bool isXZScaling() const override { return false; }
    void setXZScaling(bool) override {}
    QString cameraModel() const override { return QString(); }
    bool isValid() const override;
    tSRO_Signature colorSpace() const override;
    tSRO_Signature pcs() const override;
    tSRO_Signature deviceClass() const override;
    QString description() const override;
    QByteArray data() const override;
    QString filePath() const override { return path_; }
    bool getMatrixTag(tSRO_Signature tag, double values[9]) const override;
    bool getTextTag(tSRO_Signature tag, QString& text) const override;
    bool getXYZTag(tSRO_Signature tag, double xyz[3], int* error = nullptr) const override;
    // Changes the parsed profile only: data() and saveAs() still give the original.
    bool setXYZTag(tSRO_Signature tag, const double xyz[3], int* error = nullptr) override;
    bool getTRCTable(tSRO_Signature, std::vector<int>&, double&) const override { return false; }
    bool getTagData(tSRO_Signature tag, uint32_t& size, void* buffer, uint32_t reserved = 0) const override;
    bool reserved2() const override { return false; }
    bool reserved3() const override { return false; }
    bool reserved4() const override { return false; }

    // The header version (e.g. 0x04300000); 0 without a parsed profile.
    uint32_t version() const;

    void swap(tSRO_ColorProfile_MAX& other);

    // A transform from this profile to `destination` (an ICC profile) with
    // a rendering intent; null for intent 4, for a missing or non-ICC
    // destination, and when the library refuses the pair.
    tSRO_ColorWorldIF* createColorWorld(const tSRO_ColorProfileIF* destination, int intent) const;

    // Creators: a new profile, or null when it is not valid.
    static tSRO_ColorProfile_MAX* createFromData(const QByteArray& bytes);
    static tSRO_ColorProfile_MAX* createFromPath(const QString& path, bool stamp);
    static tSRO_ColorProfile_MAX* createCopy(const tSRO_ColorProfileIF& source);
    static tSRO_ColorProfile_MAX* createBuiltIn(int type);
    static tSRO_ColorProfile_MAX* createForDisplay(int adapterIndex);
    static tSRO_ColorProfile_MAX* createDefaultDisplay();

private:
    friend struct tSRO_ColorProfileAccess;
    struct ProfileCloser {
        void operator()(void* profile) const;
    };
    using ParsedProfile = std::unique_ptr<void, ProfileCloser>;

    static ParsedProfile parse(const QByteArray& bytes);
    // The tag's raw data (type header included), empty when it is missing.
    QByteArray rawTag(tSRO_Signature tag) const;
    tSRO_Signature rawTagType(const QByteArray& raw) const;

    QByteArray bytes_;
    QString path_;
    ParsedProfile parsed_;
    // XYZ tags changed by setXYZTag, in s15Fixed16.
    std::map<tSRO_Signature, std::array<int32_t, 3>> changedXYZ_;
};
