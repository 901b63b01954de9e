#include "app/ProxyCredentials.h"

#include "app/KeychainSecretStore.h"
#include "app/UpdateServiceSettings.h"

#include <QSettings>

namespace {

constexpr const char* kSecretKey = "proxy password";

// One secret per preference store, so two products keep two passwords.
QString serviceOf(const QSettings& prefs)
{
    return prefs.organizationName() + QLatin1Char('/') + prefs.applicationName();
}

} // namespace

ProxyCredentials& ProxyCredentials::instance()
{
    static ProxyCredentials credentials;
    return credentials;
}

ProxyCredentials::ProxyCredentials() = default;
ProxyCredentials::~ProxyCredentials() = default;

void ProxyCredentials::setSecretStore(std::unique_ptr<SecretStoreIF> store)
{
    m_store = std::move(store);
    m_runningOnly.clear();
}

SecretStoreIF& ProxyCredentials::store()
{
    if (!m_store)
        m_store = std::make_unique<KeychainSecretStore>();
    return *m_store;
}

std::optional<QString> ProxyCredentials::decodeStoredPassword(const QString& stored, const QByteArray& key)
{
    if (stored.isEmpty())
        return QString();
    if (key.isEmpty())
        return std::nullopt;
    const QByteArray::FromBase64Result decoded =
        QByteArray::fromBase64Encoding(stored.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded)
        return std::nullopt;
    QByteArray bytes = decoded.decoded;
    for (int i = 0; i < bytes.size(); ++i)
        bytes[i] = char(bytes[i] ^ key[i % key.size()]);
    return QString::fromUtf8(bytes);
}

bool ProxyCredentials::keep(const QString& service, const QString& password)
{
    const QString key = QLatin1String(kSecretKey);
    const bool kept = password.isEmpty() ? store().remove(service, key) : store().write(service, key, password);
    if (kept || password.isEmpty())
        m_runningOnly.remove(service);
    else
        m_runningOnly.insert(service, password);
    return kept;
}

ProxyCredentials::Password ProxyCredentials::password(QSettings& prefs, const QByteArray& passwordKey)
{
    const QString service = serviceOf(prefs);
    const QString stored = prefs.value(QLatin1String(ProxyKeys::kPassword)).toString();
    if (!stored.isEmpty()) {
        const std::optional<QString> old = decodeStoredPassword(stored, passwordKey);
        if (old) {
            Password moved{*old, keep(service, *old)};
            prefs.setValue(QLatin1String(ProxyKeys::kPassword), QString());
            prefs.sync();
            return moved;
        }
        qWarning("proxy settings: the stored password cannot be read and is left as it is");
    }

    QString secret;
    switch (store().read(service, QLatin1String(kSecretKey), &secret)) {
    case SecretStoreIF::Status::Found:
        return Password{secret, true};
    case SecretStoreIF::Status::NotFound:
        // One kept for the running program while the store could not be reached.
        return Password{m_runningOnly.value(service), !m_runningOnly.contains(service)};
    case SecretStoreIF::Status::Unreachable:
        break;
    }
    return Password{m_runningOnly.value(service), false};
}

bool ProxyCredentials::setPassword(QSettings& prefs, const QString& password)
{
    const bool kept = keep(serviceOf(prefs), password);
    prefs.setValue(QLatin1String(ProxyKeys::kPassword), QString());
    prefs.sync();
    return kept;
}
