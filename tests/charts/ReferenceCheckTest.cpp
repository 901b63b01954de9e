// The chart model's reference check: a reference that lacks a colour field,
// holds a value that is no number or no colour (on any band, read or not),
// has a line that does not fit its format, or holds no samples is refused,
// naming the sample and the field as the file names it; the references of
// real charts, and colours at the edges of what instruments give, are
// taken. A path that is no regular file is not read.
#include "CgatsTestSupport.h"
#include "ChartTexts.h"
#include "TestSupport.h"
#include "charts/Target.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdio>
#include <iterator>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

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
                                        "impossibleXyz",  "impossibleReflectance", "duplicateSample",
                                        "foreignSample",  "sampleCountMismatch"};
    static_assert(std::size(names) == ReferenceProblem::sampleCountMismatch + 1, "a name for every kind");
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
    // A 5 nm file as instruments write it: the load reads every other band.
    const QStringList fiveNm = QStringList{"SAMPLE_ID"} + spectralFields("SPECTRAL_", 380, 730, 5);
    const auto fiveNmWith = [&](int nm, const char* value) {
        QString row = QStringLiteral("A1");
        for (int band = 380; band <= 730; band += 5)
            row += QLatin1Char(' ') + (band == nm ? QLatin1String(value) : QLatin1String("0.5"));
        return cgatsText(fiveNm, {"A0 0.4" + QString(" 0.4").repeated(70), row});
    };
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
        {"a partial XYZ beside a full L*a*b* holding a word",
         cgatsText({"SAMPLE_ID", "XYZ_X", "LAB_L", "LAB_A", "LAB_B"}, {"1 x 50 10 -10"}), refused,
         ReferenceProblem::notANumber, "1", "XYZ_X", "x"},
        {"an impossible L* beside the XYZ read", cgatsText({"SAMPLE_ID", "XYZ_X", "XYZ_Y", "XYZ_Z", "LAB_L"},
                                                           {"1 20 20 20 51", "2 20 20 20 300"}),
         refused, ReferenceProblem::impossibleLightness, "2", "LAB_L", "300"},
        {"5.0 at 525 nm, a band the load does not read", fiveNmWith(525, "5.0"), refused,
         ReferenceProblem::impossibleReflectance, "A1", "SPECTRAL_525", "5.0"},
        {"nan at 525 nm", fiveNmWith(525, "nan"), refused, ReferenceProblem::notANumber, "A1", "SPECTRAL_525", "nan"},
        {"a word at 525 nm", fiveNmWith(525, "abc"), refused, ReferenceProblem::notANumber, "A1", "SPECTRAL_525",
         "abc"},
        {"5.0 at 530 nm, named as the file names it", fiveNmWith(530, "5.0"), refused,
         ReferenceProblem::impossibleReflectance, "A1", "SPECTRAL_530", "5.0"},
        {"nan at 530 nm", fiveNmWith(530, "nan"), refused, ReferenceProblem::notANumber, "A1", "SPECTRAL_530", "nan"},
        {"spectra on no grid beside L*a*b*, one a word",
         cgatsText(QStringList{"SAMPLE_ID", "LAB_L", "LAB_A", "LAB_B"} + spectralFields("R_", 405, 705, 100),
                   {"1 50 10 -10 0.1 0.2 zero 0.4"}),
         refused, ReferenceProblem::notANumber, "1", "R_605", "zero"},
        {"no samples", emptyDataBlock, unparsed, ReferenceProblem::noSamples, "", "", ""},
        {"only ignored rows", cgatsText({"SAMPLE_ID", "CONTROL", "LAB_L", "LAB_A", "LAB_B"}, {"1 I 50 0 0", "2 I 60 0 0"}),
         refused, ReferenceProblem::noSamples, "", "", ""},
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
         cgatsText({"SAMPLE_ID", "XYZ_X", "LAB_L", "LAB_A", "LAB_B"}, {"1 20 50 10 -10"})},
        {"a 5 nm file in percent", cgatsText(QStringList{"SAMPLE_ID"} + spectralFields("SPECTRAL_", 380, 730, 5),
                                             {"1" + QString(" 40").repeated(71), "2" + QString(" 95").repeated(71)})},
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

// A reference the user names is read only when it is a regular file, and
// its open never waits: a FIFO, a socket, a device or a folder is refused
// saying what it is, before it is opened.
TEST(ReferenceCheck, ReadsOnlyRegularFilesSayingWhatElseAPathNames)
{
    QTemporaryDir dir(QStringLiteral("/tmp/ombrel-refs-XXXXXX"));
    ASSERT_TRUE(dir.isValid());
    const auto at = [&](const char* name) { return dir.filePath(QLatin1String(name)); };
    QFile regular(at("ref.cie"));
    ASSERT_TRUE(regular.open(QIODevice::WriteOnly) && regular.write("IT8.7/2\n") == 8);
    regular.close();
    QFile huge(at("huge.cie"));
    ASSERT_TRUE(huge.open(QIODevice::WriteOnly) && huge.resize(kMaxReferenceBytes + 1)); // sparse
    huge.close();
    ASSERT_TRUE(QDir().mkpath(at("folder.cie")));
    ASSERT_EQ(::mkfifo(QFile::encodeName(at("fifo.cie")).constData(), 0600), 0);
    ASSERT_TRUE(QFile::link(at("fifo.cie"), at("link to fifo.cie")));
    ASSERT_TRUE(QFile::link(at("ref.cie"), at("link to ref.cie")));
    const int socketFd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::snprintf(address.sun_path, sizeof address.sun_path, "%s", QFile::encodeName(at("ref.sock")).constData());
    ASSERT_EQ(::bind(socketFd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);

    const struct {
        QString path;
        ReferenceProblem::Kind kind;
        ReferenceProblem::Unopened reason;
    } cases[] = {
        {at("ref.cie"), ReferenceProblem::none, ReferenceProblem::readFailed},
        {at("link to ref.cie"), ReferenceProblem::none, ReferenceProblem::readFailed},
        {at("missing.cie"), ReferenceProblem::unopened, ReferenceProblem::noSuchFile},
        {QString(), ReferenceProblem::unopened, ReferenceProblem::noSuchFile},
        {at("folder.cie"), ReferenceProblem::unopened, ReferenceProblem::isFolder},
        {at("fifo.cie"), ReferenceProblem::unopened, ReferenceProblem::isFifo},
        {at("link to fifo.cie"), ReferenceProblem::unopened, ReferenceProblem::isFifo},
        {at("ref.sock"), ReferenceProblem::unopened, ReferenceProblem::isSocket},
        {QStringLiteral("/dev/zero"), ReferenceProblem::unopened, ReferenceProblem::isDevice},
        {at("huge.cie"), ReferenceProblem::unopened, ReferenceProblem::tooLarge},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        QByteArray bytes = "left over";
        const ReferenceProblem problem = readReferenceFile(c.path, bytes);
        EXPECT_STREQ(kindName(problem.kind), kindName(c.kind));
        if (c.kind == ReferenceProblem::none) {
            EXPECT_EQ(bytes, QByteArray("IT8.7/2\n"));
            continue;
        }
        EXPECT_EQ(problem.reason, c.reason);
        EXPECT_TRUE(bytes.isEmpty());
        EXPECT_EQ(referenceFileProblem(c.path).reason, c.reason) << "the look before the open says the same";
    }
    ::close(socketFd);
}
