// The normaliser of foreign CGATS text and its line repairs; what it hands on
// must then parse without harm.
#include "CgatsTableWalk.h"

#include "charts/CgatsNormalizer.h"
#include "charts/ISO12642_QFile_Scanner.h"
#include "charts/TessaroFile_Parser.h"

#include <QBuffer>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string text = normalizeCgatsText(reinterpret_cast<const char*>(data), int(size));
    QByteArray normalized(text.data(), int(text.size()));
    QBuffer buffer(&normalized);
    buffer.open(QIODevice::ReadOnly);
    ISO12642_QFile_Scanner scanner(&buffer);
    TessaroFile_Parser parser(&scanner);
    if (parser.parse() == 0)
        fuzz::walkAcceptedTable(parser, size_t(normalized.size()));
    return 0;
}
