// The program: the application object, the log file, the move of the jobs
// of an older installation, the splash screen, the controller, and the QML
// window with the controller's property maps. Its exit code is the event
// loop's.
#include "app/DesktopServices.h"
#include "app/FrameworkClient.h"
#include "app/SplashScreen.h"
#include "app/TerminationSignals.h"
#include "app/k4_Application.h"
#include "frontend/ombrelProgram.h"

#include <QQuickWindow>

int main(int argc, char** argv)
{
    DesktopServices desktop;
    k4_Application app(argc, argv);
    // Ended by the system (a logout, a shutdown) or from a terminal, the
    // program ends as a close ends it, from here on.
    TerminationSignals termination;
    QObject::connect(&termination, &TerminationSignals::arrived, &app, &QCoreApplication::quit);
    ombrelProgram::prepare(desktop);

    // The application object has taken Qt's own options off the command line.
    if (argc == 1)
        FrameworkClient::splashPanel();

    // The program's parts are Qt objects: they go before the application object.
    int exitCode = 1;
    {
        ombrelProgram program(app, desktop);
        if (program.load()) {
            if (QQuickWindow* window = program.window()) {
                if (SplashScreen* splash = SplashScreen::shown())
                    splash->giveWayTo(window);
                // Closing the window ends the program, whatever else is still
                // on screen (the splash, the panel of an update check).
                QObject::connect(window, &QWindow::visibleChanged, &app, [](bool visible) {
                    if (!visible)
                        QCoreApplication::quit();
                });
            }
            exitCode = termination.exec();
        }
    }
    return exitCode;
}
