#include "CgatsTestSupport.h"
#include "charts/CgatsNormalizer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace {

const std::string kComment = "# hier kommt ein langer Kommentar.. \n# ... bis hier\n\n";
const std::string kHead = "IS12642\n" + kComment;

std::string normalize(const std::string& text)
{
    return normalizeCgatsText(text.data(), static_cast<int>(text.size()));
}

// Runs a document the way the entry point does, keeping its change log.
struct NormalizerRun {
    CgatsNormalizer doc;
    std::string out;
    explicit NormalizerRun(const std::string& text)
    {
        doc.setIdentifier("IS12642");
        doc.load(text.data(), static_cast<int>(text.size()));
        doc.setQuoteMode(true);
        out = doc.run();
    }
    bool logged(const std::string& message) const
    {
        const auto& log = doc.changeLog();
        return std::any_of(log.begin(), log.end(), [&](const auto& e) { return e.message == message; });
    }
};

} // namespace

TEST(CgatsNormalizer, RewritesForeignTextIntoParserText)
{
    struct Case {
        const char* name;
        std::string input;
        std::string output;
    };
    const Case cases[] = {
        {"empty text", "", ""},
        {"one line feed", "\n", kHead + "\n"},
        {"identifier kept, CR LF ends", "IS12642\r\nORIGINATOR \"x\"\r\n", kHead + "ORIGINATOR \"x\"\n"},
        {"classic Mac line ends", "IS12642\rDESCRIPTOR \"a\"\r", kHead + "DESCRIPTOR \"a\"\n"},
        {"identifier of 14 characters kept", "ABCDEFGHIJKLMN\n", "ABCDEFGHIJKLMN\n" + kComment},
        {"other identifier commented out", "CGATS.17\n", kHead + "# CGATS.17\n"},
        {"identifier not in the first column", "  IS12642\n", kHead + "#   IS12642\n"},
        {"second word on the first line", "IS12642 # x\n", kHead + "# IS12642 # x\n"},
        {"spellings of other programs, comments too", "IS12642\n# SampleID Lab_L CBTD CBTD___\n",
         kHead + "# SAMPLE_ID LAB_L CBTD___ CBTD______\n"},
        {"header values quoted", "IS12642\nMANUFACTURER Foo GmbH\nORIGINATOR \"\"abc\"\"\nSERIAL \"open\n",
         kHead + "MANUFACTURER \"Foo GmbH\"\nORIGINATOR \"abc\"\nSERIAL \"open\"\n"},
        {"keyword without a value", "IS12642\nORIGINATOR\nCREATED \nDESCRIPTOR# x\n",
         kHead + "ORIGINATOR \"\"\nCREATED \"\"\nDESCRIPTOR \"\"# x\n"},
        {"date line", "IS12642\nDate: 12.3.2004\n", kHead + "CREATED \"\" # 12.3.2004\n"},
        {"unlisted header lines commented out", "IS12642\nLGOROWLENGTH 6\nGRAY_BALANCE 1\nCMY Target x\n\n",
         kHead + "# LGOROWLENGTH 6\n# GRAY_BALANCE 1\n# CMY Target x\n\n"},
        {"wrong set count replaced, blank data lines not counted, values quoted",
         "IS12642\nNUMBER_OF_FIELDS 2\nBEGIN_DATA_FORMAT\nSAMPLE_ID LAB_L\nEND_DATA_FORMAT\n"
         "NUMBER_OF_SETS 2 # was\nBEGIN_DATA\n\"A,1\" 1,5\n\nB \"2\"\nC 3\nEND_DATA\n",
         kHead + "NUMBER_OF_FIELDS 2\nBEGIN_DATA_FORMAT\nSAMPLE_ID LAB_L\nEND_DATA_FORMAT\n"
                 "NUMBER_OF_SETS 3# was\nBEGIN_DATA\n\"A.1\" \"1.5\"\n\n\"B\" \"2\"\n\"C\" \"3\"\nEND_DATA\n"},
        {"missing counts inserted above their blocks",
         "IS12642\nBEGIN_DATA_FORMAT\nSAMPLE_ID\tLAB_L\nEND_DATA_FORMAT\nBEGIN_DATA\nA 1\nEND_DATA\n",
         kHead + "NUMBER_OF_FIELDS 2\nBEGIN_DATA_FORMAT\nSAMPLE_ID\tLAB_L\nEND_DATA_FORMAT\n"
                 "NUMBER_OF_SETS 1\nBEGIN_DATA\n\"A\" \"1\"\nEND_DATA\n"},
        {"wrong field count replaced",
         "IS12642\nNUMBER_OF_FIELDS 3\nBEGIN_DATA_FORMAT\nSAMPLE_ID LAB_L\nEND_DATA_FORMAT\n",
         kHead + "NUMBER_OF_FIELDS 2\nBEGIN_DATA_FORMAT\nSAMPLE_ID LAB_L\nEND_DATA_FORMAT\n"},
        {"declaration above the counts keeps the set count line in step",
         "IS12642\nNUMBER_OF_FIELDS 2\nNUMBER_OF_SETS 9\nBEGIN_DATA_FORMAT\nSAMPLE_ID MY_X\nEND_DATA_FORMAT\n"
         "BEGIN_DATA\n1 2\nEND_DATA\n",
         kHead + "KEYWORD \"MY_X\"\nNUMBER_OF_FIELDS 2\nNUMBER_OF_SETS 1\nBEGIN_DATA_FORMAT\nSAMPLE_ID MY_X\n"
                 "END_DATA_FORMAT\nBEGIN_DATA\n\"1\" \"2\"\nEND_DATA\n"},
        {"second block without count lines of its own",
         "IS12642\nNUMBER_OF_FIELDS 1\nBEGIN_DATA_FORMAT\nSAMPLE_ID\nEND_DATA_FORMAT\nNUMBER_OF_SETS 1\n"
         "BEGIN_DATA\nA\nEND_DATA\nBEGIN_DATA_FORMAT\nSAMPLE_ID LAB_L\nEND_DATA_FORMAT\nBEGIN_DATA\nB 1\nC 2\n"
         "END_DATA\n",
         kHead + "NUMBER_OF_FIELDS 1\nBEGIN_DATA_FORMAT\nSAMPLE_ID\nEND_DATA_FORMAT\nNUMBER_OF_SETS 1\n"
                 "BEGIN_DATA\n\"A\"\nEND_DATA\nNUMBER_OF_FIELDS 2\nBEGIN_DATA_FORMAT\nSAMPLE_ID LAB_L\n"
                 "END_DATA_FORMAT\nNUMBER_OF_SETS 2\nBEGIN_DATA\n\"B\" \"1\"\n\"C\" \"2\"\nEND_DATA\n"},
        {"count line as the first line: the inserted identifier does not take its place",
         "NUMBER_OF_FIELDS 1\nBEGIN_DATA_FORMAT\nSAMPLE_ID LAB_L\nEND_DATA_FORMAT\n",
         kHead + "NUMBER_OF_FIELDS 2# NUMBER_OF_FIELDS 1\nBEGIN_DATA_FORMAT\nSAMPLE_ID LAB_L\nEND_DATA_FORMAT\n"},
        {"block ends outside any block are left alone", "IS12642\nEND_DATA\nEND_DATA_FORMAT\n",
         kHead + "END_DATA\nEND_DATA_FORMAT\n"},
        {"field names without a format block",
         "IS12642\nSAMPLE_ID\tC\tM\tY\tK\nBEGIN_DATA\n1 0 0 0 0\nEND_DATA\n",
         kHead + "NUMBER_OF_FIELDS 5\nBEGIN_DATA_FORMAT\nSAMPLE_ID\tCMYK_C\tCMYK_M\tCMYK_Y\tCMYK_K\n"
                 "END_DATA_FORMAT\nNUMBER_OF_SETS 1\nBEGIN_DATA\n\"1\" \"0\" \"0\" \"0\" \"0\"\nEND_DATA\n"},
        {"spectral names and undeclared names",
         "IS12642\nNUMBER_OF_FIELDS 3\nBEGIN_DATA_FORMAT\nSPECTRAL_NM_380 nm390 MY_VALUE\nEND_DATA_FORMAT\n",
         kHead + "KEYWORD \"MY_VALUE\"\nNUMBER_OF_FIELDS 3\nBEGIN_DATA_FORMAT\nR_380 R_390 MY_VALUE\nEND_DATA_FORMAT\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(normalize(c.input), c.output);
    }
}

TEST(CgatsNormalizer, LogsWhatItChanged)
{
    struct Case {
        const char* name;
        std::string input;
        std::string message;
    };
    const Case cases[] = {
        {"CR LF", "IS12642\r\n", "LF CR substituted"},
        {"CR", "IS12642\r", "CR substituted"},
        {"substitution", "IS12642\nSampleID SampleID\n",
         "Substitution: searchword, x-times, substitute \"SampleID\", 2, \"SAMPLE_ID\""},
        {"header", "CTI3\n", "header inserted"},
        {"fields inserted", "X\nBEGIN_DATA_FORMAT\nA\nEND_DATA_FORMAT\n", "missing NUMBER_OF_FIELDS inserted"},
        {"fields differ", "X\nNUMBER_OF_FIELDS 3\nBEGIN_DATA_FORMAT\nSAMPLE_ID LAB_L\nEND_DATA_FORMAT\n",
         "NUMBER_OF_FIELDS is differing: found, calculated 3 <-> 2"},
        {"sets inserted", "X\nBEGIN_DATA\n1\nEND_DATA\n", "missing NUMBER_OF_SETS inserted"},
        {"sets differ", "X\nNUMBER_OF_SETS 1e3\nBEGIN_DATA\n1\n2\nEND_DATA\n",
         "NUMBER_OF_SETS is differing: found, calculated 1000 <-> 2"},
        {"data begins twice", "X\nBEGIN_DATA\nBEGIN_DATA\nEND_DATA\n", "oops zwei mal BEGIN_DATA  Zeile"},
        {"format begins again before data", "X\nBEGIN_DATA_FORMAT\nA\nEND_DATA_FORMAT\nBEGIN_DATA_FORMAT\n",
         "more field blocks than date blocks: erase"},
        {"declared name", "X\nKEYWORD MY_NAME\n", "new key word found: MY_NAME"},
        {"undeclared name", "X\nBEGIN_DATA_FORMAT\nMY_VALUE\nEND_DATA_FORMAT\n", "new key word added MY_VALUE"},
        {"format block", "X\nSAMPLE_ID LAB_L\n", "DATA_FORMAT block inserted"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const NormalizerRun run(c.input);
        EXPECT_TRUE(run.logged(c.message)) << run.out;
    }
}

TEST(CgatsNormalizer, KnowsDeclaredNamesInLaterFormatLines)
{
    const NormalizerRun run("IS12642\nKEYWORD MY_NAME\nNUMBER_OF_FIELDS 2\nBEGIN_DATA_FORMAT\nSAMPLE_ID MY_NAME\n"
                  "END_DATA_FORMAT\n");
    EXPECT_EQ(run.out, "IS12642\nKEYWORD \"MY_NAME\"\nNUMBER_OF_FIELDS 2\nBEGIN_DATA_FORMAT\nSAMPLE_ID MY_NAME\n"
                       "END_DATA_FORMAT\n");
    EXPECT_FALSE(run.logged("new key word added MY_NAME"));
}

TEST(CgatsNormalizer, OutputParses)
{
    const std::string foreign = "CGATS.17\r\nORIGINATOR Some Instrument\r\nDescriptor: x\r\nDate: 1.2.2003\r\n"
                                "SampleID\tLab_L\tLab_a\tLab_b\tnm380\tSPECTRAL_NM_390\r\n"
                                "BEGIN_DATA\r\nA1\t50,5\t-1,25\t3\t0,1\t0,2\r\nA2\t60\t0\t0\t0.3\t0.4\r\nEND_DATA\r\n";
    const ParsedCgats<> parsed(toBytes(normalize(foreign)));
    ASSERT_EQ(parsed.rc, 0) << parsed.messages().toStdString() << "\n" << parsed.text.toStdString();
    EXPECT_EQ(parsed.parser.keywordValue("ORIGINATOR"), "Some Instrument");
    EXPECT_EQ(parsed.parser.columnsInOrder(),
              (QStringList{"SAMPLE_ID", "LAB_L", "LAB_A", "LAB_B", "R_380", "R_390"}));
    EXPECT_EQ(parsed.parser.numberOfSets(), 2);
    EXPECT_EQ(parsed.parser.namedValue(0, "LAB_A"), "-1.25");
    EXPECT_EQ(parsed.parser.namedValue(1, "R_390"), "0.4");
}
