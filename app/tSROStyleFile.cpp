#include "app/tSROStyleFile.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

QDomDocument emptyStyle()
{
    return QDomDocument(QStringLiteral("applicationstyle"));
}

// Parses an opened file; on a parse error the document stays empty.
QDomDocument parse(QFile& file)
{
    QDomDocument document = emptyStyle();
    if (!document.setContent(&file)) {
        qDebug("failed to parse %s", qPrintable(file.fileName()));
        return emptyStyle();
    }
    return document;
}

} // namespace

namespace tSROStyleFile {

QDomDocument readStyleDocument(const QString& appDir)
{
    QFile file(appDir + QStringLiteral("/Resources/style.xml"));
    if (!file.open(QIODevice::ReadOnly)) {
        file.setFileName(appDir + QStringLiteral("/style.xml"));
        if (!file.open(QIODevice::ReadOnly)) {
            qDebug("failed to open %s", qPrintable(file.fileName()));
            return emptyStyle();
        }
    }
    return parse(file);
}

QString elementText(const QDomDocument& document, const QString& tag)
{
    if (tag.isEmpty()) // would match any element
        return QString();
    for (QDomElement e = document.documentElement().firstChildElement(tag); !e.isNull();
         e = e.nextSiblingElement(tag)) {
        const QString text = e.text();
        if (!text.isEmpty())
            return text;
    }
    return QString();
}

QString findCustomElement(const QString& appDir, const QString& tag, const QString& fileName)
{
    const QString name = QDir::fromNativeSeparators(fileName);
    const QString path = name.contains(QLatin1Char('/')) ? name : appDir + QStringLiteral("/Resources/") + name;
    if (name.isEmpty() || !QFileInfo(path).isFile())
        return QString();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        qDebug("failed to open %s", qPrintable(path));
        return QString();
    }
    return elementText(parse(file), tag);
}

QString findStyleElement(const QDomDocument& style, const QString& appDir, const QString& product,
                         const QString& language, const QString& tag)
{
    QString text = elementText(style, tag);
    if (text.isEmpty())
        text = findCustomElement(appDir, tag, product + QLatin1Char('_') + language + QStringLiteral(".xml"));
    if (text.isEmpty())
        text = findCustomElement(appDir, tag, product + QStringLiteral("_en.xml"));
    return text;
}

} // namespace tSROStyleFile
