// Every test process gets a private home folder (no test writes into the real
// one) and an offscreen Qt application before any test runs.
#include <QApplication>
#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cstdlib>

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
    if (!home.isValid())
        return 2;
    const QByteArray h = QFile::encodeName(home.path());
    setenv("HOME", h.constData(), 1);
    setenv("XDG_CONFIG_HOME", (h + "/.config").constData(), 1);
    setenv("XDG_DATA_HOME", (h + "/.local/share").constData(), 1);
    setenv("XDG_CACHE_HOME", (h + "/.cache").constData(), 1);
    // Qt wants a private runtime folder; the temporary home is one (mode 0700).
    setenv("XDG_RUNTIME_DIR", h.constData(), 1);
    setenv("QT_QPA_PLATFORM", qEnvironmentVariable("QT_QPA_PLATFORM", QStringLiteral("offscreen")).toUtf8().constData(), 1);
    setenv("QT_QUICK_BACKEND", qEnvironmentVariable("QT_QUICK_BACKEND", QStringLiteral("software")).toUtf8().constData(), 1);

    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
