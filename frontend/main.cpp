// The program: the application object, the log file, the move of the jobs
// of an older installation, the splash screen, the controller, and the QML
// window with the controller's property maps. Its exit code is the event
// loop's.
#include "app/DesktopServices.h"
#include "app/FrameworkClient.h"
#include "app/k4_Application.h"
#include "app/k4_MenuActions.h"
#include "app/k4_Settings.h"
#include "framework/tSRO_ColorimetryMetaTypes.h"
#include "framework/tSRO_XmlFile.h"
#include "frontend/QmlResources.h"
#include "frontend/ombrelQt.h"
#include "frontend/ombrelQtChartHost.h"
#include "frontend/ombrelStartup.h"
#include "views/ChartItemHost.h"
#include "views/CppTargetIconProvider.h"

#include <QQmlApplicationEngine>
#include <QQmlContext>
#include <QUrl>

#include <memory>

int main(int argc, char** argv)
{
    DesktopServices desktop;
    k4_Application app(argc, argv);
    ombrelInitQmlResources();
    tSRO_xmlSettingsFormat();
    tSRO_registerColorimetryMetaTypes();

    startLogFile(logFolderPath(), desktop);
    migrateJobsFolder(JobsMigration::standard());

    // The application object has taken Qt's own options off the command line.
    if (argc == 1)
        FrameworkClient::splashPanel();

    // The controller goes before the application object: its jobs, timers
    // and maps are Qt objects.
    auto controller = std::make_unique<ombrelQt>();
    controller->setDesktopServices(&desktop);
    ControllerPreferencesListener preferencesListener(*controller);
    app.setMenuActions(std::make_unique<k4_MenuActions>(desktop, &preferencesListener));
    controller->initColorCorrections();
    controller->setApplication(&app);

    // The chart view and the picker's magnifier find the controller through
    // the host when QML makes them.
    ombrelQtChartHost chartHost(*controller, &desktop);
    setChartItemHost(&chartHost);
    registerChartViewQmlTypes();

    // The program's own path: argv[0] may name no folder when the program
    // was found on PATH.
    controller->init(QCoreApplication::applicationFilePath());
    QObject::connect(&app, &k4_Application::setShowIntroMessage, controller.get(),
                     &ombrelQt::showIntroMenuActivated);

    int exitCode = 0;
    {
        QQmlApplicationEngine engine;
        QQmlContext* context = engine.rootContext();
        controller->colorCorrections().setQmlContext(context);
        engine.addImageProvider(QStringLiteral("targets"), new CppTargetIconProvider(&chartHost));

        controller->publishToQml(context);

        engine.load(QUrl(QStringLiteral("qrc:/qml/main.qml")));
        if (engine.rootObjects().isEmpty()) {
            exitCode = 1;
        } else {
            emit app.setShowIntroMessage(k4_Settings::instance()->getShowIntro());
            exitCode = app.exec();
        }
        controller->colorCorrections().setQmlContext(nullptr);
    }
    app.setMenuActions(nullptr);
    setChartItemHost(nullptr);
    controller.reset();
    return exitCode;
}
