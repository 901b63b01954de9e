#pragma once
// Settings files in the program's own "xml" format. A settings key is a path
// of names joined by "/" and becomes a chain of nested elements; its value
// becomes the text of the innermost element. Keys are written in sorted order,
// each element on its own line indented by four blanks a level:
//
//   key "curves/gamma" = "2.2"  ->  <curves>
//                                       <gamma>2.2</gamma>
//                                   </curves>
//
// A key part that is a whole number n is stored as the element
// "arrayElement_n" (an element name cannot begin with a digit) and read back
// as n; so is a part that itself begins with "arrayElement_".

#include <QSettings>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <memory>

class QIODevice;

// Reads a whole document into `map`; false when the XML is not well-formed
// (the map then holds what was read before the fault). A document without
// any element, as an empty map is written, holds no settings.
bool readXmlSettingsFile(QIODevice& device, QSettings::SettingsMap& map);

// Writes `map` as one document. False, with nothing written, when a key part
// cannot be an element name or a value holds a character XML cannot carry;
// false when the device fails.
bool writeXmlSettingsFile(QIODevice& device, const QSettings::SettingsMap& map);

// The "xml" format's id, registered on the first call (safe from any thread).
// Start-up calls it once; every tSRO_XmlFile calls it before it opens a file.
QSettings::Format tSRO_xmlSettingsFormat();

// Owns one settings object on a file in the "xml" format, which reads the
// file when the object is made. Values set through this object are written
// when it is destroyed or synced, whole, into a file beside the target that
// then replaces it: a failed write leaves the old file as it was. They never
// pass through the settings object, which would keep the values of a failed
// write in its per-process cache and write them out at the next opening of
// the same path, even one that only reads.
class tSRO_XmlFile {
public:
    explicit tSRO_XmlFile(const QString& path);
    virtual ~tSRO_XmlFile();
    tSRO_XmlFile(const tSRO_XmlFile&) = delete;
    tSRO_XmlFile& operator=(const tSRO_XmlFile&) = delete;

    void beginGroup(const QString& group);
    void endGroup();
    void setValue(const QString& key, const QVariant& value);
    QVariant value(const QString& key, const QVariant& defaultValue = QVariant()) const;

    // Drops every value, so that the next write replaces the file's content
    // instead of merging into it.
    void clear();

    // Writes the values now when any was set or cleared since the last write;
    // true when nothing was pending or the file now holds them.
    bool sync();

private:
    QString fullKey(const QString& key) const;

    QString m_path;
    std::unique_ptr<QSettings> m_settings;
    QStringList m_groups;
    QSettings::SettingsMap m_changes;
    bool m_cleared = false;
    bool m_pending = false;
};
