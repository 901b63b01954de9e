// The CGATS dialect of chart definitions, reference data and illuminants:
// linearization and spectrum blocks, relative patch positions.
#include "CgatsTableWalk.h"

#include "charts/ISO12642_QFile_Scanner.h"
#include "charts/TessaroFile_Parser.h"

#include <QBuffer>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    QByteArray input = fuzz::bytes(data, size);
    QBuffer buffer(&input);
    buffer.open(QIODevice::ReadOnly);
    ISO12642_QFile_Scanner scanner(&buffer);
    TessaroFile_Parser parser(&scanner);
    const int rc = parser.parse();
    for (int channel = 0; channel < 4; ++channel)
        if (parser.hasLinearization(channel))
            for (int i = 0; i < TessaroFile_Parser::kLinearizationValues; ++i)
                parser.linearization(channel, i);
    if (rc != 0)
        return 0;
    fuzz::walkAcceptedTable(parser, size);
    return 0;
}
