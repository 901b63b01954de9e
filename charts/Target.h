#pragma once
// The chart target: loaded from a CGATS chart definition and from reference
// data (spectral, XYZ or Lab), sampled by the patch grid, and written into the
// engine's data files of a profiling run.
//
// Copies share their Patch objects: a colour set on a patch through one copy
// is seen through every other.

#include "charts/Patch.h"
#include "charts/ReferenceCheck.h"
#include "charts/ReferencePairing.h"
#include "charts/TargetIF.h"

#include <QHash>
#include <QString>

#include <memory>
#include <vector>

class Target : public TargetIF {
public:
    // Results of the loads.
    enum LoadResult : int {
        loadOk = 0,
        loadParseError = 5,
        loadEmptyReference = 6,
        loadEmptyDefinition = 7,
        loadUnsupported = 10,
        // The reference check found what no chart can be paired with
        // (referenceProblem says where and why).
        loadRefused = 11
    };
    // Modes of loadReferenceFromISO12642.
    enum ReferenceMode : int { referenceCheck = 1, referenceLoad = 2 };

    Target();
    ~Target() override;
    Target(const Target&) = default;
    Target& operator=(const Target&) = default;

    // Writes this target's share of the engine's device file (".pix") and
    // reference file (".cie") of one profiling run. The job calls it once per
    // target, `first` on the first call (creates both files) and `last` on
    // the last (ends both data blocks); it keeps the set counter and the two
    // count offsets between the calls. Both paths belong in the private
    // working folder, named uniquely for the run. Returns 1 when both files
    // were written and their set counts updated, else 0.
    int writeMeasurementFiles(const QString& referencePath, const QString& devicePath, bool first, bool last,
                              int64_t& setCounter, int64_t& referenceCountOffset, int64_t& deviceCountOffset,
                              int32_t observer, int32_t illuminantCode, const QString& customIlluminantPath,
                              int32_t& badValues, bool useChannelFactors, tSRO_BezierLut* curve,
                              tSRO_Spline1* spline, double gamma, double targetMaximum, bool labOnly) override;

    // 1 when the text contains "BEGIN_DATA", else 0.
    int isCgatsText(const QString& text) const override;
    // Mode 1 checks the text: messages, set count, whether its rows pair
    // with the patches (when a definition is loaded; see ReferencePairing),
    // and whether every row paired holds colour values it can have. Mode 2
    // pairs the rows alike and, when the same check passes, sets the
    // patches' reference colours; a refused reference sets none
    // (loadRefused, referenceProblem says why).
    int loadReferenceFromISO12642(const QString& text, int mode) override;
    // Replaces the patches by those of the definition.
    int loadDefFromISO12642(const QString& text) override;
    // Lifts the mid tones of every reference: L* through a spline that maps
    // 49.80 to 58.82 and keeps 0 and 100.
    void adjustReferenceLightness() override;

    void setRows(int32_t rows) override { rows_ = rows; }
    int32_t rows() const override { return rows_; }
    void setColumns(int32_t columns) override { columns_ = columns; }
    int32_t columns() const override { return columns_; }
    int32_t referenceSetCount() const override { return referenceSetCount_; }
    int32_t codedPatchCount() const override { return codedPatchCount_; }
    double scale() const override { return scale_; }
    // The fill ratio; 1 when not positive.
    void setScale(double scale) { scale_ = scale > 0 ? scale : 1.0; }
    int32_t patchShape() const override { return patchShape_; }
    void setPatchShape(int32_t shape) { patchShape_ = shape; }
    // The patch at column + row * columns; null past the last patch.
    Patch* patchAt(int32_t column, int32_t row) const override;
    // Null for an index outside the patches.
    Patch* patch(int32_t index) const override;
    int32_t patchCount() const { return int32_t(patches_.size()); }
    // The patches as reference rows are paired with them (names, ignored).
    std::vector<PairingPatch> chartPatches() const;
    QString errorText() const override { return errorText_; }
    QString referenceMessages() const { return referenceMessages_; }
    // Why the last reference check or parse refused the reference.
    const ReferenceProblem& referenceProblem() const { return referenceProblem_; }
    QString spectralPrefix() const { return spectralPrefix_; }
    bool hasDeviceValues() const { return noDeviceValues_ == 0; }

    void setChannelFactorCount(uint32_t n) override;
    void setChannelFactor(uint32_t index, double value) override;
    void clearChannelFactors() override;
    uint32_t channelFactorCount() const override { return channelFactorCount_; }
    // The first n factors exist and are all above 0.
    bool hasValidChannelFactors(uint32_t n) const override;
    double channelFactor(uint32_t index) const override;

    void setExposureScale(double scale) override { exposureScale_ = scale; }
    void resetExposureScale() override { exposureScale_ = 1.0; }
    double exposureScale() const override { return exposureScale_; }

private:
    // The normalised form of each reference text already seen; a copy of the
    // target starts without it.
    struct NormalizedCache {
        QHash<QString, QByteArray> texts;
        NormalizedCache() = default;
        NormalizedCache(const NormalizedCache&) {}
        NormalizedCache& operator=(const NormalizedCache&)
        {
            texts.clear();
            return *this;
        }
    };

    QString spectralPrefix_;
    QString errorText_;
    QString referenceMessages_;
    ReferenceProblem referenceProblem_;
    int32_t columns_ = 0;
    int32_t rows_ = 0;
    int32_t referenceSetCount_ = 0;
    int32_t codedPatchCount_ = 0;
    double scale_ = 1.0;
    int32_t patchShape_ = 0;
    std::vector<std::shared_ptr<Patch>> patches_;
    int32_t noDeviceValues_ = 1;
    uint32_t channelFactorCount_ = 0;
    std::vector<double> channelFactors_;
    double exposureScale_ = 1.0;
    NormalizedCache normalizedCache_;
};
