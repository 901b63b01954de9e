#pragma once
// Parsing a CGATS text in memory with the device scanner, for the tests.

#include "charts/ISO12642_QFile_Scanner.h"
#include "charts/TessaroFile_Parser.h"

#include <QBuffer>
#include <QByteArray>
#include <QtGlobal>

#include <ostream>
#include <string>

// Readable failures for texts.
inline void PrintTo(const QString& s, std::ostream* os)
{
    *os << '"' << s.toStdString() << '"';
}

template <class Parser = TessaroFile_Parser>
struct ParsedCgats {
    QByteArray text;
    QBuffer buffer;
    ISO12642_QFile_Scanner scanner;
    Parser parser;
    int rc = -1;

    explicit ParsedCgats(const QByteArray& input)
        : text(input), buffer(&text), scanner(&buffer), parser(&scanner)
    {
        buffer.open(QIODevice::ReadOnly);
        rc = parser.parse();
    }
    QString messages() const { return parser.errorText(); }
};

inline QByteArray toBytes(const std::string& s)
{
    return QByteArray(s.data(), static_cast<int>(s.size()));
}

// Keeps the parsers' diagnostic lines out of the test output for one scope.
class QuietDebugLog {
public:
    QuietDebugLog() : previous_(qInstallMessageHandler(&QuietDebugLog::drop)) {}
    ~QuietDebugLog() { qInstallMessageHandler(previous_); }
    QuietDebugLog(const QuietDebugLog&) = delete;
    QuietDebugLog& operator=(const QuietDebugLog&) = delete;

private:
    static void drop(QtMsgType, const QMessageLogContext&, const QString&) {}
    QtMessageHandler previous_;
};
