#include "app/DesktopServices.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDesktopServices>
#include <QDialog>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QProcess>
#include <QStringList>

bool DesktopServices::openUrl(const QUrl& url)
{
    return QDesktopServices::openUrl(url);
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
    return QProcess::startDetached(QStringLiteral("xdg-open"), {file.absolutePath()});
}

QString DesktopServices::saveFileName(const QString& caption, const QString& startPath, const QString& filter)
{
    return QFileDialog::getSaveFileName(nullptr, caption, startPath, filter);
}

void DesktopServices::showInformation(QWidget* parent, const QString& title, const QString& text)
{
    QMessageBox::information(parent, title, text, QMessageBox::Ok);
}

int DesktopServices::runDialog(QDialog& dialog)
{
    return dialog.exec();
}

QDateTime DesktopServices::currentDateTime() const
{
    return QDateTime::currentDateTime();
}
