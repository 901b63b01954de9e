/*
 * Cuts the bytes of the source into tokens with a small state machine. nextToken clears the token
 * text, pulls bytes through takeChar, which also counts lines, and collects the text through
 * appendChar; once a word is complete, keywordCode tells the structural keywords from plain
 * identifiers. A byte that ends one token is kept in pushedBack_ and opens the next call, so calls
 * depend on each other and run in input order. tokenText belongs to the last token until the next
 * call clears it.
 */
#include "charts/ISO12642_Scanner.h"

#include <cstring>

namespace {

// takeChar widens each byte through unsigned char, so the end mark compares as 255 even where char
// is signed.
constexpr int kEnd = 0xFF;

bool isDigit(int c) { return c >= '0' && c <= '9'; }
bool isLetter(int c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
bool isBlankOrLineEnd(int c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

struct KeywordEntry {
    const char* word;
    int code;
};

constexpr KeywordEntry kKeywords[] = {
    {"IS12642", ISO12642_Scanner::FileIdentifier},
    {"NUMBER_OF_FIELDS", ISO12642_Scanner::NumberOfFields},
    {"BEGIN_DATA_FORMAT", ISO12642_Scanner::BeginDataFormat},
    {"END_DATA_FORMAT", ISO12642_Scanner::EndDataFormat},
    {"NUMBER_OF_SETS", ISO12642_Scanner::NumberOfSets},
    {"BEGIN_DATA", ISO12642_Scanner::BeginData},
    {"END_DATA", ISO12642_Scanner::EndData},
    {"KEYWORD", ISO12642_Scanner::Keyword},
};

} // namespace

ISO12642_Scanner::~ISO12642_Scanner() = default;

bool ISO12642_Scanner::isIdentifierChar(int c)
{
    return isLetter(c) || isDigit(c) || c == '$' || c == '%' || c == '-' || c == ':' || c == '_';
}

// The match is exact and case-sensitive. Only finished identifiers are looked up, so a quoted
// "BEGIN_DATA" stays a QuotedString.
int ISO12642_Scanner::keywordCode(const char* text)
{
    if (!text)
        return Identifier;
    for (const auto& k : kKeywords) {
        if (std::strcmp(k.word, text) == 0)
            return k.code;
    }
    return Identifier;
}

// A CR, an LF, CR LF and LF CR each end one line; CR CR and LF LF end two.
void ISO12642_Scanner::countLine(int c)
{
    // For CR LF the CR counts and moves to state 1, then the LF only returns to state 0: one line.
    // For CR CR the second CR counts too and the state stays 1.
    switch (lineEndState_) {
    case 0:
        if (c == '\r') {
            ++line_;
            lineEndState_ = 1;
        } else if (c == '\n') {
            ++line_;
            lineEndState_ = 2;
        }
        break;
    case 1:
        if (c == '\r')
            ++line_;
        else
            lineEndState_ = 0;
        break;
    default:
        if (c == '\n')
            ++line_;
        else
            lineEndState_ = 0;
        break;
    }
}

// A character given back was counted when it was first read.
int ISO12642_Scanner::takeChar()
{
    if (pushedBack_ >= 0) {
        const int c = pushedBack_;
        pushedBack_ = -1;
        return c;
    }
    const int c = static_cast<unsigned char>(getChar());
    if (c != kEnd)
        countLine(c);
    return c;
}

// Returns at the first complete token. The end of the input wins in every state, so an unclosed
// string or a word cut off by the end comes back as EndOfInput.
int ISO12642_Scanner::nextToken()
{
    enum State { Start, InString, InComment, InSign, InInteger, InDecimal, InIdentifier };
    State state = Start;
    clearToken();

    // Ends a number, a sign or an identifier: the character is read again by
    // the next call, except bytes of 0x80 and above after a number or sign.
    const auto finish = [this](int c, int code, bool keepHighBytes) {
        if (c < 0x80 || keepHighBytes)
            pushedBack_ = c;
        return code;
    };

    for (;;) {
        const int c = takeChar();
        if (c == kEnd)
            return EndOfInput;
        const char ch = static_cast<char>(c);
        switch (state) {
        case Start:
            // line_ may already be past the token when it is returned, as the line end behind a
            // word is counted on reading. The starting line is therefore noted here, at the first
            // character.
            if (!isBlankOrLineEnd(c) && c != '#')
                tokenLine_ = line_;
            if (c == '"') {
                state = InString;
            } else if (c == '#') {
                state = InComment;
            } else if (isBlankOrLineEnd(c)) {
                // skipped
            } else if (isDigit(c)) {
                appendChar(ch);
                state = InInteger;
            } else if (c == '-') {
                // A minus is an identifier character as well, so it must be tested before that
                // class, or "-5" would become an identifier.
                appendChar(ch);
                state = InSign;
            } else if (isIdentifierChar(c)) {
                appendChar(ch);
                state = InIdentifier;
            }
            break;
        case InString:
            // The quotes stay out of the text. Line ends and '#' inside the string are kept as
            // ordinary characters.
            if (c == '"')
                return QuotedString;
            appendChar(ch);
            break;
        case InComment:
            if (c == '\r' || c == '\n') {
                clearToken();
                state = Start;
            }
            break;
        case InSign:
            if (isDigit(c)) {
                appendChar(ch);
                state = InInteger;
            } else if (isIdentifierChar(c)) {
                appendChar(ch);
                state = InIdentifier;
            } else {
                // A lone minus is reported as Integer with the text "-".
                return finish(c, Integer, false);
            }
            break;
        case InInteger:
            if (c == '.' || c == ',') {
                // A decimal comma is stored as a point: "1,5" gives Decimal with the text "1.5".
                appendChar('.');
                state = InDecimal;
            } else if (isDigit(c)) {
                appendChar(ch);
            } else if (isIdentifierChar(c)) {
                appendChar(ch);
                state = InIdentifier;
            } else {
                return finish(c, Integer, false);
            }
            break;
        case InDecimal:
            if (isDigit(c)) {
                appendChar(ch);
            } else if (isIdentifierChar(c)) {
                // A letter turns the number into an identifier, with the text so far kept:
                // "1.5e-3" comes back whole as an Identifier.
                appendChar(ch);
                state = InIdentifier;
            } else {
                return finish(c, Decimal, false);
            }
            break;
        case InIdentifier:
            if (isBlankOrLineEnd(c) || c == '#')
                return finish(c, keywordCode(tokenText()), true);
            if (isIdentifierChar(c))
                appendChar(ch);
            // any other character is dropped and the word goes on
            break;
        }
    }
}
