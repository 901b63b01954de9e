// The proxy settings dialog and the proxy password: what the dialog shows
// and stores, the password kept in the secret store (an in-memory one here;
// SecretServiceTest runs the real one), the old stored form moved out of the
// preferences, and no secret in a log line or a settings file.
#include "TestSupport.h"
#include "UpdateTestSupport.h"

#include "FrontTestSupport.h"
#include "app/ProxyCredentials.h"
#include "app/ProxyDialog.h"
#include "app/TesSOAPRequest.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFile>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <gtest/gtest.h>

using namespace updatetest;

namespace {

class ProxySettings : public ::testing::Test {
protected:
    QLineEdit* edit(const char* name) const { return m_dialog->findChild<QLineEdit*>(QLatin1String(name)); }
    QCheckBox* needLogin() const { return m_dialog->findChild<QCheckBox*>(QStringLiteral("checkBoxNeedLogin")); }
    QComboBox* type() const { return m_dialog->findChild<QComboBox*>(QStringLiteral("comboBoxType")); }
    QLabel* runningOnlyNote() const { return m_dialog->findChild<QLabel*>(QStringLiteral("labelRunningOnly")); }

    ProxyDialog& open()
    {
        m_prefs = folder.frameworkStore();
        m_dialog = std::make_unique<ProxyDialog>(nullptr, m_prefs.get(), folder.path());
        return *m_dialog;
    }
    QString storeText() const
    {
        QFile f(ServiceProgramFolder::frameworkStoreFile());
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }
    QVariant stored(const char* key) const { return folder.frameworkStore()->value(QLatin1String(key)); }
    QString keptPassword() const
    {
        return ProxyCredentials::instance().password(*folder.frameworkStore(), kPasswordKey).text;
    }

    ScopedSecretStore secrets;
    ServiceProgramFolder folder{QStringLiteral("https://updates.example.invalid/ProductService.asmx")};
    std::unique_ptr<QSettings> m_prefs;
    std::unique_ptr<ProxyDialog> m_dialog;
};

TEST_F(ProxySettings, ShowsTheStoredSettings)
{
    {
        const auto prefs = folder.frameworkStore();
        prefs->setValue(QStringLiteral("phost"), QStringLiteral("proxy.lan"));
        prefs->setValue(QStringLiteral("pport"), QStringLiteral("40000"));
        prefs->setValue(QStringLiteral("ptype"), QStringLiteral("SOCKS5"));
        prefs->setValue(QStringLiteral("plogin"), true);
        prefs->setValue(QStringLiteral("puser"), QStringLiteral("anna"));
        ProxyCredentials::instance().setPassword(*prefs, QStringLiteral("geheim"));
    }
    ProxyDialog& dialog = open();
    EXPECT_EQ(dialog.size(), QSize(400, 240));
    EXPECT_EQ(dialog.minimumSize(), dialog.maximumSize());
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Proxy-Server Konfiguration"));
    EXPECT_EQ(edit("lineEditHost")->text(), QStringLiteral("proxy.lan"));
    EXPECT_EQ(edit("lineEditPort")->text(), QStringLiteral("40000"));
    EXPECT_EQ(type()->currentIndex(), 1);
    EXPECT_EQ(type()->itemText(0), QStringLiteral("HTTP"));
    EXPECT_TRUE(needLogin()->isChecked());
    EXPECT_EQ(edit("lineEditUser")->text(), QStringLiteral("anna"));
    EXPECT_EQ(edit("lineEditPassword")->text(), QStringLiteral("geheim"));
    EXPECT_EQ(edit("lineEditPassword")->echoMode(), QLineEdit::Password);
    EXPECT_TRUE(edit("lineEditUser")->isEnabled());
    EXPECT_TRUE(runningOnlyNote()->isHidden());

    // The port takes 1 to 65535 only.
    const QValidator* port = edit("lineEditPort")->validator();
    ASSERT_NE(port, nullptr);
    for (const char* text : {"1", "65535", "3128"}) {
        QString t = QLatin1String(text);
        int pos = 0;
        EXPECT_EQ(port->validate(t, pos), QValidator::Acceptable) << text;
    }
    for (const char* text : {"0", "65536", "x"}) {
        QString t = QLatin1String(text);
        int pos = 0;
        EXPECT_NE(port->validate(t, pos), QValidator::Acceptable) << text;
    }

    // Login switched off: user and password can't be edited; on again: they can.
    needLogin()->click();
    EXPECT_FALSE(edit("lineEditUser")->isEnabled());
    EXPECT_FALSE(edit("lineEditPassword")->isEnabled());
    EXPECT_FALSE(dialog.findChild<QLabel*>(QStringLiteral("labelPassword"))->isEnabled());
    needLogin()->click();
    EXPECT_TRUE(edit("lineEditPassword")->isEnabled());

    const QImage picture = fronttest::grabPanel(dialog, QStringLiteral("proxy-dialog"));
    EXPECT_GT(fronttest::colourCount(picture), 20);
}

// What OK stores, by what the fields hold.
TEST_F(ProxySettings, OkStoresTheFieldsOrSwitchesTheProxyOff)
{
    struct Case {
        const char* name;
        const char* host;
        const char* port;
        int typeIndex;
        bool login;
        const char* password;
        bool useProxy;
        const char* storedHost;
        const char* storedType;
        bool storedLogin;
        const char* kept;
    };
    const Case cases[] = {
        {"empty host", "", "3128", 0, true, "neu", false, "old.lan", "HTTP", false, "alt"},
        {"empty port", "p.lan", "", 1, true, "neu", false, "old.lan", "HTTP", false, "alt"},
        {"HTTP with login", "p.lan", "3128", 0, true, "neu \u00e4", true, "p.lan", "HTTP", true, "neu \u00e4"},
        {"SOCKS5 without login", "s.lan", "1080", 1, false, "neu", true, "s.lan", "SOCKS5", false, "alt"},
        {"login with an empty password", "p.lan", "3128", 0, true, "", true, "p.lan", "HTTP", true, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        {
            const auto prefs = folder.frameworkStore();
            prefs->clear();
            prefs->setValue(QStringLiteral("puseproxy"), true);
            prefs->setValue(QStringLiteral("phost"), QStringLiteral("old.lan"));
            prefs->setValue(QStringLiteral("ptype"), QStringLiteral("HTTP"));
            prefs->setValue(QStringLiteral("puser"), QStringLiteral("old-user"));
            ProxyCredentials::instance().setPassword(*prefs, QStringLiteral("alt"));
        }
        open();
        edit("lineEditHost")->setText(QLatin1String(c.host));
        edit("lineEditPort")->setText(QLatin1String(c.port));
        type()->setCurrentIndex(c.typeIndex);
        needLogin()->setChecked(c.login);
        edit("lineEditUser")->setText(QStringLiteral("bob"));
        edit("lineEditPassword")->setText(QString::fromUtf8(c.password));
        m_dialog->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();

        EXPECT_EQ(m_dialog->result(), QDialog::Accepted);
        EXPECT_EQ(stored("puseproxy").toBool(), c.useProxy);
        EXPECT_EQ(stored("phost").toString(), QLatin1String(c.storedHost));
        EXPECT_EQ(stored("ptype").toString(), QLatin1String(c.storedType));
        EXPECT_EQ(stored("plogin").toBool(), c.storedLogin);
        // The user follows the login; without one it stays as it was.
        EXPECT_EQ(stored("puser").toString(), c.storedLogin ? QStringLiteral("bob") : QStringLiteral("old-user"));
        EXPECT_EQ(keptPassword(), QString::fromUtf8(c.kept));
        if (c.useProxy) {
            EXPECT_EQ(stored("pport").toString(), QLatin1String(c.port));
        }
        EXPECT_FALSE(storeText().contains(QStringLiteral("neu"))) << storeText().toStdString();
    }
}

TEST_F(ProxySettings, CancelSwitchesTheProxyOff)
{
    folder.frameworkStore()->setValue(QStringLiteral("puseproxy"), true);
    open();
    edit("lineEditHost")->setText(QStringLiteral("typed.lan"));
    m_dialog->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Cancel)->click();
    EXPECT_EQ(m_dialog->result(), QDialog::Rejected);
    EXPECT_FALSE(stored("puseproxy").toBool());
    EXPECT_FALSE(stored("phost").isValid());
}

// The old stored form: Base64 of the UTF-8 bytes XOR-ed with the password key,
// read once, moved to the secret store and blanked. The values were made
// with Python, independently of our own encoder.
TEST_F(ProxySettings, OldStoredPasswordIsMovedOnceAndBlanked)
{
    struct Case {
        const char* name;
        QString password;
        QString stored; // python3: base64.b64encode(bytes(b ^ k[i % 8] for i, b in enumerate(p.encode())))
    };
    const Case cases[] = {
        {"ASCII", QStringLiteral("geheim"), QStringLiteral("DFJLNBNU")},
        {"UTF-8, past the key's length", QStringLiteral("p\u00e4ssw\u00f6rd!"), QStringLiteral("G/SHIglO4tsZUwI=")},
        {"empty", QString(), QString()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(legacyStoredPassword(c.password, kPasswordKey), c.stored) << "the test's encoder";
        EXPECT_EQ(ProxyCredentials::decodeStoredPassword(c.stored, kPasswordKey), c.password);
        secrets.state->secrets.clear();
        folder.frameworkStore()->setValue(QStringLiteral("ppassword"), c.stored);

        EXPECT_EQ(keptPassword(), c.password);
        EXPECT_EQ(stored("ppassword").toString(), QString()) << "blanked in the preferences";
        EXPECT_EQ(secrets.state->secrets.size(), c.password.isEmpty() ? 0 : 1);
        EXPECT_EQ(keptPassword(), c.password) << "read back from the secret store";
    }
    EXPECT_EQ(ProxyCredentials::decodeStoredPassword(QStringLiteral("geheim"), QByteArray()), std::nullopt);
    EXPECT_EQ(ProxyCredentials::decodeStoredPassword(QStringLiteral("no base64!"), kPasswordKey), std::nullopt);
}

// A stored form that does not decode is not blanked: nothing is lost.
TEST_F(ProxySettings, UnreadableStoredPasswordStaysWhereItIs)
{
    folder.frameworkStore()->setValue(QStringLiteral("ppassword"), QStringLiteral("***"));
    EXPECT_EQ(keptPassword(), QString());
    EXPECT_EQ(stored("ppassword").toString(), QStringLiteral("***"));
}

// No secret store: the dialog says the password lasts only until the program
// ends, the request uses it meanwhile, and no file holds it.
TEST_F(ProxySettings, WithoutSecretStoreThePasswordIsKeptForTheRunningProgram)
{
    secrets.state->reachable = false;
    folder.frameworkStore()->setValue(QStringLiteral("ppassword"), legacyStoredPassword(QStringLiteral("vorher"), kPasswordKey));
    open();
    EXPECT_FALSE(runningOnlyNote()->isHidden());
    EXPECT_FALSE(runningOnlyNote()->text().isEmpty());
    EXPECT_EQ(edit("lineEditPassword")->text(), QStringLiteral("vorher"));
    EXPECT_EQ(stored("ppassword").toString(), QString()) << "the old form is blanked all the same";

    edit("lineEditHost")->setText(QStringLiteral("127.0.0.1"));
    edit("lineEditPort")->setText(QStringLiteral("3128"));
    needLogin()->setChecked(true);
    edit("lineEditUser")->setText(QStringLiteral("bob"));
    edit("lineEditPassword")->setText(QStringLiteral("nur-heute"));
    m_dialog->pOK();

    const TesSOAPRequest request(folder.path());
    EXPECT_EQ(request.proxy().password(), QStringLiteral("nur-heute"));
    EXPECT_FALSE(storeText().contains(QStringLiteral("nur-heute")));
    EXPECT_FALSE(ProxyCredentials::instance().password(*folder.frameworkStore(), kPasswordKey).kept);

    // A new program start (a fresh credentials state) has no password.
    ProxyCredentials::instance().setSecretStore(std::make_unique<MemorySecretStore>(secrets.state));
    EXPECT_EQ(keptPassword(), QString());
}

// Through the whole flow — the old form moved, a new password stored, a
// request with the proxy login failing, a check posted with the access key —
// no log line and no settings file holds either secret.
TEST_F(ProxySettings, NeitherSecretIsLoggedOrWrittenToAFile)
{
    NoEnvironmentProxy noProxy;
    MockUpdateService service;
    ServiceProgramFolder serviceFolder(service.url());
    service.answer(200, productAnswer(QStringLiteral("6.4.3"), QString()));
    const QString oldPassword = QStringLiteral("Old-Secret-1");
    const QString password = QStringLiteral("New-Secret-2");
    LogCapture log;
    {
        const auto prefs = serviceFolder.frameworkStore();
        prefs->setValue(QStringLiteral("ppassword"), legacyStoredPassword(oldPassword, kPasswordKey));
        prefs->setValue(QStringLiteral("plogin"), true);
        ProxyDialog dialog(nullptr, prefs.get(), serviceFolder.path());
        dialog.findChild<QLineEdit*>(QStringLiteral("lineEditHost"))->setText(QStringLiteral("127.0.0.1"));
        dialog.findChild<QLineEdit*>(QStringLiteral("lineEditPort"))->setText(QString::number(freeLoopbackPort()));
        dialog.findChild<QLineEdit*>(QStringLiteral("lineEditUser"))->setText(QStringLiteral("bob"));
        dialog.findChild<QLineEdit*>(QStringLiteral("lineEditPassword"))->setText(password);
        dialog.pOK();
    }
    int result = -1;
    {
        TesSOAPRequest request(serviceFolder.path());
        QObject::connect(&request, &TesSOAPRequest::finishedVersionRequest, [&result](int r) { result = r; });
        request.sendVersionRequest(request.service().accessKey, QStringLiteral("ombrel6"));
        ASSERT_TRUE(waitUntil([&result] { return result != -1; }));
    }
    EXPECT_EQ(result, TesSOAPRequest::kNetworkError) << "no proxy listens there";
    serviceFolder.frameworkStore()->setValue(QStringLiteral("puseproxy"), false);
    result = -1;
    {
        TesSOAPRequest request(serviceFolder.path());
        QObject::connect(&request, &TesSOAPRequest::finishedVersionRequest, [&result](int r) { result = r; });
        request.sendVersionRequest(request.service().accessKey, QStringLiteral("ombrel6"));
        ASSERT_TRUE(waitUntil([&result] { return result != -1; }));
    }
    EXPECT_EQ(result, TesSOAPRequest::kParsed);
    ASSERT_EQ(service.requests.size(), 1);
    EXPECT_TRUE(service.requests.first().body.contains(kAccessKey.toUtf8())) << "the key went to the service only";

    EXPECT_FALSE(log.lines().isEmpty());
    for (const QString& secret : {oldPassword, password, kAccessKey, legacyStoredPassword(oldPassword, kPasswordKey)})
        EXPECT_FALSE(log.mentions(secret)) << secret.toStdString() << " in\n" << log.lines().join('\n').toStdString();
    for (const QString& file : {ServiceProgramFolder::frameworkStoreFile(), ServiceProgramFolder::productStoreFile()}) {
        QFile f(file);
        const QString text = f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
        for (const QString& secret : {oldPassword, password, kAccessKey})
            EXPECT_FALSE(text.contains(secret)) << secret.toStdString() << " in " << file.toStdString();
    }
}

} // namespace
