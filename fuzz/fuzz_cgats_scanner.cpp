// The CGATS tokenizer over a device, token by token to the end.
#include "FuzzSupport.h"

#include "charts/ISO12642_QFile_Scanner.h"

#include <QBuffer>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    QByteArray input = fuzz::bytes(data, size);
    QBuffer buffer(&input);
    buffer.open(QIODevice::ReadOnly);
    ISO12642_QFile_Scanner scanner(&buffer);
    // Every token takes at least one byte, and the end is reported once the
    // input is used up; more tokens than bytes would mean the scanner loops.
    size_t tokens = 0;
    while (scanner.nextToken() != ISO12642_Scanner::EndOfInput) {
        fuzz::require(++tokens <= size + 2, "more tokens than bytes");
        fuzz::require(scanner.tokenText() != nullptr, "a token without text");
    }
    return 0;
}
