#include "app/k4_Settings.h"

#include <QSettings>

#include <cmath>
#include <mutex>

namespace {

// Guards creating and releasing the store and every call on its QSettings.
// Constant-initialised, so it exists before any static constructor runs.
std::mutex g_mutex;
k4_Settings* g_instance = nullptr;

// Top-level keys: the settings file addresses each as "/" + name.
QString key(const char* name)
{
    return QLatin1Char('/') + QLatin1String(name);
}

const char* const kC1GenericProfilePath = "C1_GenericProfilePath";
const char* const kICCVersion = "ICCVersion";
const char* const kQCMethod = "QCMethod";
const char* const kAutoJobsList = "autoJobsList";
const char* const kDisabledJobsList = "disabledJobsList";
const char* const kFixedJobsList = "fixedJobsList";
const char* const kSortingJobsAuto = "sortingJobsAuto";
const char* const kShowIntro = "showIntro";
const char* const kShowSignalPatchColors = "showSignalPatchColors";
const char* const kLanguage = "language";
const char* const kLastImagePath = "lastImagePath";
const char* const kPickerRadius = "pickerRadius";
const char* const kPickerValues = "pickerValues";
const char* const kMaxDeltaEThreshold = "maxDeltaEThreshold";
const char* const kOverallDeltaEThreshold = "overallDeltaEThreshold";
const char* const kNeutralLightThreshold = "neutralLightThreshold";
const char* const kNeutralChromaThreshold = "neutralChromaThreshold";
const char* const kNeutralDeltaEThreshold = "neutralDeltaEThreshold";
const char* const kGainModHighlightThresholdHi = "gainModHighlightThresholdHi";
const char* const kGainModThresholdHi = "gainModThresholdHi";

} // namespace

k4_Settings* k4_Settings::instance()
{
    std::lock_guard<std::mutex> lock(g_mutex);
    if (!g_instance)
        g_instance = new k4_Settings;
    return g_instance;
}

void k4_Settings::release()
{
    std::lock_guard<std::mutex> lock(g_mutex);
    delete g_instance;
    g_instance = nullptr;
}

// The names are fixed rather than taken from the application object: the
// framework front renames the application later, and the store must stay where
// it is.
k4_Settings::k4_Settings()
    : m_settings(new QSettings(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("Tessaro"),
                               QStringLiteral("ombrel6")))
{
}

k4_Settings::~k4_Settings() = default;

QVariant k4_Settings::value(const QString& key, const QVariant& defaultValue) const
{
    std::lock_guard<std::mutex> lock(g_mutex);
    return m_settings->value(key, defaultValue);
}

void k4_Settings::store(const QString& key, const QVariant& value)
{
    std::lock_guard<std::mutex> lock(g_mutex);
    m_settings->setValue(key, value);
    m_settings->sync();
}

bool k4_Settings::contains(const QString& key) const
{
    std::lock_guard<std::mutex> lock(g_mutex);
    return m_settings->contains(key);
}

// The settings file holds text; QVariant converts it in the C locale, so a
// stored "6.5" reads as 6.5 whatever the user's locale.
int k4_Settings::readInt(const QString& key, int defaultValue) const
{
    bool ok = false;
    const int v = value(key, defaultValue).toInt(&ok);
    return ok ? v : defaultValue;
}

bool k4_Settings::readBool(const QString& key, bool defaultValue) const
{
    return value(key, defaultValue).toBool();
}

QString k4_Settings::readText(const QString& key) const
{
    return value(key, QString()).toString();
}

// "nan" and "inf" convert, but a limit that is not finite would pass or fail
// every patch; they count as not a number.
double k4_Settings::readDouble(const QString& key, double defaultValue) const
{
    bool ok = false;
    const double v = value(key, defaultValue).toDouble(&ok);
    return ok && std::isfinite(v) ? v : defaultValue;
}

int k4_Settings::getICCVersion() const { return readInt(key(kICCVersion), 1); }
void k4_Settings::setICCVersion(int version) { store(key(kICCVersion), version); }

int k4_Settings::getPickerRadius() const { return readInt(key(kPickerRadius), 2); }
void k4_Settings::setPickerRadius(int radius) { store(key(kPickerRadius), radius); }

int k4_Settings::getPickerValues() const { return readInt(key(kPickerValues), 0); }
void k4_Settings::setPickerValues(int values) { store(key(kPickerValues), values); }

QString k4_Settings::getLanguage() const { return readText(key(kLanguage)); }
void k4_Settings::setLanguage(const QString& language) { store(key(kLanguage), language); }

QString k4_Settings::getLastImagePath() const { return readText(key(kLastImagePath)); }
void k4_Settings::setLastImagePath(const QString& path) { store(key(kLastImagePath), path); }

bool k4_Settings::getShowIntro() const { return readBool(key(kShowIntro), true); }
void k4_Settings::setShowIntro(bool show) { store(key(kShowIntro), show); }

bool k4_Settings::getShowSignalPatchColors() const { return readBool(key(kShowSignalPatchColors), true); }
void k4_Settings::setShowSignalPatchColors(bool show) { store(key(kShowSignalPatchColors), show); }

bool k4_Settings::getSortingJobsAuto() const { return readBool(key(kSortingJobsAuto), true); }
void k4_Settings::setSortingJobsAuto(bool sorting) { store(key(kSortingJobsAuto), sorting); }
bool k4_Settings::hasSortingJobsAuto() const { return contains(key(kSortingJobsAuto)); }

QString k4_Settings::getAutoJobsList() const { return readText(key(kAutoJobsList)); }
void k4_Settings::setAutoJobsList(const QString& list) { store(key(kAutoJobsList), list); }
bool k4_Settings::hasAutoJobsList() const { return contains(key(kAutoJobsList)); }

QString k4_Settings::getFixedJobsList() const { return readText(key(kFixedJobsList)); }
void k4_Settings::setFixedJobsList(const QString& list) { store(key(kFixedJobsList), list); }
bool k4_Settings::hasFixedJobsList() const { return contains(key(kFixedJobsList)); }

QString k4_Settings::getDisabledJobsList() const { return readText(key(kDisabledJobsList)); }
void k4_Settings::setDisabledJobsList(const QString& list) { store(key(kDisabledJobsList), list); }
bool k4_Settings::hasDisabledJobsList() const { return contains(key(kDisabledJobsList)); }

QString k4_Settings::getC1GenericProfilePath() const { return readText(key(kC1GenericProfilePath)); }
void k4_Settings::setC1GenericProfilePath(const QString& path) { store(key(kC1GenericProfilePath), path); }

int k4_Settings::getQCMethod() const { return readInt(key(kQCMethod), m_qcMethod); }

void k4_Settings::setQCMethod(int method)
{
    store(key(kQCMethod), method);
    m_qcMethod = method;
    applyQCMethodThresholds(method);
}

void k4_Settings::applyQCMethodThresholds(int method)
{
    m_limits = qcThresholdsAfterMethod(m_limits, method);
}

// Custom reads the stored values, with the given limits as defaults.
QcThresholds k4_Settings::customThresholds(const QcThresholds& defaults) const
{
    QcThresholds t = defaults;
    t.maxDeltaE = readDouble(key(kMaxDeltaEThreshold), defaults.maxDeltaE);
    t.overallDeltaE = readDouble(key(kOverallDeltaEThreshold), defaults.overallDeltaE);
    t.neutralLight = readDouble(key(kNeutralLightThreshold), defaults.neutralLight);
    t.neutralChroma = readDouble(key(kNeutralChromaThreshold), defaults.neutralChroma);
    t.neutralDeltaE = readDouble(key(kNeutralDeltaEThreshold), defaults.neutralDeltaE);
    t.highlightGainHi = readDouble(key(kGainModHighlightThresholdHi), defaults.highlightGainHi);
    t.gainHi = readDouble(key(kGainModThresholdHi), defaults.gainHi);
    return t;
}

// Outside Custom the answer comes from memory: no lock, no file.
double k4_Settings::limitInForce(const char* name, double inMemory) const
{
    return m_qcMethod == qcCustom ? readDouble(key(name), inMemory) : inMemory;
}

double k4_Settings::getMaxDeltaEThreshold() const { return limitInForce(kMaxDeltaEThreshold, m_limits.maxDeltaE); }
double k4_Settings::getOverallDeltaEThreshold() const
{
    return limitInForce(kOverallDeltaEThreshold, m_limits.overallDeltaE);
}
double k4_Settings::getNeutralLightThreshold() const
{
    return limitInForce(kNeutralLightThreshold, m_limits.neutralLight);
}
double k4_Settings::getNeutralChromaThreshold() const
{
    return limitInForce(kNeutralChromaThreshold, m_limits.neutralChroma);
}
double k4_Settings::getNeutralDeltaEThreshold() const
{
    return limitInForce(kNeutralDeltaEThreshold, m_limits.neutralDeltaE);
}
double k4_Settings::getGainModHighlightThresholdLo() const { return m_limits.highlightGainLo; }
double k4_Settings::getGainModHighlightThresholdHi() const
{
    return limitInForce(kGainModHighlightThresholdHi, m_limits.highlightGainHi);
}
double k4_Settings::getGainModThresholdLo() const { return m_limits.gainLo; }
double k4_Settings::getGainModThresholdHi() const { return limitInForce(kGainModThresholdHi, m_limits.gainHi); }

void k4_Settings::setMaxDeltaEThreshold(double value) { store(key(kMaxDeltaEThreshold), value); }
void k4_Settings::setOverallDeltaEThreshold(double value) { store(key(kOverallDeltaEThreshold), value); }
void k4_Settings::setNeutralLightThreshold(double value) { store(key(kNeutralLightThreshold), value); }
void k4_Settings::setNeutralChromaThreshold(double value) { store(key(kNeutralChromaThreshold), value); }
void k4_Settings::setNeutralDeltaEThreshold(double value) { store(key(kNeutralDeltaEThreshold), value); }

QcThresholds k4_Settings::getQcThresholds() const
{
    return m_qcMethod == qcCustom ? customThresholds(m_limits) : m_limits;
}

QcThresholds k4_Settings::qcThresholdsOfMethod(int method) const
{
    return method == qcCustom ? customThresholds(m_limits) : qcThresholdsAfterMethod(m_limits, method);
}
