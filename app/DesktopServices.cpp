#include "app/DesktopServices.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDesktopServices>
#include <QDialog>
#include <QDir>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QProcess>
#include <QStandardPaths>
#include <QStringList>

namespace {

// The file's texts, in the catalogue's context "DesktopServices".
struct Texts {
    Q_DECLARE_TR_FUNCTIONS(DesktopServices)
};

// One title for every failure, so that two of one action (the report opened
// and shown in the file manager) can show as one message.
QString failureTitle()
{
    return Texts::tr("Could not open");
}

QString openerProgram()
{
    return QStandardPaths::findExecutable(QStringLiteral("xdg-open"));
}

QString notInstalled()
{
    return Texts::tr("xdg-open (Debian package xdg-utils) is not installed");
}

// What xdg-open's exit codes mean for the user.
QString openerFailure(int exitCode, QProcess::ExitStatus status)
{
    if (status != QProcess::NormalExit)
        return Texts::tr("xdg-open stopped unexpectedly");
    switch (exitCode) {
    case 2:
        return Texts::tr("the file does not exist");
    case 3:
        return Texts::tr("the desktop has no program for it");
    case 4:
        return Texts::tr("the program that should open it failed");
    default:
        return Texts::tr("xdg-open ended with code %1").arg(exitCode);
    }
}

} // namespace

bool DesktopServices::runOpener(const QString& program, const QString& target,
                                const std::function<QString(const QString& reason)>& message)
{
    // No parent: a program the opener waits for outlives this object, and
    // the program itself.
    auto* process = new QProcess;
    process->setProgram(program);
    process->setArguments({target});
    process->setStandardInputFile(QProcess::nullDevice());
    process->setStandardOutputFile(QProcess::nullDevice());
    process->setStandardErrorFile(QProcess::nullDevice());
    QElapsedTimer clock;
    clock.start();
    const FailureReport report = failureReport();
    QObject::connect(process, qOverload<int, QProcess::ExitStatus>(&QProcess::finished), process,
                     [process, clock, report, message](int exitCode, QProcess::ExitStatus status) {
                         process->deleteLater();
                         if ((status == QProcess::NormalExit && exitCode == 0) || clock.elapsed() > kOpenerWatchMs)
                             return;
                         if (report)
                             report(failureTitle(), message(openerFailure(exitCode, status)));
                     });
    process->start();
    if (process->waitForStarted(10000))
        return true;
    const QString why = Texts::tr("xdg-open did not start (%1)").arg(process->errorString());
    process->disconnect();
    delete process;
    reportFailure(failureTitle(), message(why));
    return false;
}

bool DesktopServices::openUrl(const QUrl& url)
{
    const bool file = url.isLocalFile();
    const QString shown = file ? QDir::toNativeSeparators(url.toLocalFile()) : url.toString();
    const auto message = [shown](const QString& reason) {
        return Texts::tr("%1 could not be opened: %2.").arg(shown, reason);
    };
    const QString opener = openerProgram();
    if (!opener.isEmpty())
        return runOpener(opener, file ? url.toLocalFile() : QString::fromLatin1(url.toEncoded()), message);
    if (QDesktopServices::openUrl(url))
        return true;
    reportFailure(failureTitle(), message(Texts::tr("no program to open it was found, and %1").arg(notInstalled())));
    return false;
}

bool DesktopServices::showInFileManager(const QString& path)
{
    const QFileInfo file(path);
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (bus.isConnected()) {
        QDBusMessage call = QDBusMessage::createMethodCall(
            QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("/org/freedesktop/FileManager1"),
            QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("ShowItems"));
        call << QStringList{QUrl::fromLocalFile(file.absoluteFilePath()).toString()} << QString();
        const QDBusMessage reply = bus.call(call, QDBus::Block, 5000);
        if (reply.type() == QDBusMessage::ReplyMessage)
            return true;
    }
    const QString shown = QDir::toNativeSeparators(file.absoluteFilePath());
    const auto message = [shown](const QString& reason) {
        return Texts::tr("No file manager showed %1: %2.").arg(shown, reason);
    };
    const QString opener = openerProgram();
    if (!opener.isEmpty())
        return runOpener(opener, file.absolutePath(), message);
    reportFailure(failureTitle(), message(notInstalled()));
    return false;
}

QString DesktopServices::saveFileName(const QString& caption, const QString& startPath, const QString& filter)
{
    return QFileDialog::getSaveFileName(nullptr, caption, startPath, filter);
}

void DesktopServices::showInformation(QWidget* parent, const QString& title, const QString& text)
{
    QMessageBox::information(parent, title, text, QMessageBox::Ok);
}

void DesktopServices::showError(QWidget* parent, const QString& title, const QString& text)
{
    QMessageBox::critical(parent, title, text, QMessageBox::Ok);
}

int DesktopServices::runDialog(QDialog& dialog)
{
    return dialog.exec();
}

QDateTime DesktopServices::currentDateTime() const
{
    return QDateTime::currentDateTime();
}
