#include "UpdateTestSupport.h"

#include "TestSupport.h"
#include "app/ProxyCredentials.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QMutex>
#include <QSettings>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTcpSocket>

namespace updatetest {

const QByteArray kPasswordKey = QByteArrayLiteral("k7#Qz9!m");
const QString kAccessKey = QStringLiteral("AK-0123456789-abcdefghijk");
const QString kServiceNamespace = QStringLiteral("http://www.tessaro.com/ProductService");
const QString kDownloadBase = QStringLiteral("https://downloads.tessaro.com/ombrel/");

bool waitUntil(const std::function<bool()>& done, int ms)
{
    return testsupport::waitFor(done, ms);
}

quint16 freeLoopbackPort()
{
    QTcpServer probe;
    if (!probe.listen(QHostAddress::LocalHost, 0))
        return 0;
    return probe.serverPort();
}

MockUpdateService::MockUpdateService()
    : m_server(std::make_unique<QTcpServer>())
{
    m_server->listen(QHostAddress::LocalHost, 0);
    connect(m_server.get(), &QTcpServer::newConnection, this, [this] {
        while (QTcpSocket* socket = m_server->nextPendingConnection()) {
            socket->setParent(this);
            connect(socket, &QTcpSocket::readyRead, this, [this, socket] { serve(socket); });
            connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
                m_pending.remove(socket);
                socket->deleteLater();
            });
        }
    });
}

MockUpdateService::~MockUpdateService() = default;

bool MockUpdateService::listening() const
{
    return m_server->isListening();
}

quint16 MockUpdateService::port() const
{
    return m_server->serverPort();
}

QString MockUpdateService::url() const
{
    return QStringLiteral("http://127.0.0.1:%1/ProductService.asmx").arg(port());
}

void MockUpdateService::answer(int status, const QByteArray& body)
{
    m_status = status;
    m_body = body;
    m_silent = false;
}

// Reads one request (head, then as many body bytes as Content-Length says),
// records it and answers it.
void MockUpdateService::serve(QTcpSocket* socket)
{
    QByteArray& data = m_pending[socket];
    data += socket->readAll();
    const int headEnd = data.indexOf("\r\n\r\n");
    if (headEnd < 0)
        return;
    RecordedRequest request;
    const QList<QByteArray> lines = data.left(headEnd).split('\n');
    const QList<QByteArray> first = lines.value(0).trimmed().split(' ');
    request.method = first.value(0);
    request.target = first.value(1);
    for (int i = 1; i < lines.size(); ++i) {
        const int colon = lines[i].indexOf(':');
        if (colon > 0)
            request.headers.insert(lines[i].left(colon).trimmed().toLower(), lines[i].mid(colon + 1).trimmed());
    }
    const int length = request.headers.value("content-length").toInt();
    if (data.size() - headEnd - 4 < length)
        return;
    request.body = data.mid(headEnd + 4, length);
    data.clear();
    requests << request;
    if (m_silent)
        return;
    const QByteArray reason = m_status == 200 ? "OK" : "Internal Server Error";
    socket->write("HTTP/1.1 " + QByteArray::number(m_status) + ' ' + reason
                  + "\r\nContent-Type: text/xml; charset=utf-8\r\nConnection: close\r\nContent-Length: "
                  + QByteArray::number(m_body.size()) + "\r\n\r\n" + m_body);
    socket->disconnectFromHost();
}

QByteArray productAnswer(const QString& version, const QString& fileName, const QString& date)
{
    return QStringLiteral(
               "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
               "<soap:Envelope xmlns:soap=\"http://schemas.xmlsoap.org/soap/envelope/\">"
               "<soap:Body><GetProductDataResponse xmlns=\"%1\"><GetProductDataResult>"
               "<ProDate>%2</ProDate><ProFilename>%3</ProFilename><ProVersion>%4</ProVersion>"
               "</GetProductDataResult></GetProductDataResponse></soap:Body></soap:Envelope>\n")
        .arg(kServiceNamespace, date.toHtmlEscaped(), fileName.toHtmlEscaped(), version.toHtmlEscaped())
        .toUtf8();
}

ProxyProcess::ProxyProcess(Kind kind, const QString& program, const QString& user, const QString& password)
{
    m_port = freeLoopbackPort();
    QStringList args;
    if (kind == Http) {
        const QString config = m_dir.path() + QStringLiteral("/tinyproxy.conf");
        QFile f(config);
        if (!f.open(QIODevice::WriteOnly)) {
            m_failure = "cannot write the proxy configuration";
            return;
        }
        f.write(QStringLiteral("Port %1\nListen 127.0.0.1\nTimeout 10\nLogLevel Connect\nMaxClients 8\n"
                               "Allow 127.0.0.1\nBasicAuth %2 %3\n")
                    .arg(m_port)
                    .arg(user, password)
                    .toUtf8());
        f.close();
        args << QStringLiteral("-d") << QStringLiteral("-c") << config;
    } else {
        args << QStringLiteral("-i") << QStringLiteral("127.0.0.1") << QStringLiteral("-p") << QString::number(m_port)
             << QStringLiteral("-u") << user << QStringLiteral("-P") << password;
    }
    m_process.setProcessChannelMode(QProcess::MergedChannels);
    m_process.start(program, args);
    if (!m_process.waitForStarted(5000)) {
        m_failure = "could not start " + program.toStdString();
        return;
    }
    // Ready when the port takes a connection.
    m_ready = waitUntil(
        [this] {
            if (m_process.state() != QProcess::Running)
                return true;
            QTcpSocket socket;
            socket.connectToHost(QHostAddress::LocalHost, m_port);
            return socket.waitForConnected(100);
        },
        5000);
    m_ready = m_ready && m_process.state() == QProcess::Running;
    if (!m_ready)
        m_failure = program.toStdString() + " did not come up: " + log().toStdString();
}

ProxyProcess::~ProxyProcess()
{
    if (m_process.state() == QProcess::NotRunning)
        return;
    m_process.terminate();
    if (!m_process.waitForFinished(3000)) {
        m_process.kill();
        m_process.waitForFinished(3000);
    }
}

QString ProxyProcess::log()
{
    m_log += QString::fromUtf8(m_process.readAll());
    return m_log;
}

SecretStoreIF::Status MemorySecretStore::read(const QString& service, const QString& key, QString* secret)
{
    if (!m_state->reachable)
        return Status::Unreachable;
    const auto found = m_state->secrets.constFind(service + QLatin1Char('\n') + key);
    if (found == m_state->secrets.constEnd())
        return Status::NotFound;
    *secret = *found;
    return Status::Found;
}

bool MemorySecretStore::write(const QString& service, const QString& key, const QString& secret)
{
    if (!m_state->reachable)
        return false;
    m_state->secrets.insert(service + QLatin1Char('\n') + key, secret);
    return true;
}

bool MemorySecretStore::remove(const QString& service, const QString& key)
{
    if (!m_state->reachable)
        return false;
    m_state->secrets.remove(service + QLatin1Char('\n') + key);
    return true;
}

ScopedSecretStore::ScopedSecretStore()
{
    ProxyCredentials::instance().setSecretStore(std::make_unique<MemorySecretStore>(state));
}

ScopedSecretStore::~ScopedSecretStore()
{
    ProxyCredentials::instance().setSecretStore(nullptr);
}

QString legacyStoredPassword(const QString& password, const QByteArray& key)
{
    QByteArray bytes = password.toUtf8();
    for (int i = 0; i < bytes.size(); ++i)
        bytes[i] = char(bytes[i] ^ key[i % key.size()]);
    return QString::fromLatin1(bytes.toBase64());
}

ServiceProgramFolder::ServiceProgramFolder(const QString& serviceUrl, const QString& extraElements)
{
    QFile::remove(frameworkStoreFile());
    QFile::remove(productStoreFile());
    QDir().mkpath(m_dir.path() + QStringLiteral("/Resources/libtSROFramework"));
    for (const char* file : {"about.png", "libtSROFramework/background.png"})
        QFile::copy(QStringLiteral(OMBREL_SOURCE_DIR "/app/Resources/") + QLatin1String(file),
                    m_dir.path() + QStringLiteral("/Resources/") + QLatin1String(file));
    QFile style(m_dir.path() + QStringLiteral("/Resources/style.xml"));
    if (!style.open(QIODevice::WriteOnly))
        return;
    style.write(QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<applicationstyle>\n"
                               "<vendor>Tessaro</vendor><product>ombrel6</product><prefdomain>com</prefdomain>\n"
                               "<version>6.4.3</version><vendorid>tessaro</vendorid><productid>ombrel6</productid>\n"
                               "<updateurl>%1</updateurl><updatenamespace>%2</updatenamespace>\n"
                               "<downloadbase>%3</downloadbase><accesskey>%4</accesskey>\n"
                               "<passwordkey>%5</passwordkey>\n%6\n</applicationstyle>\n")
                    .arg(serviceUrl.toHtmlEscaped(), kServiceNamespace, kDownloadBase, kAccessKey,
                         QString::fromLatin1(kPasswordKey).toHtmlEscaped(), extraElements)
                    .toUtf8());
}

ServiceProgramFolder::~ServiceProgramFolder()
{
    QFile::remove(frameworkStoreFile());
    QFile::remove(productStoreFile());
}

std::unique_ptr<QSettings> ServiceProgramFolder::frameworkStore() const
{
    return std::make_unique<QSettings>(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("Tessaro.com"),
                                       QStringLiteral("tSROFramework"));
}

QString ServiceProgramFolder::frameworkStoreFile()
{
    return QStandardPaths::writableLocation(QStandardPaths::ConfigLocation)
           + QStringLiteral("/Tessaro.com/tSROFramework.conf");
}

QString ServiceProgramFolder::productStoreFile()
{
    return QStandardPaths::writableLocation(QStandardPaths::ConfigLocation) + QStringLiteral("/Tessaro.com/ombrel6.conf");
}

namespace {

QMutex g_logMutex;
QStringList g_logLines;
QtMessageHandler g_previousHandler = nullptr;

void captureMessage(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    {
        QMutexLocker lock(&g_logMutex);
        g_logLines << message;
    }
    if (g_previousHandler)
        g_previousHandler(type, context, message);
}

} // namespace

LogCapture::LogCapture()
{
    QMutexLocker lock(&g_logMutex);
    g_logLines.clear();
    g_previousHandler = qInstallMessageHandler(captureMessage);
}

LogCapture::~LogCapture()
{
    qInstallMessageHandler(g_previousHandler);
    g_previousHandler = nullptr;
}

QStringList LogCapture::lines() const
{
    QMutexLocker lock(&g_logMutex);
    return g_logLines;
}

bool LogCapture::mentions(const QString& text) const
{
    for (const QString& line : lines())
        if (line.contains(text))
            return true;
    return false;
}

NoEnvironmentProxy::NoEnvironmentProxy()
{
    for (const char* name : {"http_proxy", "https_proxy", "all_proxy", "HTTP_PROXY", "HTTPS_PROXY", "ALL_PROXY"}) {
        if (qEnvironmentVariableIsSet(name))
            m_saved.insert(name, qgetenv(name));
        qunsetenv(name);
    }
}

NoEnvironmentProxy::~NoEnvironmentProxy()
{
    for (auto it = m_saved.constBegin(); it != m_saved.constEnd(); ++it)
        qputenv(it.key().constData(), it.value());
}

} // namespace updatetest
