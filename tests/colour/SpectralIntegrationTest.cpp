// Spectral integration checked against an independent implementation: Argyll's
// spec2cie converts the same synthetic reflectances under the same
// illuminant and observer, and both results must agree within dE2000 0.2.

#include "colour/CIEColor.h"
#include "colour/CIEColorimetry.h"
#include "colour/SpectralWeighting.h"

#include "TestSupport.h"

#include <QFile>
#include <QStringList>
#include <QTemporaryDir>
#include <QTextStream>
#include <array>
#include <cmath>
#include <functional>
#include <gtest/gtest.h>
#include <lcms2.h>
#include <vector>

namespace {

constexpr int kStart = 380;
constexpr int kEnd = 730;
constexpr int kStep = 10;
constexpr int kBands = (kEnd - kStart) / kStep + 1;

double gauss(double nm, double centre, double width)
{
    return std::exp(-std::pow((nm - centre) / width, 2));
}

double sigmoid(double nm, double centre, double width)
{
    return 1.0 / (1.0 + std::exp(-(nm - centre) / width));
}

// Smooth reflectances in percent, one per hue region plus neutrals.
struct Sample {
    const char* name;
    std::function<double(double)> percent;
};

const std::vector<Sample>& samples()
{
    static const std::vector<Sample> list = {
        {"white", [](double) { return 100.0; }},
        {"grey", [](double) { return 18.0; }},
        {"dark", [](double nm) { return 3.0 + 1.0 * sigmoid(nm, 550, 60); }},
        {"blue", [](double nm) { return 8.0 + 55.0 * gauss(nm, 450, 40); }},
        {"green", [](double nm) { return 6.0 + 45.0 * gauss(nm, 530, 45); }},
        {"red", [](double nm) { return 5.0 + 80.0 * sigmoid(nm, 600, 15); }},
        {"yellow", [](double nm) { return 7.0 + 78.0 * sigmoid(nm, 500, 12); }},
        {"purple", [](double nm) { return 10.0 + 40.0 * gauss(nm, 420, 35) + 50.0 * sigmoid(nm, 640, 20); }},
    };
    return list;
}

QString ti3(const std::vector<Sample>& list)
{
    QString text;
    QTextStream out(&text);
    out << "CTI3\n\nDESCRIPTOR \"synthetic reflectances\"\nORIGINATOR \"ombrel tests\"\n"
        << "KEYWORD \"SPECTRAL_BANDS\"\nSPECTRAL_BANDS \"" << kBands << "\"\n"
        << "KEYWORD \"SPECTRAL_START_NM\"\nSPECTRAL_START_NM \"" << kStart << ".0\"\n"
        << "KEYWORD \"SPECTRAL_END_NM\"\nSPECTRAL_END_NM \"" << kEnd << ".0\"\n"
        << "KEYWORD \"SPECTRAL_NORM\"\nSPECTRAL_NORM \"100.0\"\n"
        << "DEVICE_CLASS \"INPUT\"\nCOLOR_REP \"iRGB_XYZ\"\n\n"
        << "NUMBER_OF_FIELDS " << 4 + kBands << "\nBEGIN_DATA_FORMAT\nSAMPLE_ID RGB_R RGB_G RGB_B";
    for (int nm = kStart; nm <= kEnd; nm += kStep)
        out << " SPEC_" << nm;
    out << "\nEND_DATA_FORMAT\n\nNUMBER_OF_SETS " << list.size() << "\nBEGIN_DATA\n";
    for (size_t i = 0; i < list.size(); ++i) {
        out << i + 1 << " 0.0 0.0 0.0";
        for (int nm = kStart; nm <= kEnd; nm += kStep)
            out << " " << QString::number(list[i].percent(nm), 'f', 5);
        out << "\n";
    }
    out << "END_DATA\n";
    return text;
}

// The XYZ_X, XYZ_Y, XYZ_Z columns of a CGATS data table, one triple per row.
std::vector<std::array<double, 3>> readXYZ(const QString& text, std::string& error)
{
    const QStringList lines = text.split('\n');
    QStringList fields;
    std::vector<std::array<double, 3>> rows;
    bool inData = false;
    for (int i = 0; i < lines.size(); ++i) {
        const QString line = lines[i].trimmed();
        if (line == "BEGIN_DATA_FORMAT" && i + 1 < lines.size())
            fields = lines[i + 1].split(' ', Qt::SkipEmptyParts);
        else if (line == "BEGIN_DATA")
            inData = true;
        else if (line == "END_DATA")
            inData = false;
        else if (inData && !line.isEmpty()) {
            const QStringList v = line.split(' ', Qt::SkipEmptyParts);
            const int l = fields.indexOf("XYZ_X");
            if (l < 0 || fields.indexOf("XYZ_Z") != l + 2 || v.size() != fields.size()) {
                error = "unexpected table layout";
                return {};
            }
            rows.push_back({v[l].toDouble(), v[l + 1].toDouble(), v[l + 2].toDouble()});
        }
    }
    return rows;
}

double deltaE2000(const std::array<double, 3>& a, const float b[3])
{
    const cmsCIELab la{a[0], a[1], a[2]};
    const cmsCIELab lb{b[0], b[1], b[2]};
    return cmsCIE2000DeltaE(&la, &lb, 1, 1, 1);
}

} // namespace

TEST(SpectralIntegration, AgreesWithSpec2cie)
{
    OMBREL_NEED_TOOL(tool, "spec2cie", "argyll");
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString input = dir.filePath("reflectances.ti3");
    {
        QFile f(input);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(ti3(samples()).toUtf8());
    }

    struct Condition {
        const char* name;
        const char* argyllIlluminant;
        const char* argyllObserver;
        int code;           // the calculator's illuminant code
        int observer;       // 0 two degree, 1 ten degree
        int tableIndex;     // the measurement library's illuminant entry
    };
    const Condition conditions[] = {
        {"D50 2", "D50", "1931_2", 1, 0, illumD50},
        {"D65 10", "D65", "1964_10", 3, 1, illumD65},
        {"A 2", "A", "1931_2", 2, 0, illumA},
    };
    for (const Condition& c : conditions) {
        SCOPED_TRACE(c.name);
        const QString output = dir.filePath(QString("out-%1-%2.ti3").arg(c.argyllIlluminant, c.argyllObserver));
        const testsupport::ToolResult run =
            testsupport::runTool(tool, {"-i", c.argyllIlluminant, "-o", c.argyllObserver, input, output});
        ASSERT_EQ(run.exitCode, 0) << run.transcript();
        QFile f(output);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << run.transcript();
        std::string error;
        const std::vector<std::array<double, 3>> xyz = readXYZ(QString::fromUtf8(f.readAll()), error);
        ASSERT_EQ(xyz.size(), samples().size()) << error;
        // spec2cie gives Lab against D50 whatever the illuminant; both sides
        // here give it against the illuminant's own white, which is the XYZ
        // of the first sample, the perfect reflector.
        const cmsCIEXYZ white{xyz[0][0] / 100, xyz[0][1] / 100, xyz[0][2] / 100};
        std::vector<std::array<double, 3>> argyll;
        for (const auto& v : xyz) {
            const cmsCIEXYZ sampleXYZ{v[0] / 100, v[1] / 100, v[2] / 100};
            cmsCIELab lab;
            cmsXYZ2Lab(&white, &lab, &sampleXYZ);
            argyll.push_back({lab.L, lab.a, lab.b});
        }

        const CIEColorimetry calc(c.code, c.observer);
        SpectralData light{};
        ASSERT_TRUE(copySpectralData(kMeasurementIlluminants[c.tableIndex], light));
        for (size_t i = 0; i < samples().size(); ++i) {
            SCOPED_TRACE(samples()[i].name);
            SpectralData s{};
            s.start = kStart;
            s.end = kEnd;
            s.step = kStep;
            std::vector<double> fractions;
            for (int b = 0; b < kBands; ++b) {
                s.values[b] = samples()[i].percent(kStart + b * kStep);
                fractions.push_back(s.values[b] / 100.0);
            }

            float xyz[3], lab[3];
            ASSERT_TRUE(spectrumToXYZLab(s, xyz, lab, light, builtInObservers(), c.observer));
            EXPECT_LE(deltaE2000(argyll[i], lab), 0.2)
                << "table weighting Lab " << lab[0] << " " << lab[1] << " " << lab[2] << " vs " << argyll[i][0]
                << " " << argyll[i][1] << " " << argyll[i][2];

            const CIEColor colour(fractions.data(), kBands, kStart, kStep, &calc);
            const float calcLab[3] = {colour.L, colour.a, colour.b};
            EXPECT_LE(deltaE2000(argyll[i], calcLab), 0.2)
                << "calculator Lab " << colour.L << " " << colour.a << " " << colour.b << " vs " << argyll[i][0]
                << " " << argyll[i][1] << " " << argyll[i][2];
        }
    }
}
