#pragma once
// The steps of the chart item's "writeReport" that need neither the chart
// item nor the controller: the default name, the save dialog, the merge of
// every target's statistics, and writing and showing the file. The chart
// item supplies the grid's statistics and the controller's target selection.

#include "app/DesktopServicesIF.h"
#include "views/QcStatistics.h"

#include <functional>

class k4_Report;

// The grid's profile name without a trailing NUL, else the job's profile name.
QString reportDefaultName(const QString& gridProfileName, const QString& jobProfileName);

// The save dialog ("PDF Report File Name", starting at desktop folder / name,
// HTML documents); empty when the user cancelled. A name without ".html",
// ".htm" or ".pdf" gets ".html".
QString askReportPath(DesktopServicesIF& desktop, const QString& desktopFolder, const QString& defaultName);

// Makes each target current in turn (selectTarget answers false when the
// index holds no target or it could not be made current, and that target is
// left out), merges the statistics the grid then holds, makes the remembered
// target current again when it is a valid index, and finishes the summaries.
// With `chartName`, each merged row names the chart of its target, so that a
// report of several charts can say which chart a row belongs to.
QcStatistics mergeTargetStatistics(int32_t deltaEType, int targetCount, int rememberedIndex,
                                   const std::function<bool(int index)>& selectTarget,
                                   const std::function<QcStatistics()>& gridStatistics,
                                   const std::function<QString(int index)>& chartName = {});

// Writes the report; only when it was written, shows the file in the file
// manager and opens it in the browser. False when nothing was written, with
// why in words for the user in `problem`.
bool writeAndShowReport(const k4_Report& report, const QString& chosenPath, DesktopServicesIF& desktop,
                        QString* problem = nullptr);

// Why a file could not be written, from the system's reason (errno), in
// words for the user: no permission, a read-only disk, a full disk, a
// missing folder; else the system's own words.
QString reportWriteProblem(int errorNumber);
