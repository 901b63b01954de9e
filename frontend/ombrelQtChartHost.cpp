#include "frontend/ombrelQtChartHost.h"

#include "frontend/ombrelQt.h"

#include <QDebug>

ombrelQtChartHost::ombrelQtChartHost(ombrelQt& controller, DesktopServicesIF* desktop)
    : controller_(controller), desktop_(desktop)
{
}

void ombrelQtChartHost::setChartItem(ombrelQtChartItemIF* item)
{
    controller_.setChartItem(item);
}

void ombrelQtChartHost::setMagnifier(ombrelQtMagnifierIF* magnifier)
{
    controller_.setMagnifier(magnifier);
}

k4_Job* ombrelQtChartHost::findJobByName(const QString& name)
{
    return controller_.findJobByName(name);
}

void ombrelQtChartHost::alertWarning(const QString& title, const QString& message)
{
    controller_.alertWarning(title, message);
}

void ombrelQtChartHost::alertCritical(const QString& title, const QString& message)
{
    controller_.alertCritical(title, message);
}

void ombrelQtChartHost::setCurrentReference(const QString& referenceName)
{
    controller_.setCurrentReference(referenceName);
}

void ombrelQtChartHost::makeReferencesUIList()
{
    controller_.makeReferencesUIList();
}

bool ombrelQtChartHost::selectNextTarget4Drop()
{
    return controller_.selectNextTarget4Drop();
}

void ombrelQtChartHost::selectTarget4Profiling(int index)
{
    if (controller_.isJobStateLocked()) {
        qWarning() << "target" << index << "not selected: the job state is held by an editing slot";
        return;
    }
    controller_.selectTarget4Profiling(index);
}

void ombrelQtChartHost::setCurrentMeasureIndex(int patchesBefore, int cellIndex, int column, int row, int columns,
                                               int rows, bool ctrl, bool alt)
{
    if (controller_.isJobStateLocked()) {
        qWarning() << "patch" << cellIndex << "not chosen for measuring: the job state is held by an editing slot";
        return;
    }
    controller_.setCurrentMeasureIndex(patchesBefore, cellIndex, column, row, columns, rows, ctrl, alt);
}

void ombrelQtChartHost::setProfileNameTag(const QString& tag)
{
    controller_.setProfileNameTag(tag);
}

void ombrelQtChartHost::setProfileName(const QString& name, int prefixLength)
{
    controller_.setProfileName(name, prefixLength);
}

void ombrelQtChartHost::setProfilingProgress(const QString& percent)
{
    controller_.currentJobMap().insert(QStringLiteral("progressValue"), percent);
}

void ombrelQtChartHost::setCreatedProfilePath(const QString& path)
{
    controller_.setCreatedProfilePath(path);
}

void ombrelQtChartHost::makeProfilesUIList(bool grayOnly)
{
    controller_.makeProfilesUIList(grayOnly);
}

void ombrelQtChartHost::profilingSucceeded()
{
    controller_.emitSignalProfilingSuccess();
}

void ombrelQtChartHost::setColorCorrectionProfile(const QString& path)
{
    controller_.setColorCorrectionProfile(path);
}

void ombrelQtChartHost::toggleColorPicker(bool selectedColor)
{
    controller_.toggleColorPicker(selectedColor);
}

void ombrelQtChartHost::catchColorPicker(QPoint pos)
{
    controller_.catchColorPicker(pos);
}

void ombrelQtChartHost::catchPatchInfo(bool show, QPoint pos, bool isGrey, bool qcIsCustom, QColor refColor,
                                       QColor profColor, double refL, double refA, double refB, double refC,
                                       double refH, double profL, double profA, double profB, double profC,
                                       double profH, double delL, double delA, double delB, double delC, double delH,
                                       double delAB, double delE, double avgDE, double maxDE)
{
    controller_.catchPatchInfo(show, pos, isGrey, qcIsCustom, refColor, profColor, refL, refA, refB, refC, refH, profL,
                               profA, profB, profC, profH, delL, delA, delB, delC, delH, delAB, delE, avgDE, maxDE);
}
