// Files and links handed to the desktop: xdg-open gets the file as one
// argument (never through a shell), and when no program opens it (xdg-open
// finds none, fails, or is not installed) the failure is reported with the
// file's path, also when xdg-open ends a moment after the call returned.
#include "app/DesktopServices.h"

#include "TestSupport.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <QUrl>
#include <gtest/gtest.h>

namespace {

// A PATH of its own: a fake xdg-open that writes its arguments (one a line,
// after their count) and ends with `exitCode`, or none at all.
class FakeOpener {
public:
    explicit FakeOpener(int exitCode, bool installed = true) : path_(qgetenv("PATH"))
    {
        if (installed) {
            QFile script(bin_.filePath(QStringLiteral("xdg-open")));
            script.open(QIODevice::WriteOnly);
            script.write(QStringLiteral("#!/bin/sh\necho $# >> '%1'\nfor a in \"$@\"; do printf '%s\\n' \"$a\" >> '%1'; done\n"
                                        "exit %2\n")
                             .arg(callsPath())
                             .arg(exitCode)
                             .toUtf8());
            script.close();
            script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        }
        qputenv("PATH", QFile::encodeName(bin_.path()));
        // No file manager on a session bus: showing goes to xdg-open.
        qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/bus");
    }
    ~FakeOpener() { qputenv("PATH", path_); }

    QString callsPath() const { return bin_.filePath(QStringLiteral("calls")); }
    QByteArray calls() const
    {
        QFile f(callsPath());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

private:
    QTemporaryDir bin_;
    QByteArray path_;
};

struct Reports {
    QStringList messages;
    DesktopServicesIF::FailureReport sink()
    {
        return [this](const QString& title, const QString& message) { messages << title + QLatin1Char('|') + message; };
    }
};

bool waitFor(const std::function<bool()>& condition, int ms = 10000)
{
    return testsupport::waitFor(condition, ms);
}

} // namespace

TEST(DesktopServices, AFileNoProgramOpensIsReportedWithItsPath)
{
    QTemporaryDir dir;
    // A name a shell would act on: it must reach xdg-open as it stands.
    const QString file = dir.filePath(QStringLiteral("Studio report $(touch pwned).html"));
    QFile(file).open(QIODevice::WriteOnly);
    struct Case {
        const char* name;
        int exitCode;
        bool installed;
        const char* reason; // "" when nothing is reported
    } cases[] = {
        {"opened", 0, true, ""},
        {"no program for it", 3, true, "the desktop has no program for it"},
        {"its program failed", 4, true, "the program that should open it failed"},
        {"xdg-open missing", 0, false,
         "no program to open it was found, and xdg-open (Debian package xdg-utils) is not installed"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakeOpener opener(c.exitCode, c.installed);
        DesktopServices desktop;
        Reports reports;
        desktop.setFailureReport(reports.sink());
        desktop.openUrl(QUrl::fromLocalFile(file));
        if (c.installed) {
            ASSERT_TRUE(waitFor([&] { return !opener.calls().isEmpty(); }));
        }
        if (*c.reason) {
            ASSERT_TRUE(waitFor([&] { return !reports.messages.isEmpty(); }));
            EXPECT_EQ(reports.messages.join(QLatin1Char('\n')).toStdString(),
                      QStringLiteral("Could not open|%1 could not be opened: %2.").arg(file, QLatin1String(c.reason)).toStdString());
        } else {
            waitFor([] { return false; }, 300); // xdg-open has ended
            EXPECT_TRUE(reports.messages.isEmpty()) << reports.messages.join(QLatin1Char('\n')).toStdString();
        }
        if (c.installed) {
            EXPECT_EQ(opener.calls(), "1\n" + QFile::encodeName(file) + '\n');
        }
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("pwned"))));
}

TEST(DesktopServices, AFolderNoFileManagerShowsIsReportedWithTheFilesPath)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("Road 5 Studio.icc"));
    FakeOpener opener(3);
    DesktopServices desktop;
    Reports reports;
    desktop.setFailureReport(reports.sink());
    desktop.showInFileManager(file);
    ASSERT_TRUE(waitFor([&] { return !reports.messages.isEmpty(); }));
    EXPECT_EQ(opener.calls(), "1\n" + QFile::encodeName(dir.path()) + '\n') << "the folder";
    EXPECT_EQ(reports.messages.join(QLatin1Char('\n')).toStdString(),
              QStringLiteral("Could not open|No file manager showed %1: the desktop has no program for it.").arg(file).toStdString());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}
