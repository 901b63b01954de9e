#include "framework/PlatformFolders.h"

#include <QSettings>
#include <QStandardPaths>

namespace {

// The first generic data location, with a trailing "/"; empty when there is none.
QString genericDataFolder()
{
    const QStringList locations = QStandardPaths::standardLocations(QStandardPaths::GenericDataLocation);
    if (locations.isEmpty() || locations.first().isEmpty())
        return QString();
    QString folder = locations.first();
    if (!folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
    return folder;
}

} // namespace

QString systemColourFolder()
{
    const QString data = genericDataFolder();
    return data.isEmpty() ? QString() : data + QStringLiteral("icc/");
}

QString machineDataFolder()
{
    const QString data = genericDataFolder();
    return data.isEmpty() ? QString() : data + QStringLiteral("Tessaro/");
}

QString cameraProfileFolder()
{
    const QString data = genericDataFolder();
    return data.isEmpty() ? QString() : data + QStringLiteral("Adobe/CameraRaw/CameraProfiles/");
}

QString displayProfileFile(int adapterIndex)
{
    if (adapterIndex != 0)
        return QString();
    const QSettings settings(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("Tessaro"),
                             QStringLiteral("ombrel6"));
    return settings.value(QLatin1String(kDisplayProfileSetting)).toString();
}
