#include "app/UpdateVersion.h"

#include <QRegularExpression>
#include <QVersionNumber>

namespace UpdateVersion {

bool isNewer(const QString& installed, const QString& latest)
{
    const QVersionNumber latestNumber = QVersionNumber::fromString(latest.trimmed());
    if (latestNumber.isNull())
        return false;
    return QVersionNumber::compare(QVersionNumber::fromString(installed.trimmed()), latestNumber) < 0;
}

bool isPlainDownloadName(const QString& name)
{
    if (name.isEmpty())
        return true;
    static const QRegularExpression segment(QStringLiteral("^[A-Za-z0-9._+~-]+$"));
    for (const QString& part : name.split(QLatin1Char('/'))) {
        if (part == QLatin1String(".") || part == QLatin1String("..") || !segment.match(part).hasMatch())
            return false;
    }
    return true;
}

} // namespace UpdateVersion
