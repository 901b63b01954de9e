// The "xml" settings format: a document read into a map; a map with one top
// element is written and must read back unchanged.
#include "FuzzSupport.h"

#include "framework/tSRO_XmlFile.h"

#include <QBuffer>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    QByteArray input = fuzz::bytes(data, size);
    QBuffer in(&input);
    in.open(QIODevice::ReadOnly);
    QSettings::SettingsMap map;
    // What was read before a fault is kept, and must survive a round trip too.
    readXmlSettingsFile(in, map);

    // Two top-level names make two root elements, which no XML reader takes.
    QString root;
    for (auto it = map.cbegin(); it != map.cend(); ++it) {
        const QString top = it.key().section(QLatin1Char('/'), 0, 0);
        if (!root.isNull() && top != root)
            return 0;
        root = top;
    }
    QByteArray written;
    QBuffer out(&written);
    out.open(QIODevice::WriteOnly);
    if (!writeXmlSettingsFile(out, map))
        return 0;
    out.close();
    out.open(QIODevice::ReadOnly);
    QSettings::SettingsMap again;
    fuzz::require(readXmlSettingsFile(out, again), "a written document does not read back");
    fuzz::require(again == map, "a written document reads back differently");
    return 0;
}
