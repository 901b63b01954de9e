/*
 * Feeds short CGATS texts to the Tessaro parser and checks the return code, the collected
 * messages, the column names and the values kept from its own blocks. Every text starts with the
 * same header; the block under test goes between it and a one-row table, or after the table for a
 * block cut off by the end of the input. Parsing is done once a ParsedCgats is constructed, so the
 * tests just read results from it. A bad block shows up in the messages while the return code
 * stays 0, which is why both are checked.
 */
#include "CgatsTestSupport.h"
#include "TestSupport.h"
#include "charts/TessaroFile_Parser.h"

#include <gtest/gtest.h>

namespace {

const QByteArray kHeader = "IS12642\nORIGINATOR \"o\"\nDESCRIPTOR \"d\"\nCREATED \"c\"\n";
const QByteArray kTable = "BEGIN_DATA_FORMAT\nSAMPLE_ID R_380\nEND_DATA_FORMAT\nBEGIN_DATA\nA 1.5\nEND_DATA\n";
// The leading space lets this follow a channel word such as CYAN: directly, and the newline closes
// the line after exactly ten values.
const QByteArray kTen = " 1 2 3 4 5 6 7 8 9 10\n";

QStringList namesAddedAfterTheBuiltIns(const TessaroFile_Parser& p)
{
    // The sum is 139, the column count the first test expects of a text without a spectrum block,
    // so whatever follows was appended by a block. A new built-in name has to be counted here and
    // in that test, or it would pass for an added one.
    return p.columnNames().mid(35 + 3 + 101);
}

} // namespace

TEST(TessaroFileParser, KnowsCmyAndReflectanceNames)
{
    const ParsedCgats<> parsed(kHeader + "BEGIN_DATA_FORMAT\nCMY_C R_300 R_800\nEND_DATA_FORMAT\n"
                                         "BEGIN_DATA\n1 2 3\nEND_DATA\n");
    ASSERT_EQ(parsed.rc, 0);
    EXPECT_EQ(parsed.messages(), "");
    EXPECT_EQ(parsed.parser.columnNames().size(), 139);
    // -1 stands for a range that no spectrum block has set.
    EXPECT_EQ(parsed.parser.spectrumStart(), -1);
}

TEST(TessaroFileParser, ReadsLinearizationChannels)
{
    // The comma in 0,5 is a decimal mark, not a separator: read as two numbers it would shift the
    // rest, and index 9 of BLACK would give 8 instead of -9.25.
    const ParsedCgats<> parsed(kHeader + "LINEARIZATION:\nCYAN:" + kTen + "BLACK: 0,5 1 2 3 4 5 6 7 8 -9.25\n"
                               + "MANUFACTURER \"m\"\n" + kTable);
    ASSERT_EQ(parsed.rc, 0) << parsed.messages().toStdString();
    EXPECT_EQ(parsed.messages(), "");
    const auto& p = parsed.parser;
    EXPECT_TRUE(p.hasLinearization(TessaroFile_Parser::Cyan));
    EXPECT_FALSE(p.hasLinearization(TessaroFile_Parser::Magenta));
    EXPECT_TRUE(p.hasLinearization(TessaroFile_Parser::Black));
    EXPECT_DOUBLE_EQ(p.linearization(TessaroFile_Parser::Cyan, 9), 10.0);
    EXPECT_DOUBLE_EQ(p.linearization(TessaroFile_Parser::Black, 0), 0.5);
    EXPECT_DOUBLE_EQ(p.linearization(TessaroFile_Parser::Black, 9), -9.25);
    // The linearization block must not swallow the word that ends it, or this keyword would be
    // lost.
    EXPECT_EQ(p.keywordValue("MANUFACTURER"), "m");
}

TEST(TessaroFileParser, ReadsLinearizationUnderACommaLocale)
{
    OMBREL_COMMA_LOCALE(locale);
    const ParsedCgats<> parsed(kHeader + "LINEARIZATION:\nYELLOW: 1.5 2,25 3 4 5 6 7 8 9 10\n" + kTable);
    ASSERT_EQ(parsed.rc, 0);
    EXPECT_DOUBLE_EQ(parsed.parser.linearization(TessaroFile_Parser::Yellow, 0), 1.5);
    EXPECT_DOUBLE_EQ(parsed.parser.linearization(TessaroFile_Parser::Yellow, 1), 2.25);
}

TEST(TessaroFileParser, ReportsBlockErrorsWithoutFailingTheParse)
{
    struct Case {
        const char* name;
        QByteArray block;
        QString messages;
        // Names expected after the built-in ones. The end of a range is left out: 380 to 420 in
        // steps of 10 gives R_380 to R_410, four names.
        QStringList added;
    };
    // The word a failed block stops at is read again by the base parser.
    const Case cases[] = {
        {"nine linearization values", "LINEARIZATION:\nCYAN: 1 2 3 4 5 6 7 8 9 MAGENTA:" + kTen,
         "INTERGER or FLOAT value required as linearization value\nillegal keyword: <LINEARIZATION:>\n"
         "illegal keyword: <MAGENTA:>\n",
         {}},
        {"spectrum block", "BEGIN_SPECTRUM\nSPECTRUM_START 380 SPECTRUM_END 420 SPECTRUM_INC 10\nEND_SPECTRUM\n", "",
         {"R_380", "R_390", "R_400", "R_410"}},
        {"unknown word inside the block is passed over",
         "BEGIN_SPECTRUM SPECTRUM_INC 20 OTHER SPECTRUM_START 400 SPECTRUM_END 440 END_SPECTRUM\n", "",
         {"R_400", "R_420"}},
        {"start given twice", "BEGIN_SPECTRUM SPECTRUM_START 380 SPECTRUM_START 400\n",
         "SPECTRUM_START is already defined\nillegal keyword: <BEGIN_SPECTRUM>\nillegal keyword: <SPECTRUM_START>\n",
         {}},
        {"parameter not an integer", "BEGIN_SPECTRUM SPECTRUM_END 7.5\n",
         "INTEGER required as parameter of SPECTRUM_END\nillegal keyword: <BEGIN_SPECTRUM>\n", {}},
        {"parameter beyond int", "BEGIN_SPECTRUM SPECTRUM_INC 99999999999\n",
         "INTEGER required as parameter of SPECTRUM_INC\nillegal keyword: <BEGIN_SPECTRUM>\n", {}},
        {"parameters missing", "BEGIN_SPECTRUM SPECTRUM_END 700 END_SPECTRUM\n",
         "SPECTRUM_START is undefined\nSPECTRUM_INC is undefined\nillegal keyword: <BEGIN_SPECTRUM>\n"
         "illegal keyword: <END_SPECTRUM>\n",
         {}},
        {"step of zero", "BEGIN_SPECTRUM SPECTRUM_START 380 SPECTRUM_END 730 SPECTRUM_INC 0 END_SPECTRUM\n",
         "SPECTRUM_INC has to be positive\nillegal keyword: <BEGIN_SPECTRUM>\nillegal keyword: <END_SPECTRUM>\n", {}},
        {"negative step", "BEGIN_SPECTRUM SPECTRUM_START 380 SPECTRUM_END 730 SPECTRUM_INC -5 END_SPECTRUM\n",
         "SPECTRUM_INC has to be positive\nillegal keyword: <BEGIN_SPECTRUM>\nillegal keyword: <END_SPECTRUM>\n", {}},
        {"range without end",
         "BEGIN_SPECTRUM SPECTRUM_START 0 SPECTRUM_END 2000000000 SPECTRUM_INC 1 END_SPECTRUM\n",
         "SPECTRUM_START to SPECTRUM_END holds more than 1000 samples\nillegal keyword: <BEGIN_SPECTRUM>\n"
         "illegal keyword: <END_SPECTRUM>\n",
         {}},
        {"patch positions", "RELATIVE_PATCH_POSITIONS_TR_YF \"0.1 0.2\"\n", "", {}},
        {"patch positions without text", "RELATIVE_PATCH_POSITIONS_TR_YF 12\n", "", {}},
    };
    QuietDebugLog quiet;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The table comes after the block, so the parser has to read on past a failed block to
        // finish with 0.
        const ParsedCgats<> parsed(kHeader + c.block + kTable);
        EXPECT_EQ(parsed.rc, 0);
        EXPECT_EQ(parsed.messages(), c.messages);
        EXPECT_EQ(namesAddedAfterTheBuiltIns(parsed.parser), c.added);
    }
}

TEST(TessaroFileParser, KeepsSpectrumRangeAndPatchPositions)
{
    const ParsedCgats<> parsed(kHeader + "BEGIN_SPECTRUM SPECTRUM_START 380 SPECTRUM_END 730 SPECTRUM_INC 10 "
                                         "END_SPECTRUM\nRELATIVE_PATCH_POSITIONS_TR_YF \"0.1 0.2\"\n" + kTable);
    ASSERT_EQ(parsed.rc, 0);
    EXPECT_EQ(parsed.parser.spectrumStart(), 380);
    EXPECT_EQ(parsed.parser.spectrumEnd(), 730);
    EXPECT_EQ(parsed.parser.spectrumInc(), 10);
    // (730 - 380) / 10 gives 35 names, the last one R_720, although spectrumEnd() still reports
    // 730.
    EXPECT_EQ(namesAddedAfterTheBuiltIns(parsed.parser).size(), 35);
    EXPECT_EQ(namesAddedAfterTheBuiltIns(parsed.parser).last(), "R_720");
    EXPECT_EQ(parsed.parser.relativePatchPositions(), "0.1 0.2");

    // Here the input ends inside the block. Unlike a closed block with parameters missing, it
    // gives no message about undefined ones.
    const ParsedCgats<> cut(kHeader + kTable + "BEGIN_SPECTRUM SPECTRUM_START 380");
    EXPECT_EQ(cut.rc, 0);
    EXPECT_EQ(cut.messages(), "illegal keyword: <BEGIN_SPECTRUM>\n");
}
