#include "jobs/JobXmlText.h"

#include <QDebug>
#include <QDomElement>
#include <QDomNodeList>
#include <QUrl>

QString xmlEscaped(const QString& text)
{
    QString out;
    out.reserve(text.size() + text.size() / 8);
    const int n = text.size();
    for (int i = 0; i < n; ++i) {
        const QChar c = text.at(i);
        const ushort u = c.unicode();
        if (c.isHighSurrogate()) {
            if (i + 1 < n && text.at(i + 1).isLowSurrogate()) {
                out += c;
                out += text.at(++i);
            }
            continue;
        }
        if (c.isLowSurrogate() || u == 0xFFFE || u == 0xFFFF)
            continue;
        switch (u) {
        case '&': out += QLatin1String("&amp;"); break;
        case '<': out += QLatin1String("&lt;"); break;
        case '>': out += QLatin1String("&gt;"); break;
        case '\r': out += QLatin1String("&#13;"); break;
        case '\t':
        case '\n': out += c; break;
        default:
            if (u >= 0x20)
                out += c;
        }
    }
    return out;
}

QString xmlElementLine(int tabs, const QString& tag, const QString& value)
{
    return QString(tabs, QLatin1Char('\t')) + QLatin1Char('<') + tag + QLatin1Char('>') + xmlEscaped(value)
        + QLatin1String("</") + tag + QLatin1String(">\n");
}

QString readUniqueTagText(const QDomElement& element, const QString& tag, QString* attribute)
{
    const QDomNodeList found = element.elementsByTagName(tag);
    const char* reason = nullptr;
    if (found.isEmpty())
        reason = "not defined";
    else if (found.size() > 1)
        reason = "defined multiple times";
    else if (!found.at(0).isElement())
        reason = "not containing an element";
    if (reason) {
        qDebug().noquote() << "k4_Job::checkAndReadTagToText" << QLatin1Char('"') + tag + QLatin1Char('"')
                           << "tag is" << reason << "ERROR";
        return QString();
    }
    const QDomElement e = found.at(0).toElement();
    if (attribute)
        *attribute = e.attribute(*attribute);
    return e.text();
}

QString localFileUrlText(const QString& path)
{
    if (path.isEmpty())
        return QStringLiteral("file:///");
    return QUrl::fromLocalFile(path).toString();
}
