#pragma once
// A controller of its own for each test: temporary data, templates, manuals
// and working folders, an empty settings store, a clock the test moves, a
// fixed screen DPI, desktop services that record every call (and fail the
// test when one comes while an editing slot holds the job-state mutex), and a
// stub chart item.

#include "app/DesktopServicesIF.h"
#include "charts/TargetIF.h"
#include "frontend/ombrelQt.h"
#include "views/ombrelQtChartItemIF.h"
#include "views/ombrelQtMagnifierIF.h"

#include <QStringList>
#include <QTemporaryDir>
#include <QThread>
#include <QUrl>
#include <gtest/gtest.h>

#include <memory>
#include <ostream>

// Readable failures for texts and map values.
inline void PrintTo(const QString& s, std::ostream* os)
{
    *os << '"' << s.toStdString() << '"';
}
inline void PrintTo(const QStringList& list, std::ostream* os)
{
    *os << "{\"" << list.join(QStringLiteral("\", \"")).toStdString() << "\"}";
}
inline void PrintTo(const QVariant& v, std::ostream* os)
{
    *os << v.typeName() << " \"" << v.toString().toStdString() << '"';
}

class RecordingDesktop : public DesktopServicesIF {
public:
    // The controller whose mutex every call is checked against.
    ombrelQt* controller = nullptr;
    QList<QUrl> openedUrls;
    QStringList shownFiles;
    // Every information box and every error box as "<title>|<text>"; dialogs run.
    QStringList informations;
    QStringList errors;
    int dialogs = 0;
    int calls = 0;

    bool openUrl(const QUrl& url) override;
    bool showInFileManager(const QString& path) override;
    QString saveFileName(const QString& caption, const QString& startPath, const QString& filter) override;
    void showInformation(QWidget* parent, const QString& title, const QString& text) override;
    void showError(QWidget* parent, const QString& title, const QString& text) override;
    int runDialog(QDialog& dialog) override;
    QDateTime currentDateTime() const override;

private:
    void called(const char* what);
};

class StubChartItem : public ombrelQtChartItemIF {
public:
    ombrelQt* controller = nullptr;
    QStringList boundNames;
    QList<bool> resets; // keepRotations of each reset
    int shotIndex = 0;
    // Whether the job-state mutex was held at the last binding.
    bool lockedAtLastBinding = false;

    // Shots and drops as handed over; selected shots as "<shot>|<key>".
    QStringList shots;
    QStringList selectedShots;
    QStringList c1Tifs;
    QStringList whites;
    // Last values set; -1 / unset before.
    int measureMode = -1;
    int measureCustom = -1;
    // Each setAllMeasured as "<on>|<name>", each pointer index set.
    QStringList allMeasured;
    QList<int> pointerIndexes;
    bool referenceReversed = false;
    // The grid: its size and the chart whose patches it shows (may be null).
    int columns = 0;
    int rows = 0;
    const TargetIF* target = nullptr;
    // The thread of the last call that came from spot measuring.
    QThread* measuringThread = nullptr;

    void setJobByName(const QString& name) override;
    void resetRuntime(bool keepRotations) override { resets.append(keepRotations); }
    int currentShotIndex() const override { return shotIndex; }

    // --- Profiling stage, comparison, corrections and picker ----------------------
    // Every call below, as "name(arguments)".
    QStringList calls;
    bool imageProfile = false;
    bool statDeltaE = false;
    QTransform transform;
    QImage zoomed;
    QVector<double> viewValues{0.25, 0.5, 0.75};
    QVector<double> rawValues{0.1, 0.2, 0.3};
    const k4_QaColorCorrectionChartIF* correctionChartItem = nullptr;

    void setGridMovable(bool movable) override { record("setGridMovable", movable); }
    void setLightnessControlVisible(bool visible) override { record("setLightnessControlVisible", visible); }
    void setRenderingIntentToLab(int intent) override { record("setRenderingIntentToLab", intent); }
    void setImageProfileFromJob() override { calls.append(QStringLiteral("setImageProfileFromJob()")); }
    void setImageProfilePath(const QString& path) override { record("setImageProfilePath", path); }
    bool hasImageProfile() override { return imageProfile; }
    bool hasStatDeltaE() override { return statDeltaE; }
    void showHoverCenteredAtPatch(int column, int row) override;
    void hideHoverCenteredAtPatch() override { calls.append(QStringLiteral("hideHoverCenteredAtPatch()")); }
    void setMoveImage(const QPoint& distance) override;
    QTransform imageTransform(bool fromC1Tif) override;
    QImage zoomedImage(const QPoint& itemPoint, const QSize& size) override;
    QVector<double> pickerValues(const QPoint& itemPoint, int radius) override;
    QVector<double> rawPickerValues(const QPoint& itemPoint, int radius) override;
    void catchPickerValuesChanged() override { calls.append(QStringLiteral("catchPickerValuesChanged()")); }
    void catchDeltaEThresholdsChanged() override { calls.append(QStringLiteral("catchDeltaEThresholdsChanged()")); }
    const k4_QaColorCorrectionChartIF* correctionChart() override { return correctionChartItem; }

    // --- Shots, drops and spot measuring ---------------------------------------------
    void setShot(const QString& shot) override { shots.append(shot); }
    void selectShot(const QString& shot, int illuminantKey) override
    {
        selectedShots.append(shot + QLatin1Char('|') + QString::number(illuminantKey));
    }
    void dropC1Tif(const QString& path) override { c1Tifs.append(path); }
    void dropWhite(const QString& path) override { whites.append(path); }
    void setMeasureMode(bool on, bool custom) override
    {
        measureMode = on;
        measureCustom = custom;
    }
    void getColsRows(int& c, int& r) override;
    PatchIF* getPatch(int& index) override;
    bool setAllMeasured(bool on, const QString& refName) override;
    void setPointToMeasureIndex(int index) override;
    bool isReferenceReversed() const override { return referenceReversed; }
    void setReferenceReversed(bool reversed) override { referenceReversed = reversed; }

private:
    void record(const char* name, const QVariant& argument);
};

// The magnifier of the colour picker: records what it is given.
class StubMagnifier : public ombrelQtMagnifierIF {
public:
    QSize size{32, 32};
    int images = 0;
    QImage image;
    QVector<double> percentValues;
    QVector<double> colorValues;

    QSize sourceSize() const override { return size; }
    void setImage(const QImage& i, const QVector<double>& percent, const QVector<double>& colour) override
    {
        ++images;
        image = i;
        percentValues = percent;
        colorValues = colour;
    }
};

class ControllerTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Builds and starts the controller as the program does.
    void start(double dpi = 96.0);

    // Fixture files.
    QString dataPath(const QString& relative) const;
    void writeFile(const QString& path, const QByteArray& bytes) const;
    static QByteArray readFile(const QString& path);
    // A chart definition file <Targets>/<fileName>.xml for a chart `name`.
    void writeDefinition(const QString& fileName, const QString& name, const QString& vendor = QStringLiteral("Maker"));
    // Makes a new job with the definitions named and saves it as `name`;
    // then lets the save guard run out.
    void createJob(const QString& name, const QStringList& targets = {});
    // The job's file in the Jobs folder.
    QString jobFile(const QString& name) const;
    // Every file below the temporary root, relative to it.
    QStringList allFiles() const;
    void passSaveGuard() { clockMs += 2001; }

    static QStringList keys(const QQmlPropertyMap& map);
    QString value(const char* key) const;

    QTemporaryDir root;
    ombrelQtFolders folders;
    std::unique_ptr<ombrelQt> controller;
    RecordingDesktop desktop;
    StubChartItem chart;
    qint64 clockMs = 1000000;
};

// Every debug line logged while it lives.
class LogCapture {
public:
    LogCapture();
    ~LogCapture();
    bool contains(const QString& text) const;
    QStringList lines;
};
