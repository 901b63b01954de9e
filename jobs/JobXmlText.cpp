#include "jobs/JobXmlText.h"

#include <QDebug>
#include <QDomElement>
#include <QDomNodeList>
#include <QUrl>

#include <algorithm>

namespace {

// Appends `text` to `out` without the characters XML 1.0 cannot carry;
// `escape` writes the ones that need an entity and says whether it did.
template <typename Escape>
void appendCarried(const QString& text, QString& out, Escape escape)
{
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
        if (u < 0x20 && u != '\t' && u != '\n' && u != '\r')
            continue;
        if (!escape(u, out))
            out += c;
    }
}

} // namespace

QString xmlEscaped(const QString& text)
{
    QString out;
    out.reserve(text.size() + text.size() / 8);
    appendCarried(text, out, [](ushort u, QString& to) {
        switch (u) {
        case '&': to += QLatin1String("&amp;"); return true;
        case '<': to += QLatin1String("&lt;"); return true;
        case '>': to += QLatin1String("&gt;"); return true;
        case '\r': to += QLatin1String("&#13;"); return true;
        default: return false;
        }
    });
    return out;
}

QString xmlCarriedText(const QString& text)
{
    QString out;
    out.reserve(text.size());
    appendCarried(text, out, [](ushort, QString&) { return false; });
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
    // Many values are optional (a chart's corners, its pages, a job's
    // multiplicity): an absent tag reads as empty and is no error.
    if (found.isEmpty())
        return QString();
    if (found.size() > 1) {
        qDebug().noquote() << "k4_Job::checkAndReadTagToText" << QLatin1Char('"') + tag + QLatin1Char('"')
                           << "tag is defined multiple times ERROR";
        return QString();
    }
    const QDomElement e = found.at(0).toElement();
    if (attribute)
        *attribute = e.attribute(*attribute);
    // A parser drops a text of XML white space alone (layout between tags)
    // but keeps one in a CDATA section, which writing would not: such a text
    // reads as none either way.
    const QString text = xmlCarriedText(e.text());
    const bool blank = std::all_of(text.begin(), text.end(), [](QChar c) {
        return c == QLatin1Char(' ') || c == QLatin1Char('\t') || c == QLatin1Char('\n') || c == QLatin1Char('\r');
    });
    return blank ? QString() : text;
}

QString localFileUrlText(const QString& path)
{
    if (path.isEmpty())
        return QStringLiteral("file:///");
    return QUrl::fromLocalFile(path).toString();
}
