// The proxy password against the desktop's real secret store, in a process
// of its own (the secret store's connection and the keyring choice are made
// once per process). Runs its commands in order over the program folder given
// first and prints what it found as "key=value" lines:
//   store <user> <password>  the proxy dialog with a login, confirmed
//   read                     the password as the program reads it, and the
//                            proxy of a new request client
//   lookup                   the secret as secret-tool finds it
#include "tests/support/SanitizerDefaults.h"
#include "app/ProxyCredentials.h"
#include "app/ProxyDialog.h"
#include "app/TesSOAPRequest.h"
#include "app/UpdateServiceSettings.h"
#include "app/XMLController.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QSettings>

#include <cstdio>

namespace {

void out(const char* key, const QString& value)
{
    std::printf("%s=%s\n", key, value.toUtf8().constData());
    std::fflush(stdout);
}

void setField(QDialog& dialog, const char* name, const QString& text)
{
    if (auto* edit = dialog.findChild<QLineEdit*>(QLatin1String(name)))
        edit->setText(text);
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 3) {
        std::fprintf(stderr, "usage: %s <program folder> <command>...\n", argv[0]);
        return 2;
    }
    const QString appDir = args[1];
    const XMLController style(appDir);
    const std::unique_ptr<QSettings> prefs = openFrameworkStore(style);

    for (int i = 2; i < args.size(); ++i) {
        const QString& command = args[i];
        if (command == QLatin1String("store") && i + 2 < args.size()) {
            ProxyDialog dialog(nullptr, prefs.get(), appDir);
            setField(dialog, "lineEditHost", QStringLiteral("127.0.0.1"));
            setField(dialog, "lineEditPort", QStringLiteral("3128"));
            dialog.findChild<QCheckBox*>(QStringLiteral("checkBoxNeedLogin"))->setChecked(true);
            setField(dialog, "lineEditUser", args[++i]);
            setField(dialog, "lineEditPassword", args[++i]);
            out("note", dialog.findChild<QLabel*>(QStringLiteral("labelRunningOnly"))->isHidden()
                            ? QStringLiteral("hidden") : QStringLiteral("shown"));
            dialog.pOK();
        } else if (command == QLatin1String("read")) {
            const ProxyCredentials::Password password = ProxyCredentials::instance().password(
                *prefs, UpdateServiceSettings::read(style, *prefs).passwordKey);
            out("password", password.text);
            out("kept", password.kept ? QStringLiteral("yes") : QStringLiteral("no"));
            const TesSOAPRequest request(appDir);
            out("proxyUser", request.proxy().user());
            out("proxyPassword", request.proxy().password());
        } else if (command == QLatin1String("lookup")) {
            QProcess tool;
            tool.start(QStringLiteral("secret-tool"),
                       {QStringLiteral("lookup"), QStringLiteral("server"),
                        prefs->organizationName() + QLatin1Char('/') + prefs->applicationName(),
                        QStringLiteral("user"), QStringLiteral("proxy password")});
            tool.waitForFinished(10000);
            out("keyring", QString::fromUtf8(tool.readAllStandardOutput()));
            out("keyringExit", QString::number(tool.exitCode()));
        } else {
            std::fprintf(stderr, "unknown command %s\n", qPrintable(command));
            return 2;
        }
    }
    return 0;
}
