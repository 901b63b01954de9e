// The road tests run inside the program's own application object, on an X
// display of their own (a private Xvfb, its number chosen by the server, so
// that several test programs can run side by side), with a private home
// folder.
#include "app/k4_Application.h"

#include "SanitizerDefaults.h"
#include "TestSupport.h"

#include <QDir>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// An Xvfb of the process's own; its display number, or "" when none could start.
class PrivateXServer {
public:
    PrivateXServer()
    {
        const QString xvfb = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
        int fds[2];
        if (xvfb.isEmpty() || ::pipe(fds) != 0)
            return;
        pid_ = ::fork();
        if (pid_ == 0) {
            ::close(fds[0]);
            const std::string program = xvfb.toStdString();
            const std::string fd = std::to_string(fds[1]);
            ::execl(program.c_str(), program.c_str(), "-displayfd", fd.c_str(), "-nolisten", "tcp", "-screen", "0",
                    "1400x1000x24", static_cast<char*>(nullptr));
            ::_exit(127);
        }
        ::close(fds[1]);
        if (pid_ < 0) {
            ::close(fds[0]);
            return;
        }
        // The server writes its number once it accepts clients.
        std::string number;
        char c;
        while (::read(fds[0], &c, 1) == 1 && c != '\n')
            number += c;
        ::close(fds[0]);
        if (!number.empty())
            display_ = ":" + number;
    }
    ~PrivateXServer()
    {
        if (pid_ > 0) {
            ::kill(pid_, SIGTERM);
            ::waitpid(pid_, nullptr, 0);
        }
    }
    const std::string& display() const { return display_; }

private:
    pid_t pid_ = -1;
    std::string display_;
};

} // namespace

int main(int argc, char** argv)
{
    QTemporaryDir home(QDir::tempPath() + QStringLiteral("/ombrel-road-home-XXXXXX"));
    if (!testsupport::usePrivateHome(home))
        return 2;
    ::testing::InitGoogleTest(&argc, argv);
    if (::testing::GTEST_FLAG(list_tests))
        return RUN_ALL_TESTS();
    // Mesa's software OpenGL on the private server, as the program runs
    // under Xvfb (not Qt Quick's software renderer the other tests use).
    setenv("QT_QPA_PLATFORM", "xcb", 1);
    setenv("LIBGL_ALWAYS_SOFTWARE", "1", 1);
    unsetenv("QT_QUICK_BACKEND");
    PrivateXServer server;
    if (server.display().empty()) {
        std::fprintf(stderr, "road tests: no Xvfb to run on (Debian package xvfb)\n");
        return testsupport::checkersRequired() ? 1 : 0;
    }
    setenv("DISPLAY", server.display().c_str(), 1);
    int status = 0;
    {
        k4_Application app(argc, argv);
        status = RUN_ALL_TESTS();
    }
    return status;
}
