#pragma once
// The program's persistent user settings and the quality-control state of the
// running process, in one process-wide store.
//
// The settings live in the desktop's native settings file of organisation
// "Tessaro", application "ombrel6" ($XDG_CONFIG_HOME/Tessaro/ombrel6.conf),
// every key at the top level. Every read and write of the file passes one
// process-wide mutex, so the profiling thread may read while the GUI thread
// writes. A key that is missing, or whose stored value does not convert to the
// key's type, reads as the default named at its getter; nothing is reported.
// Setters write at once and check no range; a failed write goes unnoticed.
//
// The quality-control state (the current method and the nine limits in force)
// lives only in memory and is used on the GUI thread alone. The limit getters
// are called for every patch on every repaint: outside the Custom method they
// answer from memory without locking or touching the file.

#include "app/QcThresholds.h"

#include <QString>
#include <QVariant>

#include <memory>

class QSettings;

class k4_Settings {
public:
    // The store, created on first use (thread-safe). The pointer stays valid
    // until `release`.
    static k4_Settings* instance();
    // Deletes the store, writing pending changes; a later `instance` creates a
    // fresh one (with the quality-control state back at its start values).
    // The application object calls it once, at exit.
    static void release();

    virtual ~k4_Settings();
    k4_Settings(const k4_Settings&) = delete;
    k4_Settings& operator=(const k4_Settings&) = delete;

    // The stored value of a top-level key, or `defaultValue`; the primitive of
    // every getter.
    QVariant value(const QString& key, const QVariant& defaultValue = QVariant()) const;

    // --- Stored settings -------------------------------------------------

    // ICC version of new profiles: 0 = ICC 2.0, 1 = ICC 4.4. Default 1. A
    // stored value outside 0..1 is returned as stored.
    int getICCVersion() const;
    void setICCVersion(int version);

    // Colour-picker area: 0 = 1 x 1, 1 = 3 x 3, 2 = 5 x 5 pixels. Default 2.
    int getPickerRadius() const;
    void setPickerRadius(int radius);

    // Which pixel values the picker and the views show (ePickerValues 0 to 3).
    // Default 0.
    int getPickerValues() const;
    void setPickerValues(int values);

    // Two-letter language code of the user interface. Default "" (the
    // application object then stores the system's language at start-up).
    QString getLanguage() const;
    void setLanguage(const QString& language);

    // Path of the last dropped shot. Default "".
    QString getLastImagePath() const;
    void setLastImagePath(const QString& path);

    // Show the intro pages at start. Default true.
    bool getShowIntro() const;
    void setShowIntro(bool show);

    // Show pass and fail colours on the patches. Default true.
    bool getShowSignalPatchColors() const;
    void setShowSignalPatchColors(bool show);

    // Sort the jobs list automatically. Default true.
    bool getSortingJobsAuto() const;
    void setSortingJobsAuto(bool sorting);
    bool hasSortingJobsAuto() const;

    // Jobs-list order, automatic and fixed. Default "".
    QString getAutoJobsList() const;
    void setAutoJobsList(const QString& list);
    bool hasAutoJobsList() const;
    QString getFixedJobsList() const;
    void setFixedJobsList(const QString& list);
    bool hasFixedJobsList() const;

    // Names of the disabled jobs joined by "|". Default "".
    QString getDisabledJobsList() const;
    void setDisabledJobsList(const QString& list);
    bool hasDisabledJobsList() const;

    // The generic camera profile the user picked for Capture One when the
    // expected one was missing. Default "".
    QString getC1GenericProfilePath() const;
    void setC1GenericProfilePath(const QString& path);

    // --- Quality control -------------------------------------------------

    // The stored "QCMethod" (eQualityControl); default: the current method.
    // An out-of-range stored code is returned as stored.
    int getQCMethod() const;
    // The method whose limits are in force in this process.
    int getCurrentQCMethod() const { return m_qcMethod; }
    // Stores "QCMethod", makes `method` the current method and applies its
    // limits (`applyQCMethodThresholds`).
    void setQCMethod(int method);
    // Sets the limits in force to the row of `method` (0 to 9); Custom (10)
    // and any other code change nothing.
    void applyQCMethodThresholds(int method);

    // The limits in force. Outside Custom: the in-memory limits (the method
    // applied last, or kQcThresholdsAtStart before any: 10, 3, 2, 2, 2.828,
    // 80, 108, 70, 130). In Custom: the stored Custom value of the limit when
    // it is a finite number, else the in-memory limit. The two lower gain
    // limits have no stored value and always answer from memory.
    double getMaxDeltaEThreshold() const;
    double getOverallDeltaEThreshold() const;
    double getNeutralLightThreshold() const;
    double getNeutralChromaThreshold() const;
    double getNeutralDeltaEThreshold() const;
    double getGainModHighlightThresholdLo() const;
    double getGainModHighlightThresholdHi() const;
    double getGainModThresholdLo() const;
    double getGainModThresholdHi() const;

    // The Custom values of five limits. They write only the stored key; the
    // in-memory limit is unchanged. (The two upper gain limits have stored
    // Custom values that nothing writes.)
    void setMaxDeltaEThreshold(double value);
    void setOverallDeltaEThreshold(double value);
    void setNeutralLightThreshold(double value);
    void setNeutralChromaThreshold(double value);
    void setNeutralDeltaEThreshold(double value);

    // All nine limits in force, as the getters above give them.
    QcThresholds getQcThresholds() const;
    // The limits the getters would give after `setQCMethod(method)`, without
    // changing anything: the method's row over the in-memory limits, or for
    // Custom the stored Custom values with the in-memory limits as defaults.
    QcThresholds qcThresholdsOfMethod(int method) const;

private:
    k4_Settings();

    void store(const QString& key, const QVariant& value);
    bool contains(const QString& key) const;
    int readInt(const QString& key, int defaultValue) const;
    bool readBool(const QString& key, bool defaultValue) const;
    QString readText(const QString& key) const;
    double readDouble(const QString& key, double defaultValue) const;
    double limitInForce(const char* name, double inMemory) const;
    QcThresholds customThresholds(const QcThresholds& defaults) const;

    std::unique_ptr<QSettings> m_settings;
    int m_qcMethod = qcMetamorfozeV2ExtraLight;
    QcThresholds m_limits = kQcThresholdsAtStart;
};
