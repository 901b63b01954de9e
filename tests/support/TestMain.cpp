// Every test process gets a private home folder (no test writes into the real
// one) and an offscreen Qt application before any test runs.
#include <QApplication>
#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "TestSupport.h"

// Sanitizer defaults live in the binary so that test discovery, which runs the
// executable outside ctest's environment, sees them too. Qt and the font
// libraries keep process-lifetime allocations that LeakSanitizer would report.
extern "C" const char* __asan_default_options() { return "abort_on_error=1"; }
extern "C" const char* __ubsan_default_options() { return "print_stacktrace=1:halt_on_error=1"; }
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libQt5Core\nleak:libQt5Gui\nleak:libQt5Widgets\nleak:libQt5Qml\nleak:libQt5Quick\n"
           "leak:libfontconfig\nleak:libglib\nleak:libdbus\nleak:libgobject\n";
}

int main(int argc, char** argv)
{
    QTemporaryDir home(QDir::tempPath() + QStringLiteral("/ombrel-test-home-XXXXXX"));
    if (!testsupport::usePrivateHome(home))
        return 2;

    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
