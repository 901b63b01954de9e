// The road tests run inside the program's own application object, on the X
// display xvfb-run gives them, with a private home folder.
#include "app/k4_Application.h"

#include "SanitizerDefaults.h"
#include "TestSupport.h"

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    QTemporaryDir home(QDir::tempPath() + QStringLiteral("/ombrel-road-home-XXXXXX"));
    if (!testsupport::usePrivateHome(home))
        return 2;
    ::testing::InitGoogleTest(&argc, argv);
    if (qgetenv("QT_QPA_PLATFORM") == "xcb" && qgetenv("DISPLAY").isEmpty()) {
        // Listing the tests needs no display; running them does.
        if (::testing::GTEST_FLAG(list_tests))
            return RUN_ALL_TESTS();
        fprintf(stderr, "road tests: no X display (run them under xvfb-run)\n");
        return testsupport::checkersRequired() ? 1 : 0;
    }
    k4_Application app(argc, argv);
    return RUN_ALL_TESTS();
}
