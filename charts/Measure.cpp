#include "charts/Measure.h"

#include "charts/InstrumentBackendNone.h"
#include "colour/ColourConversions.h"

#include <QCoreApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QThread>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>

using namespace instrument;

namespace {

// Myiro-1 event flags, shared between the library's thread and the GUI thread.
std::atomic<bool> measureComplete{false};
std::atomic<bool> measureFailed{false};
std::atomic<bool> dataReady{false};
std::atomic<bool> disconnected{false};

void clearFdxFlags()
{
    measureComplete = false;
    measureFailed = false;
    dataReady = false;
    disconnected = false;
}

// Bands of every reading: 380 to 730 nm in steps of 10.
constexpr int kBandCount = 36;
constexpr int32_t kSpectrumStart = 380;
constexpr int32_t kSpectrumEnd = 730;
constexpr int32_t kSpectrumStep = 10;
static_assert(kBandCount <= kSpectralValueCount, "a reading fits the spectral field");

// How long a Myiro-1 reading waits for its data before it gives up.
constexpr int kFdxWaitSeconds = 30;

// Open results the i1 libraries give for success.
bool i1Opened(int code) { return code == 0 || code == 20; }

InstrumentBackendNone& noInstrument()
{
    static InstrumentBackendNone none;
    return none;
}

// Reflectance factors become percent; the rest of the field is cleared.
void storeSpectrum(SpectralData& spectrum, const float* factors)
{
    spectrum.start = kSpectrumStart;
    spectrum.end = kSpectrumEnd;
    spectrum.step = kSpectrumStep;
    std::fill(std::begin(spectrum.values), std::end(spectrum.values), 0.0);
    for (int i = 0; i < kBandCount; ++i)
        spectrum.values[i] = static_cast<double>(factors[i]) * 100.0;
}

void writeInt32(uint8_t* record, int offset, int32_t value)
{
    std::memcpy(record + offset, &value, sizeof value);
}

} // namespace

Measure::Measure()
    : library_(&noInstrument())
{
    std::memset(&reading_, 0, sizeof reading_);
}

Measure::~Measure()
{
    closeDevice();
}

Measure* Measure::instance()
{
    // Never destroyed: the library's threads may still call the handlers while
    // the process ends.
    static Measure* const measure = [] {
        auto* m = new Measure;
        if (QCoreApplication::instance())
            m->moveToThread(QCoreApplication::instance()->thread());
        return m;
    }();
    return measure;
}

void Measure::setInstrumentLibrary(InstrumentLibraryIF* library)
{
    library_ = library ? library : &noInstrument();
}

void Measure::setNewMeasurementHandler(std::function<int()> handler)
{
    newMeasurement_ = std::move(handler);
}

void Measure::setDialogs(Dialogs dialogs)
{
    dialogs_ = std::move(dialogs);
}

DeviceHandle& Measure::handleOf(I1Family family)
{
    return family == I1Family::Pro ? i1Device_ : i1Pro3Device_;
}

int Measure::initDevice(int firstKind, bool emission, int* result)
{
    deviceKind_ = firstKind;
    i1Device_ = instrument::kNoDevice;
    i1Pro3Device_ = instrument::kNoDevice;
    calibrated_ = false;
    const int code = openAndCalibrate(emission);
    if (result)
        *result = code;
    return code;
}

int Measure::openAndCalibrate(bool emission)
{
    emission_ = emission;
    if (deviceKind_ == kI1Pro) {
        if (openI1Pro() == 0)
            return calibrateI1(I1Family::Pro);
        deviceKind_ = kI1Pro3;
    }
    if (deviceKind_ == kI1Pro3) {
        if (openI1Pro3() == 0)
            return calibrateI1(I1Family::Pro3);
        deviceKind_ = kMyiro;
    }
    if (deviceKind_ == kMyiro) {
        const int code = openFdxDevice();
        if (code != 0)
            return code;
        return calibrateFdx();
    }
    return kNotFound;
}

int Measure::calibrateI1(I1Family family)
{
    if (calibrated_)
        return 0;
    const int code = library_->i1Calibrate(family, handleOf(family));
    if (code != 0)
        return code;
    calibrated_ = true;
    showCalibrationDone();
    return 0;
}

int Measure::calibrateFdx()
{
    if (calibrated_)
        return 0;
    library_->fdxStopMeasurement();
    int code = library_->fdxCalibration(0);
    if (code == kFdxNotOnCalibrationPlate)
        return kNotOnCalibrationPlate;
    if (code != 0)
        return code;
    calibrated_ = true;
    showCalibrationDone();
    code = library_->fdxSetCalibration(0);
    if (code != 0)
        return code;
    const int32_t zeroCondition = 0;
    return library_->fdxSetMeasureCondition(zeroCondition);
}

void Measure::showCalibrationDone()
{
    const QString title = tr("Measure");
    const QString text = tr("Please use the measure button on the side of the instrument to measure!");
    if (dialogs_.inform) {
        dialogs_.inform(title, text);
        return;
    }
    QMessageBox::information(nullptr, title, text, QMessageBox::Ok);
}

int Measure::chooseCondition(const QString& text, const QStringList& buttons, const int* conditions)
{
    int index = -1;
    if (dialogs_.chooseCondition) {
        index = dialogs_.chooseCondition(text, buttons);
    } else {
        QMessageBox box;
        box.setText(text);
        QList<QAbstractButton*> added;
        for (const QString& label : buttons)
            added.append(box.addButton(label, QMessageBox::YesRole));
        box.exec();
        index = added.indexOf(box.clickedButton());
    }
    if (index >= 0 && index < buttons.size())
        condition_ = conditions[index];
    return condition_;
}

int Measure::openI1Pro() { return openI1(I1Family::Pro); }

int Measure::openI1Pro3() { return openI1(I1Family::Pro3); }

int Measure::openI1(I1Family family)
{
    DeviceHandle& handle = handleOf(family);
    if (handle != instrument::kNoDevice) {
        library_->i1CloseDevice(family, handle);
        handle = instrument::kNoDevice;
    }

    DeviceHandle devices[8] = {};
    int count = 0;
    const int found = library_->i1GetDevices(family, devices, 8, &count);
    // The i1Pro library reports its search in the count alone.
    if (count < 1 || (family == I1Family::Pro3 && found != 0))
        return kNotFound;
    if (!i1Opened(library_->i1OpenDevice(family, devices[0])))
        return kOpenFailed;
    handle = devices[0];

    const int code = family == I1Family::Pro ? configureI1Pro(handle) : configureI1Pro3(handle);
    if (code != 0) {
        // Not kept open while the next kind is tried.
        library_->i1CloseDevice(family, handle);
        handle = instrument::kNoDevice;
        return code;
    }
    library_->i1RegisterDeviceEventHandler(family, &Measure::onI1DeviceEvent, nullptr);
    return 0;
}

int Measure::setD50XYZ(I1Family family, DeviceHandle device)
{
    if (library_->i1SetOption(family, device, "Colorimetric.Illumination", "D50") != 0)
        return kIlluminationRefused;
    if (library_->i1SetOption(family, device, "ColorSpaceDescription.Type", "CIEXYZ") != 0)
        return kColourSpaceRefused;
    return 0;
}

int Measure::configureI1Pro(DeviceHandle device)
{
    const I1Family family = I1Family::Pro;
    char revision[256] = {};
    library_->i1GetOption(family, device, "HWRevision", revision, sizeof revision);
    revision[sizeof revision - 1] = '\0';
    if (revision[0] == 'E') {
        static const int conditions[] = {kM2, kM1, kM0};
        const int chosen = chooseCondition(
            tr("Please put i1Pro on calibration plate and select an illumination standard"),
            {QStringLiteral("M2"), QStringLiteral("M1"), QStringLiteral("M0")}, conditions);
        if (library_->i1SetOption(family, device, "MeasurementMode", "DualReflectanceSpot") != 0)
            return kModeRefused;
        const char* key = chosen == kM1 ? "M1" : chosen == kM2 ? "M2" : "M0";
        library_->i1SetOption(family, device, "ResultIndexKey", key);
    } else if (library_->i1SetOption(family, device, "MeasurementMode", "ReflectanceSpot") != 0) {
        return kModeRefused;
    }
    return setD50XYZ(family, device);
}

int Measure::configureI1Pro3(DeviceHandle device)
{
    const I1Family family = I1Family::Pro3;
    library_->i1SetOption(family, device, "PrecisionCalibration", "1");
    static const int conditions[] = {kM3, kM2, kM1, kM0};
    const int chosen = chooseCondition(
        tr("Please put i1Pro3 on calibration plate and select an illumination standard. "
           "For M3 please mount the polarizing filter."),
        {QStringLiteral("M3"), QStringLiteral("M2"), QStringLiteral("M1"), QStringLiteral("M0")},
        conditions);
    const char* key = chosen == kM1 ? "M1" : chosen == kM2 ? "M2" : chosen == kM3 ? "M3" : "M0";
    library_->i1SetOption(family, device, "ResultIndexKey", key);
    const char* mode = chosen == kM3 ? "ReflectanceM3Spot" : "ReflectanceSpot";
    if (library_->i1SetOption(family, device, "MeasurementMode", mode) != 0)
        return kModeRefused;
    return setD50XYZ(family, device);
}

int Measure::openFdxDevice()
{
    FdxPortEntry ports[kFdxPortListCapacity];
    std::memset(ports, 0, sizeof ports);
    int count = 0;
    if (library_->fdxGetDevicePortList(ports, &count, kFdxPortListCapacity) != 0 || count <= 0)
        return kNotFound;
    const int code = library_->fdxConnect(ports, 10);
    if (code != 0 && code != kFdxAlreadyConnected)
        return kNotFound;
    fdxConnected_ = true;
    clearFdxFlags();
    library_->fdxRegisterDeviceEventHandler(&Measure::onFdxDeviceEvent);
    static const int conditions[] = {kM2, kM1, kM0};
    chooseCondition(
        tr("Please put the Myiro-1 on its calibration plate and select an illumination standard"),
        {QStringLiteral("M2"), QStringLiteral("M1"), QStringLiteral("M0")}, conditions);
    return 0;
}

int Measure::measure()
{
    switch (deviceKind_) {
    case kI1Pro:
        if (i1Device_ != instrument::kNoDevice)
            return measureI1Pro();
        break;
    case kI1Pro3:
        if (i1Pro3Device_ != instrument::kNoDevice)
            return measureI1Pro3();
        break;
    case kMyiro:
        if (fdxConnected_)
            return measureFdx();
        break;
    default:
        break;
    }
    // No open instrument: nothing was measured, and the caller must not store
    // the previous reading as a new one.
    return kNoReading;
}

int Measure::measureI1Pro() { return measureI1(I1Family::Pro); }

int Measure::measureI1Pro3() { return measureI1(I1Family::Pro3); }

int Measure::measureI1(I1Family family)
{
    const DeviceHandle device = handleOf(family);
    if (device == instrument::kNoDevice)
        return kNoReading;
    int code = library_->i1SetOption(family, device, "MeasurementMode", "ReflectanceSpot");
    if (code != 0)
        return code;
    code = library_->i1TriggerMeasurement(family, device);
    if (code != 0)
        return code;
    float factors[kBandCount] = {};
    code = library_->i1GetSpectrum(family, device, FloatBuffer{factors, kBandCount}, 0);
    if (code != 0)
        return code;
    storeSpectrum(reading_.spectrum, factors);

    float xyz[3] = {};
    code = library_->i1GetTriStimulus(family, device, FloatBuffer{xyz, 3}, 0);
    if (code == 0) {
        std::copy(xyz, xyz + 3, reading_.XYZ);
        xyzToLab(reading_.XYZ, reading_.Lab);
    }
    return code;
}

int Measure::measureFdx()
{
    if (!fdxConnected_)
        return kNoReading;
    const int32_t conditionIndex = condition_ == kM1 ? 1 : condition_ == kM2 ? 2 : 0;
    uint8_t request[kFdxRequestSize] = {};
    writeInt32(request, 0, conditionIndex);
    writeInt32(request, 4, 2);

    // The flags come from the library's thread; poll them once a second, but
    // not for ever.
    for (int waited = 0; !dataReady && !disconnected; ++waited) {
        if (waited >= kFdxWaitSeconds)
            return kNoReading;
        QThread::sleep(1);
    }
    // This reading consumes the events that announced it: the next one waits
    // for its own.
    measureComplete = false;
    measureFailed = false;
    dataReady = false;

    int count = 0;
    int outValue = 0;
    writeInt32(request, 16, kFdxDataSpectrum);
    int code = library_->fdxGetMeasureData(FloatBuffer{nullptr, 0}, &count, &outValue, 0, request);
    if (code == kFdxNoData)
        return kNoReading;
    if (code != 0)
        return code;
    if (count <= 0)
        return kNoReading;

    float values[kBandCount] = {};
    code = library_->fdxGetMeasureData(FloatBuffer{values, kBandCount}, &count, &outValue, 1, request);
    if (code != 0)
        return code;
    storeSpectrum(reading_.spectrum, values);

    writeInt32(request, 16, kFdxDataXYZ);
    code = library_->fdxGetMeasureData(FloatBuffer{values, 3}, &count, &outValue, 1, request);
    if (code == 0) {
        std::copy(values, values + 3, reading_.XYZ);
        xyzToLab(reading_.XYZ, reading_.Lab);
    }
    return code;
}

void Measure::closeI1(I1Family family)
{
    DeviceHandle& handle = handleOf(family);
    if (handle == instrument::kNoDevice)
        return;
    library_->i1CloseDevice(family, handle);
    handle = instrument::kNoDevice;
    library_->i1RegisterDeviceEventHandler(family, nullptr, nullptr);
}

void Measure::closeDevice()
{
    calibrated_ = false;
    closeI1(I1Family::Pro);
    closeI1(I1Family::Pro3);
    if (fdxConnected_) {
        library_->fdxDisconnect();
        fdxConnected_ = false;
    }
    deviceKind_ = kNoDevice;
}

void Measure::requestMeasurement()
{
    if (newMeasurement_)
        newMeasurement_();
}

void Measure::onI1DeviceEvent(DeviceHandle, int eventType, void*)
{
    if (eventType != kI1ButtonPressed)
        return;
    Measure* m = instance();
    QMetaObject::invokeMethod(m, [m] { m->requestMeasurement(); }, Qt::QueuedConnection);
}

void Measure::onFdxDeviceEvent(int eventType, int dataCount, int error)
{
    switch (eventType) {
    case kFdxMeasureComplete:
        measureComplete = true;
        std::printf("measure complete. RAWDataCount:%d, outError:%d\n", dataCount, error);
        break;
    case kFdxMeasureFailed:
        measureFailed = true;
        std::printf("measure failed. outRAWDataCount:%d, outError:%d\n", dataCount, error);
        break;
    case kFdxDisconnected:
        disconnected = true;
        std::printf("MYIRO1 disconnected.\n");
        break;
    case kFdxCalibrationComplete:
        std::printf("calibration complete. RAWDataCount:%d, outError:%d\n", dataCount, error);
        break;
    case kFdxCalibrationFailed:
        std::printf("calibration failed. outRAWDataCount:%d, outError:%d\n", dataCount, error);
        break;
    case kFdxButtonPressed:
        if (measureComplete) {
            dataReady = true;
            Measure* m = instance();
            QMetaObject::invokeMethod(m, [m] { m->requestMeasurement(); }, Qt::QueuedConnection);
        } else if (measureFailed) {
            dataReady = true;
        }
        break;
    default:
        break;
    }
    std::fflush(stdout);
}
