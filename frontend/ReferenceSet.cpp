#include "frontend/ReferenceSet.h"

#include "colour/IccSignature.h"
#include "colour/MeasurementFileReader.h"
#include "colour/MeasurementFileWriter.h"
#include "colour/MeasurementSetOps.h"

#include <QFile>

#include <cstring>

static_assert(ReferenceSet::kSpectralLayout == (kWriteSampleId | kWriteSpectrum | kWriteControl), "layout");
static_assert(ReferenceSet::kLabLayout == (kWriteSampleId | kWriteLab | kWriteControl), "layout");

ReferenceSet::ReferenceSet()
{
    initMeasurementSet(&set_);
}

ReferenceSet::~ReferenceSet()
{
    freeMeasurementSet(&set_);
}

uint16_t ReferenceSet::read(const QString& path)
{
    freeMeasurementSet(&set_);
    initMeasurementSet(&set_);
    return readMeasurementFile(QFile::encodeName(path).constData(), &set_);
}

uint16_t ReferenceSet::write(const QString& path, bool spectral) const
{
    return writeMeasurementFile(&set_, QFile::encodeName(path).constData(), spectral ? kSpectralLayout : kLabLayout,
                                0, nullptr);
}

void ReferenceSet::setControl(int i, const char* code)
{
    std::strncpy(set_.samples[i].control, code, kSampleControlSize - 1);
    set_.samples[i].control[kSampleControlSize - 1] = '\0';
}

bool ReferenceSet::hasControl(const char* code) const
{
    for (int i = 0; i < set_.sampleCount; ++i)
        if (std::strcmp(set_.samples[i].control, code) == 0)
            return true;
    return false;
}

void ReferenceSet::recomputeLabOfXyzSet()
{
    if (set_.deviceSpace == sigXYZ || set_.measurementSpace == sigXYZ)
        recomputeLabFromXYZ(&set_);
}
