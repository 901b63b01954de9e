#include "TestSupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QThread>

#include <QFile>

#include <clocale>
#include <csignal>
#include <sys/resource.h>
#include <cstdlib>
#include <locale>

namespace testsupport {

bool usePrivateHome(const QTemporaryDir& home)
{
    if (!home.isValid())
        return false;
    const QByteArray h = QFile::encodeName(home.path());
    setenv("HOME", h.constData(), 1);
    setenv("XDG_CONFIG_HOME", (h + "/.config").constData(), 1);
    setenv("XDG_DATA_HOME", (h + "/.local/share").constData(), 1);
    setenv("XDG_CACHE_HOME", (h + "/.cache").constData(), 1);
    // Qt wants a private runtime folder; the temporary home is one (mode 0700).
    setenv("XDG_RUNTIME_DIR", h.constData(), 1);
    setenv("QT_QPA_PLATFORM", qEnvironmentVariable("QT_QPA_PLATFORM", QStringLiteral("offscreen")).toUtf8().constData(), 1);
    setenv("QT_QUICK_BACKEND", qEnvironmentVariable("QT_QUICK_BACKEND", QStringLiteral("software")).toUtf8().constData(), 1);
    return true;
}

std::string ToolResult::transcript() const
{
    std::string s = "exit " + std::to_string(exitCode);
    if (!started)
        s += " (did not start)";
    if (timedOut)
        s += " (timed out)";
    s += "\n--- stdout ---\n" + out.toStdString() + "\n--- stderr ---\n" + err.toStdString();
    return s;
}

bool waitFor(const std::function<bool()>& condition, int ms)
{
    QElapsedTimer clock;
    clock.start();
    while (!condition()) {
        if (clock.elapsed() > ms)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(5);
    }
    return true;
}

ToolResult runTool(const QString& program, const QStringList& args, int timeoutMs, const QByteArray& input)
{
    ToolResult r;
    QProcess p;
    p.start(program, args);
    if (!p.waitForStarted(10000))
        return r;
    r.started = true;
    if (!input.isEmpty())
        p.write(input);
    p.closeWriteChannel();
    if (!p.waitForFinished(timeoutMs)) {
        r.timedOut = true;
        p.kill();
        p.waitForFinished(5000);
    }
    r.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.out = QString::fromLocal8Bit(p.readAllStandardOutput());
    r.err = QString::fromLocal8Bit(p.readAllStandardError());
    return r;
}

QString findTool(const QString& name)
{
    return QStandardPaths::findExecutable(name);
}

testing::AssertionResult exiftoolAccepts(const QString& exiftool, const QString& path)
{
    const auto check = runTool(exiftool, {"-a", "-G1", "-s", "-validate", "-warning", path});
    QString out = check.out;
    out.remove(QRegularExpression("[^\\n]*Not decoding some large array\\(s\\)[^\\n]*\\n?"));
    out.replace(QRegularExpression("Validate\\s*: 1 Warning \\(minor\\)"), "Validate : OK");
    if (check.exitCode != 0 || !out.contains(QRegularExpression("Validate\\s*: OK")) || out.contains("Warning"))
        return testing::AssertionFailure() << check.transcript();
    return testing::AssertionSuccess();
}

QString testDataPath(const QString& relative)
{
    return QDir(QStringLiteral(OMBREL_TEST_DATA_DIR)).filePath(relative);
}

QString sharedDataPath(const QString& relative)
{
    return QDir(QStringLiteral(OMBREL_SHARED_DATA_DIR)).filePath(relative);
}

bool checkersRequired()
{
    return OMBREL_REQUIRE_CHECKERS != 0 || qEnvironmentVariableIsSet("CI");
}

FileSizeLimit::FileSizeLimit(unsigned long bytes)
{
    struct rlimit limit {};
    if (getrlimit(RLIMIT_FSIZE, &limit) != 0)
        return;
    oldSoft_ = limit.rlim_cur;
    oldHandler_ = std::signal(SIGXFSZ, SIG_IGN);
    limit.rlim_cur = bytes;
    active_ = setrlimit(RLIMIT_FSIZE, &limit) == 0;
    if (!active_)
        std::signal(SIGXFSZ, oldHandler_);
}

FileSizeLimit::~FileSizeLimit()
{
    struct rlimit limit {};
    if (!active_)
        return;
    if (getrlimit(RLIMIT_FSIZE, &limit) == 0) {
        limit.rlim_cur = oldSoft_;
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    std::signal(SIGXFSZ, oldHandler_);
}

ScopedDataHome::ScopedDataHome() : previous_(qgetenv("XDG_DATA_HOME"))
{
    if (dir_.isValid())
        qputenv("XDG_DATA_HOME", QFile::encodeName(dir_.path()));
}

ScopedDataHome::~ScopedDataHome()
{
    if (dir_.isValid())
        qputenv("XDG_DATA_HOME", previous_);
}

ScopedLocale::ScopedLocale(const char* name)
{
    const char* cur = std::setlocale(LC_ALL, nullptr);
    previous_ = cur ? cur : "C";
    if (std::setlocale(LC_ALL, name)) {
        try {
            std::locale::global(std::locale(name));
            active_ = true;
        } catch (const std::exception&) {
            std::setlocale(LC_ALL, previous_.c_str());
        }
    }
}

ScopedLocale::~ScopedLocale()
{
    if (!active_)
        return;
    std::setlocale(LC_ALL, previous_.c_str());
    std::locale::global(std::locale::classic());
}

PrivateXServer::PrivateXServer(const QString& program, const QString& screen, const QStringList& extraArguments)
{
    server_.setProgram(program);
    server_.setArguments(QStringList{QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-nolisten"),
                                     QStringLiteral("tcp")}
                         + extraArguments + QStringList{QStringLiteral("-screen"), QStringLiteral("0"), screen});
    server_.start();
    if (!server_.waitForStarted(10000))
        return;
    // The server writes its display number once it accepts clients.
    QByteArray out;
    while (!out.contains('\n') && server_.waitForReadyRead(10000))
        out += server_.readAllStandardOutput();
    if (out.contains('\n'))
        display_ = ":" + out.trimmed();
}

PrivateXServer::~PrivateXServer()
{
    server_.terminate();
    if (!server_.waitForFinished(5000))
        server_.kill();
    server_.waitForFinished(5000);
}

} // namespace testsupport
