#include "framework/tSRO_XmlFile.h"

#include "colour/AtomicFile.h"

#include <QBuffer>
#include <QDebug>
#include <QFile>
#include <QFileDevice>
#include <QStringList>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

namespace {

const QString kArrayPrefix = QStringLiteral("arrayElement_");

bool isWholeNumber(const QString& part)
{
    int start = part.startsWith(QLatin1Char('-')) ? 1 : 0;
    if (part.size() <= start)
        return false;
    for (int i = start; i < part.size(); ++i) {
        if (part.at(i) < QLatin1Char('0') || part.at(i) > QLatin1Char('9'))
            return false;
    }
    return true;
}

// The reader takes the prefix off every name that begins with it, so a part
// that begins with it itself gets one more and reads back as it was.
QString elementName(const QString& part)
{
    return isWholeNumber(part) || part.startsWith(kArrayPrefix) ? kArrayPrefix + part : part;
}

bool isXmlBlank(QChar c)
{
    return c == QLatin1Char(' ') || c == QLatin1Char('\t') || c == QLatin1Char('\n') || c == QLatin1Char('\r');
}

bool isOnlyXmlBlanks(const QString& text)
{
    for (QChar c : text) {
        if (!isXmlBlank(c))
            return false;
    }
    return true;
}

// Characters an XML 1.0 document can carry (no control characters other than
// tab and line breaks, no lone surrogates, no U+FFFE or U+FFFF).
bool isXmlText(const QString& text)
{
    for (int i = 0; i < text.size(); ++i) {
        const ushort c = text.at(i).unicode();
        if (c < 0x20 && c != 0x09 && c != 0x0A && c != 0x0D)
            return false;
        if (c == 0xFFFE || c == 0xFFFF)
            return false;
        if (QChar::isHighSurrogate(c)) {
            if (i + 1 >= text.size() || !text.at(i + 1).isLowSurrogate())
                return false;
            ++i;
        } else if (QChar::isLowSurrogate(c)) {
            return false;
        }
    }
    return true;
}

// An element name without a namespace prefix.
bool isXmlElementName(const QString& name)
{
    if (name.isEmpty())
        return false;
    for (int i = 0; i < name.size(); ++i) {
        const QChar c = name.at(i);
        const bool ascii = c.unicode() < 0x80;
        bool ok;
        if (i == 0)
            ok = ascii ? (c.isLetter() || c == QLatin1Char('_')) : c.isLetter();
        else if (ascii)
            ok = c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('-') || c == QLatin1Char('.');
        else
            ok = c.isLetterOrNumber() || c.isMark();
        if (!ok)
            return false;
    }
    return true;
}

bool canWrite(const QSettings::SettingsMap& map)
{
    for (auto it = map.cbegin(); it != map.cend(); ++it) {
        for (const QString& part : it.key().split(QLatin1Char('/'))) {
            if (!isXmlElementName(elementName(part)))
                return false;
        }
        if (!isXmlText(it.value().toString()))
            return false;
    }
    return true;
}

// A value as character data. A reader turns every raw carriage return into a
// line feed, so each one goes out as a character reference and reads back as
// itself.
void writeValueText(QXmlStreamWriter& writer, const QString& value)
{
    int from = 0;
    for (int cr = value.indexOf(QLatin1Char('\r')); cr >= 0; cr = value.indexOf(QLatin1Char('\r'), from)) {
        writer.writeCharacters(value.mid(from, cr - from));
        writer.writeEntityReference(QStringLiteral("#13"));
        from = cr + 1;
    }
    writer.writeCharacters(value.mid(from));
}

} // namespace

bool writeXmlSettingsFile(QIODevice& device, const QSettings::SettingsMap& map)
{
    // Checked before the first byte goes out: a key that cannot be an element
    // would leave a file that no reader accepts.
    if (!canWrite(map))
        return false;

    QByteArray document;
    QBuffer buffer(&document);
    buffer.open(QIODevice::WriteOnly);
    QXmlStreamWriter writer(&buffer);
    writer.setAutoFormatting(true);
    writer.setAutoFormattingIndent(4);
    writer.writeStartDocument();

    QStringList open;
    for (auto it = map.cbegin(); it != map.cend(); ++it) {
        const QStringList parts = it.key().split(QLatin1Char('/'));
        int same = 0;
        while (same < open.size() && same < parts.size() && open.at(same) == parts.at(same))
            ++same;
        // Sorted keys never name an element that is already open below its
        // own children; were one to, it is closed and opened afresh.
        if (same == parts.size())
            --same;
        for (int k = open.size(); k > same; --k)
            writer.writeEndElement();
        for (int k = same; k < parts.size(); ++k)
            writer.writeStartElement(elementName(parts.at(k)));
        writeValueText(writer, it.value().toString());
        open = parts;
    }
    writer.writeEndDocument();
    if (writer.hasError())
        return false;

    // A file device keeps small writes in its buffer, and the settings store
    // commits its save file without asking whether emptying that buffer
    // failed (a full disk): the document goes out and is flushed here, where
    // a failure still stops the commit and leaves the old file in place.
    if (device.write(document) != document.size())
        return false;
    if (auto* file = qobject_cast<QFileDevice*>(&device)) {
        if (!file->flush() || file->error() != QFileDevice::NoError)
            return false;
    }
    return true;
}

bool readXmlSettingsFile(QIODevice& device, QSettings::SettingsMap& map)
{
    QXmlStreamReader reader(&device);
    QStringList names;
    // The text of one element may arrive in pieces (around comments, in
    // CDATA sections); the pieces between two tags make one value.
    QString text;
    const auto store = [&]() {
        if (!names.isEmpty() && !isOnlyXmlBlanks(text))
            map.insert(names.join(QLatin1Char('/')), text);
        text.clear();
    };

    bool started = false;
    bool anyElement = false;
    while (!reader.atEnd()) {
        switch (reader.readNext()) {
        case QXmlStreamReader::StartDocument:
            started = true;
            break;
        case QXmlStreamReader::StartElement: {
            anyElement = true;
            store();
            QString name = reader.qualifiedName().toString();
            if (name.startsWith(kArrayPrefix, Qt::CaseSensitive))
                name.remove(0, kArrayPrefix.size());
            names.append(name);
            break;
        }
        case QXmlStreamReader::EndElement:
            store();
            if (!names.isEmpty())
                names.removeLast();
            break;
        case QXmlStreamReader::Characters:
            text += reader.text();
            break;
        default:
            break;
        }
    }
    store();
    // A document that ends before its first element (the writer's form of an
    // empty map: the declaration alone) holds no settings; it is no fault.
    if (started && !anyElement && reader.error() == QXmlStreamReader::PrematureEndOfDocumentError)
        return true;
    return !reader.hasError();
}

QSettings::Format tSRO_xmlSettingsFormat()
{
    static const QSettings::Format format = QSettings::registerFormat(
        QStringLiteral("xml"), readXmlSettingsFile, writeXmlSettingsFile, Qt::CaseSensitive);
    return format;
}

tSRO_XmlFile::tSRO_XmlFile(const QString& path)
    : m_path(path)
    , m_settings(new QSettings(path, tSRO_xmlSettingsFormat()))
{
}

tSRO_XmlFile::~tSRO_XmlFile()
{
    sync();
}

QString tSRO_XmlFile::fullKey(const QString& key) const
{
    // The settings store's own key form: no empty names, no slash at either end.
    QStringList parts;
    for (const QString& group : m_groups)
        parts += group.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    parts += key.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    return parts.join(QLatin1Char('/'));
}

void tSRO_XmlFile::beginGroup(const QString& group)
{
    m_groups.append(group);
}

void tSRO_XmlFile::endGroup()
{
    if (!m_groups.isEmpty())
        m_groups.removeLast();
}

void tSRO_XmlFile::setValue(const QString& key, const QVariant& value)
{
    m_changes.insert(fullKey(key), value);
    m_pending = true;
}

QVariant tSRO_XmlFile::value(const QString& key, const QVariant& defaultValue) const
{
    const QString full = fullKey(key);
    const auto changed = m_changes.constFind(full);
    if (changed != m_changes.constEnd())
        return changed.value();
    if (m_cleared)
        return defaultValue;
    return m_settings->value(full, defaultValue);
}

void tSRO_XmlFile::clear()
{
    m_changes.clear();
    m_cleared = true;
    m_pending = true;
}

bool tSRO_XmlFile::sync()
{
    if (!m_pending)
        return true;
    m_pending = false;

    QSettings::SettingsMap all;
    if (!m_cleared) {
        for (const QString& key : m_settings->allKeys())
            all.insert(key, m_settings->value(key));
    }
    for (auto it = m_changes.cbegin(); it != m_changes.cend(); ++it)
        all.insert(it.key(), it.value());

    QByteArray document;
    QBuffer buffer(&document);
    buffer.open(QIODevice::WriteOnly);
    if (!writeXmlSettingsFile(buffer, all)) {
        qWarning() << "not written, a key or value cannot be stored as XML:" << m_path;
        return false;
    }
    std::string why;
    if (!writeFileAtomically(QFile::encodeName(m_path).toStdString(), document.constData(),
                             static_cast<size_t>(document.size()), &why)) {
        qWarning() << "not written:" << QString::fromStdString(why);
        return false;
    }
    return true;
}
