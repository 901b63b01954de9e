// The settings store: defaults of an empty store, what a hand-edited file
// reads as, where the file lives, and the quality-control limits through the
// method changes a session makes.
#include "app/k4_Settings.h"

#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QSettings>
#include <QStandardPaths>
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace {

QString settingsFile()
{
    return QStandardPaths::writableLocation(QStandardPaths::ConfigLocation) + QStringLiteral("/Tessaro/ombrel6.conf");
}

class Settings : public ::testing::Test {
protected:
    void SetUp() override
    {
        k4_Settings::release();
        QFile::remove(settingsFile());
    }
    void TearDown() override { k4_Settings::release(); }

    // Writes the settings file as a user's editor would, then opens a fresh store on it.
    static k4_Settings* storeOnFile(const QByteArray& content)
    {
        k4_Settings::release();
        QDir().mkpath(QFileInfo(settingsFile()).absolutePath());
        QFile f(settingsFile());
        EXPECT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(content);
        f.close();
        return k4_Settings::instance();
    }

    static QByteArray fileContent()
    {
        QFile f(settingsFile());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
};

TEST_F(Settings, EmptyStoreGivesTheDefaults)
{
    const k4_Settings* s = k4_Settings::instance();
    EXPECT_EQ(s->getICCVersion(), 1);
    EXPECT_EQ(s->getPickerRadius(), 2);
    EXPECT_EQ(s->getPickerValues(), 0);
    EXPECT_TRUE(s->getShowIntro());
    EXPECT_TRUE(s->getShowSignalPatchColors());
    EXPECT_TRUE(s->getSortingJobsAuto());
    EXPECT_FALSE(s->hasSortingJobsAuto());
    EXPECT_FALSE(s->hasAutoJobsList());
    EXPECT_FALSE(s->hasFixedJobsList());
    EXPECT_FALSE(s->hasDisabledJobsList());
    for (const QString& text : {s->getLanguage(), s->getLastImagePath(), s->getAutoJobsList(),
                                s->getFixedJobsList(), s->getDisabledJobsList(), s->getC1GenericProfilePath()})
        EXPECT_TRUE(text.isEmpty()) << text.toStdString();
    EXPECT_EQ(s->getQCMethod(), 0);
    EXPECT_FALSE(QFile::exists(settingsFile())) << "reading must not create the file";
}

TEST_F(Settings, SettersWriteTopLevelKeysAtOnce)
{
    k4_Settings* s = k4_Settings::instance();
    s->setICCVersion(0);
    s->setQCMethod(3);
    s->setLanguage(QStringLiteral("de"));
    s->setShowIntro(false);
    s->setDisabledJobsList(QStringLiteral("Job, one|Job=two"));
    s->setMaxDeltaEThreshold(6.5);
    // On disk before the store goes away: another process sees it now.
    const QSettings other(settingsFile(), QSettings::IniFormat);
    EXPECT_EQ(other.value(QStringLiteral("ICCVersion")).toString(), QStringLiteral("0"));
    EXPECT_EQ(other.value(QStringLiteral("QCMethod")).toString(), QStringLiteral("3"));
    EXPECT_EQ(other.value(QStringLiteral("language")).toString(), QStringLiteral("de"));
    EXPECT_EQ(other.value(QStringLiteral("maxDeltaEThreshold")).toString(), QStringLiteral("6.5"));
    EXPECT_TRUE(other.childGroups().isEmpty());
    EXPECT_TRUE(fileContent().contains("ICCVersion=0\n")) << fileContent().toStdString();

    k4_Settings::release();
    s = k4_Settings::instance();
    EXPECT_EQ(s->getICCVersion(), 0);
    EXPECT_EQ(s->getQCMethod(), 3);
    EXPECT_FALSE(s->getShowIntro());
    EXPECT_TRUE(s->hasDisabledJobsList());
    EXPECT_EQ(s->getDisabledJobsList(), QStringLiteral("Job, one|Job=two"));
}

TEST_F(Settings, HandEditedFileFallsBackPerKey)
{
    const k4_Settings* s = storeOnFile("[General]\n"
                                       "ICCVersion=abc\n"
                                       "pickerRadius=7\n"
                                       "pickerValues=1.5\n"
                                       "QCMethod=42\n"
                                       "showIntro=false\n"
                                       "showSignalPatchColors=0\n"
                                       "lastImagePath=/photos/chart.tif\n"
                                       "someKeyFromElsewhere=1\n"
                                       "[aGroup]\n"
                                       "language=fr\n");
    EXPECT_EQ(s->getICCVersion(), 1) << "not a number: the default";
    EXPECT_EQ(s->getPickerRadius(), 7) << "out of range: returned as stored, the caller decides";
    EXPECT_EQ(s->getPickerValues(), 0) << "not an integer: the default";
    EXPECT_EQ(s->getQCMethod(), 42);
    EXPECT_FALSE(s->getShowIntro());
    EXPECT_FALSE(s->getShowSignalPatchColors());
    EXPECT_EQ(s->getLastImagePath(), QStringLiteral("/photos/chart.tif"));
    EXPECT_TRUE(s->getLanguage().isEmpty()) << "keys live at the top level only";
}

TEST_F(Settings, NumbersAreLocaleFree)
{
    // A German editor would type "6,5"; the store reads numbers in the C form only.
    k4_Settings* s = storeOnFile("[General]\nmaxDeltaEThreshold=\"6,5\"\noverallDeltaEThreshold=2.5\n");
    s->setQCMethod(qcCustom);
    EXPECT_EQ(s->getMaxDeltaEThreshold(), 10.0);
    EXPECT_EQ(s->getOverallDeltaEThreshold(), 2.5);

    // ... and writes them so, with a German locale in force for C and for Qt.
    OMBREL_COMMA_LOCALE(german);
    const QLocale previous;
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    s->setNeutralLightThreshold(1.25);
    QLocale::setDefault(previous);
    EXPECT_TRUE(fileContent().contains("neutralLightThreshold=1.25\n")) << fileContent().toStdString();
    EXPECT_EQ(s->getNeutralLightThreshold(), 1.25);
}

TEST_F(Settings, LimitsFollowTheMethodsOfASession)
{
    k4_Settings* s = k4_Settings::instance();
    // Before any method: the start values, although the current method is 0.
    EXPECT_EQ(s->getMaxDeltaEThreshold(), 10.0);
    EXPECT_EQ(s->getNeutralDeltaEThreshold(), 2.828);
    EXPECT_EQ(s->getGainModThresholdLo(), 70.0);

    s->setQCMethod(qcIsoLevelA);
    const QcThresholds iso{10, 4, 2, 2, 2.828, 80, 108, 70, 130};
    auto expectLimits = [&](const QcThresholds& e) {
        EXPECT_EQ(s->getMaxDeltaEThreshold(), e.maxDeltaE);
        EXPECT_EQ(s->getOverallDeltaEThreshold(), e.overallDeltaE);
        EXPECT_EQ(s->getNeutralLightThreshold(), e.neutralLight);
        EXPECT_EQ(s->getNeutralChromaThreshold(), e.neutralChroma);
        EXPECT_EQ(s->getNeutralDeltaEThreshold(), e.neutralDeltaE);
        EXPECT_EQ(s->getGainModHighlightThresholdLo(), e.highlightGainLo);
        EXPECT_EQ(s->getGainModHighlightThresholdHi(), e.highlightGainHi);
        EXPECT_EQ(s->getGainModThresholdLo(), e.gainLo);
        EXPECT_EQ(s->getGainModThresholdHi(), e.gainHi);
        const QcThresholds record = s->getQcThresholds();
        EXPECT_EQ(record.maxDeltaE, e.maxDeltaE);
        EXPECT_EQ(record.gainHi, e.gainHi);
    };
    {
        SCOPED_TRACE("method 3");
        expectLimits(iso);
    }

    // Custom without stored values: the limits of the method applied before.
    s->setQCMethod(qcCustom);
    {
        SCOPED_TRACE("custom, nothing stored");
        expectLimits(iso);
    }
    EXPECT_EQ(s->getQCMethod(), qcCustom);

    s->setMaxDeltaEThreshold(6.5);
    EXPECT_EQ(s->getMaxDeltaEThreshold(), 6.5);
    EXPECT_EQ(s->getQcThresholds().maxDeltaE, 6.5);

    // Hand-edited Custom values: a text falls back to memory; a stored upper
    // gain limit raises only that limit.
    s = storeOnFile("[General]\nmaxDeltaEThreshold=abc\ngainModThresholdHi=150\nneutralDeltaEThreshold=nan\n");
    s->setQCMethod(qcIsoLevelA);
    s->setQCMethod(qcCustom);
    EXPECT_EQ(s->getMaxDeltaEThreshold(), 10.0);
    EXPECT_EQ(s->getGainModThresholdHi(), 150.0);
    EXPECT_EQ(s->getGainModThresholdLo(), 70.0);
    EXPECT_EQ(s->getNeutralDeltaEThreshold(), 2.828);

    // Leaving Custom: the stored values no longer count.
    s->setMaxDeltaEThreshold(6.5);
    s->setQCMethod(qcMetamorfozeV2Full);
    EXPECT_EQ(s->getMaxDeltaEThreshold(), 10.0);
    EXPECT_EQ(s->getGainModThresholdHi(), 130.0);
}

TEST_F(Settings, ApplyingAMethodDoesNotStoreIt)
{
    k4_Settings* s = k4_Settings::instance();
    s->applyQCMethodThresholds(qcMetamorfozeExtraLight);
    EXPECT_EQ(s->getMaxDeltaEThreshold(), 18.0);
    EXPECT_EQ(s->getQCMethod(), 0) << "no key stored: the current method, still 0";
    s->setQCMethod(qcMetamorfozeV2ExtraLight);
    EXPECT_EQ(s->getNeutralDeltaEThreshold(), 2.83) << "method 0 keeps the neutral limit of method 6";
}

TEST_F(Settings, ThresholdsOfAMethodChangeNothing)
{
    k4_Settings* s = k4_Settings::instance();
    s->setQCMethod(qcMetamorfozeLight);
    s->setMaxDeltaEThreshold(7.0);
    const QcThresholds fadgi = s->qcThresholdsOfMethod(qcFadgi);
    EXPECT_EQ(fadgi.maxDeltaE, 10.0);
    EXPECT_EQ(fadgi.neutralDeltaE, 2.83) << "FADGI keeps the neutral limit in force";
    const QcThresholds custom = s->qcThresholdsOfMethod(qcCustom);
    EXPECT_EQ(custom.maxDeltaE, 7.0);
    EXPECT_EQ(custom.overallDeltaE, 5.0);
    EXPECT_EQ(s->getMaxDeltaEThreshold(), 18.0) << "still method 7";
    EXPECT_EQ(s->getQCMethod(), qcMetamorfozeLight);
}

TEST_F(Settings, ProfilingThreadReadsWhileTheGuiThreadWrites)
{
    k4_Settings* s = k4_Settings::instance();
    std::atomic<bool> stop{false};
    std::atomic<int> bad{0};
    std::thread reader([&] {
        while (!stop.load()) {
            const int v = k4_Settings::instance()->getICCVersion();
            if (v != 0 && v != 1)
                ++bad;
        }
    });
    for (int i = 0; i < 100; ++i) {
        s->setICCVersion(i % 2);
        s->setLastImagePath(QString::number(i));
    }
    stop = true;
    reader.join();
    EXPECT_EQ(bad.load(), 0);
    EXPECT_EQ(s->getLastImagePath(), QStringLiteral("99"));
}

} // namespace
