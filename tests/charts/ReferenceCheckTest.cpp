// The chart model's reference check: a reference that lacks a colour field,
// holds a value that is no number or no colour, has a line that does not fit
// its format, or holds no samples is refused, naming the sample and the
// field; the references of real charts, and colours at the edges of what
// instruments give, are taken.
#include "CgatsTestSupport.h"
#include "ChartTexts.h"
#include "TestSupport.h"
#include "charts/Target.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <iterator>

namespace {

const QStringList kLab = {"SAMPLE_ID", "LAB_L", "LAB_A", "LAB_B"};
const QStringList kXyz = {"SAMPLE_ID", "XYZ_X", "XYZ_Y", "XYZ_Z"};

// Reflectances at R_400 ... R_700, 100 nm apart.
const QStringList kSpectral = {"SAMPLE_ID", "R_400", "R_500", "R_600", "R_700"};

const char* kindName(ReferenceProblem::Kind kind)
{
    static const char* const names[] = {"none",           "unreadable",       "unopened",
                                        "noSamples",      "noColourFields",   "missingFields",
                                        "spectraOffGrid", "misfitRow",        "notANumber",
                                        "impossibleLightness", "impossibleChroma", "negativeValue",
                                        "impossibleXyz",  "impossibleReflectance"};
    static_assert(std::size(names) == ReferenceProblem::impossibleReflectance + 1, "a name for every kind");
    return names[kind];
}

} // namespace

TEST(ReferenceCheck, RefusesWhatNoPatchCanBePairedWithNamingTheSampleAndTheField)
{
    QuietDebugLog quiet;
    struct Case {
        const char* name;
        QString text;
        int result;
        ReferenceProblem::Kind kind;
        const char* sample;
        const char* field;
        const char* value;
    };
    const QStringList spectrumAt405 = QStringList{"SAMPLE_ID"} + spectralFields("R_", 405, 705, 100);
    QString noSetCount = cgatsText(kLab, {"1 50 0", "2 50 0 0 9"});
    noSetCount.remove(QStringLiteral("NUMBER_OF_SETS 2\n"));
    QString emptyDataBlock = cgatsText(kLab, {});
    emptyDataBlock.remove(QStringLiteral("NUMBER_OF_SETS 0\n"));
    const int refused = Target::loadRefused;
    const int unparsed = Target::loadParseError;
    const Case cases[] = {
        {"no b* column", cgatsText({"SAMPLE_ID", "LAB_L", "LAB_A"}, {"1 96.54 -0.43"}), refused,
         ReferenceProblem::missingFields, "", "LAB_B", ""},
        {"no L* column", cgatsText({"SAMPLE_ID", "LAB_A", "LAB_B"}, {"1 -0.43 1.19"}), refused,
         ReferenceProblem::missingFields, "", "LAB_L", ""},
        {"no a* column", cgatsText({"SAMPLE_ID", "LAB_L", "LAB_B"}, {"1 96.54 1.19"}), refused,
         ReferenceProblem::missingFields, "", "LAB_A", ""},
        {"XYZ without its Z", cgatsText({"SAMPLE_ID", "XYZ_X", "XYZ_Y"}, {"1 90 95"}), refused,
         ReferenceProblem::missingFields, "", "XYZ_Z", ""},
        {"no colour fields at all", cgatsText({"SAMPLE_ID", "RGB_R", "RGB_G", "RGB_B"}, {"1 10 20 30"}), refused,
         ReferenceProblem::noColourFields, "", "", ""},
        {"spectra on no grid and nothing beside them", cgatsText(spectrumAt405, {"1 0.5 0.5 0.5 0.5"}), refused,
         ReferenceProblem::spectraOffGrid, "", "", ""},
        {"a* written nan", cgatsText(kLab, {"A1 50 0 0", "B3 51.12 nan 16.25"}), refused,
         ReferenceProblem::notANumber, "B3", "LAB_A", "nan"},
        {"a* written inf", cgatsText(kLab, {"B3 51.12 inf 16.25"}), refused, ReferenceProblem::notANumber, "B3",
         "LAB_A", "inf"},
        {"a word for b*", cgatsText(kLab, {"B3 51.12 48.24 blue"}), refused, ReferenceProblem::notANumber, "B3",
         "LAB_B", "blue"},
        {"L* 300", cgatsText(kLab, {"D1 300 -0.43 1.19"}), refused, ReferenceProblem::impossibleLightness, "D1",
         "LAB_L", "300"},
        {"L* below black", cgatsText(kLab, {"D6 -5 0 0"}), refused, ReferenceProblem::impossibleLightness, "D6",
         "LAB_L", "-5"},
        {"a* of no colour", cgatsText(kLab, {"B3 51 480 16"}), refused, ReferenceProblem::impossibleChroma, "B3",
         "LAB_A", "480"},
        {"negative XYZ", cgatsText(kXyz, {"1 20 -12 15"}), refused, ReferenceProblem::negativeValue, "1", "XYZ_Y",
         "-12"},
        {"XYZ of no scale", cgatsText(kXyz, {"1 20 12 15", "2 20 12 150000"}), refused,
         ReferenceProblem::impossibleXyz, "2", "XYZ_Z", "150000"},
        {"a negative reflectance", cgatsText(kSpectral, {"1 0.2 -0.5 0.2 0.2"}), refused,
         ReferenceProblem::impossibleReflectance, "1", "R_500", "-0.5"},
        {"a reflectance of 250 %", cgatsText(kSpectral, {"1 20 50 250 60"}), refused,
         ReferenceProblem::impossibleReflectance, "1", "R_600", "250"},
        {"fractions but one value far above them",
         cgatsText(kSpectral, {"1 0.2 0.3 0.4 0.5", "2 0.6 50 0.7 0.8"}), refused,
         ReferenceProblem::impossibleReflectance, "2", "R_500", "50"},
        {"fractions up to 2.5", cgatsText(kSpectral, {"1 0.2 2.5 0.4 0.5"}), refused,
         ReferenceProblem::impossibleReflectance, "1", "R_500", "2.5"},
        {"a short line the set count does not allow", cgatsText(kLab, {"A1 50 0 0", "B3 51.12 48.24", "C1 20 0 0"}),
         unparsed, ReferenceProblem::misfitRow, "B3", "", ""},
        {"a short line the next line's extra value makes up", noSetCount, refused, ReferenceProblem::misfitRow, "1",
         "", ""},
        {"no samples", emptyDataBlock, unparsed, ReferenceProblem::noSamples, "", "", ""},
        {"a set count of 0", cgatsText(kLab, {}), unparsed, ReferenceProblem::noSamples, "", "", ""},
        {"no data block", QStringLiteral("IT8.7/2\nNUMBER_OF_FIELDS 4\n"), unparsed, ReferenceProblem::unreadable, "",
         "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Target t;
        EXPECT_EQ(t.loadReferenceFromISO12642(c.text, Target::referenceCheck), c.result);
        const ReferenceProblem& problem = t.referenceProblem();
        EXPECT_STREQ(kindName(problem.kind), kindName(c.kind));
        EXPECT_EQ(problem.sample, QString::fromLatin1(c.sample));
        EXPECT_EQ(problem.field, QString::fromLatin1(c.field));
        EXPECT_EQ(problem.value, QString::fromLatin1(c.value));
    }

    // The line that does not fit says how many values it holds and how many
    // its format names.
    Target t;
    t.loadReferenceFromISO12642(cgatsText(kLab, {"A1 50 0 0", "B3 51.12 48.24", "C1 20 0 0"}),
                                Target::referenceCheck);
    EXPECT_EQ(t.referenceProblem().values, 3);
    EXPECT_EQ(t.referenceProblem().fields, 4);
    EXPECT_EQ(t.referenceProblem().row, 2);
    // A new check starts without the last one's fault.
    EXPECT_EQ(t.loadReferenceFromISO12642(cgatsText(kLab, {"A1 50 0 0"}), Target::referenceCheck), Target::loadOk);
    EXPECT_FALSE(t.referenceProblem().found());
}

TEST(ReferenceCheck, TakesColoursAtTheEdgesOfWhatInstrumentsGive)
{
    QuietDebugLog quiet;
    const struct {
        const char* name;
        QString text;
    } cases[] = {
        {"L* a little beyond white and black", cgatsText(kLab, {"1 101.5 0 0", "2 -1 0 0", "3 0 0 0"})},
        {"saturated colours", cgatsText(kLab, {"1 50 127 -128", "2 90 -150 140"})},
        {"XYZ on 0..1 and a little below 0", cgatsText(kXyz, {"1 0.96 1 0.82", "2 -0.2 0.01 0.02"})},
        {"XYZ relative to a white of 120", cgatsText(kXyz, {"1 115 120 99"})},
        {"reflectance in percent", cgatsText(kSpectral, {"1 2 3 4 5", "2 80 90 95 105"})},
        {"fractions of a brightened paper, a little below 0 at the ends",
         cgatsText(kSpectral, {"1 -0.02 0.3 0.4 0.5", "2 1.25 0.9 0.9 0.9"})},
        {"a single sample in percent", cgatsText(kSpectral, {"1 20 30 40 50"})},
        {"a partial XYZ beside a full L*a*b*",
         cgatsText({"SAMPLE_ID", "XYZ_X", "LAB_L", "LAB_A", "LAB_B"}, {"1 x 50 10 -10"})},
        {"spectra on no grid beside L*a*b*",
         cgatsText(QStringList{"SAMPLE_ID", "LAB_L", "LAB_A", "LAB_B"} + spectralFields("R_", 405, 705, 100),
                   {"1 50 10 -10 0.1 0.2 0.3 0.4"})},
        {"a row ignored holds no colour",
         cgatsText({"SAMPLE_ID", "CONTROL", "LAB_L", "LAB_A", "LAB_B"}, {"1 N 50 0 0", "2 I nan - 300"})},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Target t;
        EXPECT_EQ(t.loadReferenceFromISO12642(c.text, Target::referenceCheck), Target::loadOk);
        EXPECT_FALSE(t.referenceProblem().found()) << kindName(t.referenceProblem().kind) << " at "
                                                   << t.referenceProblem().field.toStdString();
    }
}

// Every reference file Debian's argyll-ref ships, and the reflectance files
// of the camera simulation, as the chart reads them.
TEST(ReferenceCheck, TakesTheReferencesOfRealCharts)
{
    QuietDebugLog quiet;
    QStringList files;
    for (const QString& name : QDir(QStringLiteral("/usr/share/color/argyll/ref")).entryList({"*.cie"}, QDir::Files))
        files << QStringLiteral("/usr/share/color/argyll/ref/") + name;
    const QString simulation = QStringLiteral(OMBREL_SHARED_DATA_DIR "/camera-sim");
    for (const QString& name : QDir(simulation).entryList({"*.cie"}, QDir::Files))
        files << simulation + QLatin1Char('/') + name;
    if (files.size() < 8) {
        if (testsupport::checkersRequired())
            FAIL() << "reference files missing (Debian package argyll-ref, ../shared/data/camera-sim)";
        GTEST_SKIP() << "reference files missing (Debian package argyll-ref, ../shared/data/camera-sim)";
    }
    for (const QString& path : files) {
        SCOPED_TRACE(path.toStdString());
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        Target t;
        EXPECT_EQ(t.loadReferenceFromISO12642(QString::fromLatin1(file.readAll()), Target::referenceCheck),
                  Target::loadOk);
        EXPECT_FALSE(t.referenceProblem().found()) << kindName(t.referenceProblem().kind) << " "
                                                   << t.referenceProblem().sample.toStdString() << " "
                                                   << t.referenceProblem().field.toStdString();
    }
}
