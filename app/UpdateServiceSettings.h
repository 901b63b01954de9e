#pragma once
// Where the product web service is and what the program tells it. The values
// belong to the deployment, not to the code: the style file carries them
// (elements "updateurl", "updatenamespace", "downloadbase", "accesskey",
// "passwordkey"), and a framework preference of the same name takes
// precedence, so a site can point the program at its own mirror. The shipped
// style file names the service over HTTPS.
//
// The access key and the password key are never logged or shown.

#include <QByteArray>
#include <QString>
#include <QUrl>

#include <memory>

class QSettings;
class XMLController;

struct UpdateServiceSettings {
    QUrl endpoint;              // the SOAP endpoint the version request is posted to
    QString serviceNamespace;   // the service's XML namespace (also names the SOAP action)
    QString downloadBase;       // the download file name of a reply is appended to it
    QString accessKey;          // sent with every request
    QByteArray passwordKey;     // reads proxy passwords stored by earlier installations

    // The values for the style file of `style`, each overridden by a non-empty
    // preference of the same name in `frameworkStore`.
    static UpdateServiceSettings read(const XMLController& style, QSettings& frameworkStore);
};

// The framework's preference store (proxy settings, service overrides):
// organisation vendor + "." + prefdomain, application "tSROFramework". An
// empty vendor reads "tSRO", as the framework front names it.
std::unique_ptr<QSettings> openFrameworkStore(const QString& vendor, const QString& prefdomain);
std::unique_ptr<QSettings> openFrameworkStore(const XMLController& style);

// The keys of the proxy settings in the framework store.
namespace ProxyKeys {
constexpr const char* kUseProxy = "puseproxy";
constexpr const char* kHost = "phost";
constexpr const char* kPort = "pport";
constexpr const char* kType = "ptype";
constexpr const char* kNeedLogin = "plogin";
constexpr const char* kUser = "puser";
constexpr const char* kPassword = "ppassword";
} // namespace ProxyKeys
