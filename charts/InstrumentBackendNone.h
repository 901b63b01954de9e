/*
 * Declares a stand-alone implementation of the instrument interface that keeps no state of its
 * own. Results do not depend on the order of calls: opening fails however often it is tried, while
 * closing, disconnecting and registering handlers return 0.
 */
#pragma once
// The instrument library of a machine without instruments: every search finds
// none and every other call fails. The driver's default.

#include "charts/InstrumentLibraryIF.h"

namespace instrument {

// Adds no data members, so there is nothing to set up or release. A new call in the interface
// needs an override here too if it is pure virtual.
class InstrumentBackendNone : public InstrumentLibraryIF {
public:
    // Returns 0 with a count of 0; count may be null.
    int i1GetDevices(I1Family family, DeviceHandle* list, int capacity, int* count) override;
    int i1OpenDevice(I1Family family, DeviceHandle device) override;
    int i1CloseDevice(I1Family family, DeviceHandle device) override;
    // Fails, but first writes an empty string if the buffer has room for it.
    int i1GetOption(I1Family family, DeviceHandle device, const char* key, char* buffer,
                    int size) override;
    int i1SetOption(I1Family family, DeviceHandle device, const char* key,
                    const char* value) override;
    int i1RegisterDeviceEventHandler(I1Family family, I1EventHandler handler,
                                     void* context) override;
    int i1Calibrate(I1Family family, DeviceHandle device) override;
    int i1TriggerMeasurement(I1Family family, DeviceHandle device) override;
    int i1GetSpectrum(I1Family family, DeviceHandle device, FloatBuffer spectrum,
                      int index) override;
    int i1GetTriStimulus(I1Family family, DeviceHandle device, FloatBuffer xyz,
                         int index) override;

    int fdxGetDevicePortList(FdxPortEntry* list, int* count, int capacity) override;
    int fdxConnect(const FdxPortEntry* list, int timeoutSeconds) override;
    int fdxRegisterDeviceEventHandler(FdxEventHandler handler) override;
    int fdxStopMeasurement() override;
    int fdxCalibration(int mode) override;
    int fdxSetCalibration(int mode) override;
    int fdxSetMeasureCondition(int32_t condition) override;
    // Fails with a count of 0; count may be null and the request is not read.
    int fdxGetMeasureData(FloatBuffer buffer, int* count, int* outValue, int fetch,
                          const uint8_t* request) override;
    int fdxDisconnect() override;
};

} // namespace instrument
