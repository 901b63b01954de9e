// The base CGATS parser, then the walk every caller makes over the table it
// reports: each set, each field.
#include "CgatsTableWalk.h"

#include "charts/ISO12642_Parser.h"
#include "charts/ISO12642_QFile_Scanner.h"

#include <QBuffer>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    QByteArray input = fuzz::bytes(data, size);
    QBuffer buffer(&input);
    buffer.open(QIODevice::ReadOnly);
    ISO12642_QFile_Scanner scanner(&buffer);
    ISO12642_Parser parser(&scanner);
    if (parser.parse() != 0)
        return 0;
    fuzz::walkAcceptedTable(parser, size);
    return 0;
}
