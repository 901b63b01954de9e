#pragma once
// The program put together as main runs it: the start-up steps before the
// window (resources, formats, log file, the jobs of an older installation,
// the chart definitions of a new one), then the controller with its chart
// host, the chart view's QML types and the QML window with the controller's
// property maps. main adds the splash and the event loop; the road tests run
// the same parts with desktop services of their own.

#include <QString>

#include <memory>

class ControllerPreferencesListener;
class DesktopServicesIF;
class QQmlApplicationEngine;
class QQuickWindow;
class k4_Application;
class ombrelQt;
class ombrelQtChartHost;

class ombrelProgram {
public:
    // Before anything else of the program (the application object exists):
    // resources, settings format and meta-types, the log file, the working
    // folders earlier runs left behind, the one-time move of an older
    // installation's jobs, the installation's Templates content on the
    // first start.
    static void prepare(DesktopServicesIF& desktop);

    // Makes the controller and its host and registers the chart view. Both
    // the application and the desktop services outlive the program.
    ombrelProgram(k4_Application& app, DesktopServicesIF& desktop);
    // Takes the window down before the controller, the controller before
    // the application object.
    ~ombrelProgram();
    ombrelProgram(const ombrelProgram&) = delete;
    ombrelProgram& operator=(const ombrelProgram&) = delete;

    // Loads the QML window over the controller's maps and tells it whether
    // to show the intro; false when the window did not load.
    bool load();

    ombrelQt& controller() { return *m_controller; }
    // The window; null before load or when it did not load.
    QQuickWindow* window() const;

private:
    k4_Application& m_app;
    DesktopServicesIF& m_desktop;
    std::unique_ptr<ombrelQt> m_controller;
    std::unique_ptr<ControllerPreferencesListener> m_preferencesListener;
    std::unique_ptr<ombrelQtChartHost> m_chartHost;
    std::unique_ptr<QQmlApplicationEngine> m_engine;
};
