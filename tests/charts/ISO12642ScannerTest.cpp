#include "charts/ISO12642_QFile_Scanner.h"

#include <QBuffer>

#include <gtest/gtest.h>

#include <string>

namespace {

// Every token of the input as "code:text", up to the end.
std::string tokensOf(const QByteArray& input, int* lineAtEnd = nullptr)
{
    QByteArray text = input;
    QBuffer buffer(&text);
    buffer.open(QIODevice::ReadOnly);
    ISO12642_QFile_Scanner scanner(&buffer);
    std::string out;
    for (int guard = 0; guard < 100; ++guard) {
        const int code = scanner.nextToken();
        if (code == ISO12642_Scanner::EndOfInput)
            break;
        if (!out.empty())
            out += ' ';
        out += std::to_string(code) + ":" + scanner.tokenText();
    }
    if (lineAtEnd)
        *lineAtEnd = scanner.line();
    return out;
}

} // namespace

TEST(ISO12642Scanner, CutsBytesIntoTokens)
{
    struct Case {
        const char* name;
        QByteArray input;
        std::string tokens;
    };
    const Case cases[] = {
        {"decimal comma and point", "1,5 1.5\n", "4:1.5 4:1.5"},
        {"negative decimal", "-1.5\n", "4:-1.5"},
        {"leading point is skipped", ".5\n", "3:5"},
        {"plus sign is skipped", "+5\n", "3:5"},
        {"second point ends the number", "1.2.3\n", "4:1.2 3:3"},
        {"letters make numbers identifiers", "1e-5 3D 12A -abc\n", "1:1e-5 1:3D 1:12A 1:-abc"},
        {"lone minus", "- x\n", "3:- 1:x"},
        {"foreign characters vanish inside a word", "SAMPLE.ID a\"b c\x80" "d\n", "1:SAMPLEID 1:ab 1:cd"},
        {"quoted string across lines with a hash", "\"a\nb # c\" d\n", "2:a\nb # c 1:d"},
        {"empty quoted string", "\"\"\n", "2:"},
        {"comments run to the line end", "a # b c\nd #e\n", "1:a 1:d"},
        {"a number ends at a hash", "12#x\n3\n", "3:12 3:3"},
        {"last token without a line end", "abc", "1:abc"},
        {"last number without a line end", "12", "3:12"},
        {"a byte 0xFF acts once as a line end, the next one ends the input", "a\xff" "b c\xff" "d\n", "1:a 1:b"},
        {"after a byte 0xFF the real end ends the input at once", "a\xff" "b", "1:a"},
        {"the eight keywords",
         "IS12642 NUMBER_OF_FIELDS BEGIN_DATA_FORMAT END_DATA_FORMAT NUMBER_OF_SETS BEGIN_DATA END_DATA KEYWORD "
         "END_DATAX\n",
         "5:IS12642 6:NUMBER_OF_FIELDS 7:BEGIN_DATA_FORMAT 8:END_DATA_FORMAT 9:NUMBER_OF_SETS 10:BEGIN_DATA "
         "11:END_DATA 12:KEYWORD 1:END_DATAX"},
        {"unterminated string is dropped", "a \"bc\n", "1:a"},
        {"empty input", "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(tokensOf(c.input), c.tokens);
    }
}

TEST(ISO12642Scanner, CountsEachLineEndOnce)
{
    struct Case {
        const char* name;
        QByteArray input;
        int line;   // when the last word, ended by a blank, is read
    };
    const Case cases[] = {
        {"LF", "a\nb ", 2},
        {"CR", "a\rb ", 2},
        {"CR LF", "a\r\nb ", 2},
        {"LF CR", "a\n\rb ", 2},
        {"CR CR", "a\r\rb ", 3},
        {"LF LF", "a\n\nb ", 3},
        {"CR LF CR LF", "a\r\n\r\nb ", 3},
        {"inside a string", "\"a\r\nb\" c ", 2},
        {"inside a comment", "# x\r\n# y\rb ", 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QByteArray text = c.input;
        QBuffer buffer(&text);
        buffer.open(QIODevice::ReadOnly);
        ISO12642_QFile_Scanner scanner(&buffer);
        while (scanner.nextToken() != ISO12642_Scanner::EndOfInput && std::string(scanner.tokenText()) != "b"
               && std::string(scanner.tokenText()) != "c") {
        }
        EXPECT_EQ(scanner.line(), c.line);
    }
}
