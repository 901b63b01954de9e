#pragma once
// The instrument library: the calls the spectrophotometer driver makes of the
// instruments' own libraries, for the two i1 families (which share one set of
// calls) and the Myiro-1. A backend answers them: InstrumentBackendNone finds
// nothing, InstrumentBackendSimulated plays a scripted instrument.
//
// Every call returns the library's result code, 0 for success. Event handlers
// are called on threads of the library's own.

#include <cstdint>

namespace instrument {

// The two i1 families; the numbers are the driver's device kinds.
enum class I1Family { Pro = 2, Pro3 = 3 };

using DeviceHandle = intptr_t;
constexpr DeviceHandle kNoDevice = 0;

// Event type of the measure button of an i1 instrument.
constexpr int kI1ButtonPressed = 1;
using I1EventHandler = void (*)(DeviceHandle device, int eventType, void* context);

// Myiro-1 event types.
constexpr int kFdxButtonPressed = 1;
constexpr int kFdxMeasureComplete = 3;
constexpr int kFdxMeasureFailed = 4;
constexpr int kFdxDisconnected = 6;
constexpr int kFdxCalibrationComplete = 8;
constexpr int kFdxCalibrationFailed = 9;
using FdxEventHandler = void (*)(int eventType, int dataCount, int error);

// Myiro-1 result codes the driver tells apart.
constexpr int kFdxAlreadyConnected = -9995;
constexpr int kFdxNotOnCalibrationPlate = -9984;
constexpr int kFdxNoData = -9985;

// One entry of the Myiro-1 port list.
constexpr int kFdxPortEntrySize = 44;
constexpr int kFdxPortListCapacity = 100;
struct FdxPortEntry {
    char bytes[kFdxPortEntrySize];
};

// The request record of a Myiro-1 data read: condition index at bytes 0-3,
// the value 2 at 4-7, the data kind at 16-19, every other byte 0.
constexpr int kFdxRequestSize = 796;
constexpr int32_t kFdxDataSpectrum = 10;
constexpr int32_t kFdxDataXYZ = 4;

// A caller's float buffer with its capacity; a backend writes at most
// capacity values.
struct FloatBuffer {
    float* values;
    int capacity;
};

class InstrumentLibraryIF {
public:
    virtual ~InstrumentLibraryIF() = default;

    // i1 families. getDevices fills at most capacity handles and sets count
    // to the number of instruments attached.
    virtual int i1GetDevices(I1Family family, DeviceHandle* list, int capacity, int* count) = 0;
    virtual int i1OpenDevice(I1Family family, DeviceHandle device) = 0;
    virtual int i1CloseDevice(I1Family family, DeviceHandle device) = 0;
    // Writes a terminated text of at most size bytes into buffer.
    virtual int i1GetOption(I1Family family, DeviceHandle device, const char* key, char* buffer,
                            int size) = 0;
    virtual int i1SetOption(I1Family family, DeviceHandle device, const char* key,
                            const char* value) = 0;
    // A null handler unregisters.
    virtual int i1RegisterDeviceEventHandler(I1Family family, I1EventHandler handler,
                                             void* context) = 0;
    virtual int i1Calibrate(I1Family family, DeviceHandle device) = 0;
    virtual int i1TriggerMeasurement(I1Family family, DeviceHandle device) = 0;
    virtual int i1GetSpectrum(I1Family family, DeviceHandle device, FloatBuffer spectrum,
                              int index) = 0;
    virtual int i1GetTriStimulus(I1Family family, DeviceHandle device, FloatBuffer xyz,
                                 int index) = 0;

    // Myiro-1.
    virtual int fdxGetDevicePortList(FdxPortEntry* list, int* count, int capacity) = 0;
    virtual int fdxConnect(const FdxPortEntry* list, int timeoutSeconds) = 0;
    // A null handler unregisters.
    virtual int fdxRegisterDeviceEventHandler(FdxEventHandler handler) = 0;
    virtual int fdxStopMeasurement() = 0;
    virtual int fdxCalibration(int mode) = 0;
    virtual int fdxSetCalibration(int mode) = 0;
    virtual int fdxSetMeasureCondition(int32_t condition) = 0;
    // buffer.values may be null (count query); request is kFdxRequestSize bytes.
    virtual int fdxGetMeasureData(FloatBuffer buffer, int* count, int* outValue, int fetch,
                                  const uint8_t* request) = 0;
    virtual int fdxDisconnect() = 0;
};

} // namespace instrument
