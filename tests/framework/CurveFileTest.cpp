#include "framework/tSRO_ColorCurve.h"
#include "framework/tSRO_XmlFile.h"

#include "TestSupport.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <csignal>
#include <sys/resource.h>

namespace {

using Points = std::map<double, double>;
using Strings = std::map<std::string, std::string>;

Strings stringsOf(const QSettings::SettingsMap& map)
{
    Strings out;
    for (auto it = map.cbegin(); it != map.cend(); ++it)
        out[it.key().toStdString()] = it.value().toString().toStdString();
    return out;
}

std::string contentOf(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return "(unreadable)";
    return f.readAll().toStdString();
}

void writeText(const QString& path, const QByteArray& text)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
    ASSERT_EQ(f.write(text), text.size());
}

// Every curve file we write must be well-formed for an outside reader.
testing::AssertionResult wellFormed(const QString& xmllint, const QString& path)
{
    const testsupport::ToolResult r = testsupport::runTool(xmllint, {"--noout", path});
    if (r.started && !r.timedOut && r.exitCode == 0 && r.err.isEmpty())
        return testing::AssertionSuccess();
    return testing::AssertionFailure() << path.toStdString() << ":\n" << r.transcript();
}

tSRO_ColorCurve textCurve()
{
    tSRO_ColorCurve curve;
    curve.setCurveType("n");
    curve.setTableParameters(0, 1, 0, 1, 0);
    curve.setPoint(0, 0, 0);
    curve.setPoint(0.5, 0.25, 0);
    curve.setPoint(1, 1, 0);
    return curve;
}

const QByteArray kGoldenPath = "framework/curves/n-curve.xml";

// Runs `write` with files limited to `bytes`, so that a longer write fails
// part-way as on a full disk (this works as root too).
template <typename Write>
auto withFileSizeLimit(rlim_t bytes, Write write)
{
    struct rlimit old {};
    getrlimit(RLIMIT_FSIZE, &old);
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = old;
    small.rlim_cur = bytes;
    setrlimit(RLIMIT_FSIZE, &small);
    const auto result = write();
    setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, oldHandler);
    return result;
}

} // namespace

TEST(CurveFile, WritesTheGoldenFileByteForByte)
{
    OMBREL_NEED_TOOL(xmllint, "xmllint", "libxml2-utils");
    QTemporaryDir dir;
    const QString path = dir.filePath("n.xml");
    ASSERT_TRUE(textCurve().save(path));
    EXPECT_EQ(contentOf(path), contentOf(testsupport::testDataPath(kGoldenPath)));
    EXPECT_TRUE(wellFormed(xmllint, path));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"n.xml"})
        << "nothing but the curve file is left in its folder";
}

TEST(CurveFile, NumbersDoNotFollowTheUserLocale)
{
    OMBREL_COMMA_LOCALE(locale);
    QTemporaryDir dir;
    const QString path = dir.filePath("n.xml");
    ASSERT_TRUE(textCurve().save(path));
    EXPECT_EQ(contentOf(path), contentOf(testsupport::testDataPath(kGoldenPath)));
    tSRO_ColorCurve loaded(path);
    ASSERT_NE(loaded.channel(0), nullptr);
    EXPECT_EQ(loaded.channel(0)->points, (Points{{0, 0}, {0.5, 0.25}, {1, 1}}));
}

TEST(CurveFile, LoadsTheGoldenFile)
{
    const tSRO_ColorCurve curve(testsupport::testDataPath(kGoldenPath));
    EXPECT_EQ(curve.curveType(), "n");
    const tSRO_ColorCurve::Channel* c = curve.channel(0);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->points, (Points{{0, 0}, {0.5, 0.25}, {1, 1}}));
    EXPECT_EQ(c->xMin, 0.0);
    EXPECT_EQ(c->xMax, 1.0);
    EXPECT_EQ(c->yMin, 0.0);
    EXPECT_EQ(c->yMax, 1.0);
}

TEST(CurveFile, SaveThenLoadKeepsEveryChannel)
{
    OMBREL_NEED_TOOL(xmllint, "xmllint", "libxml2-utils");
    tSRO_ColorCurve curve;
    // Numbers whose shortest text is long, tiny or negative; green stays empty.
    const Points red{{0, 1e-7}, {0.1, 1.0 / 3}, {0.7, 0.123456789012345678}, {1, 1}};
    const Points blue{{-0.25, 0.5}, {0.675, 1e20}};
    for (const auto& p : red)
        curve.setPoint(p.first, p.second, 0);
    for (const auto& p : blue)
        curve.setPoint(p.first, p.second, 2);
    curve.setTableParameters(0.1, 0.9, -1.5, 1e-300, 0);
    curve.setTableParameters(0, 1, 0, 1, 1);
    curve.setTableParameters(0, 2.0 / 3, 0.25, 1, 2);

    QTemporaryDir dir;
    const QString path = dir.filePath("Camera Model.xml");
    ASSERT_TRUE(curve.save(path));
    EXPECT_TRUE(wellFormed(xmllint, path));

    const tSRO_ColorCurve loaded(path);
    EXPECT_EQ(loaded.curveType(), "rgb");
    ASSERT_NE(loaded.channel(2), nullptr);
    // 'g' with 15 digits is what the table keeps of each point.
    EXPECT_EQ(loaded.channel(0)->points.size(), red.size());
    for (const auto& p : red) {
        const auto found = loaded.channel(0)->points.lower_bound(p.first - 1e-15);
        ASSERT_NE(found, loaded.channel(0)->points.end());
        EXPECT_NEAR(found->first, p.first, 1e-15);
        EXPECT_NEAR(found->second, p.second, 1e-15);
    }
    EXPECT_EQ(loaded.channel(2)->points, blue);
    EXPECT_EQ(loaded.channel(0)->xMin, 0.1);
    EXPECT_EQ(loaded.channel(0)->yMin, -1.5);
    EXPECT_EQ(loaded.channel(0)->yMax, 1e-300);
    EXPECT_EQ(loaded.channel(2)->xMax, 2.0 / 3);
    // A channel without points leaves nothing in the file, parameters included.
    EXPECT_TRUE(loaded.isEmpty(1));
    EXPECT_EQ(loaded.channel(1)->xMax, 0.0);
    EXPECT_EQ(contentOf(path).find("gCurve"), std::string::npos);
}

TEST(CurveFile, MalformedChannelsDropOnlyThemselves)
{
    const QByteArray goodGreen =
        "    <gCurve>\n"
        "        <curveMode>table</curveMode>\n"
        "        <table>\n            0   0.5\n            1   0.75\n        </table>\n"
        "        <tableParameters><numTablePoints>2</numTablePoints><xMax>1</xMax></tableParameters>\n"
        "    </gCurve>\n";
    const auto file = [&](const QByteArray& red) {
        return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<tSRO_ColorCurve>\n    <curveType>rg</curveType>\n"
               "    <rCurve>\n" + red + "    </rCurve>\n" + goodGreen + "</tSRO_ColorCurve>\n";
    };
    const auto red = [](const QByteArray& mode, const QByteArray& table, const QByteArray& count) {
        QByteArray body;
        if (!mode.isNull())
            body += "<curveMode>" + mode + "</curveMode>";
        body += "<table>" + table + "</table><tableParameters><xMin>0.5</xMin>";
        if (!count.isNull())
            body += "<numTablePoints>" + count + "</numTablePoints>";
        return body + "</tableParameters>\n";
    };
    struct Case {
        const char* name;
        QByteArray redChannel;
    };
    const QByteArray twoLines = "\n 0 0\n 1 1\n";
    const Case cases[] = {
        {"a line with three fields", red("table", "\n 0 0\n 0.5 0.5 0.5\n 1 1\n", "3")},
        {"a field that is not a number", red("table", "\n 0 0\n 0.5 half\n 1 1\n", "3")},
        {"a comma for a decimal point", red("table", "\n 0 0\n 0,5 0,5\n 1 1\n", "3")},
        {"a field that is not finite", red("table", "\n 0 0\n nan 0.5\n 1 1\n", "3")},
        {"the same x twice", red("table", "\n 0 0\n 0 0.5\n 1 1\n", "3")},
        {"more points than declared", red("table", twoLines, "1")},
        {"a count that is not a number", red("table", twoLines, "two")},
        {"no count", red("table", twoLines, QByteArray())},
        {"another mode", red("spline", twoLines, "2")},
        {"no mode", red(QByteArray(), twoLines, "2")},
    };
    QTemporaryDir dir;
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh name for each case: the settings store caches files by path.
        const QString path = dir.filePath(QString("case%1.xml").arg(n++));
        writeText(path, file(c.redChannel));
        const tSRO_ColorCurve curve(path);
        EXPECT_EQ(curve.curveType(), "rg");
        ASSERT_NE(curve.channel(0), nullptr);
        EXPECT_TRUE(curve.isEmpty(0));
        EXPECT_EQ(curve.channel(0)->xMin, 0.0) << "a dropped channel keeps no parameter";
        ASSERT_NE(curve.channel(1), nullptr);
        EXPECT_EQ(curve.channel(1)->points, (Points{{0, 0.5}, {1, 0.75}}));
        EXPECT_EQ(curve.channel(1)->xMax, 1.0);
    }

    // The same red channel with a matching count loads; without a count an
    // empty table is no fault.
    const QString path = dir.filePath("good.xml");
    writeText(path, file(red("table", twoLines, "2")));
    const tSRO_ColorCurve curve(path);
    EXPECT_EQ(curve.channel(0)->points, (Points{{0, 0}, {1, 1}}));
    EXPECT_EQ(curve.channel(0)->xMin, 0.5);
    const QString emptyPath = dir.filePath("empty-table.xml");
    writeText(emptyPath, file(red("table", "", QByteArray())));
    const tSRO_ColorCurve empty(emptyPath);
    EXPECT_TRUE(empty.isEmpty(0));
    EXPECT_EQ(empty.channel(0)->xMin, 0.5);
}

TEST(CurveFile, UnreadableFilesLoadEmpty)
{
    QTemporaryDir dir;
    const struct {
        const char* name;
        QByteArray content;
    } cases[] = {
        {"not XML", "curveType = rgb\n"},
        {"cut short", "<?xml version=\"1.0\"?>\n<tSRO_ColorCurve>\n    <curveType>n</curveType>\n    <nCurve>"},
        {"crossed tags", "<tSRO_ColorCurve><curveType>n</tSRO_ColorCurve></curveType>"},
        {"empty", ""},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = dir.filePath(QString("bad%1.xml").arg(n++));
        writeText(path, c.content);
        const tSRO_ColorCurve curve(path);
        EXPECT_EQ(curve.curveType(), "");
        EXPECT_EQ(curve.channel(0), nullptr);
        EXPECT_EQ(contentOf(path), c.content.toStdString()) << "loading never writes";
    }
    const tSRO_ColorCurve missing(dir.filePath("missing.xml"));
    EXPECT_EQ(missing.curveType(), "");
    EXPECT_FALSE(QFile::exists(dir.filePath("missing.xml")));
}

TEST(CurveFile, FailedSaveLeavesThePreviousFile)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("film.xml");
    ASSERT_TRUE(textCurve().save(path));
    const std::string before = contentOf(path);

    tSRO_ColorCurve bigger;
    for (int i = 0; i <= 100; ++i)
        bigger.setPoint(i / 100.0, (i / 100.0) * (i / 100.0), 1);

    EXPECT_FALSE(withFileSizeLimit(before.size() + 200, [&] { return bigger.save(path); }));
    EXPECT_EQ(contentOf(path), before);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"film.xml"})
        << "no half-written file is left beside it";
    // Nothing of the failed save lingers to be written by a later opening.
    const tSRO_ColorCurve reloaded(path);
    EXPECT_EQ(reloaded.curveType(), "n");
    EXPECT_EQ(contentOf(path), before);

    // Types whose channels cannot be element names are refused, file untouched.
    for (const char* type : {"1", " ", "<", ":"}) {
        SCOPED_TRACE(type);
        tSRO_ColorCurve odd;
        odd.setCurveType(type);
        odd.setPoint(0, 0, 0);
        EXPECT_FALSE(odd.save(path));
        EXPECT_EQ(contentOf(path), before);
    }

    // Under a plain file no folder can be made.
    EXPECT_FALSE(textCurve().save(path + "/film.xml"));

    ASSERT_TRUE(bigger.save(path));
    EXPECT_EQ(tSRO_ColorCurve(path).channel(1)->points.size(), 101u);
}

TEST(CurveFile, SaveReplacesAFileThatWasNotACurve)
{
    OMBREL_NEED_TOOL(xmllint, "xmllint", "libxml2-utils");
    QTemporaryDir dir;
    const QString path = dir.filePath("n.xml");
    writeText(path, "<old><curveType>rgb</curveType><rCurve>");
    ASSERT_TRUE(textCurve().save(path));
    EXPECT_EQ(contentOf(path), contentOf(testsupport::testDataPath(kGoldenPath)));
    EXPECT_TRUE(wellFormed(xmllint, path));

    // Keys of an older, well-formed file do not survive either.
    writeText(path, "<tSRO_ColorCurve><curveType>rgb</curveType><extra>1</extra></tSRO_ColorCurve>");
    const QString other = dir.filePath("other.xml");
    ASSERT_TRUE(textCurve().save(other));
    EXPECT_EQ(contentOf(other), contentOf(testsupport::testDataPath(kGoldenPath)));
}

TEST(XmlSettingsFormat, KeysBecomeNestedElements)
{
    QSettings::SettingsMap map;
    map.insert("a/1/b", "x < y & z");
    map.insert("a/size", "2");
    map.insert("a/Z", "upper case sorts first");
    QByteArray bytes;
    QBuffer out(&bytes);
    out.open(QIODevice::WriteOnly);
    ASSERT_TRUE(writeXmlSettingsFile(out, map));
    EXPECT_EQ(bytes.toStdString(),
              "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
              "<a>\n"
              "    <arrayElement_1>\n"
              "        <b>x &lt; y &amp; z</b>\n"
              "    </arrayElement_1>\n"
              "    <Z>upper case sorts first</Z>\n"
              "    <size>2</size>\n"
              "</a>\n");

    QBuffer in(&bytes);
    in.open(QIODevice::ReadOnly);
    QSettings::SettingsMap back;
    ASSERT_TRUE(readXmlSettingsFile(in, back));
    EXPECT_EQ(stringsOf(back), stringsOf(map));

    QSettings::SettingsMap bad;
    bad.insert("a/b c", "1");
    QByteArray none;
    QBuffer refused(&none);
    refused.open(QIODevice::WriteOnly);
    EXPECT_FALSE(writeXmlSettingsFile(refused, bad));
    EXPECT_TRUE(none.isEmpty());
}

TEST(XmlSettingsFormat, EveryValueSurvivesARoundTrip)
{
    const auto roundTrip = [](const QSettings::SettingsMap& map) {
        QByteArray bytes;
        QBuffer out(&bytes);
        out.open(QIODevice::WriteOnly);
        EXPECT_TRUE(writeXmlSettingsFile(out, map));
        QBuffer in(&bytes);
        in.open(QIODevice::ReadOnly);
        QSettings::SettingsMap back;
        EXPECT_TRUE(readXmlSettingsFile(in, back)) << bytes.toStdString();
        return back;
    };
    QSettings::SettingsMap map;
    map.insert("r/cr", "5\r");
    map.insert("r/crlf", "a\r\nb\rc\n\td  ");
    // Names that begin like the stored form of a number.
    map.insert("r/arrayElement_/arrayElement_x", "prefix");
    map.insert("r/arrayElement_12", "twelve");
    EXPECT_EQ(stringsOf(roundTrip(map)), stringsOf(map));
    EXPECT_TRUE(roundTrip(QSettings::SettingsMap()).isEmpty());

    // The value that lost its carriage return, read from the document that showed it.
    QFile found(testsupport::sharedDataPath("found-inputs/xml-value-with-cr.xml"));
    ASSERT_TRUE(found.open(QIODevice::ReadOnly));
    QSettings::SettingsMap partial;
    EXPECT_FALSE(readXmlSettingsFile(found, partial)) << "the document is cut short";
    ASSERT_EQ(stringsOf(partial), (Strings{{"e", "5\r"}}));
    EXPECT_EQ(stringsOf(roundTrip(partial)), stringsOf(partial));
}

TEST(XmlSettingsFormat, FailedWriteThroughTheSettingsStoreKeepsTheFile)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("settings.xml");
    {
        QSettings settings(path, tSRO_xmlSettingsFormat());
        settings.setValue("root/value", "old");
    }
    const std::string before = contentOf(path);
    ASSERT_NE(before.find("<value>old</value>"), std::string::npos) << before;

    const QSettings::Status status = withFileSizeLimit(before.size() + 100, [&] {
        QSettings settings(path, tSRO_xmlSettingsFormat());
        settings.setValue("root/value", QString(4000, QLatin1Char('n')));
        settings.sync();
        return settings.status();
    });
    EXPECT_EQ(status, QSettings::AccessError);
    EXPECT_EQ(contentOf(path), before);
}

TEST(XmlSettingsFormat, Reader)
{
    struct Case {
        const char* name;
        QByteArray xml;
        bool ok;
        Strings expected;
    };
    const Case cases[] = {
        {"blanks between elements are no value",
         "<r>\n  <a>\n    <b> 1 </b>\n  </a>\n  <c>\n\t</c>\n</r>",
         true,
         {{"r/a/b", " 1 "}}},
        {"text in pieces is one value", "<r><a>x<!-- note -->y<![CDATA[<z>]]></a></r>", true, {{"r/a", "xy<z>"}}},
        {"attributes and declarations are ignored",
         "<?xml version=\"1.0\"?><?pi data?><r k=\"v\"><arrayElement_3 n=\"1\">t</arrayElement_3></r>",
         true,
         {{"r/3", "t"}}},
        {"a later value replaces an earlier one", "<r><a>1</a><a>2</a></r>", true, {{"r/a", "2"}}},
        {"cut short keeps what came before", "<r><a>1</a><b>2", false, {{"r/a", "1"}}},
        {"crossed tags", "<r><a>1</r></a>", false, {{"r/a", "1"}}},
        {"two roots", "<r>1</r><s>2</s>", false, {{"r", "1"}}},
        {"undeclared entity", "<r><a>&nope;</a></r>", false, {}},
        {"not XML", "a = 1", false, {}},
        {"empty", "", false, {}},
        // What the writer makes of an empty map.
        {"declaration alone", "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n", true, {}},
        {"comment alone", "<!-- nothing here -->", true, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QByteArray bytes = c.xml;
        QBuffer in(&bytes);
        in.open(QIODevice::ReadOnly);
        QSettings::SettingsMap map;
        EXPECT_EQ(readXmlSettingsFile(in, map), c.ok);
        EXPECT_EQ(stringsOf(map), c.expected);
    }
}
