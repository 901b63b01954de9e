// The proxy password in a real Secret Service: gnome-keyring in a private
// D-Bus session started by the test's script, and a probe program that
// stores and reads the password as the program does. Each probe run is a new
// program start over the same home, so what one run stores the next must find.
#include "TestSupport.h"
#include "UpdateTestSupport.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QSettings>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace updatetest;

namespace {

struct ProbeLines {
    int exitCode = -1;
    QString out;
    QString err;
    std::string value(const char* key) const
    {
        const QString prefix = QLatin1String(key) + QLatin1Char('=');
        std::string found = "<missing>";
        for (const QString& line : out.split(QLatin1Char('\n')))
            if (line.startsWith(prefix))
                found = line.mid(prefix.size()).toStdString();
        return found;
    }
    std::string transcript() const { return ("--- stdout ---\n" + out + "--- stderr ---\n" + err).toStdString(); }
};

class SecretService : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_home.isValid());
        QDir().mkpath(configHome());
        QDir().mkpath(m_home.path() + QStringLiteral("/data"));
        QDir().mkpath(m_home.path() + QStringLiteral("/run"));
        QFile::setPermissions(m_home.path() + QStringLiteral("/run"),
                              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        // A program folder whose style file names the organisation and the password key.
        QDir().mkpath(m_program.path() + QStringLiteral("/Resources"));
        QFile style(m_program.path() + QStringLiteral("/Resources/style.xml"));
        ASSERT_TRUE(style.open(QIODevice::WriteOnly));
        style.write("<applicationstyle><vendor>Tessaro</vendor><product>ombrel6</product><prefdomain>com</prefdomain>"
                    "<updateurl>https://127.0.0.1:1/x</updateurl><passwordkey>" + kPasswordKey
                    + "</passwordkey></applicationstyle>");
    }

    QString configHome() const { return m_home.path() + QStringLiteral("/config"); }
    QString storeFile() const { return configHome() + QStringLiteral("/Tessaro.com/tSROFramework.conf"); }
    QString storeText() const
    {
        QFile f(storeFile());
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }

    // One program start: inside the secret-service session, or with no session bus at all.
    ProbeLines run(const QStringList& commands, bool withSecretService)
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("HOME"), m_home.path());
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), configHome());
        env.insert(QStringLiteral("XDG_DATA_HOME"), m_home.path() + QStringLiteral("/data"));
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_home.path() + QStringLiteral("/run"));
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        env.remove(QStringLiteral("DISPLAY"));
        env.remove(QStringLiteral("WAYLAND_DISPLAY"));
        env.remove(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"));
        if (!withSecretService)
            env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"),
                       QStringLiteral("unix:path=") + m_home.path() + QStringLiteral("/run/no-bus"));
        QProcess process;
        process.setProcessEnvironment(env);
        QStringList args{QStringLiteral(OMBREL_SECRET_STORE_PROBE), m_program.path()};
        args << commands;
        if (withSecretService)
            process.start(QStringLiteral("bash"), QStringList{QStringLiteral(OMBREL_SECRET_SESSION_SCRIPT)} + args);
        else
            process.start(args.takeFirst(), args);
        ProbeLines lines;
        if (!process.waitForFinished(60000)) {
            process.kill();
            process.waitForFinished();
        }
        lines.exitCode = process.exitCode();
        lines.out = QString::fromUtf8(process.readAllStandardOutput());
        lines.err = QString::fromUtf8(process.readAllStandardError());
        return lines;
    }

    QTemporaryDir m_home;
    QTemporaryDir m_program;
};

// The runs inside a session with gnome-keyring.
class KeyringSession : public SecretService {
protected:
    void SetUp() override
    {
        SecretService::SetUp();
        OMBREL_NEED_TOOL(daemon, "gnome-keyring-daemon", "gnome-keyring");
        OMBREL_NEED_TOOL(session, "dbus-run-session", "dbus-bin");
        OMBREL_NEED_TOOL(send, "dbus-send", "dbus-bin");
        OMBREL_NEED_TOOL(secretTool, "secret-tool", "libsecret-tools");
    }
};

TEST_F(KeyringSession, PasswordLivesInTheKeyringAcrossProgramStarts)
{
    const QString password = QStringLiteral("p\u00e4ss w\u00f6rd:1");

    const ProbeLines stored = run({QStringLiteral("store"), QStringLiteral("ombrel"), password}, true);
    ASSERT_EQ(stored.exitCode, 0) << stored.transcript();
    EXPECT_EQ(stored.value("note"), "hidden") << stored.transcript();
    const QString prefs = storeText();
    EXPECT_TRUE(prefs.contains(QStringLiteral("puser=ombrel"))) << prefs.toStdString();
    EXPECT_FALSE(prefs.contains(QStringLiteral("ss w"))) << prefs.toStdString();

    // secret-tool, a reader of its own, finds it under the program's service.
    const ProbeLines lookup = run({QStringLiteral("lookup")}, true);
    EXPECT_EQ(lookup.value("keyring"), password.toStdString()) << lookup.transcript();

    // A later program start reads it back, and the request client uses it.
    const ProbeLines read = run({QStringLiteral("read")}, true);
    EXPECT_EQ(read.value("password"), password.toStdString()) << read.transcript();
    EXPECT_EQ(read.value("kept"), "yes");
    EXPECT_EQ(read.value("proxyUser"), "ombrel");
    EXPECT_EQ(read.value("proxyPassword"), password.toStdString());
}

TEST_F(KeyringSession, OldStoredPasswordMovesOnceToTheKeyring)
{
    const QString password = QStringLiteral("alt-Kennwort \u00df");
    const QString legacy = legacyStoredPassword(password, kPasswordKey);
    {
        QSettings prefs(storeFile(), QSettings::IniFormat);
        prefs.setValue(QStringLiteral("puseproxy"), true);
        prefs.setValue(QStringLiteral("phost"), QStringLiteral("127.0.0.1"));
        prefs.setValue(QStringLiteral("pport"), QStringLiteral("3128"));
        prefs.setValue(QStringLiteral("plogin"), true);
        prefs.setValue(QStringLiteral("puser"), QStringLiteral("ombrel"));
        prefs.setValue(QStringLiteral("ppassword"), legacy);
    }

    const ProbeLines first = run({QStringLiteral("read")}, true);
    EXPECT_EQ(first.value("password"), password.toStdString()) << first.transcript();
    EXPECT_EQ(first.value("kept"), "yes");
    EXPECT_FALSE(storeText().contains(legacy)) << storeText().toStdString();
    EXPECT_TRUE(storeText().contains(QStringLiteral("ppassword=\n")) || storeText().contains(QStringLiteral("ppassword=\"\"")))
        << storeText().toStdString();

    const ProbeLines lookup = run({QStringLiteral("lookup")}, true);
    EXPECT_EQ(lookup.value("keyring"), password.toStdString()) << lookup.transcript();
    const ProbeLines again = run({QStringLiteral("read")}, true);
    EXPECT_EQ(again.value("password"), password.toStdString()) << again.transcript();
}

// No session bus, so no secret store: the password lasts while the program
// runs, the dialog says so, and nothing of it reaches the preferences.
TEST_F(SecretService, WithoutASecretStoreThePasswordLastsOnlyWhileTheProgramRuns)
{
    const QString password = QStringLiteral("nur-heute");
    const ProbeLines running =
        run({QStringLiteral("store"), QStringLiteral("ombrel"), password, QStringLiteral("read")}, false);
    ASSERT_EQ(running.exitCode, 0) << running.transcript();
    EXPECT_EQ(running.value("note"), "shown") << running.transcript();
    EXPECT_EQ(running.value("password"), password.toStdString());
    EXPECT_EQ(running.value("kept"), "no");
    EXPECT_EQ(running.value("proxyPassword"), password.toStdString());
    EXPECT_FALSE(storeText().contains(password)) << storeText().toStdString();
    EXPECT_FALSE(running.err.contains(password)) << running.transcript();

    const ProbeLines restarted = run({QStringLiteral("read")}, false);
    EXPECT_EQ(restarted.value("password"), "") << restarted.transcript();
    EXPECT_EQ(restarted.value("kept"), "no");
}

} // namespace
