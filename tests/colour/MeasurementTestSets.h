#pragma once
// Measurement sets for the file and analysis tests: an owner that releases
// the set, and builders of small sets.

#include "colour/IccSignature.h"
#include "colour/MeasurementSetOps.h"

#include <cstdio>
#include <gtest/gtest.h>
#include <string>
#include <vector>

struct TestSet {
    MeasurementSet set;
    TestSet() { initMeasurementSet(&set); }
    ~TestSet() { freeMeasurementSet(&set); }
    TestSet(const TestSet&) = delete;
    TestSet& operator=(const TestSet&) = delete;
    MeasurementSet* operator->() { return &set; }
    MeasurementSet* get() { return &set; }
    MeasurementSample& operator[](int i) { return set.samples[i]; }
};

// One sample of a test set: control, device values (up to four) and Lab.
struct TestPatch {
    const char* control;
    std::vector<float> device;
    std::vector<float> lab;
};

// A device set and its measured (Lab) partner, sample by sample.
inline void fillPair(TestSet& device, TestSet& measured, uint32_t deviceSpace, const std::vector<TestPatch>& patches)
{
    const int n = static_cast<int>(patches.size());
    ASSERT_EQ(allocSamples(device.get(), n), resultSuccess);
    ASSERT_EQ(allocSamples(measured.get(), n), resultSuccess);
    device->deviceSpace = deviceSpace;
    device->deviceChannels = static_cast<int16_t>(patches.empty() ? 0 : patches[0].device.size());
    measured->deviceSpace = sigLab;
    for (int i = 0; i < n; ++i) {
        for (MeasurementSample* s : {&device[i], &measured[i]}) {
            std::snprintf(s->name, kSampleNameSize, "P%d", i + 1);
            std::snprintf(s->control, kSampleControlSize, "%s", patches[i].control);
            s->sampleId = i;
        }
        for (size_t c = 0; c < patches[i].device.size(); ++c)
            device[i].device[c] = patches[i].device[c];
        if (patches[i].lab.size() == 3) {
            ASSERT_EQ(setSampleLab(measured.get(), i, patches[i].lab.data()), resultSuccess);
            for (int c = 0; c < 3; ++c)
                device[i].Lab[c] = patches[i].lab[c];
        }
    }
}
