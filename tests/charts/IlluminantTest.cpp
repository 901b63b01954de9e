#include "ChartTexts.h"
#include "CgatsTestSupport.h"
#include "TestSupport.h"
#include "charts/Illuminant.h"
#include "colour/AtomicFile.h"
#include "colour/CNumbers.h"
#include "colour/PrivateWorkingFolder.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

const char* const kArgyllReference = "/usr/share/color/argyll/ref";

QString writeLightFile(const QByteArray& text)
{
    const std::string path = workingFilePath(uniqueWorkingFileName("light", ".txt"));
    EXPECT_TRUE(writeFileAtomically(path, text.constData(), size_t(text.size())));
    return QString::fromStdString(path);
}

// Three data sets over 380..780 nm at 5 nm: set s holds nm / 10 + s.
QString threeSetLight(const QStringList& fields)
{
    QStringList rows;
    for (int s = 0; s < 3; ++s) {
        QString row = QString::number(s + 1);
        for (const QString& f : fields)
            row += QLatin1Char(' ') + QString::number(f.mid(12).toInt() / 10.0 + s);
        rows << row;
    }
    return cgatsText(QStringList("SAMPLE_ID") + fields, rows);
}

} // namespace

TEST(Illuminant, ReadsTheMeanSpectrumOfAFile)
{
    QuietDebugLog quiet;
    auto light = createIlluminant();
    QString message;
    ASSERT_EQ(light->loadFromFile(writeLightFile(threeSetLight(spectralFields("SPECTRAL_NM_", 380, 780, 5)).toLatin1()),
                                  message),
              Illuminant::loadOk);
    EXPECT_EQ(message, "380-780/5 nm");
    int32_t start = 0, end = 0, step = 0;
    light->range(start, end, step);
    EXPECT_EQ(start, 380);
    EXPECT_EQ(end, 780);
    EXPECT_EQ(step, 5);
    EXPECT_DOUBLE_EQ(light->value(0), 39.0);
    EXPECT_DOUBLE_EQ(light->value(80), 79.0);
    EXPECT_DOUBLE_EQ(light->value(81), 0.0);
    EXPECT_DOUBLE_EQ(light->value(-1), 0.0);
}

TEST(Illuminant, RefusesFilesThatHoldNoSpectrum)
{
    QuietDebugLog quiet;
    QStringList holed = spectralFields("SPECTRAL_NM_", 380, 780, 5);
    holed.removeAll("SPECTRAL_NM_390");
    struct Case {
        const char* name;
        QByteArray text; // empty: a path that does not exist
        int result;
        QString message;
    };
    const Case cases[] = {
        {"no file", {}, Illuminant::loadCannotOpen, {}},
        {"not CGATS", "IS12642\nBEGIN_DATA_FORMAT\nSAMPLE_ID R_400\nEND_DATA_FORMAT\nNUMBER_OF_SETS 2\nBEGIN_DATA\n1 2\nEND_DATA\n",
         Illuminant::loadParseError, {}},
        {"no data sets", "IS12642\nBEGIN_DATA_FORMAT\nSAMPLE_ID R_400\nEND_DATA_FORMAT\nBEGIN_DATA\nEND_DATA\n",
         Illuminant::loadNoData, {}},
        {"no spectral field", cgatsText({"SAMPLE_ID", "XYZ_Y"}, {"1 100"}).toLatin1(), Illuminant::loadNoSpectrum, {}},
        {"a missing wavelength", threeSetLight(holed).toLatin1(), Illuminant::loadMissingWavelengths,
         " SPECTRAL_NM_390"},
        {"an odd step", cgatsText({"SAMPLE_ID", "SPECTRAL_NM_400", "SPECTRAL_NM_403", "SPECTRAL_NM_407"}, {"1 1 1 1"}).toLatin1(),
         Illuminant::loadMissingWavelengths, " SPECTRAL_NM_406"},
        {"a range too wide to be a spectrum",
         cgatsText({"SAMPLE_ID", "SPECTRAL_NM_0", "SPECTRAL_NM_1", "SPECTRAL_NM_2000000000"}, {"1 1 1 1"}).toLatin1(),
         Illuminant::loadNoSpectrum, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto light = createIlluminant();
        QString message;
        ASSERT_EQ(light->loadFromFile(writeLightFile(threeSetLight(spectralFields("SPECTRAL_NM_", 400, 500, 50)).toLatin1()), message),
                  Illuminant::loadOk);
        const QString path = c.text.isEmpty() ? QString::fromStdString(privateWorkingFolder()) + "/none.txt"
                                              : writeLightFile(c.text);
        message.clear();
        EXPECT_EQ(light->loadFromFile(path, message), c.result) << message.toStdString();
        if (!c.message.isNull()) {
            EXPECT_EQ(message, c.message);
        }
        if (c.result == Illuminant::loadParseError) {
            EXPECT_FALSE(message.isEmpty());
        }
        EXPECT_EQ(light->start(), 400) << "a failed load keeps the previous spectrum";
        EXPECT_EQ(light->step(), 50);
    }
}

// Files whose counts, stated after their blocks, once claimed a million sets
// of a thousand wavelengths: refused at once as unparsable.
TEST(Illuminant, RefusesCountsThatOutliveTheirBlocks)
{
    QuietDebugLog quiet;
    for (const char* name : {"illuminant-sets-after-data.txt", "illuminant-zero-fields.txt"}) {
        SCOPED_TRACE(name);
        auto light = createIlluminant();
        QString message;
        EXPECT_EQ(light->loadFromFile(testsupport::sharedDataPath(QStringLiteral("found-inputs/") + name), message),
                  Illuminant::loadParseError);
        EXPECT_FALSE(message.isEmpty());
        EXPECT_TRUE(light->values().empty());
    }
}

// Argyll's illuminant files name their columns SPEC_nnn, a layout the loader
// does not take; with the columns under a name it takes, each loads with the
// range and values the file states.
TEST(Illuminant, LoadsArgyllSpectraInALayoutItTakes)
{
    QuietDebugLog quiet;
    const QStringList files = QDir(kArgyllReference).entryList({"*.sp"}, QDir::Files);
    if (files.isEmpty())
        GTEST_SKIP() << "Argyll reference files missing (Debian package argyll)";
    for (const QString& name : files) {
        SCOPED_TRACE(name.toStdString());
        const QString path = QString(kArgyllReference) + "/" + name;
        auto light = createIlluminant();
        QString message;
        const int asShipped = light->loadFromFile(path, message);
        EXPECT_TRUE(asShipped == Illuminant::loadParseError || asShipped == Illuminant::loadNoSpectrum) << asShipped;

        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        QString text = QString::fromLatin1(file.readAll());
        text.replace(QRegularExpression("\\bSPEC_(\\d+)"), "SPECTRAL_NM_\\1");
        text.replace(QRegularExpression("^SPECT\\b"), "IS12642");
        // The wavelengths the file's columns name.
        const QString format = text.section("BEGIN_DATA_FORMAT", 1).section("END_DATA_FORMAT", 0, 0);
        std::vector<int> nm;
        for (const QString& field : format.split(QRegularExpression("\\s+"), Qt::SkipEmptyParts))
            nm.push_back(field.mid(12).toInt());
        ASSERT_GE(nm.size(), 2u);
        const int first = nm.front();
        const int last = nm.back();
        const int count = int(nm.size());
        bool wholeStep = true;
        for (size_t i = 1; i < nm.size(); ++i)
            wholeStep = wholeStep && nm[i] - nm[i - 1] == nm[1] - nm[0];

        const int result = light->loadFromFile(writeLightFile(text.toLatin1()), message);
        if (!wholeStep) {
            // Wavelengths such as 353 and 357 nm lie on no whole-nanometre grid.
            EXPECT_EQ(result, Illuminant::loadMissingWavelengths) << message.toStdString();
            EXPECT_TRUE(message.startsWith(" SPECTRAL_NM_")) << message.toStdString();
            continue;
        }
        ASSERT_EQ(result, Illuminant::loadOk) << message.toStdString();
        EXPECT_EQ(light->start(), first);
        EXPECT_EQ(light->end(), last);
        EXPECT_EQ(light->step(), (last - first) / (count - 1));
        EXPECT_EQ(message, QString("%1-%2/%3 nm").arg(first).arg(last).arg(light->step()));
        // The last value of the data line.
        const QString data = text.section("BEGIN_DATA\n", 1).section("\nEND_DATA", 0, 0).trimmed();
        double lastValue = 0;
        ASSERT_TRUE(parseDouble(data.split(QRegularExpression("\\s+")).last().toStdString(), lastValue));
        EXPECT_DOUBLE_EQ(light->value(count - 1), lastValue);
    }
}
