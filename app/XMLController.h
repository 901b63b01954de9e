#pragma once
// Style values without the framework front: its own copy of the style file,
// with the same per-language fallbacks, for objects that need a style value
// but must not create the front (the update request). The language is the
// program's one setting "language", as everywhere.

#include <QDomDocument>
#include <QObject>
#include <QString>

class XMLController : public QObject {
    Q_OBJECT
public:
    // Reads the style file of `appDir` (the program folder when empty).
    explicit XMLController(const QString& appDir = QString(), QObject* parent = nullptr);

    QString findStyleElement(const QString& tag) const;
    QString findCustomElement(const QString& tag, const QString& fileName) const;

    QString product() const { return m_product; }
    QString language() const { return m_language; }

private:
    QString m_appDir;
    QString m_product;
    QString m_language;
    QDomDocument m_styleDocument;
};
