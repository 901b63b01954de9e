// The road tests run inside the program's own application object, on an X
// display of their own (a private Xvfb, its number chosen by the server, so
// that several test programs can run side by side), with a private home
// folder.
#include "app/k4_Application.h"
#include "app/k4_Settings.h"

#include "QmlErrorGuard.h"
#include "SanitizerDefaults.h"
#include "TestSupport.h"

#include <QDir>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cstdio>

int main(int argc, char** argv)
{
    QTemporaryDir home(QDir::tempPath() + QStringLiteral("/ombrel-road-home-XXXXXX"));
    if (!testsupport::usePrivateHome(home))
        return 2;
    // Ahead of the program's own message handler, which passes messages on.
    testsupport::QmlErrorGuard qmlErrors;
    ::testing::InitGoogleTest(&argc, argv);
    qmlErrors.failGoogleTests();
    if (::testing::GTEST_FLAG(list_tests))
        return RUN_ALL_TESTS();
    // Mesa's software OpenGL on the private server, as the program runs
    // under Xvfb (not Qt Quick's software renderer the other tests use).
    setenv("QT_QPA_PLATFORM", "xcb", 1);
    setenv("LIBGL_ALWAYS_SOFTWARE", "1", 1);
    unsetenv("QT_QUICK_BACKEND");
    testsupport::PrivateXServer server(QStandardPaths::findExecutable(QStringLiteral("Xvfb")),
                                       QStringLiteral("1400x1000x24"));
    if (server.display().isEmpty()) {
        std::fprintf(stderr, "road tests: no Xvfb to run on (Debian package xvfb)\n");
        return testsupport::checkersRequired() ? 1 : 0;
    }
    setenv("DISPLAY", server.display().constData(), 1);
    // A road group of another language starts the program as a user who
    // chose it in the preferences.
    if (qEnvironmentVariableIsSet("OMBREL_ROAD_LANGUAGE"))
        k4_Settings::instance()->setLanguage(qEnvironmentVariable("OMBREL_ROAD_LANGUAGE"));
    int status = 0;
    {
        k4_Application app(argc, argv);
        status = RUN_ALL_TESTS();
    }
    return qmlErrors.verdict(status);
}
