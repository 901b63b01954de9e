#pragma once
// The one interface through which the program handles a colour profile,
// whether an ICC profile or a DNG camera profile (DCP). Operations that only
// make sense for one kind answer with a neutral value in the other.
//
// Colour values: XYZ triples are three doubles on the scale of the tag
// (1.0 = 65536 in s15Fixed16); 3 x 3 matrices are nine doubles, row by row.

#include "framework/IccSignature.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <vector>

class tSRO_ColorProfileIF {
public:
    virtual ~tSRO_ColorProfileIF() = default;

    virtual bool isDCP() const = 0;
    virtual bool hasDualCalibration() const = 0;
    // EXIF LightSource codes of the two calibrations (0 = none).
    virtual uint32_t calibrationIlluminant1() const = 0;
    virtual uint32_t calibrationIlluminant2() const = 0;
    virtual QByteArray privateData() const = 0;
    // Colour temperature (kelvin) at which a DCP blends its two calibrations; 0 = none.
    virtual double targetTemperature() const = 0;
    virtual void setTargetTemperature(double kelvin) = 0;
    virtual bool isXZScaling() const = 0;
    virtual void setXZScaling(bool on) = 0;
    virtual QString cameraModel() const = 0;
    virtual bool isValid() const = 0;
    virtual tSRO_Signature colorSpace() const = 0;
    virtual tSRO_Signature pcs() const = 0;
    virtual tSRO_Signature deviceClass() const = 0;
    virtual QString description() const = 0;
    virtual QByteArray data() const = 0;
    virtual QString filePath() const = 0;
    virtual bool saveAs(const QString& destination) const = 0;
    // Each output is optional (null) and receives one XYZ triple.
    virtual bool getColorants(double* red, double* green, double* blue) const = 0;
    // Red, green and blue as three consecutive triples.
    virtual bool getColorantArray(double (*xyz)[3]) const = 0;
    // RGB-to-XYZ matrix: rows X, Y, Z; columns red, green, blue.
    virtual bool getPrimariesMatrix(double (*matrix)[3]) const = 0;
    // Per channel (red, green, blue): table, gamma, is-gamma and is-L* flags;
    // each argument is optional or an array of three.
    virtual bool getTRCInfo(std::vector<int>* tables, double* gammas, bool* isGamma, bool* isLstar) const = 0;
    virtual bool getMatrixTag(tSRO_Signature tag, double values[9]) const = 0;
    virtual bool getTextTag(tSRO_Signature tag, QString& text) const = 0;
    virtual bool getXYZTag(tSRO_Signature tag, double xyz[3], int* error = nullptr) const = 0;
    virtual bool setXYZTag(tSRO_Signature tag, const double xyz[3], int* error = nullptr) = 0;
    virtual bool getTRCTable(tSRO_Signature tag, std::vector<int>& table, double& gamma) const = 0;
    // The raw data of a tag, its 8-byte type header included. Without a
    // buffer, `size` receives the data's size; with a buffer of at least that
    // size the data is copied and `size` set to it. `reserved` is 0.
    virtual bool getTagData(tSRO_Signature tag, uint32_t& size, void* buffer, uint32_t reserved = 0) const = 0;
    virtual bool reserved2() const = 0;
    virtual bool reserved3() const = 0;
    virtual bool reserved4() const = 0;
};
