#pragma once
// The proxy settings: host and port, HTTP or SOCKS5, and a login. Host, port,
// kind, whether a login is needed and the user go to the framework's
// preference store; the password goes to the desktop's secret store
// (ProxyCredentials). When no secret store answers, the dialog says that the
// password lasts only until the program ends.

#include <QDialog>

#include <memory>

class QSettings;
class Ui_ProxyDialog;

class ProxyDialog : public QDialog {
    Q_OBJECT
public:
    // `store` is the framework's preference store (not owned); the window icon,
    // the background and the key of passwords stored by earlier installations
    // come from the program folder `appDir` (the running program's when empty).
    ProxyDialog(QWidget* parent, QSettings* store, const QString& appDir = QString());
    ~ProxyDialog() override;

public slots:
    // Stores the fields (the proxy is off without a host or a port) and closes.
    void pOK();
    // Switches the proxy off and closes.
    void pCancel();
    // The user and password fields are usable exactly while a login is needed.
    void pNeedLogin();

private:
    std::unique_ptr<Ui_ProxyDialog> m_ui;
    QSettings* m_store;
};
