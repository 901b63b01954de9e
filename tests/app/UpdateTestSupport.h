#pragma once
// Shared parts of the update-check and proxy tests: a stand-in for the
// product web service on 127.0.0.1 that records every request, real proxies
// (tinyproxy, microsocks) on free loopback ports, an in-memory secret store,
// a program folder whose style file points at the stand-in, and a capture of
// everything the program logs.

#include "app/SecretStoreIF.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QMap>
#include <QObject>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <functional>
#include <memory>

class QSettings;
class QTcpServer;
class QTcpSocket;

namespace updatetest {

// Runs the event loop until `done` holds or `ms` have passed; true when it holds.
bool waitUntil(const std::function<bool()>& done, int ms = 10000);

// A port on 127.0.0.1 where nothing listens (it was just free).
quint16 freeLoopbackPort();

// One request as the service saw it.
struct RecordedRequest {
    QByteArray method;
    QByteArray target;
    QMap<QByteArray, QByteArray> headers; // names in lower case
    QByteArray body;
};

// The web service: answers each POST with the answer set for the case, or
// never answers at all.
class MockUpdateService : public QObject {
    Q_OBJECT
public:
    MockUpdateService();
    ~MockUpdateService() override;
    bool listening() const;
    quint16 port() const;
    QString url() const; // http://127.0.0.1:<port>/ProductService.asmx

    // What the next requests get: an answer, or none at all.
    void answer(int status, const QByteArray& body);
    void neverAnswer() { m_silent = true; }
    QList<RecordedRequest> requests;

private:
    void serve(QTcpSocket* socket);

    std::unique_ptr<QTcpServer> m_server;
    QHash<QTcpSocket*, QByteArray> m_pending;
    int m_status = 200;
    QByteArray m_body;
    bool m_silent = false;
};

// A SOAP answer holding GetProductDataResult with the three fields.
QByteArray productAnswer(const QString& version, const QString& fileName, const QString& date = QStringLiteral("2024-05-17"));

// A real proxy started on a free loopback port and stopped with the object.
class ProxyProcess {
public:
    enum Kind { Http, Socks5 };
    ProxyProcess(Kind kind, const QString& program, const QString& user, const QString& password);
    ~ProxyProcess();
    bool ready() const { return m_ready; }
    quint16 port() const { return m_port; }
    // What the proxy logged so far.
    QString log();
    std::string failure() const { return m_failure; }

private:
    QTemporaryDir m_dir;
    QProcess m_process;
    quint16 m_port = 0;
    bool m_ready = false;
    std::string m_failure;
    QString m_log;
};

// A secret store in memory; `reachable` false makes it answer like none running.
class MemorySecretStore : public SecretStoreIF {
public:
    struct State {
        bool reachable = true;
        QHash<QString, QString> secrets; // service + "\n" + key → secret
    };
    explicit MemorySecretStore(std::shared_ptr<State> state)
        : m_state(std::move(state))
    {
    }
    Status read(const QString& service, const QString& key, QString* secret) override;
    bool write(const QString& service, const QString& key, const QString& secret) override;
    bool remove(const QString& service, const QString& key) override;

private:
    std::shared_ptr<State> m_state;
};

// Installs a MemorySecretStore in ProxyCredentials for one scope, then the desktop's again.
class ScopedSecretStore {
public:
    ScopedSecretStore();
    ~ScopedSecretStore();
    std::shared_ptr<MemorySecretStore::State> state = std::make_shared<MemorySecretStore::State>();
};

// The old stored form of a proxy password (Base64 of XOR with `key`).
QString legacyStoredPassword(const QString& password, const QByteArray& key);

// The password key and access key the test style files carry.
extern const QByteArray kPasswordKey;
extern const QString kAccessKey;
extern const QString kServiceNamespace;
extern const QString kDownloadBase;

// A program folder whose style file names vendor "Tessaro", prefdomain "com"
// and the service at `serviceUrl`; its framework store is cleared on entry
// and exit.
class ServiceProgramFolder {
public:
    explicit ServiceProgramFolder(const QString& serviceUrl, const QString& extraElements = QString());
    ~ServiceProgramFolder();
    QString path() const { return m_dir.path(); }
    // The framework store of this folder's style (organisation "Tessaro.com").
    std::unique_ptr<QSettings> frameworkStore() const;
    static QString frameworkStoreFile();
    static QString productStoreFile();

private:
    QTemporaryDir m_dir;
};

// Collects every message the program logs while it lives.
class LogCapture {
public:
    LogCapture();
    ~LogCapture();
    QStringList lines() const;
    bool mentions(const QString& text) const;
};

// Clears the proxy variables of the environment for one scope, so that a
// developer's own proxy does not change what the tests see.
class NoEnvironmentProxy {
public:
    NoEnvironmentProxy();
    ~NoEnvironmentProxy();

private:
    QHash<QByteArray, QByteArray> m_saved;
};

} // namespace updatetest
