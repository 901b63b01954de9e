#pragma once
// The controller as the chart views' host: each call goes to the
// controller's slot of that name. The program makes one beside the
// controller and hands it to the views before the pages load.

#include "views/ombrelQtChartHostIF.h"

class ombrelQt;

class ombrelQtChartHost : public ombrelQtChartHostIF {
public:
    // Neither is owned; both must outlive the host.
    ombrelQtChartHost(ombrelQt& controller, DesktopServicesIF* desktop);

    void setChartItem(ombrelQtChartItemIF* item) override;
    void setMagnifier(ombrelQtMagnifierIF* magnifier) override;
    k4_Job* findJobByName(const QString& name) override;
    void alertWarning(const QString& title, const QString& message) override;
    void alertCritical(const QString& title, const QString& message) override;
    void setCurrentReference(const QString& referenceName) override;
    void makeReferencesUIList() override;
    bool selectNextTarget4Drop() override;
    // Skipped (and logged) while an editing slot holds the job state: that
    // slot is what is making the views call, and waiting would never end.
    void selectTarget4Profiling(int index) override;
    // Skipped (and logged) while an editing slot holds the job state, as above.
    void setCurrentMeasureIndex(int patchesBefore, int cellIndex, int column, int row, int columns, int rows,
                                bool ctrl, bool alt) override;
    void setProfileNameTag(const QString& tag) override;
    void setProfileName(const QString& name, int prefixLength) override;
    void setProfilingProgress(const QString& percent) override;
    void setCreatedProfilePath(const QString& path) override;
    void makeProfilesUIList(bool grayOnly) override;
    void profilingSucceeded() override;
    void setColorCorrectionProfile(const QString& path) override;
    void toggleColorPicker(bool selectedColor) override;
    void catchColorPicker(QPoint pos) override;
    void catchPatchInfo(bool show, QPoint pos, bool isGrey, bool qcIsCustom, QColor refColor, QColor profColor,
                        double refL, double refA, double refB, double refC, double refH, double profL, double profA,
                        double profB, double profC, double profH, double delL, double delA, double delB, double delC,
                        double delH, double delAB, double delE, double avgDE, double maxDE) override;
    DesktopServicesIF* desktopServices() override { return desktop_; }

private:
    ombrelQt& controller_;
    DesktopServicesIF* desktop_;
};
