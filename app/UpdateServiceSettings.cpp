#include "app/UpdateServiceSettings.h"

#include "app/XMLController.h"

#include <QSettings>

namespace {

QString serviceValue(const XMLController& style, QSettings& store, const char* key)
{
    const QString own = store.value(QLatin1String(key)).toString();
    return own.isEmpty() ? style.findStyleElement(QLatin1String(key)) : own;
}

} // namespace

UpdateServiceSettings UpdateServiceSettings::read(const XMLController& style, QSettings& frameworkStore)
{
    UpdateServiceSettings settings;
    settings.endpoint = QUrl(serviceValue(style, frameworkStore, "updateurl"), QUrl::StrictMode);
    settings.serviceNamespace = serviceValue(style, frameworkStore, "updatenamespace");
    settings.downloadBase = serviceValue(style, frameworkStore, "downloadbase");
    settings.accessKey = serviceValue(style, frameworkStore, "accesskey");
    settings.passwordKey = serviceValue(style, frameworkStore, "passwordkey").toLatin1();
    return settings;
}

std::unique_ptr<QSettings> openFrameworkStore(const QString& vendor, const QString& prefdomain)
{
    const QString organisation =
        (vendor.isEmpty() ? QStringLiteral("tSRO") : vendor) + QLatin1Char('.') + prefdomain;
    return std::make_unique<QSettings>(QSettings::NativeFormat, QSettings::UserScope, organisation,
                                       QStringLiteral("tSROFramework"));
}

std::unique_ptr<QSettings> openFrameworkStore(const XMLController& style)
{
    return openFrameworkStore(style.findStyleElement(QStringLiteral("vendor")),
                              style.findStyleElement(QStringLiteral("prefdomain")));
}
