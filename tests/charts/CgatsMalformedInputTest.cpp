// Malformed CGATS text from outside must end in an error, never in a crash,
// an endless loop or memory claimed by a stated count alone.

#include "CgatsTestSupport.h"
#include "TestSupport.h"
#include "charts/CgatsNormalizer.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <random>

namespace {

QByteArray readFixture(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Every reader over one text: both parsers as it stands and after the
// normaliser. True when the text as it stands gave an error.
bool readsWithError(const QByteArray& text)
{
    const ParsedCgats<> dialect(text);
    const ParsedCgats<ISO12642_Parser> base(text);
    const QByteArray repaired = toBytes(normalizeCgatsText(text.constData(), text.size()));
    const ParsedCgats<> again(repaired);
    EXPECT_TRUE(again.rc == 0 || again.rc == -1);
    return (dialect.rc == -1 || !dialect.messages().isEmpty()) && (base.rc == -1 || !base.messages().isEmpty());
}

} // namespace

TEST(CgatsMalformedInput, EveryFixtureEndsInAnError)
{
    const QDir dir(testsupport::testDataPath("charts/malformed"));
    const QStringList names = dir.entryList(QDir::Files, QDir::Name);
    ASSERT_FALSE(names.isEmpty());
    QuietDebugLog quiet;
    for (const QString& name : names) {
        SCOPED_TRACE(name.toStdString());
        EXPECT_TRUE(readsWithError(readFixture(dir.filePath(name))));
    }
}

TEST(CgatsMalformedInput, StatedCountsClaimNoMemory)
{
    // Ten thousand fields by a million sets would be ten billion cells.
    QByteArray text = "IS12642\nNUMBER_OF_FIELDS 10000\nNUMBER_OF_SETS 1000000\nBEGIN_DATA_FORMAT\n";
    for (int i = 0; i < 10000; ++i)
        text += "F" + QByteArray::number(i) + " ";
    text += "\nEND_DATA_FORMAT\nBEGIN_DATA\n1 2 3\nEND_DATA\n";
    QuietDebugLog quiet;
    const ParsedCgats<> parsed(text);
    EXPECT_EQ(parsed.rc, -1);
    EXPECT_TRUE(parsed.messages().contains("illegal number of data sets"));
}

// Damaged copies of a valid text: bytes changed, lines cut, dropped or doubled.
TEST(CgatsMalformedInput, DamagedCopiesOfAValidTextAreReadSafely)
{
    const QByteArray sample = "CTI3\r\nORIGINATOR \"o\"\r\nKEYWORD \"SAMPLE_LOC\"\r\nNUMBER_OF_FIELDS 4\r\n"
                              "BEGIN_DATA_FORMAT\r\nSAMPLE_ID SAMPLE_LOC LAB_L nm380\r\nEND_DATA_FORMAT\r\n"
                              "NUMBER_OF_SETS 2\r\nBEGIN_DATA\r\n1 \"A1\" 50,5 0.1\r\n2 \"A2\" 60 0.2\r\nEND_DATA\r\n"
                              "BEGIN_SPECTRUM SPECTRUM_START 380 SPECTRUM_END 400 SPECTRUM_INC 10 END_SPECTRUM\r\n"
                              "LINEARIZATION:\r\nCYAN: 1 2 3 4 5 6 7 8 9 10\r\n";
    const char alphabet[] = "\"#\r\n \t,.-0123456789_ABZaz\xff\x80\x00";
    std::mt19937 random(12642);
    QuietDebugLog quiet;
    for (int round = 0; round < 400; ++round) {
        QByteArray text = sample;
        const int edits = 1 + static_cast<int>(random() % 6);
        for (int e = 0; e < edits && !text.isEmpty(); ++e) {
            const int at = static_cast<int>(random() % static_cast<unsigned>(text.size()));
            switch (random() % 4) {
            case 0: text[at] = alphabet[random() % (sizeof alphabet - 1)]; break;
            case 1: text.truncate(at); break;
            case 2: text.remove(at, static_cast<int>(random() % 40)); break;
            default: text.insert(at, text.mid(at, static_cast<int>(random() % 80))); break;
            }
        }
        SCOPED_TRACE(text.toStdString());
        readsWithError(text);
    }
}
