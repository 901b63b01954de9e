#include "frontend/ReferenceSet.h"

#include "charts/ReferenceCheck.h"
#include "colour/IccSignature.h"
#include "colour/MeasurementFileReader.h"
#include "colour/MeasurementFileWriter.h"
#include "colour/MeasurementSetOps.h"
#include "colour/ResultCodes.h"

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
    // The reader's open would wait on a FIFO: only a regular file is read.
    if (referenceFileProblem(path).found())
        return errFile;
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

bool ReferenceSet::reorder(const std::vector<int>& order)
{
    const int count = set_.sampleCount;
    if (int(order.size()) != count || count <= 0)
        return false;
    std::vector<bool> taken(size_t(count), false);
    for (int index : order) {
        if (index < 0 || index >= count || taken[size_t(index)])
            return false;
        taken[size_t(index)] = true;
    }
    const std::vector<MeasurementSample> samples(set_.samples, set_.samples + count);
    for (int i = 0; i < count; ++i)
        set_.samples[i] = samples[size_t(order[size_t(i)])];
    return true;
}
