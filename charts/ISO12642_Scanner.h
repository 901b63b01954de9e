#pragma once
// Tokenizer of CGATS / ISO 12642 text. Works on single bytes from an abstract
// source; the byte 0xFF marks the end of the input. Character classes are the
// ASCII ones, whatever locale the process runs in.

class ISO12642_Scanner {
public:
    enum Token {
        EndOfInput = 0,
        Identifier = 1,
        QuotedString = 2,
        Integer = 3,
        Decimal = 4,
        FileIdentifier = 5,   // "IS12642"
        NumberOfFields = 6,
        BeginDataFormat = 7,
        EndDataFormat = 8,
        NumberOfSets = 9,
        BeginData = 10,
        EndData = 11,
        Keyword = 12
    };

    virtual ~ISO12642_Scanner();

    // The next byte of the input; 0xFF ends it.
    virtual char getChar() = 0;
    virtual void appendChar(char c) = 0;
    virtual void clearToken() = 0;
    // The text of the last token, NUL-terminated; null when the source keeps none.
    virtual const char* tokenText() const = 0;

    int nextToken();
    static bool isIdentifierChar(int c);
    static int keywordCode(const char* text);
    int line() const { return line_; }
    // The line the last token began on.
    int tokenLine() const { return tokenLine_; }

private:
    int takeChar();
    void countLine(int c);

    int pushedBack_ = -1;
    unsigned char lineEndState_ = 0;   // 0 none, 1 after CR, 2 after LF
    int line_ = 1;
    int tokenLine_ = 1;
};
