#pragma once
// Rewrites foreign CGATS text (other line ends, unquoted header values, other
// spellings of field names, missing counts or blocks, decimal commas) into text
// the CGATS parser accepts. Works on byte strings; never fails: what it cannot
// make sense of it comments out or leaves as it is. Its change log is the only
// record of what was changed.

#include <string>
#include <vector>

class CgatsNormalizer {
public:
    struct LogEntry {
        std::string message;
        int line = -1;
        std::vector<std::string> before;
        std::vector<std::string> after;
    };

    struct Block {
        int formatLineCount = 0;
        int dataLineCount = 0;
        std::vector<std::string> formatLines;
        std::vector<std::string> dataLines;
    };

    // Line kinds of classifyLine.
    enum LineKind {
        StructureLine = 0,
        KeywordDeclaration = 1,
        HeaderKeyword = 2,
        FieldNameLine = 3,
        OtherLine = 4,
        CmyTargetLine = 6,
        CmykTargetLine = 7
    };

    static const char* const kTokenCharacters;
    static const char* const kWhiteSpace;

    CgatsNormalizer();

    void setIdentifier(const std::string& id) { identifier_ = id; }
    void setComment(const std::string& comment) { comment_ = comment; }
    void setSpectralPrefix(const std::string& prefix) { spectralPrefix_ = prefix; }
    void setQuoteMode(bool on) { quoteMode_ = on; }
    bool quoteMode() const { return quoteMode_; }

    // Resets the document and takes the bytes up to the first NUL or `length`.
    void load(const char* text, int length);
    // The main pass; the result is also kept in the document.
    std::string run();

    const std::string& result() const { return result_; }
    const std::vector<LogEntry>& changeLog() const { return log_; }
    const std::vector<Block>& blocks() const { return blocks_; }
    const std::vector<std::string>& knownFieldNames() const { return knownNames_; }
    std::vector<std::string>& lines() { return lines_; }
    int fieldsLine() const { return fieldsLine_; }
    void setFieldsLine(int line) { fieldsLine_ = line; }

    // Byte-string tools.
    // First occurrence of `word` at or after `start` that is followed by white
    // space, a NUL byte or the end of the text; npos when there is none.
    static size_t findWord(const std::string& text, const std::string& word, size_t start = 0);
    static int replaceAll(std::string& text, const std::string& search, const std::string& replacement);
    int substitute(std::string& text, const std::string& search, const std::string& replacement);
    static std::vector<std::string> splitLines(const std::string& text);
    static int sortUnique(std::vector<std::string>& names);
    static bool isTokenChar(char c);

    // Line tools.
    std::vector<std::string> tokenizeLine(std::string& line);
    static int classifyLine(const std::string& part);
    int repairLine(int lineIndex, int kind);
    void quoteValue(std::string& part, size_t valueStart);
    int normalizeFormatLine(std::string& line, int& lineIndex);

private:
    void addLog(const std::string& message, int line = -1, std::vector<std::string> before = {},
                std::vector<std::string> after = {});
    // Insert lines and move every remembered line index at or below them.
    void insertLine(int at, const std::string& text);
    void insertLines(int at, const std::vector<std::string>& texts);
    bool isKnownName(const std::string& token) const;
    int countOnLine(int lineIndex);
    void checkCount(int& countLine, int beginLine, bool inBlock, bool missing, int counted,
                    const char* keyword);
    void linePass();
    void firstLineRule(int& h);

    std::string identifier_ = "ICCEXAM";
    std::string comment_;
    std::string spectralPrefix_ = "R_";
    bool quoteMode_ = false;
    std::vector<Block> blocks_;
    std::vector<LogEntry> log_;
    std::string result_;
    std::string source_;
    std::vector<std::string> knownNames_;
    std::vector<std::string> lines_;
    int fieldsLine_ = -1;
    // Further line indexes the pass remembers.
    int setsLine_ = -1;
    int formatBeginLine_ = -1;
    int dataBeginLine_ = -1;
};

// Runs the normaliser over `length` bytes of `text` (up to a NUL byte) and
// returns the repaired text.
std::string normalizeCgatsText(const char* text, int length);
