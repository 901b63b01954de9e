#pragma once
// The request client of the update check: one SOAP 1.1 call, GetProductData,
// posted to the product web service with the real HTTP client, through the
// proxy of the framework's preferences when the user set one (otherwise the
// desktop's own proxy configuration applies). Its answer, or the lack of one
// within 15 s, ends in `finishedVersionRequest` with a result code.
//
// The service's address, namespace and access key come from
// UpdateServiceSettings; neither the access key nor the proxy password is
// ever logged.

#include "app/UpdateServiceSettings.h"

#include <QNetworkProxy>
#include <QObject>
#include <QPointer>
#include <QString>

#include <memory>

class QNetworkAccessManager;
class QNetworkReply;
class QSettings;
class QTimer;
class XMLController;

class TesSOAPRequest : public QObject {
    Q_OBJECT
public:
    // Result codes of `finishedVersionRequest`.
    enum Result {
        kParsed = 0,        // an answer with product data
        kNoProductData = 2, // no GetProductDataResult, not XML, or a file name that is not plain
        kCancelled = 8,     // no answer in time
        kNetworkError = 9,  // any other failure (refused, HTTP error, proxy refused the login, ...)
    };
    static constexpr int kTimeoutMs = 15000;

    // Reads the style file and the framework store of the program folder
    // `appDir` (the running program's when empty) and sets up the proxy.
    explicit TesSOAPRequest(const QString& appDir = QString(), QObject* parent = nullptr);
    ~TesSOAPRequest() override;

    // The request body: the XML declaration and the SOAP envelope holding
    // GetProductData (in `serviceNamespace`) with `key` and `productId`,
    // escaped, one element a line.
    static QByteArray versionRequestBody(const QString& serviceNamespace, const QString& key,
                                         const QString& productId);

    // Posts the request; the answer arrives through the event loop.
    void sendVersionRequest(const QString& key, const QString& productId);
    // Ends a pending request without a result (nothing is emitted).
    void cancel();

    const UpdateServiceSettings& service() const { return m_service; }
    bool usesProxy() const { return m_useProxy; }
    QNetworkProxy proxy() const { return m_proxy; }
    QString proDate() const { return m_proDate; }
    QString proFilename() const { return m_proFilename; }
    QString proVersion() const { return m_proVersion; }

    // The time-out of the next request (15000 ms unless a test shortens it).
    void setTimeoutInterval(int ms) { m_timeoutMs = ms; }
    // The running time-out timer; null when no request waits.
    QTimer* timeoutTimer() const { return m_timeout; }

signals:
    void finishedVersionRequest(int result);

public slots:
    void versionRequestFinished(QNetworkReply* reply);
    void requestTimedOut();

private:
    void readProxy(QSettings& prefs);
    void releaseTimer();
    int readAnswer(const QByteArray& answer);

    std::unique_ptr<XMLController> m_style;
    UpdateServiceSettings m_service;
    bool m_useProxy = false;
    QNetworkProxy m_proxy;
    QNetworkAccessManager* m_manager = nullptr;
    QPointer<QNetworkReply> m_reply;
    QTimer* m_timeout = nullptr;
    int m_timeoutMs = kTimeoutMs;
    QString m_proDate;
    QString m_proFilename;
    QString m_proVersion;
};
