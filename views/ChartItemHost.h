#pragma once
// The controller the chart views' QML items talk to. QML makes the items
// without arguments, so the program sets the host once before it loads the
// pages, and each item finds it here when it is made; tests set a fake.
// GUI thread only.

class ombrelQtChartHostIF;

// Not owned; must outlive every item made while it is set. Null: none.
void setChartItemHost(ombrelQtChartHostIF* host);
ombrelQtChartHostIF* chartItemHost();

// Registers "CppImage" 1.0 CppImageWidget and "CppZoomedArea" 1.0
// CppZoomedArea with QML (repeated calls do nothing).
void registerChartViewQmlTypes();
