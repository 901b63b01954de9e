#pragma once
// Shared helpers of the test executables: outside checkers, data folders, locales.

#include <QByteArray>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <functional>

namespace testsupport {

struct ToolResult {
    bool started = false;
    bool timedOut = false;
    int exitCode = -1;
    QString out;
    QString err;
    // Everything the tool said, for failure messages.
    std::string transcript() const;
};

// Runs an outside program with an argument list (never through a shell).
ToolResult runTool(const QString& program, const QStringList& args, int timeoutMs = 120000,
                   const QByteArray& input = QByteArray());

// Full path of a program on PATH, or an empty string.
QString findTool(const QString& name);

// exiftool validates the file and reads it without a warning (its note that
// it leaves large arrays undecoded is about its display, not the file).
testing::AssertionResult exiftoolAccepts(const QString& exiftool, const QString& path);

// Runs the event loop until the condition holds; false when `ms` passed first.
bool waitFor(const std::function<bool()>& condition, int ms);

// Path below the repository's tests/data folder, or below the shared data folder.
QString testDataPath(const QString& relative);
QString sharedDataPath(const QString& relative);

// True when a missing checker must fail the test (CI) instead of skipping it.
bool checkersRequired();

// Points HOME, the XDG folders and Qt's runtime folder at the temporary folder
// (private to the process) and picks the offscreen platform with Qt Quick's
// software renderer unless the environment chose others. Call before the
// application object exists. False when the folder could not be made.
bool usePrivateHome(const QTemporaryDir& home);

// Switches the process's C and C++ locales (numbers included) for one scope.
class ScopedLocale {
public:
    explicit ScopedLocale(const char* name);
    ~ScopedLocale();
    bool active() const { return active_; }
    ScopedLocale(const ScopedLocale&) = delete;
    ScopedLocale& operator=(const ScopedLocale&) = delete;
private:
    std::string previous_;
    bool active_ = false;
};

// Makes every write past `bytes` fail for as long as it lives, as a full disk
// would (root too): the process's file-size limit, with SIGXFSZ ignored so
// the write returns an error instead of ending the process.
class FileSizeLimit {
public:
    explicit FileSizeLimit(unsigned long bytes);
    ~FileSizeLimit();
    bool active() const { return active_; }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;
private:
    unsigned long oldSoft_ = 0;
    void (*oldHandler_)(int) = nullptr;
    bool active_ = false;
};

// Points the user's data location (XDG_DATA_HOME) at a new, empty folder for
// as long as it lives, as on a machine where the program has never run.
class ScopedDataHome {
public:
    ScopedDataHome();
    ~ScopedDataHome();
    bool active() const { return dir_.isValid(); }
    QString path() const { return dir_.path(); }
    ScopedDataHome(const ScopedDataHome&) = delete;
    ScopedDataHome& operator=(const ScopedDataHome&) = delete;
private:
    QTemporaryDir dir_;
    QByteArray previous_;
};

// An Xvfb of the caller's own, on a display number the server chose itself
// (so parallel tests never collide); display() is "" when none could start.
class PrivateXServer {
public:
    PrivateXServer(const QString& program, const QString& screen, const QStringList& extraArguments = {});
    ~PrivateXServer();
    PrivateXServer(const PrivateXServer&) = delete;
    PrivateXServer& operator=(const PrivateXServer&) = delete;
    QByteArray display() const { return display_; }

private:
    QProcess server_;
    QByteArray display_;
};

// The comma-decimal locale the tests use to prove files do not depend on the user's locale.
constexpr const char* kCommaDecimalLocale = "de_DE.UTF-8";

} // namespace testsupport

// Gives the full path of a checker in `var`, or skips (locally) / fails (CI) naming its package.
#define OMBREL_NEED_TOOL(var, name, package)                                              \
    const QString var = ::testsupport::findTool(name);                                    \
    if (var.isEmpty()) {                                                                   \
        if (::testsupport::checkersRequired())                                             \
            FAIL() << "checker '" << name << "' missing (Debian package " << package << ")"; \
        else                                                                               \
            GTEST_SKIP() << "checker '" << name << "' missing (Debian package " << package << ")"; \
    }

// Enters the comma-decimal locale, or skips (locally) / fails (CI) when it is not installed.
#define OMBREL_COMMA_LOCALE(var)                                                           \
    ::testsupport::ScopedLocale var(::testsupport::kCommaDecimalLocale);                   \
    if (!var.active()) {                                                                   \
        if (::testsupport::checkersRequired())                                             \
            FAIL() << "locale " << ::testsupport::kCommaDecimalLocale << " not installed";  \
        else                                                                               \
            GTEST_SKIP() << "locale " << ::testsupport::kCommaDecimalLocale << " not installed"; \
    }
