#include "views/TargetIconAddress.h"

#include <QUrl>

QString targetIconUrl(const QString& jobName, int index)
{
    QString name = jobName;
    // "%" first, so the escapes written next are not escaped again.
    name.replace(QLatin1Char('%'), QLatin1String("%25"));
    name.replace(QLatin1Char('#'), QLatin1String("%23"));
    name.replace(QLatin1Char('?'), QLatin1String("%3F"));
    return QStringLiteral("image://targets/") + name + QLatin1Char('.') + QString::number(index);
}

TargetIconId parseTargetIconId(const QString& id)
{
    const QString text = QUrl::fromPercentEncoding(id.toUtf8());
    TargetIconId parsed;
    const int dot = text.lastIndexOf(QLatin1Char('.'));
    if (dot < 0) {
        parsed.jobName = text;
        return parsed;
    }
    parsed.jobName = text.left(dot);
    bool ok = false;
    const int index = text.mid(dot + 1).toInt(&ok, 10);
    parsed.targetIndex = ok ? index : 0;
    return parsed;
}
