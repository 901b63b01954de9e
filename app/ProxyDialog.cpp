#include "app/ProxyDialog.h"

#include "app/FrameworkPanelLook.h"
#include "app/ProxyCredentials.h"
#include "app/UpdateServiceSettings.h"
#include "app/XMLController.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QSettings>

// The form: a fixed 400 x 240 panel over the framework's background.
class Ui_ProxyDialog {
    Q_DECLARE_TR_FUNCTIONS(ProxyDialog)

public:
    QLabel* back = nullptr;
    QLabel* labelPassword_2 = nullptr;
    QLineEdit* lineEditHost = nullptr;
    QLabel* labelDot = nullptr;
    QLabel* labelPassword_3 = nullptr;
    QLineEdit* lineEditPort = nullptr;
    QLabel* labelType = nullptr;
    QComboBox* comboBoxType = nullptr;
    QCheckBox* checkBoxNeedLogin = nullptr;
    QLabel* labelUser = nullptr;
    QLineEdit* lineEditUser = nullptr;
    QLabel* labelPassword = nullptr;
    QLineEdit* lineEditPassword = nullptr;
    QLabel* labelRunningOnly = nullptr;
    QDialogButtonBox* buttonBox = nullptr;

    void setupUi(QDialog* dialog)
    {
        using FrameworkPanelLook::place;
        dialog->setObjectName(QStringLiteral("ProxyDialog"));
        dialog->setFixedSize(400, 240);
        dialog->setStyleSheet(QStringLiteral("#ProxyDialog{\nbackground-color: rgb(220, 220, 220);\n}"));

        back = place<QLabel>(dialog, "back", 0, 0, 400, 240);

        labelPassword_3 = place<QLabel>(dialog, "labelPassword_3", 300, 8, 80, 18);
        labelPassword_2 = place<QLabel>(dialog, "labelPassword_2", 20, 28, 110, 24);
        lineEditHost = place<QLineEdit>(dialog, "lineEditHost", 135, 28, 150, 24);
        labelDot = place<QLabel>(dialog, "labelDot", 288, 28, 10, 24);
        lineEditPort = place<QLineEdit>(dialog, "lineEditPort", 300, 28, 80, 24);
        lineEditPort->setValidator(new QIntValidator(1, 65535, lineEditPort));

        labelType = place<QLabel>(dialog, "labelType", 20, 60, 110, 24);
        comboBoxType = place<QComboBox>(dialog, "comboBoxType", 135, 60, 110, 24);
        comboBoxType->addItem(QStringLiteral("HTTP"));
        comboBoxType->addItem(QStringLiteral("SOCKS5"));

        checkBoxNeedLogin = place<QCheckBox>(dialog, "checkBoxNeedLogin", 20, 94, 360, 22);
        labelUser = place<QLabel>(dialog, "labelUser", 20, 122, 110, 24);
        lineEditUser = place<QLineEdit>(dialog, "lineEditUser", 135, 122, 245, 24);
        labelPassword = place<QLabel>(dialog, "labelPassword", 20, 152, 110, 24);
        lineEditPassword = place<QLineEdit>(dialog, "lineEditPassword", 135, 152, 245, 24);
        lineEditPassword->setEchoMode(QLineEdit::Password);

        labelRunningOnly = place<QLabel>(dialog, "labelRunningOnly", 20, 178, 360, 28);
        labelRunningOnly->setWordWrap(true);
        labelRunningOnly->hide();

        buttonBox = place<QDialogButtonBox>(dialog, "buttonBox", 180, 208, 200, 28);
        buttonBox->setStandardButtons(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
        retranslateUi(dialog);
    }

    void retranslateUi(QDialog* dialog)
    {
        dialog->setWindowTitle(tr("Proxy-Server Konfiguration"));
        labelPassword_2->setText(tr("Adresse:"));
        labelDot->setText(QStringLiteral(":"));
        labelPassword_3->setText(tr("Port:"));
        labelType->setText(tr("Typ:"));
        checkBoxNeedLogin->setText(tr("Kennwort für Proxy-Server erforderlich"));
        labelUser->setText(tr("Benutzername:"));
        labelPassword->setText(tr("Kennwort:"));
        labelRunningOnly->setText(
            tr("Kein Schlüsselbund erreichbar: das Kennwort gilt nur bis zum Programmende."));
    }
};

ProxyDialog::ProxyDialog(QWidget* parent, QSettings* store, const QString& appDir)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowCloseButtonHint)
    , m_ui(std::make_unique<Ui_ProxyDialog>())
    , m_store(store)
{
    m_ui->setupUi(this);
    // Each control gets the 13-pixel font itself: under a style sheet a
    // dialog's font does not reach its children.
    QFont font = this->font();
    font.setPixelSize(13);
    setFont(font);
    for (QWidget* child : findChildren<QWidget*>())
        child->setFont(font);
    QFont small = font;
    small.setPixelSize(11);
    m_ui->labelRunningOnly->setFont(small);

    const XMLController style(appDir);
    const QString folder = appDir.isEmpty() ? QCoreApplication::applicationDirPath() : appDir;
    FrameworkPanelLook::apply(*this, *m_ui->back, folder);

    if (m_store) {
        QSettings& prefs = *m_store;
        m_ui->lineEditHost->setText(prefs.value(QLatin1String(ProxyKeys::kHost)).toString());
        m_ui->lineEditPort->setText(prefs.value(QLatin1String(ProxyKeys::kPort)).toString());
        const bool socks = prefs.value(QLatin1String(ProxyKeys::kType)).toString() == QLatin1String("SOCKS5");
        m_ui->comboBoxType->setCurrentIndex(socks ? 1 : 0);
        m_ui->checkBoxNeedLogin->setChecked(prefs.value(QLatin1String(ProxyKeys::kNeedLogin)).toBool());
        m_ui->lineEditUser->setText(prefs.value(QLatin1String(ProxyKeys::kUser)).toString());
        const QByteArray passwordKey = UpdateServiceSettings::read(style, prefs).passwordKey;
        const ProxyCredentials::Password password = ProxyCredentials::instance().password(prefs, passwordKey);
        m_ui->lineEditPassword->setText(password.text);
        m_ui->labelRunningOnly->setVisible(!password.kept);
    }
    pNeedLogin();

    connect(m_ui->buttonBox, &QDialogButtonBox::accepted, this, &ProxyDialog::pOK);
    connect(m_ui->buttonBox, &QDialogButtonBox::rejected, this, &ProxyDialog::pCancel);
    connect(m_ui->checkBoxNeedLogin, &QCheckBox::clicked, this, &ProxyDialog::pNeedLogin);
}

ProxyDialog::~ProxyDialog() = default;

void ProxyDialog::pOK()
{
    if (m_store) {
        QSettings& prefs = *m_store;
        const QString host = m_ui->lineEditHost->text();
        const QString port = m_ui->lineEditPort->text();
        if (host.isEmpty() || port.isEmpty()) {
            prefs.setValue(QLatin1String(ProxyKeys::kUseProxy), false);
        } else {
            prefs.setValue(QLatin1String(ProxyKeys::kUseProxy), true);
            prefs.setValue(QLatin1String(ProxyKeys::kHost), host);
            prefs.setValue(QLatin1String(ProxyKeys::kPort), port);
            prefs.setValue(QLatin1String(ProxyKeys::kType), m_ui->comboBoxType->currentText());
            if (m_ui->checkBoxNeedLogin->isChecked()) {
                prefs.setValue(QLatin1String(ProxyKeys::kNeedLogin), true);
                prefs.setValue(QLatin1String(ProxyKeys::kUser), m_ui->lineEditUser->text());
                if (!ProxyCredentials::instance().setPassword(prefs, m_ui->lineEditPassword->text()))
                    qWarning("proxy settings: no secret store; the password is kept until the program ends");
            } else {
                prefs.setValue(QLatin1String(ProxyKeys::kNeedLogin), false);
            }
        }
        prefs.sync();
    }
    accept();
}

void ProxyDialog::pCancel()
{
    if (m_store) {
        m_store->setValue(QLatin1String(ProxyKeys::kUseProxy), false);
        m_store->sync();
    }
    reject();
}

void ProxyDialog::pNeedLogin()
{
    const bool login = m_ui->checkBoxNeedLogin->isChecked();
    for (QWidget* field : {static_cast<QWidget*>(m_ui->labelUser), static_cast<QWidget*>(m_ui->lineEditUser),
                           static_cast<QWidget*>(m_ui->labelPassword),
                           static_cast<QWidget*>(m_ui->lineEditPassword)})
        field->setEnabled(login);
}
