// The program: the application object, the log file, the move of the jobs
// of an older installation, the splash screen, the controller, and the QML
// window with the controller's property maps. Its exit code is the event
// loop's.
#include "app/DesktopServices.h"
#include "app/FrameworkClient.h"
#include "app/k4_Application.h"
#include "frontend/ombrelProgram.h"

int main(int argc, char** argv)
{
    DesktopServices desktop;
    k4_Application app(argc, argv);
    ombrelProgram::prepare(desktop);

    // The application object has taken Qt's own options off the command line.
    if (argc == 1)
        FrameworkClient::splashPanel();

    // The program's parts are Qt objects: they go before the application object.
    int exitCode = 1;
    {
        ombrelProgram program(app, desktop);
        if (program.load())
            exitCode = app.exec();
    }
    return exitCode;
}
