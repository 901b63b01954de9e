#include "CgatsTestSupport.h"
#include "TestSupport.h"
#include "charts/ISO12642_Parser.h"

#include <QFile>

#include <gtest/gtest.h>

namespace {

const QByteArray kHeader = "IS12642\nORIGINATOR \"o\"\nDESCRIPTOR \"d\"\nCREATED \"c\"\n";
const QByteArray kTable = "BEGIN_DATA_FORMAT\nSAMPLE_ID LAB_L\nEND_DATA_FORMAT\nBEGIN_DATA\nA 1.5\nB 2\nEND_DATA\n";
const QString kWarnings = "ORIGINATOR is missing\nDESCRIPTOR is missing\nCREATED is missing\n";

// A source that keeps no token text at all.
class TextlessScanner : public ISO12642_Scanner {
public:
    char getChar() override { return static_cast<char>(0xFF); }
    void appendChar(char) override {}
    void clearToken() override {}
    const char* tokenText() const override { return nullptr; }
};

// A parser that refuses every column name, as a derived dialect may.
class RefusingParser : public ISO12642_Parser {
public:
    using ISO12642_Parser::ISO12642_Parser;
    bool addColumnName(const QString&, bool) override { return false; }
    bool setColumnIndex(int, const QString&) override { return false; }
};

} // namespace

TEST(ISO12642Parser, ReportsEachErrorWithItsText)
{
    struct Case {
        const char* name;
        QByteArray input;
        int rc;
        QString messages;
    };
    const Case cases[] = {
        {"brand words missing", "Tessaro quarn ilto Reference Fail\n", -1, "This is not a valid quarn file\n"},
        {"identifier as header value", kHeader + "MANUFACTURER abc def\n", -1,
         "illegal keyword value for MANUFACTURER in line 5\n"},
        {"number as header value", kHeader + "SERIAL 12 \n", -1, "illegal keyword value for SERIAL in line 5\n"},
        {"keyword name that looks like a placeholder", kHeader + "KEYWORD \"%2\"\n%2 7 \n", -1,
         "illegal keyword value for %2 in line 6\n"},
        {"field count 0", kHeader + "NUMBER_OF_FIELDS 0\n" + kTable, -1,
         "NUMBER_OF_FIELDS has to be defined before BEGIN_DATA_FORMAT\n"},
        {"field count negative", kHeader + "NUMBER_OF_FIELDS -3\n" + kTable, -1,
         "NUMBER_OF_FIELDS has to be defined before BEGIN_DATA_FORMAT\n"},
        {"data before its format", kHeader + "BEGIN_DATA\n1\nEND_DATA\n", -1,
         "BEGIN_DATA_FORMAT is needed before BEGIN_DATA\n"},
        {"set count 0", kHeader + "NUMBER_OF_SETS 0\n" + kTable, -1,
         "NUMBER_OF_SETS has to be defined before BEGIN_DATA\n"},
        {"one value too many", kHeader + "NUMBER_OF_SETS 2\n" + QByteArray(kTable).replace("B 2", "B 2 3"), -1,
         "illegal number of data sets\n"},
        {"one value too few", kHeader + QByteArray(kTable).replace("B 2", "B"), -1, "illegal number of data sets\n"},
        {"no data block", kHeader, -1, "NUMBER_OF_FIELDS, DATA_FORMAT, NUMBER_OF_SETS, DATA is missing\n"},
        {"empty input", "", -1, kWarnings + "NUMBER_OF_FIELDS, DATA_FORMAT, NUMBER_OF_SETS, DATA is missing\n"},
        {"unknown keyword is not fatal", kHeader + "COLOR_REP \"RGB\"\n" + kTable, 0, "illegal keyword: <COLOR_REP>\n"},
        {"no header keywords", "IS12642\n" + kTable, 0, kWarnings},
        {"empty quoted values count as present", "X\nORIGINATOR \"\" DESCRIPTOR \"\" CREATED \"\"\n" + kTable, 0, ""},
        // The errors below give no message.
        {"field count not a number", kHeader + "NUMBER_OF_FIELDS x\n" + kTable, -1, ""},
        {"set count not a number", kHeader + "NUMBER_OF_SETS 2.0\n" + kTable, -1, ""},
        {"more names than the field count", kHeader + "NUMBER_OF_FIELDS 1\n" + kTable, -1, ""},
        {"number inside the format", kHeader + "BEGIN_DATA_FORMAT\nSAMPLE_ID 5\nEND_DATA_FORMAT\n", -1, ""},
        {"data cut by the end", kHeader + "BEGIN_DATA_FORMAT\nA\nEND_DATA_FORMAT\nBEGIN_DATA\n1 2\n", -1, ""},
        // Counts from outside are bounded, and an empty format cannot divide.
        {"huge set count", kHeader + "NUMBER_OF_SETS 2000000000\n" + kTable, -1, "illegal number of data sets\n"},
        {"set count beyond int", kHeader + "NUMBER_OF_SETS 123456789012345678901\n" + kTable, -1,
         "illegal number of data sets\n"},
        {"huge field count", kHeader + "NUMBER_OF_FIELDS 1000000\n" + kTable, -1, "illegal number of data fields\n"},
        {"empty format with data and no set count",
         kHeader + "BEGIN_DATA_FORMAT\nEND_DATA_FORMAT\nBEGIN_DATA\n1 2\nEND_DATA\n", -1,
         "addIntegerValue failed\naddIntegerValue failed\nillegal number of data sets\n"},
    };
    QuietDebugLog quiet;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const ParsedCgats<ISO12642_Parser> parsed(c.input);
        EXPECT_EQ(parsed.rc, c.rc);
        EXPECT_EQ(parsed.messages(), c.messages);
    }
}

// Keywords a file may leave out are kept with the messages but traced as
// warnings: a reference without CREATED fails nothing, and a support person
// reading the trace should not see it as an error.
namespace {
QStringList traced;
void keepTrace(QtMsgType, const QMessageLogContext&, const QString& text) { traced << text; }
} // namespace

TEST(ISO12642Parser, TracesMissingHeaderKeywordsAsWarnings)
{
    traced.clear();
    const QtMessageHandler previous = qInstallMessageHandler(&keepTrace);
    const ParsedCgats<ISO12642_Parser> parsed("IS12642\n" + kTable);
    const ParsedCgats<ISO12642_Parser> broken(kHeader + "BEGIN_DATA\n1\nEND_DATA\n");
    qInstallMessageHandler(previous);
    EXPECT_EQ(parsed.rc, 0);
    EXPECT_EQ(parsed.messages(), kWarnings);
    ASSERT_EQ(traced.size(), 4);
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(traced[i].startsWith("warning in line")) << traced[i].toStdString();
    EXPECT_TRUE(traced[3].startsWith("ERROR in line")) << traced[3].toStdString();
}

TEST(ISO12642Parser, ReportsRefusalsOfADerivedParser)
{
    QuietDebugLog quiet;
    {
        TextlessScanner scanner;
        ISO12642_Parser parser(&scanner);
        EXPECT_EQ(parser.parse(), -1);
        EXPECT_EQ(parser.errorText(), "no data, file empty?\n");
    }
    const ParsedCgats<RefusingParser> keyword(kHeader + "KEYWORD \"MY_KEY\"\n");
    EXPECT_EQ(keyword.rc, -1);
    EXPECT_EQ(keyword.messages(), "failed to define column\n");
    const ParsedCgats<RefusingParser> column(kHeader + kTable);
    EXPECT_EQ(column.rc, -1);
    EXPECT_EQ(column.messages(), "failed to add undefined Column 'SAMPLE_ID'\n");
}

TEST(ISO12642Parser, ReadsHeaderFormatAndValues)
{
    const ParsedCgats<ISO12642_Parser> parsed(
        "Tessaro quarn ilto Reference File\n"
        "ORIGINATOR \"me\" DESCRIPTOR \"chart\"\nDESCRIPTOR \" two\"\nCREATED \"\"\n"
        "KEYWORD \"MY_KEY\"\nMY_KEY \"k\"\n"
        "BEGIN_DATA_FORMAT\nSAMPLE_ID \"RGB_R\" MY_KEY\nEND_DATA_FORMAT\n"
        "BEGIN_DATA\nA1 0,5 \"x y\"\nA2 -1 7\nEND_DATA\n");
    ASSERT_EQ(parsed.rc, 0) << parsed.messages().toStdString();
    const auto& p = parsed.parser;
    EXPECT_EQ(p.keywordValue("ORIGINATOR"), "me");
    EXPECT_EQ(p.keywordValue("DESCRIPTOR"), "chart two");
    EXPECT_FALSE(p.keywordValue("CREATED").isNull());
    EXPECT_TRUE(p.keywordValue("SERIAL").isNull());
    EXPECT_EQ(p.keywordValue("MY_KEY"), "k");
    EXPECT_EQ(p.extraColumns(), QStringList{"MY_KEY"});
    // Missing counts come from the blocks.
    EXPECT_EQ(p.numberOfFields(), 3);
    EXPECT_EQ(p.numberOfSets(), 2);
    EXPECT_EQ(p.columnsInOrder(), (QStringList{"SAMPLE_ID", "RGB_R", "MY_KEY"}));
    EXPECT_EQ(p.namedValue(0, "RGB_R"), "0.5");
    EXPECT_EQ(p.namedValue(0, "MY_KEY"), "x y");
    EXPECT_EQ(p.value(1, 1), "-1");
    EXPECT_TRUE(p.value(2, 0).isNull());
    EXPECT_TRUE(p.namedValue(0, "LAB_L").isNull());
}

TEST(ISO12642Parser, BindsARepeatedNameToItsLaterColumn)
{
    const ParsedCgats<ISO12642_Parser> parsed(kHeader + "BEGIN_DATA_FORMAT\nA B A\nEND_DATA_FORMAT\n"
                                                        "BEGIN_DATA\n1 2 3\nEND_DATA\n");
    ASSERT_EQ(parsed.rc, 0);
    EXPECT_EQ(parsed.parser.columnIndex("A"), 2);
    EXPECT_EQ(parsed.parser.columnsInOrder(), (QStringList{"", "B"}));
    EXPECT_EQ(parsed.parser.namedValue(0, "A"), "3");
}

TEST(ISO12642Parser, KeepsEverySetWhenTheCountIsMissing)
{
    QByteArray text = kHeader + "BEGIN_DATA_FORMAT\nSAMPLE_ID LAB_L\nEND_DATA_FORMAT\nBEGIN_DATA\n";
    for (int i = 0; i < 250; ++i)
        text += QByteArray::number(i) + " " + QByteArray::number(i * 2) + "\n";
    text += "END_DATA\n";
    const ParsedCgats<ISO12642_Parser> parsed(text);
    ASSERT_EQ(parsed.rc, 0);
    EXPECT_EQ(parsed.parser.numberOfSets(), 250);
    EXPECT_EQ(parsed.parser.namedValue(249, "LAB_L"), "498");
}

// A count stated after the block it counts opens the next table of the file,
// which needs blocks of its own: a count can never claim more rows or fields
// than the data gave (walks over such claims once took minutes, or made a
// million empty patches).
TEST(ISO12642Parser, ACountAfterItsBlockNeedsABlockOfItsOwn)
{
    const QByteArray format = "BEGIN_DATA_FORMAT\nSAMPLE_ID LAB_L\nEND_DATA_FORMAT\n";
    const QByteArray missing = "NUMBER_OF_FIELDS, DATA_FORMAT, NUMBER_OF_SETS, DATA is missing\n";
    struct Case {
        const char* name;
        QByteArray input;
        int rc;
        QString messages;
        int sets;   // of an accepted text
        int fields;
    };
    const Case cases[] = {
        {"set count after the data", kHeader + kTable + "NUMBER_OF_SETS 1000000\n", -1, missing, 0, 0},
        {"field count after the data", kHeader + kTable + "NUMBER_OF_FIELDS 7\n", -1, missing, 0, 0},
        {"field count between format and data",
         kHeader + format + "NUMBER_OF_FIELDS 0\nNUMBER_OF_SETS 1000000\nBEGIN_DATA\nEND_DATA\n", -1,
         "BEGIN_DATA_FORMAT is needed before BEGIN_DATA\n", 0, 0},
        {"the same counts again", kHeader + "NUMBER_OF_SETS 2\n" + kTable + "NUMBER_OF_FIELDS 2\nNUMBER_OF_SETS 2\n", 0,
         "", 2, 2},
        {"a next table with its own blocks",
         kHeader + kTable + "NUMBER_OF_FIELDS 1\nBEGIN_DATA_FORMAT\nLAB_L\nEND_DATA_FORMAT\nNUMBER_OF_SETS 3\n"
                            "BEGIN_DATA\n7 8 9\nEND_DATA\n",
         0, "", 3, 1},
    };
    QuietDebugLog quiet;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const ParsedCgats<ISO12642_Parser> parsed(c.input);
        EXPECT_EQ(parsed.rc, c.rc);
        EXPECT_EQ(parsed.messages(), c.messages);
        if (parsed.rc == 0) {
            EXPECT_EQ(parsed.parser.numberOfSets(), c.sets);
            EXPECT_EQ(parsed.parser.numberOfFields(), c.fields);
        }
    }

    for (const char* name : {"illuminant-sets-after-data.txt", "illuminant-zero-fields.txt",
                             "chart-definition-sets-after-data.txt"}) {
        SCOPED_TRACE(name);
        QFile file(testsupport::sharedDataPath(QStringLiteral("found-inputs/") + name));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const ParsedCgats<ISO12642_Parser> parsed(file.readAll());
        EXPECT_EQ(parsed.rc, -1);
    }
}
