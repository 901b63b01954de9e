#pragma once
// An illuminant spectrum from a CGATS file: one column per wavelength
// (R_380, nm380, SPECTRAL_NM_380 or SPECTRAL_380 ...), the spectrum being the
// mean of all data sets.

#include "charts/IlluminantIF.h"

#include <memory>
#include <vector>

class Illuminant : public IlluminantIF {
public:
    enum LoadResult : int {
        loadOk = 0,
        loadCannotOpen = 1,
        loadParseError = 2,
        loadNoData = 3,
        loadNoSpectrum = 4,
        loadMissingWavelengths = 5
    };

    Illuminant() = default;
    ~Illuminant() override;
    Illuminant(const Illuminant&) = delete;
    Illuminant& operator=(const Illuminant&) = delete;

    void range(int32_t& start, int32_t& end, int32_t& step) const override;
    // Value i; 0 without values or for i outside start..end.
    double value(int32_t i) const override;
    int32_t start() const override { return values_.empty() ? 0 : start_; }
    int32_t end() const override { return values_.empty() ? 0 : end_; }
    int32_t step() const override { return values_.empty() ? 0 : step_; }
    QString name() const override { return name_; }
    void setName(const QString& name) override { name_ = name; }
    // 0 and the message "start-end/step nm", or a LoadResult with the reason
    // in the message; on failure the illuminant keeps its previous spectrum.
    int loadFromFile(const QString& path, QString& message) override;

    const std::vector<double>& values() const { return values_; }

private:
    std::vector<double> values_;
    int32_t start_ = 0;
    int32_t end_ = 0;
    int32_t step_ = 0;
    QString name_;
};

std::unique_ptr<Illuminant> createIlluminant();
