#pragma once
// A reference file in memory while the controller edits it: the measurement
// set it reads into, released with the owner, and the two layouts the
// controller writes references in (spectra when the set has them, else Lab).

#include "colour/MeasurementSet.h"

#include <QString>

#include <cstdint>
#include <vector>

class ReferenceSet {
public:
    ReferenceSet();
    ~ReferenceSet();
    ReferenceSet(const ReferenceSet&) = delete;
    ReferenceSet& operator=(const ReferenceSet&) = delete;

    // 0, or the reader's code; the set is empty again before reading.
    uint16_t read(const QString& path);
    // SAMPLE_ID, spectral values and CONTROL when the set has spectra (or
    // `spectral`), else SAMPLE_ID, Lab and CONTROL. 0 or the writer's code;
    // a failed write leaves the file as it was.
    uint16_t write(const QString& path, bool spectral) const;
    uint16_t write(const QString& path) const { return write(path, set_.hasSpectra); }

    MeasurementSet& set() { return set_; }
    const MeasurementSet& set() const { return set_; }
    int count() const { return set_.sampleCount; }
    MeasurementSample& sample(int i) { return set_.samples[i]; }
    QString control(int i) const { return QString::fromLatin1(set_.samples[i].control); }
    void setControl(int i, const char* code);
    // True when some sample's CONTROL is `code`.
    bool hasControl(const char* code) const;
    // Lab again from XYZ when the set's colours are XYZ.
    void recomputeLabOfXyzSet();
    // Sample i becomes the sample at order[i]; false, and the set unchanged,
    // unless `order` takes every sample once.
    bool reorder(const std::vector<int>& order);

    // Column groups of the two layouts.
    static constexpr uint16_t kSpectralLayout = 0x1006; // SAMPLE_ID, spectrum, CONTROL
    static constexpr uint16_t kLabLayout = 0x1042;      // SAMPLE_ID, Lab, CONTROL

private:
    MeasurementSet set_;
};
