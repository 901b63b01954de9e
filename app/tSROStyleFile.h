#pragma once
// The product description file "style.xml" and its per-language fallback files.
//
// Each file is an XML document whose root element holds one child element per
// key; a key's value is the text of the first child of that tag name whose
// text is not empty. A key the style file leaves empty is looked up in
// Resources/<product>_<language>.xml, then in Resources/<product>_en.xml.
// Missing, unreadable or broken files give empty values; only the debug log
// tells why.

#include <QDomDocument>
#include <QString>

namespace tSROStyleFile {

// The style file of the program folder `appDir`: <appDir>/Resources/style.xml,
// else <appDir>/style.xml. An empty document when neither opens or the one
// found does not parse.
QDomDocument readStyleDocument(const QString& appDir);

// The text of the first child of the root element named `tag` (case-sensitive)
// whose text is not empty; "" when there is none.
QString elementText(const QDomDocument& document, const QString& tag);

// `tag` of the XML file `fileName`: a bare file name is looked up in
// <appDir>/Resources/, anything with a folder is used as the path it names.
QString findCustomElement(const QString& appDir, const QString& tag, const QString& fileName);

// `tag` of the style document, else of the product's fallback file in
// `language`, else of its English one.
QString findStyleElement(const QDomDocument& style, const QString& appDir, const QString& product,
                         const QString& language, const QString& tag);

} // namespace tSROStyleFile
