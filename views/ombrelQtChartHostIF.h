#pragma once
// The controller as the chart views call it: the chart item, the colour
// picker's magnifier and the target icons register with it, find jobs
// through it, and hand it alerts, the profiling stage's names and results,
// target selections and the patch and picker information for the pages.
// The views declare what they need of the controller here, so that they
// never include the front end; the program gives an adapter over the
// controller, tests a recording fake.

#include <QColor>
#include <QPoint>
#include <QString>

class DesktopServicesIF;
class k4_Job;
class ombrelQtChartItemIF;
class ombrelQtMagnifierIF;

class ombrelQtChartHostIF {
public:
    virtual ~ombrelQtChartHostIF() = default;

    // --- Registration ------------------------------------------------------------
    // The items register themselves when QML makes them and register null
    // when QML destroys them.
    virtual void setChartItem(ombrelQtChartItemIF* item) = 0;
    virtual void setMagnifier(ombrelQtMagnifierIF* magnifier) = 0;

    // --- Jobs ----------------------------------------------------------------------
    // The first job of that display name, or null (also without a job list).
    virtual k4_Job* findJobByName(const QString& name) = 0;

    // --- Messages on the pages -------------------------------------------------------
    virtual void alertWarning(const QString& title, const QString& message) = 0;
    virtual void alertCritical(const QString& title, const QString& message) = 0;

    // --- Targets and reference files ---------------------------------------------------
    virtual void setCurrentReference(const QString& referenceName) = 0;
    virtual void makeReferencesUIList() = 0;
    // Makes the working job's next target current for the next drop; false
    // when the current one is the last.
    virtual bool selectNextTarget4Drop() = 0;
    // Makes target `index` current and shows its first shot on the chart item.
    virtual void selectTarget4Profiling(int index) = 0;

    // --- Spot measuring ----------------------------------------------------------------
    // A patch clicked on the chart item while measuring, or with Ctrl (its
    // role is classified anew) or Alt (it is ignored or restored) held: the
    // patches before it that are not ignored, its cell (row-major over the
    // whole grid), its column and row, and the grid's columns and rows.
    virtual void setCurrentMeasureIndex(int patchesBefore, int cellIndex, int column, int row, int columns, int rows,
                                        bool ctrl, bool alt) = 0;

    // --- Profiling stage ------------------------------------------------------------------
    virtual void setProfileNameTag(const QString& tag) = 0;
    virtual void setProfileName(const QString& name, int prefixLength) = 0;
    // The profiling progress the pages show, in percent as text.
    virtual void setProfilingProgress(const QString& percent) = 0;
    virtual void setCreatedProfilePath(const QString& path) = 0;
    virtual void makeProfilesUIList(bool grayOnly) = 0;
    // A profile was made: the pages move on.
    virtual void profilingSucceeded() = 0;
    virtual void setColorCorrectionProfile(const QString& path) = 0;

    // --- Colour picker and patch popup ----------------------------------------------------
    virtual void toggleColorPicker(bool selectedColor) = 0;
    virtual void catchColorPicker(QPoint pos) = 0;
    virtual void catchPatchInfo(bool show, QPoint pos, bool isGrey, bool qcIsCustom, QColor refColor,
                                QColor profColor, double refL, double refA, double refB, double refC, double refH,
                                double profL, double profA, double profB, double profC, double profH, double delL,
                                double delA, double delB, double delC, double delH, double delAB, double delE,
                                double avgDE, double maxDE) = 0;

    // --- Desktop ----------------------------------------------------------------------------
    // Files shown and opened, the save dialog; null when there are none.
    virtual DesktopServicesIF* desktopServices() = 0;
};
