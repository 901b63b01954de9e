/*
 * Plays the instruments from scripted settings: each library call is logged, then answered with
 * the result and data the script holds for it. Registered handlers are stored, and the raise
 * methods call them as a device would, on the caller's thread. Open and connected flags are kept
 * so that openInstruments can show what was left open. The mutex guards the call log, the recorded
 * requests and the handlers; log takes it itself, so it must not be called with the mutex held.
 */
#include "charts/InstrumentBackendSimulated.h"

#include <algorithm>
#include <cstring>

namespace instrument {

namespace {

// Handles the simulated instruments hand out, one per family.
DeviceHandle handleOf(I1Family family) { return family == I1Family::Pro ? 0x1002 : 0x1003; }
// Index into the arrays for handlers, contexts and open flags; it must stay 0 or 1.
int slotOf(I1Family family) { return family == I1Family::Pro ? 0 : 1; }

// Copies at most buffer.capacity values.
void fill(FloatBuffer buffer, const float* values, size_t count)
{
    // The capacity is signed, so it is tested before the cast below, which would turn a negative
    // one into a huge size.
    if (!buffer.values || buffer.capacity <= 0)
        return;
    const size_t n = std::min(count, static_cast<size_t>(buffer.capacity));
    std::copy(values, values + n, buffer.values);
}

// Copies the bytes because the request need not be aligned for an int32_t. The offset is in bytes,
// the value is in the machine's byte order, and the caller must supply at least offset + 4 bytes.
int32_t requestField(const uint8_t* request, int offset)
{
    int32_t v = 0;
    std::memcpy(&v, request + offset, sizeof v);
    return v;
}

} // namespace

// Serves as the prefix of the log entries, as in "i1Pro.open"; code that compares the log depends
// on this spelling.
std::string InstrumentBackendSimulated::name(I1Family family)
{
    return family == I1Family::Pro ? "i1Pro" : "i1Pro3";
}

void InstrumentBackendSimulated::log(std::string call)
{
    std::lock_guard<std::mutex> lock(mutex_);
    calls_.push_back(std::move(call));
}

// Returns a copy made under the lock, so the caller can walk it while other calls still add
// entries.
std::vector<std::string> InstrumentBackendSimulated::calls() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return calls_;
}

// Each pair holds the request fields at byte offsets 0 and 16, in the order the requests came.
std::vector<std::pair<int32_t, int32_t>> InstrumentBackendSimulated::fdxRequests() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return fdxRequests_;
}

// Returns false if no handler is registered. The handler and its context are copied together under
// the lock, so they belong to the same registration.
bool InstrumentBackendSimulated::raiseI1Event(I1Family family, int eventType)
{
    I1EventHandler handler;
    void* context;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        handler = i1Handlers_[slotOf(family)];
        context = i1Contexts_[slotOf(family)];
    }
    if (!handler)
        return false;
    // Called after the lock is released: a handler that calls back into this object would
    // otherwise deadlock on the mutex in log.
    handler(handleOf(family), eventType, context);
    return true;
}

bool InstrumentBackendSimulated::raiseFdxEvent(int eventType, int dataCount, int error)
{
    FdxEventHandler handler;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        handler = fdxHandler_;
    }
    if (!handler)
        return false;
    handler(eventType, dataCount, error);
    return true;
}

int InstrumentBackendSimulated::i1GetDevices(I1Family family, DeviceHandle* list, int capacity,
                                             int* count)
{
    log(name(family) + ".getDevices");
    const SimulatedI1& s = script(family);
    // Count and handle follow the present flag alone, so a script can pair a found device with a
    // failing result.
    if (count)
        *count = s.present ? 1 : 0;
    if (s.present && list && capacity > 0)
        list[0] = handleOf(family);
    return s.getDevicesResult;
}

int InstrumentBackendSimulated::i1OpenDevice(I1Family family, DeviceHandle device)
{
    log(name(family) + ".open");
    // A foreign handle is refused before the script is asked, though the attempt is already in the
    // log.
    if (device != handleOf(family))
        return -1;
    const int code = script(family).openResult;
    // A result of 20 also leaves the instrument open, although it is returned to the caller as a
    // nonzero code.
    if (code == 0 || code == 20)
        i1Open_[slotOf(family)] = true;
    return code;
}

int InstrumentBackendSimulated::i1CloseDevice(I1Family family, DeviceHandle)
{
    log(name(family) + ".close");
    // The handle is not checked, and closing an instrument that is not open succeeds too.
    i1Open_[slotOf(family)] = false;
    return 0;
}

int InstrumentBackendSimulated::openInstruments() const
{
    // From 0, everything closed, to 3, both i1 families open and the fdx connected.
    return int(i1Open_[0]) + int(i1Open_[1]) + int(fdxConnected_);
}

int InstrumentBackendSimulated::i1GetOption(I1Family family, DeviceHandle, const char* key,
                                            char* buffer, int size)
{
    log(name(family) + ".get " + key);
    if (!buffer || size <= 0)
        return -1;
    // Only "HWRevision" has a scripted value; other keys succeed with an empty string.
    const std::string value = std::strcmp(key, "HWRevision") == 0 ? script(family).hardwareRevision
                                                                   : std::string();
    // One byte is reserved for the terminator: with size 4 a value "ABCDE" arrives as "ABC".
    const size_t n = std::min(value.size(), static_cast<size_t>(size - 1));
    std::memcpy(buffer, value.data(), n);
    buffer[n] = '\0';
    return 0;
}

int InstrumentBackendSimulated::i1SetOption(I1Family family, DeviceHandle, const char* key,
                                            const char* value)
{
    log(name(family) + ".set " + key + "=" + value);
    const auto& results = script(family).setOptionResults;
    const auto it = results.find(key);
    // Options without a scripted result succeed.
    return it == results.end() ? 0 : it->second;
}

int InstrumentBackendSimulated::i1RegisterDeviceEventHandler(I1Family family, I1EventHandler handler,
                                                             void* context)
{
    // Logged before the lock is taken, since the mutex is not recursive. A null handler
    // unregisters.
    log(name(family) + (handler ? ".register" : ".unregister"));
    std::lock_guard<std::mutex> lock(mutex_);
    i1Handlers_[slotOf(family)] = handler;
    i1Contexts_[slotOf(family)] = context;
    return 0;
}

int InstrumentBackendSimulated::i1Calibrate(I1Family family, DeviceHandle)
{
    log(name(family) + ".calibrate");
    return script(family).calibrateResult;
}

int InstrumentBackendSimulated::i1TriggerMeasurement(I1Family family, DeviceHandle)
{
    log(name(family) + ".trigger");
    return script(family).triggerResult;
}

int InstrumentBackendSimulated::i1GetSpectrum(I1Family family, DeviceHandle, FloatBuffer spectrum,
                                              int)
{
    log(name(family) + ".getSpectrum");
    const SimulatedI1& s = script(family);
    // On a scripted failure the caller's buffer stays as it was; the index argument has no effect.
    if (s.spectrumResult == 0)
        fill(spectrum, s.spectrum.data(), s.spectrum.size());
    return s.spectrumResult;
}

int InstrumentBackendSimulated::i1GetTriStimulus(I1Family family, DeviceHandle, FloatBuffer xyz, int)
{
    log(name(family) + ".getTriStimulus");
    const SimulatedI1& s = script(family);
    if (s.triStimulusResult == 0)
        fill(xyz, s.XYZ, 3);
    return s.triStimulusResult;
}

int InstrumentBackendSimulated::fdxGetDevicePortList(FdxPortEntry* list, int* count, int capacity)
{
    log("fdx.getPortList");
    if (count)
        *count = fdx.present ? 1 : 0;
    if (fdx.present && list && capacity > 0) {
        // Clears the whole entry first, so no stale bytes follow the name.
        std::memset(list[0].bytes, 0, sizeof list[0].bytes);
        std::strcpy(list[0].bytes, "simulated");
    }
    return fdx.portListResult;
}

int InstrumentBackendSimulated::fdxConnect(const FdxPortEntry*, int)
{
    log("fdx.connect");
    // An existing connection counts as connected too, so it must be released by fdxDisconnect like
    // a new one.
    if (fdx.connectResult == 0 || fdx.connectResult == kFdxAlreadyConnected)
        fdxConnected_ = true;
    return fdx.connectResult;
}

int InstrumentBackendSimulated::fdxRegisterDeviceEventHandler(FdxEventHandler handler)
{
    log(handler ? "fdx.register" : "fdx.unregister");
    std::lock_guard<std::mutex> lock(mutex_);
    fdxHandler_ = handler;
    return 0;
}

int InstrumentBackendSimulated::fdxStopMeasurement()
{
    log("fdx.stop");
    return 0;
}

int InstrumentBackendSimulated::fdxCalibration(int)
{
    log("fdx.calibration");
    return fdx.calibrationResult;
}

int InstrumentBackendSimulated::fdxSetCalibration(int)
{
    log("fdx.setCalibration");
    return fdx.setCalibrationResult;
}

int InstrumentBackendSimulated::fdxSetMeasureCondition(int32_t)
{
    log("fdx.setCondition");
    return fdx.setConditionResult;
}

// Works in two modes: with fetch 0 it reports only the count, otherwise it also fills the buffer.
// The count is written in both modes.
int InstrumentBackendSimulated::fdxGetMeasureData(FloatBuffer buffer, int* count, int* outValue,
                                                  int fetch, const uint8_t* request)
{
    log("fdx.getData " + std::to_string(fetch));
    if (request) {
        std::lock_guard<std::mutex> lock(mutex_);
        // Reads up to byte 20, so a request that is not null must be at least that long.
        fdxRequests_.emplace_back(requestField(request, 0), requestField(request, 16));
    }
    if (count)
        *count = fdx.dataCount;
    if (outValue)
        *outValue = 0;
    if (!fetch)
        return fdx.countResult;
    // The field at offset 16 picks the data: kFdxDataXYZ gives the three XYZ values, any other
    // kind the spectrum, each with its own scripted result.
    const int32_t kind = request ? requestField(request, 16) : 0;
    if (kind == kFdxDataXYZ) {
        if (fdx.xyzResult == 0)
            fill(buffer, fdx.XYZ, 3);
        return fdx.xyzResult;
    }
    if (fdx.spectrumResult == 0)
        fill(buffer, fdx.spectrum.data(), fdx.spectrum.size());
    return fdx.spectrumResult;
}

int InstrumentBackendSimulated::fdxDisconnect()
{
    log("fdx.disconnect");
    // Succeeds without a connection as well, so repeated calls do no harm.
    fdxConnected_ = false;
    return 0;
}

} // namespace instrument
