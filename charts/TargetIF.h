#pragma once
// A chart as the system knows it: its patches in the order of the chart
// definition, its layout and the per-channel corrections of its device values.

#include <QString>

#include <cstdint>

class Patch;
class tSRO_BezierLut;
class tSRO_Spline1;

class TargetIF {
public:
    virtual ~TargetIF() = default;

    virtual int writeMeasurementFiles(const QString& referencePath, const QString& devicePath, bool first,
                                      bool last, int64_t& setCounter, int64_t& referenceCountOffset,
                                      int64_t& deviceCountOffset, int32_t observer, int32_t illuminantCode,
                                      const QString& customIlluminantPath, int32_t& badValues,
                                      bool useChannelFactors, tSRO_BezierLut* curve, tSRO_Spline1* spline,
                                      double gamma, double targetMaximum, bool labOnly) = 0;
    virtual int isCgatsText(const QString& text) const = 0;
    virtual int loadReferenceFromISO12642(const QString& text, int mode) = 0;
    virtual int loadDefFromISO12642(const QString& text) = 0;
    virtual void adjustReferenceLightness() = 0;
    virtual void setRows(int32_t rows) = 0;
    virtual int32_t rows() const = 0;
    virtual void setColumns(int32_t columns) = 0;
    virtual int32_t columns() const = 0;
    virtual int32_t referenceSetCount() const = 0;
    virtual int32_t codedPatchCount() const = 0;
    virtual double scale() const = 0;
    virtual int32_t patchShape() const = 0;
    virtual Patch* patchAt(int32_t column, int32_t row) const = 0;
    virtual Patch* patch(int32_t index) const = 0;
    virtual QString errorText() const = 0;
    virtual void setChannelFactorCount(uint32_t n) = 0;
    virtual void setChannelFactor(uint32_t index, double value) = 0;
    virtual void clearChannelFactors() = 0;
    virtual uint32_t channelFactorCount() const = 0;
    virtual bool hasValidChannelFactors(uint32_t n) const = 0;
    virtual double channelFactor(uint32_t index) const = 0;
    virtual void setExposureScale(double scale) = 0;
    virtual void resetExposureScale() = 0;
    virtual double exposureScale() const = 0;
};
