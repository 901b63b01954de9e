#include "charts/ISO12642_QFile_Scanner.h"

#include <QIODevice>

ISO12642_QFile_Scanner::ISO12642_QFile_Scanner(QIODevice* device)
    : device_(device)
{
}

ISO12642_QFile_Scanner::~ISO12642_QFile_Scanner() = default;

// The first end (no byte, or a 0xFF byte) reads as one line feed; every later
// one ends the input.
char ISO12642_QFile_Scanner::getChar()
{
    char c = 0;
    if (device_ && device_->getChar(&c) && static_cast<unsigned char>(c) != 0xFF)
        return c;
    if (!ended_) {
        ended_ = true;
        return '\n';
    }
    return static_cast<char>(0xFF);
}

void ISO12642_QFile_Scanner::appendChar(char c)
{
    token_.append(c);
}

void ISO12642_QFile_Scanner::clearToken()
{
    token_ = QByteArray("");
}

const char* ISO12642_QFile_Scanner::tokenText() const
{
    return token_.constData();
}
