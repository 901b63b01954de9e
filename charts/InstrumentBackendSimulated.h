#pragma once
// A scripted instrument library. A test sets what each instrument answers
// (presence, result codes, revision, readings), lets the driver run, and reads
// the log of calls. Button and measurement events are raised by the test,
// from any thread, the way the real library raises them from its own.

#include "charts/InstrumentLibraryIF.h"

#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace instrument {

struct SimulatedI1 {
    bool present = false;
    int getDevicesResult = 0;
    int openResult = 0;
    std::string hardwareRevision = "D";
    std::map<std::string, int> setOptionResults; // key -> code; keys not listed give 0
    int calibrateResult = 0;
    int triggerResult = 0;
    int spectrumResult = 0;
    std::vector<float> spectrum; // reflectance factors 0..1; any length
    int triStimulusResult = 0;
    float XYZ[3] = {0.0f, 0.0f, 0.0f};
};

struct SimulatedFdx {
    bool present = false;
    int portListResult = 0;
    int connectResult = 0;
    int calibrationResult = 0;
    int setCalibrationResult = 0;
    int setConditionResult = 0;
    int countResult = 0;   // the count query
    int dataCount = 1;     // readings waiting in the instrument
    int spectrumResult = 0;
    int xyzResult = 0;
    std::vector<float> spectrum;
    float XYZ[3] = {0.0f, 0.0f, 0.0f};
};

class InstrumentBackendSimulated : public InstrumentLibraryIF {
public:
    // The script; set it before the driver runs.
    SimulatedI1 pro;
    SimulatedI1 pro3;
    SimulatedFdx fdx;

    // Calls in order, as "<instrument>.<call> <arguments>".
    std::vector<std::string> calls() const;
    // Condition index and data kind of every data-read request, in order.
    std::vector<std::pair<int32_t, int32_t>> fdxRequests() const;

    // Instruments opened or connected and not closed again.
    int openInstruments() const;

    // Calls the registered handler on the calling thread; false when none is
    // registered.
    bool raiseI1Event(I1Family family, int eventType);
    bool raiseFdxEvent(int eventType, int dataCount, int error);

    int i1GetDevices(I1Family family, DeviceHandle* list, int capacity, int* count) override;
    int i1OpenDevice(I1Family family, DeviceHandle device) override;
    int i1CloseDevice(I1Family family, DeviceHandle device) override;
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
    int fdxGetMeasureData(FloatBuffer buffer, int* count, int* outValue, int fetch,
                          const uint8_t* request) override;
    int fdxDisconnect() override;

private:
    SimulatedI1& script(I1Family family) { return family == I1Family::Pro ? pro : pro3; }
    void log(std::string call);
    static std::string name(I1Family family);

    mutable std::mutex mutex_;
    std::vector<std::string> calls_;
    std::vector<std::pair<int32_t, int32_t>> fdxRequests_;
    I1EventHandler i1Handlers_[2] = {nullptr, nullptr};
    void* i1Contexts_[2] = {nullptr, nullptr};
    FdxEventHandler fdxHandler_ = nullptr;
    bool i1Open_[2] = {false, false};
    bool fdxConnected_ = false;
};

} // namespace instrument
