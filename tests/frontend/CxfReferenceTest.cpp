// CxF reference files turned into reference texts: judged against Argyll's
// cxf2ti3 as the independent reader, read back by the program's own reader,
// the exact layout, the split of 72-patch charts, and files that must be
// refused without a file written.
#include "frontend/CxfReference.h"

#include "TestSupport.h"
#include "frontend/ReferenceSet.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

namespace {

struct CxfFixture {
    QStringList ids;
    int start = 380;
    int increment = 10;
    int bands = 36;
    bool spectrumFirst = false;
    bool srgb = false;      // an sRGB colour beside the Lab, whose B is no b*
    bool secondLab = false; // a second Lab colour (another illuminant) after the first
    QString prefix = QStringLiteral("cc:");
};

QStringList idsFrom(const QString& letter, int count)
{
    QStringList ids;
    for (int i = 1; i <= count; ++i)
        ids.append(letter + QString::number(i));
    return ids;
}

double labOf(int i, int c)
{
    const double base[3] = {20.0 + 3.1 * i, -40.0 + 3.7 * i, 50.0 - 4.3 * i};
    return base[c];
}

QString spectrumOf(int i, int bands)
{
    QStringList values;
    for (int k = 0; k < bands; ++k)
        values.append(QString::number(0.05 + 0.9 * ((i * 7 + k * 3) % 37) / 37.0, 'f', 4));
    return values.join(QLatin1Char(' '));
}

QByteArray cxfDocument(const CxfFixture& f)
{
    const QString p = f.prefix;
    QString xml = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<%1CxF%2>\n").arg(p,
        p.isEmpty() ? QString() : QStringLiteral(" xmlns:cc=\"http://colorexchangeformat.com/CxF3-core\""));
    xml += QStringLiteral("<%1FileInformation><%1Creator>Fixture</%1Creator></%1FileInformation>\n").arg(p);
    xml += QStringLiteral("<%1Resources><%1ObjectCollection>\n").arg(p);
    for (int i = 0; i < f.ids.size(); ++i) {
        auto labElement = [&](double shift) {
            return QStringLiteral("<%1ColorCIELab ColorSpecification=\"CS1\"><%1L>%2</%1L><%1A>%3</%1A><%1B>%4</%1B>"
                                  "</%1ColorCIELab>")
                .arg(p)
                .arg(labOf(i, 0) + shift)
                .arg(labOf(i, 1) + shift)
                .arg(labOf(i, 2) + shift);
        };
        const QString lab = labElement(0.0) + (f.secondLab ? labElement(5.0) : QString());
        const QString spectrum = QStringLiteral("<%1ReflectanceSpectrum ColorSpecification=\"CS0\">%2</%1ReflectanceSpectrum>")
                                     .arg(p, spectrumOf(i, f.bands));
        const QString rgb = f.srgb ? QStringLiteral("<%1ColorSRGB ColorSpecification=\"CS2\"><%1R>%2</%1R><%1G>%3</%1G>"
                                                    "<%1B>%4</%1B></%1ColorSRGB>")
                                         .arg(p)
                                         .arg(i * 10 % 256)
                                         .arg(i * 20 % 256)
                                         .arg(i * 30 % 256)
                                   : QString();
        const QString values = f.spectrumFirst ? spectrum + rgb + lab : lab + rgb + spectrum;
        xml += QStringLiteral("<%1Object ObjectType=\"Target\" Name=\"%2\" Id=\"%2\"><%1ColorValues>%3</%1ColorValues>"
                              "</%1Object>\n")
                   .arg(p, f.ids[i], values);
    }
    xml += QStringLiteral("</%1ObjectCollection><%1ColorSpecificationCollection>\n").arg(p);
    xml += QStringLiteral("<%1ColorSpecification Id=\"CS0\"><%1MeasurementSpec><%1MeasurementType>Spectrum_Reflectance"
                          "</%1MeasurementType><%1WavelengthRange StartWL=\"%2\" Increment=\"%3\"/></%1MeasurementSpec>"
                          "</%1ColorSpecification>\n")
               .arg(p)
               .arg(f.start)
               .arg(f.increment);
    xml += QStringLiteral("<%1ColorSpecification Id=\"CS1\"><%1TristimulusSpec><%1Illuminant>D50</%1Illuminant>"
                          "<%1Observer>2_Degree</%1Observer></%1TristimulusSpec></%1ColorSpecification>\n")
               .arg(p);
    xml += QStringLiteral("</%1ColorSpecificationCollection></%1Resources></%1CxF>\n").arg(p);
    return xml.toUtf8();
}

// The data of a CGATS text: the field names and the rows, split at blanks
// and tabs, quotes removed.
struct CgatsTable {
    QStringList fields;
    QList<QStringList> rows;
    int column(const QString& name) const { return fields.indexOf(name); }
};

CgatsTable readTable(const QString& path)
{
    QFile file(path);
    CgatsTable table;
    if (!file.open(QIODevice::ReadOnly))
        return table;
    const QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
    const QRegularExpression blanks(QStringLiteral("[ \\t]+"));
    bool inData = false;
    for (int i = 0; i < lines.size(); ++i) {
        const QString line = lines[i].trimmed();
        if (line == QLatin1String("BEGIN_DATA_FORMAT") && i + 1 < lines.size())
            table.fields = lines[i + 1].trimmed().split(blanks, Qt::SkipEmptyParts);
        else if (line == QLatin1String("BEGIN_DATA"))
            inData = true;
        else if (line == QLatin1String("END_DATA"))
            inData = false;
        else if (inData && !line.isEmpty())
            table.rows.append(QString(line).remove(QLatin1Char('"')).split(blanks, Qt::SkipEmptyParts));
    }
    return table;
}

QByteArray readBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

class CxfReference : public ::testing::Test {
public:
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }
    QString path(const QString& name) const { return dir.path() + QLatin1Char('/') + name; }
    QString write(const QString& name, const QByteArray& bytes) const
    {
        QFile file(path(name));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return path(name);
    }
    QTemporaryDir dir;
};

} // namespace

TEST_F(CxfReference, AgreesWithArgyllsReader)
{
    OMBREL_NEED_TOOL(cxf2ti3, "cxf2ti3", "argyll");
    CxfFixture plain;
    plain.ids = idsFrom(QStringLiteral("A"), 24);
    CxfFixture mixed = plain;
    mixed.spectrumFirst = true;
    mixed.srgb = true;
    mixed.secondLab = true;
    const struct {
        const char* name;
        CxfFixture fixture;
    } cases[] = {{"spectra and Lab", plain}, {"spectrum first, sRGB and a second Lab", mixed}};

    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString cxf = write(QStringLiteral("in.cxf"), cxfDocument(c.fixture));
        const testsupport::ToolResult argyll = testsupport::runTool(cxf2ti3, {cxf, path(QStringLiteral("argyll"))});
        ASSERT_EQ(argyll.exitCode, 0) << argyll.transcript();
        const CgatsTable theirs = readTable(path(QStringLiteral("argyll.cie")));

        const CxfConversion ours = convertCxf(cxf, path(QStringLiteral("ours.txt")));
        ASSERT_TRUE(ours.ok) << ours.error.toStdString();
        const CgatsTable mine = readTable(path(QStringLiteral("ours.txt")));

        ASSERT_EQ(mine.rows.size(), theirs.rows.size());
        ASSERT_EQ(mine.rows.size(), 24);
        const char* const lab[] = {"LAB_L", "LAB_A", "LAB_B"};
        for (int r = 0; r < mine.rows.size(); ++r) {
            SCOPED_TRACE(r);
            EXPECT_EQ(mine.rows[r][0], theirs.rows[r][theirs.column(QStringLiteral("SAMPLE_LOC"))]);
            for (const char* field : lab)
                EXPECT_NEAR(mine.rows[r][mine.column(QLatin1String(field))].toDouble(),
                            theirs.rows[r][theirs.column(QLatin1String(field))].toDouble(), 1e-4)
                    << field;
            for (int nm = 380; nm <= 730; nm += 10) {
                const int ourColumn = mine.column(QStringLiteral("R_%1").arg(nm));
                const int theirColumn = theirs.column(QStringLiteral("SPEC_%1").arg(nm));
                ASSERT_GE(ourColumn, 0) << nm;
                ASSERT_GE(theirColumn, 0) << nm;
                // Theirs in percent with four digits, ours as the file wrote them.
                EXPECT_NEAR(mine.rows[r][ourColumn].toDouble() * 100.0, theirs.rows[r][theirColumn].toDouble(), 0.006)
                    << nm << " nm";
            }
        }
    }
}

TEST_F(CxfReference, TextHasTheReferenceLayout)
{
    CxfFixture f;
    f.ids = idsFrom(QStringLiteral("A"), 24);
    const QString target = path(QStringLiteral("out.txt"));
    const CxfConversion result = convertCxf(write(QStringLiteral("in.cxf"), cxfDocument(f)), target);
    ASSERT_TRUE(result.ok);
    EXPECT_EQ(result.files, QStringList({target}));
    EXPECT_EQ(result.rows, 24);

    const QStringList lines = QString::fromUtf8(readBytes(target)).split(QLatin1Char('\n'));
    ASSERT_GE(lines.size(), 10);
    QString format = QStringLiteral("SAMPLE_ID\tLAB_L\tLAB_A\tLAB_B\t");
    for (int nm = 380; nm <= 730; nm += 10)
        format += QStringLiteral("R_%1\t").arg(nm);
    const QStringList header = {QStringLiteral("Tessaro Reference File from CxF"), QString(),
                                QStringLiteral("KEYWORD\tSAMPLE_ID"), QStringLiteral("NUMBER_OF_SETS\t24"),
                                QStringLiteral("NUMBER_OF_FIELDS\t40"), QStringLiteral("BEGIN_DATA_FORMAT"), format,
                                QStringLiteral("END_DATA_FORMAT"), QStringLiteral("BEGIN_DATA")};
    EXPECT_EQ(lines.mid(0, 9), header);
    EXPECT_EQ(lines[9], QStringLiteral("A1\t20\t-40\t50\t") + spectrumOf(0, 36).replace(QLatin1Char(' '), QLatin1Char('\t')));
    EXPECT_EQ(lines[33], QStringLiteral("END_DATA"));
    EXPECT_EQ(lines[34], QString()) << "every line ends with a line feed";

    // Lab as single-precision "%g".
    const QByteArray odd = cxfDocument(f).replace("<cc:L>20</cc:L>", "<cc:L>37.99</cc:L>")
                               .replace("<cc:A>-40</cc:A>", "<cc:A>-0.0</cc:A>")
                               .replace("<cc:B>50</cc:B>", "<cc:B>0.00001</cc:B>");
    ASSERT_TRUE(convertCxf(write(QStringLiteral("odd.cxf"), odd), target).ok);
    EXPECT_TRUE(readBytes(target).contains("\nA1\t37.99\t-0\t1e-05\t"));

    // The program's own reader takes it whole: names, spectra in percent.
    ReferenceSet set;
    ASSERT_EQ(set.read(target), 0);
    ASSERT_EQ(set.count(), 24);
    EXPECT_TRUE(set.set().hasSpectra);
    EXPECT_STREQ(set.sample(23).name, "A24");
    EXPECT_EQ(set.sample(0).spectrum.start, 380);
    EXPECT_EQ(set.sample(0).spectrum.end, 730);
    EXPECT_NEAR(set.sample(0).spectrum.values[0], 5.0, 1e-6);
}

TEST_F(CxfReference, NumbersDoNotDependOnTheLocale)
{
    OMBREL_COMMA_LOCALE(locale);
    CxfFixture f;
    f.ids = idsFrom(QStringLiteral("A"), 3);
    const QString target = path(QStringLiteral("out.txt"));
    ASSERT_TRUE(convertCxf(write(QStringLiteral("in.cxf"), cxfDocument(f)), target).ok);
    EXPECT_TRUE(readBytes(target).contains("\nA2\t23.1\t-36.3\t45.7\t"));
}

TEST_F(CxfReference, SeventyTwoPatchChartsGiveThreePages)
{
    QDir().mkpath(path(QStringLiteral("refs.txt")));
    CxfFixture f;
    f.ids = idsFrom(QStringLiteral("L"), 72);
    const QString target = path(QStringLiteral("refs.txt/Chart.txt"));
    const CxfConversion result = convertCxf(write(QStringLiteral("in.cxf"), cxfDocument(f)), target);
    ASSERT_TRUE(result.ok) << result.error.toStdString();
    const QStringList pages = {path(QStringLiteral("refs.txt/Chart.1.txt")), path(QStringLiteral("refs.txt/Chart.2.txt")),
                               path(QStringLiteral("refs.txt/Chart.3.txt"))};
    EXPECT_EQ(result.files, pages) << "only the file name's suffix changes";
    EXPECT_FALSE(QFileInfo::exists(target));
    for (int p = 0; p < 3; ++p) {
        SCOPED_TRACE(p);
        const CgatsTable table = readTable(pages[p]);
        ASSERT_EQ(table.rows.size(), 24);
        EXPECT_EQ(table.rows.front()[0], QStringLiteral("L%1").arg(p * 24 + 1));
        EXPECT_TRUE(readBytes(pages[p]).contains("NUMBER_OF_SETS\t24\n"));
        EXPECT_TRUE(readBytes(pages[p]).endsWith("END_DATA\n"));
    }
}

TEST_F(CxfReference, ObjectsWithoutLabOrSpectrumAreLeftOut)
{
    CxfFixture f;
    f.ids = idsFrom(QStringLiteral("A"), 4);
    QByteArray xml = cxfDocument(f);
    // A2 loses its Lab colour, A3 its spectrum.
    xml.replace("<cc:ColorCIELab ColorSpecification=\"CS1\"><cc:L>23.1</cc:L><cc:A>-36.3</cc:A><cc:B>45.7</cc:B></cc:ColorCIELab>", "");
    const int a3 = xml.indexOf("Id=\"A3\"");
    const int from = xml.indexOf("<cc:ReflectanceSpectrum", a3);
    const int to = xml.indexOf("</cc:ReflectanceSpectrum>", from) + int(strlen("</cc:ReflectanceSpectrum>"));
    xml.remove(from, to - from);
    const QString target = path(QStringLiteral("out.txt"));
    const CxfConversion result = convertCxf(write(QStringLiteral("in.cxf"), xml), target);
    ASSERT_TRUE(result.ok) << result.error.toStdString();
    EXPECT_EQ(result.skippedObjects, 2);
    const CgatsTable table = readTable(target);
    ASSERT_EQ(table.rows.size(), 2);
    EXPECT_EQ(table.rows[0][0], QStringLiteral("A1"));
    EXPECT_EQ(table.rows[1][0], QStringLiteral("A4"));
    EXPECT_TRUE(readBytes(target).contains("NUMBER_OF_SETS\t2\n")) << "the count of the rows written";
}

TEST_F(CxfReference, UnusableFilesWriteNothingAndKeepTheOldReference)
{
    CxfFixture good;
    good.ids = idsFrom(QStringLiteral("A"), 3);
    const QByteArray xml = cxfDocument(good);
    auto replaced = [&](const char* from, const char* to) { return QByteArray(xml).replace(from, to); };
    const struct {
        const char* name;
        std::function<QString(CxfReference&)> make;
        const char* reason;
    } cases[] = {
        {"no XML", [](CxfReference& t) { return t.write(QStringLiteral("x.cxf"), "IT8.7/2\nBEGIN_DATA\n"); },
         "no well-formed XML"},
        {"cut in half", [&](CxfReference& t) { return t.write(QStringLiteral("x.cxf"), xml.left(xml.size() / 2)); },
         "no well-formed XML"},
        {"larger than 64 MB",
         [](CxfReference& t) {
             QFile file(t.path(QStringLiteral("huge.cxf")));
             EXPECT_TRUE(file.open(QIODevice::WriteOnly) && file.resize(kMaxCxfBytes + 1));
             return t.path(QStringLiteral("huge.cxf"));
         },
         "larger than 64 MB"},
        {"not there", [](CxfReference& t) { return t.path(QStringLiteral("missing.cxf")); },
         "The reference \"missing.cxf\" could not be opened: it does not exist."},
        {"a folder", [](CxfReference& t) { QDir().mkpath(t.path(QStringLiteral("folder.cxf"))); return t.path(QStringLiteral("folder.cxf")); },
         "The reference \"folder.cxf\" could not be opened: it is a folder."},
        {"Id with a blank",
         [&](CxfReference& t) { return t.write(QStringLiteral("x.cxf"), replaced("Id=\"A2\"", "Id=\"A 2\"")); },
         "is no sample name"},
        {"Id ending the data",
         [&](CxfReference& t) { return t.write(QStringLiteral("x.cxf"), replaced("Id=\"A2\"", "Id=\"END_DATA\"")); },
         "is no sample name"},
        {"Id with a line feed",
         [&](CxfReference& t) { return t.write(QStringLiteral("x.cxf"), replaced("Id=\"A2\"", "Id=\"A2&#10;END_DATA\"")); },
         "is no sample name"},
        {"Lab value no number",
         [&](CxfReference& t) { return t.write(QStringLiteral("x.cxf"), replaced("<cc:L>20</cc:L>", "<cc:L>bright</cc:L>")); },
         "holds \"bright\" in L, which is no number"},
        {"spectral value no number",
         [&](CxfReference& t) { return t.write(QStringLiteral("x.cxf"), replaced(">0.0500 ", ">0.0500 nan ")); },
         "is no number"},
        {"a spectral value a word",
         [&](CxfReference& t) { return t.write(QStringLiteral("x.cxf"), replaced(">0.0500 ", ">high ")); },
         "The CxF file \"x.cxf\" cannot be used: sample \"A1\" holds \"high\" at 380 nm in ReflectanceSpectrum, "
         "which is no number (line 5)."},
        {"spectra of two lengths",
         [&](CxfReference& t) { return t.write(QStringLiteral("x.cxf"), replaced(">0.0500 ", ">0.0500 0.5 ")); },
         "has 37 values"},
        {"increment 0",
         [&](CxfReference& t) { return t.write(QStringLiteral("x.cxf"), replaced("Increment=\"10\"", "Increment=\"0\"")); },
         "no usable one"},
        {"no wavelength range",
         [&](CxfReference& t) { return t.write(QStringLiteral("x.cxf"), replaced("WavelengthRange", "Range")); },
         "no wavelength range"},
        {"no objects",
         [&](CxfReference& t) {
             return t.write(QStringLiteral("x.cxf"), "<CxF><Resources><ObjectCollection/></Resources></CxF>");
         },
         "no object with a Lab colour"},
        {"entities that grow without end",
         [](CxfReference& t) {
             QByteArray bomb = "<?xml version=\"1.0\"?>\n<!DOCTYPE CxF [<!ENTITY a \"aaaaaaaaaaaaaaaaaaaaaaaa\">";
             const char* names = "abcdefghij";
             for (int i = 1; i < 10; ++i)
                 bomb += QByteArray("<!ENTITY ") + names[i] + " \"" + QByteArray("&") + names[i - 1] + ";&"
                     + names[i - 1] + ";&" + names[i - 1] + ";&" + names[i - 1] + ";\">";
             bomb += "]>\n<CxF><Object Id=\"A1\"><ColorCIELab><L>&j;</L></ColorCIELab></Object></CxF>\n";
             return t.write(QStringLiteral("x.cxf"), bomb);
         },
         "no well-formed XML"},
    };
    const QString target = path(QStringLiteral("Chart.txt"));
    const QByteArray old = "IT8.7/2\nthe reference as it was\n";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QFile::remove(target);
        QFile::remove(path(QStringLiteral("Chart.1.txt")));
        const QString cxf = c.make(*this);
        CxfConversion result = convertCxf(cxf, target);
        EXPECT_FALSE(result.ok);
        EXPECT_TRUE(result.error.contains(QLatin1String(c.reason))) << result.error.toStdString();
        EXPECT_FALSE(QFileInfo::exists(target));
        EXPECT_TRUE(result.files.isEmpty());

        write(QStringLiteral("Chart.txt"), old);
        result = convertCxf(cxf, target);
        EXPECT_FALSE(result.ok);
        EXPECT_EQ(readBytes(target), old);
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).filter(QStringLiteral("Chart")),
                  QStringList({"Chart.txt"}))
            << "nothing written beside it";
        QFile::remove(path(QStringLiteral("huge.cxf")));
    }
}
