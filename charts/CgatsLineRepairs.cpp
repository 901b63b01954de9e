// Line-level tools of the CGATS normaliser: byte-string helpers, its tokenizer,
// the classification of header lines and the repair of each kind.

#include "charts/CgatsNormalizer.h"

#include "colour/CNumbers.h"

#include <algorithm>
#include <cstring>

const char* const CgatsNormalizer::kTokenCharacters =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz_|/-+=()[]{}<>&?!:;,.0123456789";
const char* const CgatsNormalizer::kWhiteSpace = " \t\n\v\f\r";

namespace {

bool isWhiteSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

bool contains(const std::string& text, const char* part)
{
    return text.find(part) != std::string::npos;
}

bool containsAny(const std::string& text, std::initializer_list<const char*> parts)
{
    for (const char* p : parts) {
        if (contains(text, p))
            return true;
    }
    return false;
}

} // namespace

bool CgatsNormalizer::isTokenChar(char c)
{
    return c != '\0' && std::strchr(kTokenCharacters, c) != nullptr;
}

size_t CgatsNormalizer::findWord(const std::string& text, const std::string& word, size_t start)
{
    if (word.empty())
        return std::string::npos;
    for (size_t pos = text.find(word, start); pos != std::string::npos; pos = text.find(word, pos + 1)) {
        const size_t after = pos + word.size();
        if (after == text.size() || text[after] == '\0' || isWhiteSpace(text[after]))
            return pos;
    }
    return std::string::npos;
}

int CgatsNormalizer::replaceAll(std::string& text, const std::string& search, const std::string& replacement)
{
    if (search.empty())
        return 0;
    size_t pos = text.find(search);
    if (pos == std::string::npos)
        return 0;
    std::string out;
    out.reserve(text.size());
    size_t from = 0;
    int count = 0;
    while (pos != std::string::npos) {
        out.append(text, from, pos - from);
        out += replacement;
        from = pos + search.size();
        ++count;
        pos = text.find(search, from);
    }
    out.append(text, from, std::string::npos);
    text.swap(out);
    return count;
}

int CgatsNormalizer::substitute(std::string& text, const std::string& search, const std::string& replacement)
{
    const int count = replaceAll(text, search, replacement);
    if (count != 0) {
        addLog("Substitution: searchword, x-times, substitute \"" + search + "\", " + formatInteger(count)
               + ", \"" + replacement + "\"");
    }
    return count;
}

std::vector<std::string> CgatsNormalizer::splitLines(const std::string& text)
{
    std::vector<std::string> lines;
    const size_t end = std::min(text.find('\0'), text.size());
    size_t from = 0;
    while (from < end) {
        const size_t lf = text.find('\n', from);
        if (lf == std::string::npos || lf >= end)
            break;
        lines.push_back(text.substr(from, lf - from));
        from = lf + 1;
    }
    if (from < end)
        lines.push_back(text.substr(from, end - from));
    return lines;
}

int CgatsNormalizer::sortUnique(std::vector<std::string>& names)
{
    std::sort(names.begin(), names.end());
    const auto last = std::unique(names.begin(), names.end());
    const int removed = static_cast<int>(names.end() - last);
    names.erase(last, names.end());
    return removed;
}

std::vector<std::string> CgatsNormalizer::tokenizeLine(std::string& line)
{
    substitute(line, ",", ".");
    std::vector<std::string> tokens;
    size_t m = 0;
    for (;;) {
        const size_t s = line.find_first_of(kTokenCharacters, m);
        if (s == std::string::npos)
            break;

        // One opening quote before the token (blanks after it or not) quotes
        // it; a closed pair of quotes right before it does not.
        bool quoted = false;
        const size_t quote = static_cast<size_t>(
            std::find(line.begin() + static_cast<std::ptrdiff_t>(m), line.begin() + static_cast<std::ptrdiff_t>(s), '"')
            - line.begin());
        if (quote < s) {
            bool mark = false;
            for (size_t j = quote; j < s; ++j)
                mark = line[j] != '"' || !mark;
            quoted = mark;
        }

        if (quoted) {
            const size_t close = line.find('"', s);
            if (close == std::string::npos) {
                tokens.push_back(line.substr(s));
                m = line.size();
            } else {
                tokens.push_back(line.substr(s, close - s));
                m = close + 1;
            }
            continue;
        }

        size_t e = line.find_first_of(kWhiteSpace, s);
        if (e == std::string::npos)
            e = line.size();
        tokens.push_back(line.substr(s, e - s));
        if (quoteMode_) {
            line.insert(s, 1, '"');
            line.insert(e + 1, 1, '"');
            m = e + 2;
        } else {
            m = e;
        }
    }
    return tokens;
}

int CgatsNormalizer::classifyLine(const std::string& part)
{
    if (contains(part, "KEYWORD"))
        return KeywordDeclaration;
    if (containsAny(part, {"SAMPLE_ID", "SAMPLE_NAME"}))
        return FieldNameLine;
    if (containsAny(part, {"ORIGINATOR", "DESCRIPTOR", "FILE_DESCRIPTOR", "CREATED", "MANUFACTURER",
                           "PROD_DATE", "SERIAL", "MATERIAL", "INSTRUMENTATION", "MEASUREMENT_SOURCE",
                           "PRINT_CONDITIONS", "CONTROL_REFERENCE_FILE_NAME",
                           "CERTIFY_REFERENCE_FILE_NAME", "GAIN_REFERENCE_FILE_NAME"}))
        return HeaderKeyword;
    if (containsAny(part, {"NUMBER_OF_FIELDS", "BEGIN_DATA_FORMAT", "END_DATA_FORMAT", "NUMBER_OF_SETS",
                           "BEGIN_DATA", "END_DATA"}))
        return StructureLine;
    if (contains(part, "GRAY_BALANCE"))
        return OtherLine;
    if (containsAny(part, {"CMY Target", "CMY Daily Target"}))
        return CmyTargetLine;
    if (contains(part, "CMYK Target"))
        return CmykTargetLine;
    return OtherLine;
}

void CgatsNormalizer::quoteValue(std::string& q, size_t start)
{
    if (q.find_first_of(kTokenCharacters) == std::string::npos)
        return;
    substitute(q, "\"\"", "\"");
    // Positions are taken after the doubled quotes are gone.
    size_t last = q.find_last_of(kTokenCharacters);
    if (last == std::string::npos)
        return;
    const size_t lastQuote = q.rfind('"');
    if (lastQuote != std::string::npos && lastQuote > last)
        last = lastQuote;

    if (start <= last) {
        bool inside = false;
        for (size_t j = start; j <= last; ++j) {
            if (q[j] == '"') {
                inside = !inside;
            } else if (!inside && isTokenChar(q[j])) {
                q.insert(j, 1, '"');
                ++j;
                ++last;
                inside = true;
            }
        }
        if (inside)
            q.insert(last + 1, 1, '"');
    }

    bool hasValue = false;
    for (size_t j = start; j <= last && j < q.size(); ++j) {
        if (q[j] == '"' || isTokenChar(q[j]))
            hasValue = true;
    }
    if (!hasValue)
        q += "\"\"";
}

bool CgatsNormalizer::isKnownName(const std::string& token) const
{
    for (const auto& name : knownNames_) {
        if (token.find(name) != std::string::npos)
            return true;
    }
    return false;
}

int CgatsNormalizer::normalizeFormatLine(std::string& line, int& lineIndex)
{
    const bool quoting = quoteMode_;
    quoteMode_ = false;
    sortUnique(knownNames_);

    for (const char* prefix : {"nm_", "nm", "SPECTRUM_", "SPECTRAL_NM_", "SPECTRAL_NM", "SPECTRAL_", "NM_"}) {
        if (spectralPrefix_ != prefix)
            substitute(line, prefix, spectralPrefix_);
    }
    if (spectralPrefix_ != "R_")
        substitute(line, "R_", spectralPrefix_);

    // Each undeclared name gets a KEYWORD line at the field count line (which
    // moves down with it, so they keep their order), else at line 1 (where
    // each new one lands above the one before). All go in at once.
    const bool atFieldsLine = fieldsLine_ > 0;
    const int at = atFieldsLine ? fieldsLine_ : 1;
    std::vector<std::string> declarations;
    for (const auto& token : tokenizeLine(line)) {
        if (isKnownName(token))
            continue;
        declarations.push_back("KEYWORD \"" + token + "\"");
        addLog("new key word added " + token, lineIndex >= at ? lineIndex + static_cast<int>(declarations.size())
                                                               : lineIndex,
               {}, {declarations.back()});
    }
    if (!atFieldsLine)
        std::reverse(declarations.begin(), declarations.end());
    if (!declarations.empty()) {
        insertLines(at, declarations);
        if (lineIndex >= at)
            lineIndex += static_cast<int>(declarations.size());
    }

    const int fields = static_cast<int>(tokenizeLine(line).size());
    quoteMode_ = quoting;
    return fields;
}

int CgatsNormalizer::repairLine(int lineIndex, int kind)
{
    if (lineIndex < 0 || lineIndex >= static_cast<int>(lines_.size()))
        return 0;
    std::string& line = lines_[static_cast<size_t>(lineIndex)];

    switch (kind) {
    case KeywordDeclaration: {
        repairLine(lineIndex, HeaderKeyword);
        const std::string& repaired = lines_[static_cast<size_t>(lineIndex)];
        const size_t open = repaired.find('"');
        const size_t close = repaired.rfind('"');
        const std::string name =
            open != std::string::npos && close > open ? repaired.substr(open + 1, close - open - 1) : std::string();
        if (!isKnownName(name)) {
            knownNames_.insert(knownNames_.begin(), name);
            addLog("new key word found: " + name, lineIndex, {repaired});
        }
        return 0;
    }
    case HeaderKeyword: {
        std::string q = line.substr(0, line.find('#'));
        const std::string rest = line.substr(q.size());
        const size_t first = q.find_first_of(kTokenCharacters);
        size_t start = first == std::string::npos ? std::string::npos : q.find_first_of(kWhiteSpace, first);
        if (start == std::string::npos) {
            // The keyword ends the line: it gets an empty value.
            q += ' ';
            start = q.size() - 1;
        }
        quoteValue(q, start);
        line = q + rest;
        return 0;
    }
    case FieldNameLine: {
        addLog("DATA_FORMAT block inserted", lineIndex, {line});
        // Single-letter channel names of some instruments.
        replaceAll(line, "\tC\t", "\tCMYK_C\t");
        replaceAll(line, "\tM\t", "\tCMYK_M\t");
        replaceAll(line, "\tY", "\tCMYK_Y");
        replaceAll(line, "\tO", "\tRGB_R");
        replaceAll(line, "\tG", "\tRGB_G");
        replaceAll(line, "\tB", "\tD_BLUE");
        replaceAll(line, "\tK", "\tCMYK_K");
        std::string names = line;
        int at = lineIndex;
        const int fields = normalizeFormatLine(names, at);
        const int declared = at - lineIndex;
        lines_[static_cast<size_t>(at)] = names;
        insertLine(at, "NUMBER_OF_FIELDS " + formatInteger(fields));
        insertLine(at + 1, "BEGIN_DATA_FORMAT");
        insertLine(at + 3, "END_DATA_FORMAT");
        return declared + 3;
    }
    default:
        if (!line.empty() && line[0] != '#')
            line.insert(0, "# ");
        return 0;
    }
}
