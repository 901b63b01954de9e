#include "charts/CgatsNormalizer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Lines = std::vector<std::string>;

CgatsNormalizer documentWith(const Lines& lines, bool quoteMode = false)
{
    CgatsNormalizer doc;
    doc.load("", 0);
    doc.lines() = lines;
    doc.setQuoteMode(quoteMode);
    return doc;
}

} // namespace

TEST(CgatsLineRepairs, FindsWordsFollowedBySpaceOrEnd)
{
    struct Case {
        std::string text;
        std::string word;
        size_t at;
    };
    const Case cases[] = {
        {"END_DATA", "END_DATA", 0},
        {"END_DATA # x", "END_DATA", 0},
        {"END_DATA_FORMAT", "END_DATA", std::string::npos},
        {"END_DATA_FORMAT END_DATA", "END_DATA", 16},
        {"XBEGIN_DATA 1", "BEGIN_DATA", 1},
        {"BEGIN_DATA\t", "BEGIN_DATA", 0},
        {"", "END_DATA", std::string::npos},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(CgatsNormalizer::findWord(c.text, c.word), c.at);
    }
}

TEST(CgatsLineRepairs, ClassifiesLinesByTheirFirstMatchingRule)
{
    struct Case {
        std::string part;
        int kind;
    };
    const Case cases[] = {
        {"KEYWORD \"X\"", 1},     {"KEYWORD SAMPLE_ID", 1}, {"SAMPLE_ID\tC", 3},   {"SAMPLE_NAME", 3},
        {"ORIGINATOR x", 2},      {"FILE_DESCRIPTOR", 2},   {"XCREATEDX", 2},      {"NUMBER_OF_SETS 3", 0},
        {"BEGIN_DATA", 0},        {"GRAY_BALANCE 1", 4},    {"CMY Target", 6},     {"CMY Daily Target", 6},
        {"CMYK Target", 7},       {"LGOROWLENGTH 6", 4},    {"", 4},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.part);
        EXPECT_EQ(CgatsNormalizer::classifyLine(c.part), c.kind);
    }
}

TEST(CgatsLineRepairs, QuotesHeaderValues)
{
    struct Case {
        std::string part;
        size_t valueStart;
        std::string quoted;
    };
    const Case cases[] = {
        {"ORIGINATOR ", 10, "ORIGINATOR \"\""},
        {"ORIGINATOR \"abc\"", 10, "ORIGINATOR \"abc\""},
        {"ORIGINATOR \"\"abc\"\"", 10, "ORIGINATOR \"abc\""},
        {"MANUFACTURER Foo GmbH", 12, "MANUFACTURER \"Foo GmbH\""},
        {"SERIAL \"abc", 6, "SERIAL \"abc\""},
        {"SERIAL \"", 6, "SERIAL \"\""},
        {"CREATED \"\" ", 7, "CREATED \"\" "},
        // doubled quotes before the value shorten the part; the value end follows
        {"\"\" A B", 4, "\" A \"B\""},
        {"  ", 0, "  "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.part);
        CgatsNormalizer doc = documentWith({});
        std::string part = c.part;
        doc.quoteValue(part, c.valueStart);
        EXPECT_EQ(part, c.quoted);
    }
}

TEST(CgatsLineRepairs, TokenizesWithQuoteDetection)
{
    struct Case {
        std::string line;
        bool quoteMode;
        std::vector<std::string> tokens;
        std::string edited;
    };
    const Case cases[] = {
        {"a 1,5 \"b c\"", true, {"a", "1.5", "b c"}, "\"a\" \"1.5\" \"b c\""},
        {"\"A1\" \"B2\" 3", true, {"A1", "B2", "3"}, "\"A1\" \"B2\" \"3\""},
        {"\"  tok", false, {"tok"}, "\"  tok"},
        {"\"\"tok", false, {"tok"}, "\"\"tok"},
        {"\"ab", false, {"ab"}, "\"ab"},
        {"x\"y z", false, {"x\"y", "z"}, "x\"y z"},
        {"*abc", true, {"abc"}, "*\"abc\""},
        {"  # ", true, {}, "  # "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        CgatsNormalizer doc = documentWith({}, c.quoteMode);
        std::string line = c.line;
        EXPECT_EQ(doc.tokenizeLine(line), c.tokens);
        EXPECT_EQ(line, c.edited);
    }
}

TEST(CgatsLineRepairs, NormalizesFormatLines)
{
    struct Case {
        const char* name;
        std::string line;
        std::string normalized;
        int fields;
        Lines documentAfter;
    };
    const Case cases[] = {
        {"spectral prefixes", "SPECTRAL_NM_380 nm390 nm_400 SPECTRUM_410 NM_420 SPECTRAL_430",
         "R_380 R_390 R_400 R_410 R_420 R_430", 6, {"IS12642", "NUMBER_OF_FIELDS 6", "BEGIN_DATA_FORMAT"}},
        {"prefixes match anywhere", "SPECTRAL_PCT", "R_PCT", 1,
         {"IS12642", "NUMBER_OF_FIELDS 6", "BEGIN_DATA_FORMAT"}},
        {"a known name inside a token makes it known", "COLOR_X LAB_L2", "COLOR_X LAB_L2", 2,
         {"IS12642", "NUMBER_OF_FIELDS 6", "BEGIN_DATA_FORMAT"}},
        {"undeclared names get declarations above the field count", "SAMPLE_ID MY_A MY_B",
         "SAMPLE_ID MY_A MY_B", 3,
         {"IS12642", "KEYWORD \"MY_A\"", "KEYWORD \"MY_B\"", "NUMBER_OF_FIELDS 6", "BEGIN_DATA_FORMAT"}},
        {"decimal commas", "A,1", "A.1", 1, {"IS12642", "KEYWORD \"A.1\"", "NUMBER_OF_FIELDS 6", "BEGIN_DATA_FORMAT"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CgatsNormalizer doc = documentWith({"IS12642", "NUMBER_OF_FIELDS 6", "BEGIN_DATA_FORMAT"}, true);
        doc.setFieldsLine(1);
        std::string line = c.line;
        int lineIndex = 3;
        EXPECT_EQ(doc.normalizeFormatLine(line, lineIndex), c.fields);
        EXPECT_EQ(line, c.normalized);
        EXPECT_EQ(doc.lines(), c.documentAfter);
        const int declared = static_cast<int>(c.documentAfter.size()) - 3;
        EXPECT_EQ(lineIndex, 3 + declared);
        EXPECT_EQ(doc.fieldsLine(), 1 + declared);
        EXPECT_TRUE(doc.quoteMode());
    }
}

TEST(CgatsLineRepairs, InsertsAFormatBlockAroundFieldNames)
{
    struct Case {
        const char* name;
        Lines lines;
        int inserted;
        Lines after;
    };
    const Case cases[] = {
        {"single-letter channels", {"IS12642", "SAMPLE_ID\tC\tM\tY\tK"}, 3,
         {"IS12642", "NUMBER_OF_FIELDS 5", "BEGIN_DATA_FORMAT", "SAMPLE_ID\tCMYK_C\tCMYK_M\tCMYK_Y\tCMYK_K",
          "END_DATA_FORMAT"}},
        {"letters at the start of longer names", {"IS12642", "SAMPLE_ID\tO\tG\tBLACK"}, 3,
         {"IS12642", "NUMBER_OF_FIELDS 4", "BEGIN_DATA_FORMAT", "SAMPLE_ID\tRGB_R\tRGB_G\tD_BLUELACK",
          "END_DATA_FORMAT"}},
        {"declarations at line 1 land above the one before", {"IS12642", "SAMPLE_NAME MY_A MY_B"}, 5,
         {"IS12642", "KEYWORD \"MY_B\"", "KEYWORD \"MY_A\"", "NUMBER_OF_FIELDS 3", "BEGIN_DATA_FORMAT",
          "SAMPLE_NAME MY_A MY_B", "END_DATA_FORMAT"}},
        {"with a declaration", {"IS12642", "x", "SAMPLE_NAME MY_VALUE"}, 4,
         {"IS12642", "KEYWORD \"MY_VALUE\"", "x", "NUMBER_OF_FIELDS 2", "BEGIN_DATA_FORMAT", "SAMPLE_NAME MY_VALUE",
          "END_DATA_FORMAT"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CgatsNormalizer doc = documentWith(c.lines);
        EXPECT_EQ(doc.repairLine(static_cast<int>(c.lines.size()) - 1, CgatsNormalizer::FieldNameLine), c.inserted);
        EXPECT_EQ(doc.lines(), c.after);
    }
}

TEST(CgatsLineRepairs, RegistersDeclaredNames)
{
    CgatsNormalizer doc = documentWith({"IS12642", "KEYWORD MY_NAME # c", "KEYWORD \"LAB_L_2\""});
    EXPECT_EQ(doc.repairLine(1, CgatsNormalizer::KeywordDeclaration), 0);
    EXPECT_EQ(doc.repairLine(2, CgatsNormalizer::KeywordDeclaration), 0);
    EXPECT_EQ(doc.lines()[1], "KEYWORD \"MY_NAME\" # c");
    EXPECT_EQ(doc.knownFieldNames().front(), "MY_NAME");
    EXPECT_EQ(doc.knownFieldNames().size(), 49u);   // LAB_L_2 holds LAB_L, a known name
}
