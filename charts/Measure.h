#pragma once
// The spectrophotometer driver: finds and opens an instrument (i1Pro, then
// i1Pro3, then Myiro-1), asks for the measurement condition, calibrates it,
// and takes spot readings when the instrument's measure button asks the
// controller for one.
//
// One instance per process, created on first use and never destroyed. Every
// member runs on the GUI thread; only the event handlers run on the
// instrument library's threads, and they only set atomic flags and queue the
// new-measurement request to the GUI thread.

#include "charts/InstrumentLibraryIF.h"
#include "charts/MeasurementRecord.h"

#include <QObject>
#include <QStringList>

#include <cstdint>
#include <functional>

class Measure : public QObject {
    Q_OBJECT

public:
    // Device kinds.
    static constexpr int kNoDevice = 0;
    static constexpr int kI1Pro = 2;
    static constexpr int kI1Pro3 = 3;
    static constexpr int kMyiro = 4;

    // Result codes of opening; a failing calibration returns its own code.
    static constexpr int kNotFound = -1;
    static constexpr int kOpenFailed = -2;
    static constexpr int kModeRefused = -3;
    static constexpr int kIlluminationRefused = -4;
    static constexpr int kColourSpaceRefused = -5;
    static constexpr int kNotOnCalibrationPlate = 54;
    // measure() with no open instrument, and a Myiro-1 reading that never came.
    static constexpr int kNoReading = -1;

    // Measurement conditions.
    static constexpr int kM0 = 1;
    static constexpr int kM1 = 2;
    static constexpr int kM2 = 3;
    static constexpr int kM3 = 4;

    // The dialogs the driver shows. chooseCondition gets the text and the
    // button labels in order and answers the index of the pressed button, or
    // -1 when the dialog was closed without one. Unset members show modal
    // message boxes.
    struct Dialogs {
        std::function<int(const QString& text, const QStringList& buttons)> chooseCondition;
        std::function<void(const QString& title, const QString& text)> inform;
    };

    static Measure* instance();

    int initDevice(int firstKind, bool emission, int* result);
    int openAndCalibrate(bool emission);
    int openI1Pro();
    int openI1Pro3();
    int openFdxDevice();
    int measure();
    int measureI1Pro();
    int measureI1Pro3();
    int measureFdx();
    void closeDevice();

    const MeasurementRecord& reading() const { return reading_; }
    int deviceKind() const { return deviceKind_; }
    bool calibrated() const { return calibrated_; }
    int condition() const { return condition_; }

    // The instrument library in use; null restores the one that finds no
    // instrument. Close the device before switching.
    void setInstrumentLibrary(instrument::InstrumentLibraryIF* library);
    // The controller's new-measurement slot, called on the GUI thread for every
    // completed measurement; it calls measure() itself.
    void setNewMeasurementHandler(std::function<int()> handler);
    void setDialogs(Dialogs dialogs);

    static void onI1DeviceEvent(instrument::DeviceHandle device, int eventType, void* context);
    static void onFdxDeviceEvent(int eventType, int dataCount, int error);

private:
    Measure();
    ~Measure() override;

    int openI1(instrument::I1Family family);
    int configureI1Pro(instrument::DeviceHandle device);
    int configureI1Pro3(instrument::DeviceHandle device);
    // Readings in CIE XYZ under D50, as the reading code expects them.
    int setD50XYZ(instrument::I1Family family, instrument::DeviceHandle device);
    int measureI1(instrument::I1Family family);
    int calibrateI1(instrument::I1Family family);
    int calibrateFdx();
    void closeI1(instrument::I1Family family);
    int chooseCondition(const QString& text, const QStringList& buttons, const int* conditions);
    void showCalibrationDone();
    void requestMeasurement();
    instrument::DeviceHandle& handleOf(instrument::I1Family family);

    MeasurementRecord reading_;
    int32_t deviceKind_ = kNoDevice;
    bool calibrated_ = false;
    bool emission_ = false;
    instrument::DeviceHandle i1Device_ = instrument::kNoDevice;
    instrument::DeviceHandle i1Pro3Device_ = instrument::kNoDevice;
    int32_t condition_ = 0;
    bool fdxConnected_ = false;

    instrument::InstrumentLibraryIF* library_;
    std::function<int()> newMeasurement_;
    Dialogs dialogs_;
};
