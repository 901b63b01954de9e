/*
 * Answers instrument calls without touching any hardware. Searches succeed with a count of 0, and
 * clean-up calls and handler registration succeed as well, so a caller can run its usual start and
 * shutdown paths. Calls that would need a device return kNotAvailable.
 */
#include "charts/InstrumentBackendNone.h"

namespace instrument {

namespace {
// Any nonzero result would read as a failure next to the 0 that the succeeding calls return.
constexpr int kNotAvailable = -1;
}

int InstrumentBackendNone::i1GetDevices(I1Family, DeviceHandle*, int, int* count)
{
    // The list is left untouched; the count alone tells the caller that there is nothing to read
    // in it.
    if (count)
        *count = 0;
    return 0;
}
int InstrumentBackendNone::i1OpenDevice(I1Family, DeviceHandle) { return kNotAvailable; }
int InstrumentBackendNone::i1CloseDevice(I1Family, DeviceHandle) { return 0; }
int InstrumentBackendNone::i1GetOption(I1Family, DeviceHandle, const char*, char* buffer, int size)
{
    // Leaves a valid empty string for a caller that reads the buffer despite the failure.
    if (buffer && size > 0)
        buffer[0] = '\0';
    return kNotAvailable;
}
int InstrumentBackendNone::i1SetOption(I1Family, DeviceHandle, const char*, const char*)
{
    return kNotAvailable;
}
// The handler is not kept, so no event ever reaches it.
int InstrumentBackendNone::i1RegisterDeviceEventHandler(I1Family, I1EventHandler, void*) { return 0; }
int InstrumentBackendNone::i1Calibrate(I1Family, DeviceHandle) { return kNotAvailable; }
int InstrumentBackendNone::i1TriggerMeasurement(I1Family, DeviceHandle) { return kNotAvailable; }
int InstrumentBackendNone::i1GetSpectrum(I1Family, DeviceHandle, FloatBuffer, int) { return kNotAvailable; }
int InstrumentBackendNone::i1GetTriStimulus(I1Family, DeviceHandle, FloatBuffer, int) { return kNotAvailable; }

int InstrumentBackendNone::fdxGetDevicePortList(FdxPortEntry*, int* count, int)
{
    if (count)
        *count = 0;
    return 0;
}
int InstrumentBackendNone::fdxConnect(const FdxPortEntry*, int) { return kNotAvailable; }
int InstrumentBackendNone::fdxRegisterDeviceEventHandler(FdxEventHandler) { return 0; }
int InstrumentBackendNone::fdxStopMeasurement() { return kNotAvailable; }
int InstrumentBackendNone::fdxCalibration(int) { return kNotAvailable; }
int InstrumentBackendNone::fdxSetCalibration(int) { return kNotAvailable; }
int InstrumentBackendNone::fdxSetMeasureCondition(int32_t) { return kNotAvailable; }
int InstrumentBackendNone::fdxGetMeasureData(FloatBuffer, int* count, int*, int, const uint8_t*)
{
    // Only the count is set; the value buffer and the out value keep what the caller had in them.
    if (count)
        *count = 0;
    return kNotAvailable;
}
int InstrumentBackendNone::fdxDisconnect() { return 0; }

} // namespace instrument
