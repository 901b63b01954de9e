#include "charts/CgatsNormalizer.h"

#include "colour/CNumbers.h"

#include <climits>
#include <cmath>
#include <cstring>

namespace {

const char* const kStandardFieldNames[] = {
    "SAMPLE_ID", "SAMPLE_NAME", "CMYK_C", "CMYK_M", "CMYK_Y", "CMYK_K", "RGB_R", "RGB_G",
    "RGB_B", "XYZ_X", "XYZ_Y", "XYZ_Z", "XYY_X", "XYY_Y", "XYY_CAPY", "LAB_L", "LAB_A",
    "LAB_B", "D_RED", "D_GREEN", "D_BLUE", "D_VIS", "D_MAJOR_FILTER", "SPECTRAL_PCT",
    "SPECTRAL_DEC", "SPECTRAL_NM_", "SPECTRAL_", "nm", "SPECTRUM_", "R_", "IRR_EV", "IRR_T",
    "IRR_DUV", "LAB_C", "LAB_H", "LAB_DE", "LAB_DE_94", "LAB_DE_CMC", "LAB_DE_2000", "MEAN_DE",
    "STDEV_X", "STDEV_Y", "STDEV_Z", "STDEV_L", "STDEV_A", "STDEV_B", "STDEV_DE", "CHI_SQD_PAR",
};

// Spellings of field names other programs use, and the comment-out of the
// date line some instruments write instead of CREATED.
const char* const kTextSubstitutions[][2] = {
    {"SampleID", "SAMPLE_ID"},
    {"Sample_ID", "SAMPLE_ID"},
    {"SampleName", "SAMPLE_NAME"},
    {"Sample_Name", "SAMPLE_NAME"},
    {"Yxy_x", "XYY_X"},
    {"Yxy_y", "XYY_Y"},
    {"Yxy_Y", "XYY_CAPY"},
    {"Lab_L", "LAB_L"},
    {"Lab_a", "LAB_A"},
    {"Lab_b", "LAB_B"},
    {"CBTD", "CBTD___"},
    {"CBPR", "CBPR___"},
    {"CBTA", "CBTA___"},
    {"CBRO", "CBRO___"},
    {"Date:", "CREATED \"\" #"},
};

const char* const kIdentifier = "IS12642";
const char* const kComment = "# hier kommt ein langer Kommentar.. \n# ... bis hier\n";

std::string beforeHash(const std::string& line)
{
    return line.substr(0, line.find('#'));
}

} // namespace

CgatsNormalizer::CgatsNormalizer()
{
    blocks_.emplace_back();
}

void CgatsNormalizer::addLog(const std::string& message, int line, std::vector<std::string> before,
                             std::vector<std::string> after)
{
    log_.push_back(LogEntry{message, line, std::move(before), std::move(after)});
}

void CgatsNormalizer::load(const char* text, int length)
{
    result_.clear();
    source_.clear();
    lines_.clear();
    log_.clear();
    blocks_.assign(1, Block());
    fieldsLine_ = setsLine_ = formatBeginLine_ = dataBeginLine_ = -1;
    knownNames_.assign(std::begin(kStandardFieldNames), std::end(kStandardFieldNames));
    if (!text || length <= 0)
        return;
    const void* nul = std::memchr(text, '\0', static_cast<size_t>(length));
    const size_t n = nul ? static_cast<size_t>(static_cast<const char*>(nul) - text) : static_cast<size_t>(length);
    source_.assign(text, n);
}

void CgatsNormalizer::insertLine(int at, const std::string& text)
{
    insertLines(at, {text});
}

void CgatsNormalizer::insertLines(int at, const std::vector<std::string>& texts)
{
    if (at < 0)
        at = 0;
    if (at > static_cast<int>(lines_.size()))
        at = static_cast<int>(lines_.size());
    lines_.insert(lines_.begin() + at, texts.begin(), texts.end());
    const int count = static_cast<int>(texts.size());
    for (int* remembered : {&fieldsLine_, &setsLine_, &formatBeginLine_, &dataBeginLine_}) {
        if (*remembered >= at)
            *remembered += count;
    }
}

std::string CgatsNormalizer::run()
{
    result_ = source_;
    if (replaceAll(result_, "\r\n", "\n") > 0)
        addLog("LF CR substituted");
    if (replaceAll(result_, "\r", "\n") > 0)
        addLog("CR substituted");
    for (const auto& s : kTextSubstitutions)
        substitute(result_, s[0], s[1]);

    lines_ = splitLines(result_);
    linePass();

    result_.clear();
    for (const auto& line : lines_) {
        result_ += line;
        result_ += '\n';
    }
    return result_;
}

// The value on a NUMBER_OF_FIELDS or NUMBER_OF_SETS line: its second token as
// a decimal number, truncated; 0 when there is none.
int CgatsNormalizer::countOnLine(int lineIndex)
{
    std::string part = beforeHash(lines_[static_cast<size_t>(lineIndex)]);
    const bool quoting = quoteMode_;
    quoteMode_ = false;
    const std::vector<std::string> tokens = tokenizeLine(part);
    quoteMode_ = quoting;
    if (tokens.size() < 2)
        return 0;
    double v = 0.0;
    parseDoublePrefix(tokens[1], v);
    if (!(v > INT_MIN && v < INT_MAX))
        return v > 0 ? INT_MAX : INT_MIN;
    return static_cast<int>(std::trunc(v));
}

// At the end of a data-format or data block: the count line must state what
// the block holds. A missing one is inserted above the block, a wrong one is
// rewritten (its comment stays). With no count line and no begun block there
// is nothing to compare with, and nothing is touched.
void CgatsNormalizer::checkCount(int& countLine, int beginLine, bool inBlock, bool missing,
                                 int counted, const char* keyword)
{
    const std::string expected = std::string(keyword) + " " + formatInteger(counted);
    if (inBlock && (missing || countLine < 0)) {
        if (beginLine >= 0) {
            insertLine(beginLine, expected);
            addLog(std::string("missing ") + keyword + " inserted", beginLine, {}, {expected});
        }
        return;
    }
    if (countLine < 0)
        return;
    std::string& line = lines_[static_cast<size_t>(countLine)];
    const int found = countOnLine(countLine);
    if (found != counted) {
        const std::string old = line;
        const size_t hash = line.find('#');
        line = expected + (hash == std::string::npos ? std::string() : line.substr(hash));
        addLog(std::string(keyword) + " is differing: found, calculated " + formatInteger(found)
                   + " <-> " + formatInteger(counted),
               countLine, {old}, {line});
    }
}

void CgatsNormalizer::linePass()
{
    bool inFormat = false;
    bool inData = false;
    bool fieldsMissing = true;
    bool setsMissing = true;
    fieldsLine_ = setsLine_ = formatBeginLine_ = dataBeginLine_ = -1;
    int fieldCount = 0;
    int dataLineCount = 0;

    for (int h = 0; h < static_cast<int>(lines_.size()); ++h) {
        const bool firstLine = h == 0;
        bool blockEnd = false;
        std::string q = beforeHash(lines_[static_cast<size_t>(h)]);

        if (findWord(q, "NUMBER_OF_FIELDS") != std::string::npos)
            fieldsLine_ = h;
        if (findWord(q, "NUMBER_OF_SETS") != std::string::npos)
            setsLine_ = h;

        if (inData && findWord(q, "END_DATA") == std::string::npos) {
            if (substitute(q, ",", ".") > 0)
                lines_[static_cast<size_t>(h)].replace(0, q.size(), q);
            if (q.find_first_of(kTokenCharacters) != std::string::npos) {
                ++dataLineCount;
                blocks_.back().dataLines.push_back(lines_[static_cast<size_t>(h)]);
                blocks_.back().dataLineCount = dataLineCount;
            }
        }

        if (inFormat && findWord(q, "END_DATA_FORMAT") == std::string::npos) {
            const std::string rest = lines_[static_cast<size_t>(h)].substr(q.size());
            fieldCount += normalizeFormatLine(q, h);
            lines_[static_cast<size_t>(h)] = q + rest;
            blocks_.back().formatLines.push_back(lines_[static_cast<size_t>(h)]);
            blocks_.back().formatLineCount = fieldCount;
        }

        if (findWord(q, "BEGIN_DATA_FORMAT") != std::string::npos) {
            Block& block = blocks_.back();
            if (block.dataLines.size() < block.formatLines.size()) {
                addLog("more field blocks than date blocks: erase", h);
                block.formatLines.clear();
            }
            inFormat = true;
            formatBeginLine_ = h;
            if (fieldsLine_ >= 0)
                fieldsMissing = false;
        }

        if (findWord(q, "END_DATA_FORMAT") != std::string::npos) {
            blocks_.back().formatLineCount = fieldCount;
            const int before = static_cast<int>(lines_.size());
            checkCount(fieldsLine_, formatBeginLine_, inFormat, fieldsMissing, fieldCount,
                       "NUMBER_OF_FIELDS");
            h += static_cast<int>(lines_.size()) - before;
            inFormat = false;
            fieldsLine_ = -1;
            fieldCount = 0;
            blockEnd = true;
        }

        if (findWord(q, "BEGIN_DATA") != std::string::npos) {
            if (inData)
                addLog("oops zwei mal BEGIN_DATA  Zeile", h);
            else
                inData = true;
            dataBeginLine_ = h;
            if (setsLine_ >= 0)
                setsMissing = false;
        }

        if (findWord(q, "END_DATA") != std::string::npos) {
            blocks_.back().dataLineCount = dataLineCount;
            const int before = static_cast<int>(lines_.size());
            checkCount(setsLine_, dataBeginLine_, inData, setsMissing, dataLineCount, "NUMBER_OF_SETS");
            h += static_cast<int>(lines_.size()) - before;
            inData = false;
            setsLine_ = -1;
            dataLineCount = 0;
            blockEnd = true;
            if (!blocks_.back().formatLines.empty() || !blocks_.back().dataLines.empty())
                blocks_.emplace_back();
            blocks_.back().formatLineCount = 0;
            blocks_.back().dataLineCount = 0;
        }

        if (firstLine) {
            firstLineRule(h);
        } else if (!inData) {
            if (!inFormat && !blockEnd) {
                const int kind = classifyLine(beforeHash(lines_[static_cast<size_t>(h)]));
                if (kind != StructureLine)
                    h += repairLine(h, kind);
            }
        } else if (!inFormat && h != dataBeginLine_) {
            std::string& line = lines_[static_cast<size_t>(h)];
            std::string part = beforeHash(line);
            const std::string rest = line.substr(part.size());
            tokenizeLine(part);
            line = part + rest;
        }
    }
}

// Line 0 must be a file identifier of 7 or 14 characters standing alone in the
// first column; anything else is commented out below a new identifier line.
void CgatsNormalizer::firstLineRule(int& h)
{
    const std::string q = beforeHash(lines_[0]);
    const size_t first = q.find_first_of(kTokenCharacters);
    size_t end = q.find_first_not_of(kTokenCharacters);
    if (end == std::string::npos)
        end = q.size();

    const bool quoting = quoteMode_;
    quoteMode_ = false;
    const size_t tokens = tokenizeLine(lines_[0]).size();
    quoteMode_ = quoting;

    const bool valid = first != std::string::npos && end > first
                       && (end - first == 7 || end - first == 14) && classifyLine(q) == OtherLine
                       && tokens <= 1;
    if (!valid) {
        repairLine(0, OtherLine);
        insertLine(0, identifier_);
        h = 1;
        addLog("header inserted", 0, {}, {identifier_});
    }
    if (!comment_.empty()) {
        insertLine(1, comment_);
        ++h;
    }
}

std::string normalizeCgatsText(const char* text, int length)
{
    CgatsNormalizer doc;
    doc.setIdentifier(kIdentifier);
    doc.setComment(kComment);
    doc.load(text, length);
    doc.setQuoteMode(true);
    doc.setSpectralPrefix("R_");
    return doc.run();
}
