#include "app/TesSOAPRequest.h"

#include "app/ProxyCredentials.h"
#include "app/UpdateVersion.h"
#include "app/XMLController.h"

#include <QDomDocument>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSettings>
#include <QTimer>
#include <QXmlStreamWriter>

namespace {

const QString kSoapNamespace = QStringLiteral("http://schemas.xmlsoap.org/soap/envelope/");
const QString kSchemaInstanceNamespace = QStringLiteral("http://www.w3.org/2001/XMLSchema-instance");
const QString kSchemaNamespace = QStringLiteral("http://www.w3.org/2001/XMLSchema");

// The first element (in document order) whose local name is `name`, in any
// namespace or none; a null element when there is none.
QDomElement firstElement(const QDomNode& below, const QString& name)
{
    for (QDomElement child = below.firstChildElement(); !child.isNull(); child = child.nextSiblingElement()) {
        if (child.localName() == name)
            return child;
        const QDomElement found = firstElement(child, name);
        if (!found.isNull())
            return found;
    }
    return QDomElement();
}

// The text of that element into `text`, left as it was when there is none.
void readFirstElementText(const QDomDocument& document, const QString& name, QString* text)
{
    const QDomElement element = firstElement(document, name);
    if (!element.isNull())
        *text = element.text();
}

} // namespace

TesSOAPRequest::TesSOAPRequest(const QString& appDir, QObject* parent)
    : QObject(parent)
    , m_style(std::make_unique<XMLController>(appDir))
{
    const std::unique_ptr<QSettings> prefs = openFrameworkStore(*m_style);
    m_service = UpdateServiceSettings::read(*m_style, *prefs);
    readProxy(*prefs);
}

TesSOAPRequest::~TesSOAPRequest() = default;

void TesSOAPRequest::readProxy(QSettings& prefs)
{
    m_useProxy = prefs.value(QLatin1String(ProxyKeys::kUseProxy)).toBool();
    if (!m_useProxy)
        return;
    const QString host = prefs.value(QLatin1String(ProxyKeys::kHost)).toString();
    if (!host.isEmpty())
        m_proxy.setHostName(host);
    const QString port = prefs.value(QLatin1String(ProxyKeys::kPort)).toString();
    if (!port.isEmpty())
        m_proxy.setPort(port.toUShort());
    if (prefs.value(QLatin1String(ProxyKeys::kNeedLogin)).toBool()) {
        const QString user = prefs.value(QLatin1String(ProxyKeys::kUser)).toString();
        if (!user.isEmpty())
            m_proxy.setUser(user);
        const QString password = ProxyCredentials::instance().password(prefs, m_service.passwordKey).text;
        if (!password.isEmpty())
            m_proxy.setPassword(password);
    }
    const bool socks = prefs.value(QLatin1String(ProxyKeys::kType)).toString() == QLatin1String("SOCKS5");
    m_proxy.setType(socks ? QNetworkProxy::Socks5Proxy : QNetworkProxy::HttpProxy);
}

QByteArray TesSOAPRequest::versionRequestBody(const QString& serviceNamespace, const QString& key,
                                              const QString& productId)
{
    QByteArray frame;
    QXmlStreamWriter xml(&frame);
    xml.setAutoFormatting(true);
    xml.setAutoFormattingIndent(0);
    xml.writeNamespace(kSchemaInstanceNamespace, QStringLiteral("xsi"));
    xml.writeNamespace(kSchemaNamespace, QStringLiteral("xsd"));
    xml.writeNamespace(kSoapNamespace, QStringLiteral("soap"));
    xml.writeStartElement(kSoapNamespace, QStringLiteral("Envelope"));
    xml.writeStartElement(kSoapNamespace, QStringLiteral("Body"));
    // The service's namespace as a plain attribute: the writer escapes
    // attribute values, but not the namespace names it declares itself.
    xml.writeStartElement(QStringLiteral("GetProductData"));
    xml.writeAttribute(QStringLiteral("xmlns"), serviceNamespace);
    xml.writeTextElement(QStringLiteral("key"), key);
    xml.writeTextElement(QStringLiteral("proId"), productId);
    xml.writeEndElement();
    xml.writeEndElement();
    xml.writeEndElement();
    xml.writeEndDocument();
    if (frame.startsWith('\n'))
        frame.remove(0, 1);
    if (!frame.endsWith('\n'))
        frame.append('\n');
    // The writer would name the encoding "UTF-8"; the service is told "utf-8".
    return QByteArrayLiteral("<?xml version=\"1.0\" encoding=\"utf-8\"?>\n") + frame;
}

void TesSOAPRequest::sendVersionRequest(const QString& key, const QString& productId)
{
    cancel();
    const QUrl endpoint = m_service.endpoint;
    const QString scheme = endpoint.scheme().toLower();
    if (!endpoint.isValid() || endpoint.host().isEmpty()
        || (scheme != QLatin1String("https") && scheme != QLatin1String("http"))) {
        qWarning("update check: the service address is no http(s) address");
        QMetaObject::invokeMethod(this, [this] { emit finishedVersionRequest(kNetworkError); }, Qt::QueuedConnection);
        return;
    }

    m_manager = new QNetworkAccessManager(this);
    connect(m_manager, &QNetworkAccessManager::finished, this, &TesSOAPRequest::versionRequestFinished);
    if (m_useProxy)
        m_manager->setProxy(m_proxy);

    QNetworkRequest request(endpoint);
    request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("text/xml; charset=utf-8"));
    request.setRawHeader("SOAPAction", (m_service.serviceNamespace + QStringLiteral("/GetProductData")).toUtf8());
    qDebug("update check: asking %s%s", qPrintable(endpoint.toDisplayString(QUrl::RemoveUserInfo)),
           m_useProxy ? " through the proxy" : "");
    m_reply = m_manager->post(request, versionRequestBody(m_service.serviceNamespace, key, productId));

    m_timeout = new QTimer(this);
    m_timeout->setSingleShot(true);
    connect(m_timeout, &QTimer::timeout, this, &TesSOAPRequest::requestTimedOut);
    m_timeout->start(m_timeoutMs);
}

void TesSOAPRequest::cancel()
{
    releaseTimer();
    if (m_manager) {
        m_manager->disconnect(this);
        if (m_reply)
            m_reply->abort();
        m_manager->deleteLater();
        m_manager = nullptr;
    }
    m_reply = nullptr;
}

void TesSOAPRequest::releaseTimer()
{
    if (!m_timeout)
        return;
    m_timeout->stop();
    m_timeout->deleteLater();
    m_timeout = nullptr;
}

void TesSOAPRequest::requestTimedOut()
{
    qWarning("update check: no answer in %d ms", m_timeoutMs);
    if (m_reply)
        m_reply->abort();
}

void TesSOAPRequest::versionRequestFinished(QNetworkReply* reply)
{
    reply->deleteLater();
    if (reply != m_reply)
        return;
    m_reply = nullptr;
    releaseTimer();
    if (reply->error() == QNetworkReply::OperationCanceledError) {
        emit finishedVersionRequest(kCancelled);
        return;
    }
    if (reply->error() != QNetworkReply::NoError) {
        qWarning("update check failed: %s", qPrintable(reply->errorString()));
        emit finishedVersionRequest(kNetworkError);
        return;
    }
    emit finishedVersionRequest(readAnswer(reply->readAll()));
}

int TesSOAPRequest::readAnswer(const QByteArray& answer)
{
    QDomDocument document;
    if (!document.setContent(answer, true) || firstElement(document, QStringLiteral("GetProductDataResult")).isNull()) {
        qWarning("update check: the answer holds no product data");
        return kNoProductData;
    }
    readFirstElementText(document, QStringLiteral("ProDate"), &m_proDate);
    readFirstElementText(document, QStringLiteral("ProFilename"), &m_proFilename);
    readFirstElementText(document, QStringLiteral("ProVersion"), &m_proVersion);
    const int space = m_proVersion.indexOf(QLatin1Char(' '));
    if (space > 0)
        m_proVersion.truncate(space);
    // The name is appended to the download address: it must stay a file name there.
    if (!UpdateVersion::isPlainDownloadName(m_proFilename)) {
        qWarning("update check: the answer's download name is not a plain file name");
        return kNoProductData;
    }
    return kParsed;
}
