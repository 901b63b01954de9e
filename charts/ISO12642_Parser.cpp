/*
 * Reads a text file of header keywords and tables into keyword texts, column names and rows of
 * cells kept as text. parse() runs one token ahead: it takes a word, steps to what follows and
 * acts on the pair. The format block fixes which column a name stands for and has to come before
 * the data block. readDataFormat() and readData() start on the first token inside their block and
 * stop on its closing token, which parse() then steps over. Messages gather in one text, while a
 * result of -1 is what ends the reading.
 */
#include "charts/ISO12642_Parser.h"

#include "charts/ISO12642_Scanner.h"
#include "colour/CNumbers.h"

#include <QCoreApplication>
#include <QDebug>

#include <algorithm>

namespace {

using Scanner = ISO12642_Scanner;

enum KeywordKind { QuotedKind = 1, IntegerKind = 2 };

const char* const kHeaderKeywords[] = {
    "FILE_DESCRIPTOR", "ORIGINATOR", "DESCRIPTOR", "CREATED", "INSTRUMENTATION",
    "MEASUREMENT_SOURCE", "PRINT_CONDITIONS", "CONTROL_REFERENCE_FILE_NAME",
    "CERTIFY_REFERENCE_FILE_NAME", "GAIN_REFERENCE_FILE_NAME", "FILTER_STATUS",
    "MANUFACTURER", "PROD_DATE", "SERIAL", "MATERIAL", "NUMBER_OF_FIELDS", "NUMBER_OF_SETS",
};

// A starting set, not a filter: readDataFormat() adds names it does not find here.
const char* const kKnownFieldNames[] = {
    "SAMPLE_ID", "STRING", "CMYK_C", "CMYK_M", "CMYK_Y", "CMYK_K", "D_RED", "D_GREEN", "D_BLUE",
    "D_VIS", "GAIN_C", "GAIN_M", "GAIN_Y", "GAIN_K", "SPECTRAL_NM", "SPECTRAL_PCT", "XYZ_X",
    "XYZ_Y", "XYZ_Z", "XYY_X", "XYY_Y", "XYY_PY", "LAB_L", "LAB_A", "LAB_B", "LAB_C", "LAB_H",
    "LAB_DE", "STDEV_X", "STDEV_Y", "STDEV_Z", "STDEV_L", "STDEV_A", "STDEV_B", "STDEV_DE",
};

// Rows are created ahead of the values only up to this many cells; past it
// they grow as values arrive, so a stated count alone cannot claim memory.
constexpr qint64 kMaxPreallocatedCells = 1 << 20;

const char* valueFailure(int token)
{
    switch (token) {
    case Scanner::Identifier: return "addSymbolValue failed";
    case Scanner::QuotedString: return "addStringValue failed";
    case Scanner::Integer: return "addIntegerValue failed";
    default: return "addFloatValue failed";
    }
}

} // namespace

ISO12642_Parser::ISO12642_Parser(ISO12642_Scanner* scanner)
    : scanner_(scanner)
{
    for (const char* k : kHeaderKeywords) {
        const QString name = QString::fromLatin1(k);
        keywordKinds_.insert(name, QuotedKind);
        keywordNames_.append(name);
    }
    for (const char* f : kKnownFieldNames) {
        knownFieldNames_.append(QString::fromLatin1(f));
        knownFieldSet_.insert(knownFieldNames_.last());
    }
}

ISO12642_Parser::~ISO12642_Parser() = default;

int ISO12642_Parser::advance()
{
    token_ = scanner_->nextToken();
    const char* t = scanner_->tokenText();
    text_ = t ? QString::fromLatin1(t) : QString();
    return token_;
}

int ISO12642_Parser::lineNumber() const
{
    return scanner_->line();
}

// Makes a name known without giving it a place in the rows; setColumnIndex() does that. A name
// added twice is listed twice by columnNames().
bool ISO12642_Parser::addColumnName(const QString& name, bool extra)
{
    knownFieldNames_.append(name);
    knownFieldSet_.insert(name);
    if (extra)
        extraColumns_.append(name);
    return true;
}

QStringList ISO12642_Parser::columnNames() const
{
    return knownFieldNames_;
}

// A name set twice keeps the later column.
bool ISO12642_Parser::setColumnIndex(int column, const QString& name)
{
    if (!knownFieldSet_.contains(name))
        return false;
    columnIndex_.insert(name, column);
    return true;
}

// An unknown name gives -1, which setValue() and value() refuse as a column.
int ISO12642_Parser::columnIndex(const QString& name) const
{
    return columnIndex_.value(name, -1);
}

QStringList ISO12642_Parser::columnsInOrder() const
{
    QStringList ordered;
    for (int i = 0; i < columnIndex_.size(); ++i)
        ordered.append(QString(""));
    for (auto it = columnIndex_.cbegin(); it != columnIndex_.cend(); ++it) {
        if (it.value() >= 0 && it.value() < ordered.size())
            ordered[it.value()] = it.key();
    }
    return ordered;
}

// Only ever grows, and gives new rows the field count known at this moment; rows that exist keep
// their width. The field count therefore has to be set first.
void ISO12642_Parser::setRowCount(int n)
{
    if (n <= static_cast<int>(rows_.size()))
        return;
    const size_t width = numberOfFields_ > 0 ? static_cast<size_t>(numberOfFields_) : 0;
    rows_.resize(static_cast<size_t>(n), std::vector<QString>(width));
}

bool ISO12642_Parser::setValue(int row, int column, const QString& text)
{
    if (row < 0 || column < 0)
        return false;
    // Adds 99 spare rows past the one needed, so that values arriving in order do not resize each
    // time: row 0 makes 100 rows, row 100 makes 200. The rows held can thus outnumber the sets.
    if (row >= static_cast<int>(rows_.size()))
        setRowCount(row + 100);
    auto& cells = rows_[static_cast<size_t>(row)];
    if (column < static_cast<int>(cells.size())) {
        cells[static_cast<size_t>(column)] = text;
        return true;
    }
    qDebug("illegal col %d (row %d)!", column, row);
    return false;
}

bool ISO12642_Parser::setNamedValue(int row, const QString& name, const QString& text)
{
    return setValue(row, columnIndex(name), text);
}

// A cell outside the table and one never filled both read as a null string.
QString ISO12642_Parser::value(int row, int column) const
{
    if (row < 0 || column < 0 || row >= static_cast<int>(rows_.size()))
        return QString();
    const auto& cells = rows_[static_cast<size_t>(row)];
    if (column >= static_cast<int>(cells.size()))
        return QString();
    return cells[static_cast<size_t>(column)];
}

QString ISO12642_Parser::namedValue(int row, const QString& name) const
{
    return value(row, columnIndex(name));
}

bool ISO12642_Parser::setNumberOfFields(int n)
{
    numberOfFields_ = n;
    return true;
}

bool ISO12642_Parser::setNumberOfSets(int n)
{
    numberOfSets_ = n;
    return true;
}

bool ISO12642_Parser::setKeywordValue(const QString& name, const QString& text)
{
    // A keyword read twice keeps both texts run together; an empty text still
    // marks the keyword as present.
    const QString old = keywordValues_.value(name);
    // Tests for null, not for empty: parse() takes a null value as a missing keyword, so a null
    // text is stored as an empty one. Reading "A" and then "B" leaves "AB".
    keywordValues_.insert(name, old.isNull() ? (text.isNull() ? QString("") : text) : old + text);
    return true;
}

QString ISO12642_Parser::keywordValue(const QString& name) const
{
    return keywordValues_.value(name);
}

QString ISO12642_Parser::errorText() const
{
    return messages_;
}

// Records and logs, but does not stop anything: the caller has to return -1 if reading cannot go
// on.
void ISO12642_Parser::error(const QString& text)
{
    messages_ += text;
    messages_ += QLatin1Char('\n');
    qDebug("ERROR in line %d:<%s>", lineNumber() - 1, text.toLatin1().constData());
}

// Goes into the same text as errors, so errorText() can be non-empty after parse() returned 0.
void ISO12642_Parser::warning(const QString& text)
{
    messages_ += text;
    messages_ += QLatin1Char('\n');
    qDebug("warning in line %d:<%s>", lineNumber() - 1, text.toLatin1().constData());
}

// A negative result makes parse() record the keyword as illegal and read on.
int ISO12642_Parser::parseUnknownKeyword(const QString&)
{
    return -1;
}

// The integer after NUMBER_OF_FIELDS or NUMBER_OF_SETS. A lone "-" reads as 0;
// values beyond the limit (or beyond int) are refused.
bool ISO12642_Parser::readCount(int token, int limit, int& out)
{
    if (token != Scanner::Integer)
        return false;
    const QByteArray digits = text_.toLatin1();
    long long v = 0;
    // Text that does not parse is turned into a value one past the limit, so the range test below
    // refuses it.
    if (digits != "-" && !parseInteger(std::string_view(digits.constData(), static_cast<size_t>(digits.size())), v))
        v = static_cast<long long>(limit) + 1;
    // Negative counts pass here; parse() later accepts -1 alone among them, as the sign that the
    // count is to be worked out from the block itself.
    if (v > limit || v < -static_cast<long long>(limit))
        return false;
    out = static_cast<int>(v);
    return true;
}

int ISO12642_Parser::parse()
{
    advance();
    if (!scanner_->tokenText()) {
        error(QStringLiteral("no data, file empty?"));
        return -1;
    }

    if (text_ == QLatin1String("Tessaro")) {
        static const char* const brand[] = {"quarn", "ilto", "Reference", "File"};
        for (const char* word : brand) {
            if (advance() != Scanner::Identifier || text_ != QLatin1String(word)) {
                error(QStringLiteral("This is not a valid quarn file"));
                return -1;
            }
        }
    }
    // Otherwise the first token is the file identifier, whatever it says.
    advance();

    while (token_ != Scanner::EndOfInput) {
        // Copied before advance() overwrites them; from here on `word` is the keyword and text_
        // what follows it.
        const int taken = token_;
        const QString word = text_;
        advance();

        switch (taken) {
        case Scanner::Identifier: {
            const auto kind = keywordKinds_.constFind(word);
            if (kind == keywordKinds_.cend()) {
                // An unknown keyword does not end the reading; its value comes round as the next
                // token, and a string or number there is ignored.
                if (parseUnknownKeyword(word) < 0)
                    error(QStringLiteral("illegal keyword: <%1>").arg(word));
                break;
            }
            if ((*kind == QuotedKind && token_ == Scanner::QuotedString)
                || (*kind == IntegerKind && token_ == Scanner::Integer)) {
                setKeywordValue(word, text_);
                advance();
                break;
            }
            error(QStringLiteral("illegal keyword value for %1 in line %2")
                      .arg(word, QString::number(lineNumber())));
            return -1;
        }
        case Scanner::NumberOfFields: {
            int n = 0;
            if (token_ != Scanner::Integer)
                return -1;
            if (!readCount(token_, kMaxNumberOfFields, n)) {
                error(QStringLiteral("illegal number of data fields"));
                return -1;
            }
            // Another field count after a format block opens the next table
            // of the file: a format and a data block of its own must follow,
            // or the count would stand unchecked over the rows read before.
            if (dataFormatRead_ && n != numberOfFields_)
                dataFormatRead_ = dataRead_ = false;
            setNumberOfFields(n);
            advance();
            break;
        }
        case Scanner::NumberOfSets: {
            int n = 0;
            if (token_ != Scanner::Integer)
                return -1;
            if (!readCount(token_, kMaxNumberOfSets, n)) {
                error(QStringLiteral("illegal number of data sets"));
                return -1;
            }
            // Likewise another set count after a data block: its data must follow.
            if (dataRead_ && n != numberOfSets_)
                dataRead_ = false;
            setNumberOfSets(n);
            advance();
            break;
        }
        case Scanner::BeginDataFormat:
            // -1 is let through: readDataFormat() then sets the count to the number of names it
            // finds.
            if (numberOfFields_ <= 0 && numberOfFields_ != -1) {
                error(QStringLiteral("NUMBER_OF_FIELDS has to be defined before BEGIN_DATA_FORMAT"));
                return -1;
            }
            if (readDataFormat() < 0)
                return -1;
            advance();
            break;
        case Scanner::BeginData:
            if (!dataFormatRead_) {
                error(QStringLiteral("BEGIN_DATA_FORMAT is needed before BEGIN_DATA"));
                return -1;
            }
            if (numberOfSets_ <= 0 && numberOfSets_ != -1) {
                error(QStringLiteral("NUMBER_OF_SETS has to be defined before BEGIN_DATA"));
                return -1;
            }
            if (readData() < 0)
                return -1;
            advance();
            break;
        // The token after this one names a new word for the file, which from then on is accepted
        // both as a header keyword with a quoted value and as a column.
        case Scanner::Keyword:
            keywordKinds_.insert(text_, QuotedKind);
            if (!addColumnName(text_, true)) {
                error(QStringLiteral("failed to define column"));
                return -1;
            }
            advance();
            break;
        default:
            // strings, numbers and keywords out of place are ignored
            break;
        }
    }

    // These warnings do not change the result. A keyword present with an empty text is not null
    // and so not reported.
    if (!headerKeywordsOptional_) {
        if (keywordValue(QStringLiteral("ORIGINATOR")).isNull())
            warning(QCoreApplication::translate("QObject", "ORIGINATOR is missing"));
        if (keywordValue(QStringLiteral("DESCRIPTOR")).isNull()
            && keywordValue(QStringLiteral("FILE_DESCRIPTOR")).isNull())
            warning(QCoreApplication::translate("QObject", "DESCRIPTOR is missing"));
        if (keywordValue(QStringLiteral("CREATED")).isNull())
            warning(QCoreApplication::translate("QObject", "CREATED is missing"));
    }

    if (!dataRead_) {
        error(QStringLiteral("NUMBER_OF_FIELDS, DATA_FORMAT, NUMBER_OF_SETS, DATA is missing"));
        return -1;
    }
    return 0;
}

// Gives each name the position at which it stands, from 0, and leaves token_ on the closing token
// for parse() to pass.
int ISO12642_Parser::readDataFormat()
{
    int i = 0;
    while (token_ == Scanner::Identifier || token_ == Scanner::QuotedString) {
        if (i >= kMaxNumberOfFields) {
            error(QStringLiteral("illegal number of data fields"));
            return -1;
        }
        if (!knownFieldSet_.contains(text_))
            addColumnName(text_, false);
        if (!setColumnIndex(i, text_)) {
            error(QStringLiteral("failed to add undefined Column '%1'").arg(text_));
            return -1;
        }
        advance();
        ++i;
    }
    if (token_ != Scanner::EndDataFormat)
        return -1;
    // With a stated count of 3, three names pass and four give -1; with a count of -1 the number
    // of names becomes the count.
    if (numberOfFields_ == -1)
        setNumberOfFields(i);
    else if (numberOfFields_ != i)
        return -1;
    dataFormatRead_ = true;
    return 0;
}

// Fills the cells from left to right and row by row by counting values, whatever the line breaks;
// lines are followed apart from that, to note the first whose number of values is not the field
// count.
int ISO12642_Parser::readData()
{
    const qint64 fields = numberOfFields_;
    // 2000 sets of 40 fields are 80000 cells and are made at once; above 1048576 cells, or with
    // the count unknown, setValue() adds rows as they are needed.
    if (numberOfSets_ > 0 && qint64(numberOfSets_) * std::max<qint64>(fields, 1) <= kMaxPreallocatedCells)
        setRowCount(numberOfSets_);

    qint64 row = 0;
    qint64 column = 0;
    qint64 count = 0;
    // The values of the line being read, and the row it began.
    int line = -1;
    qint64 valuesOnLine = 0;
    qint64 rowOfLine = 0;
    // Notes a misfit without failing on it, and only while misfitRow_ is still negative, so later
    // misfits do not replace the first. Until a value has been read, line is -1 and there is
    // nothing to judge.
    const auto lineEnded = [&] {
        if (line >= 0 && misfitRow_ < 0 && valuesOnLine != fields) {
            misfitRow_ = int(rowOfLine);
            misfitRowValues_ = int(std::min<qint64>(valuesOnLine, kMaxNumberOfFields + 1));
        }
    };
    for (;;) {
        switch (token_) {
        case Scanner::Identifier:
        case Scanner::QuotedString:
        case Scanner::Integer:
        case Scanner::Decimal:
            // column has its own bound because with a field count of 0 it never wraps, and row
            // would stay at 0.
            if (row >= kMaxNumberOfSets || column >= kMaxNumberOfSets) {
                error(QStringLiteral("illegal number of data sets"));
                return -1;
            }
            if (scanner_->tokenLine() != line) {
                lineEnded();
                line = scanner_->tokenLine();
                valuesOnLine = 0;
                rowOfLine = row;
            }
            ++valuesOnLine;
            // A cell that cannot be stored is reported but still counted, so the values after it
            // keep their places.
            if (!setValue(int(row), int(column), text_))
                error(QString::fromLatin1(valueFailure(token_)));
            advance();
            ++count;
            if (++column == fields) {
                column = 0;
                ++row;
            }
            break;
        case Scanner::EndData: {
            // No further value will close the last line, so it is done here.
            lineEnded();
            // Without a field count the set count cannot be derived.
            if (numberOfSets_ == -1 && fields > 0)
                setNumberOfSets(int(count / fields));
            // With a derived count, 12 values over 3 fields are 4 sets and pass; 13 also give 4 by
            // whole division, but 3 * 4 is not 13, so an unfinished row is refused.
            if (numberOfSets_ >= 0 && fields * numberOfSets_ == count) {
                dataRead_ = true;
                return 0;
            }
            qDebug("NUMBER_OF_FIELDS %d", numberOfFields_);
            qDebug("NUMBER_OF_SETS   %d", numberOfSets_);
            qDebug("number of values %lld", count);
            error(QStringLiteral("illegal number of data sets"));
            return -1;
        }
        // The end of the input lands here too, so a block without its closing token fails.
        default:
            return -1;
        }
    }
}
