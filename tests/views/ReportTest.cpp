#include "views/k4_Report.h"
#include "views/k4_ReportWriting.h"

#include "ReportFixtures.h"
#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QLocale>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <vector>

namespace {

const QDate kReportDate(2026, 3, 3);

// The page heading's date in a known locale for as long as a test runs.
class Report : public ::testing::Test {
protected:
    void SetUp() override { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }
    void TearDown() override { QLocale::setDefault(QLocale::system()); }

    static QString pageOf(const QcStatistics& s, int deltaEType = 2)
    {
        k4_Report report(deltaEType, kReportDate);
        report.setStatistics(s);
        return report.text();
    }
};

QByteArray readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Runs tidy on a page; errors (not warnings) fail.
::testing::AssertionResult tidyAccepts(const QString& tidy, const QString& path)
{
    const testsupport::ToolResult r = testsupport::runTool(tidy, {"-q", "-e", path}, 60000);
    if (!r.started || r.timedOut || r.exitCode > 1 || r.err.contains(QLatin1String("Error:")))
        return ::testing::AssertionFailure() << "tidy refused " << path.toStdString() << "\n" << r.transcript();
    return ::testing::AssertionSuccess();
}

class FakeDesktop : public DesktopServicesIF {
public:
    QStringList calls;
    QString answer;
    bool openUrl(const QUrl& url) override
    {
        calls << QStringLiteral("open ") + url.toString();
        return true;
    }
    bool showInFileManager(const QString& path) override
    {
        calls << QStringLiteral("show ") + path;
        return true;
    }
    QString saveFileName(const QString& caption, const QString& startPath, const QString& filter) override
    {
        calls << QStringLiteral("save %1|%2|%3").arg(caption, startPath, filter);
        return answer;
    }
    void showInformation(QWidget*, const QString& title, const QString&) override { calls << "information " + title; }
    int runDialog(QDialog&) override { return 0; }
    QDateTime currentDateTime() const override { return QDateTime(kReportDate, QTime(12, 0)); }
};

} // namespace

TEST_F(Report, GoldenPageOfThreeRows)
{
    const QByteArray page = pageOf(threeRowStatistics()).toUtf8();
    const QString goldenPath = testsupport::testDataPath(QStringLiteral("views/report-three-rows.html"));
    const QByteArray golden = readAll(goldenPath);
    if (page != golden) {
        QFile out(QDir::temp().filePath(QStringLiteral("report-three-rows.actual.html")));
        if (out.open(QIODevice::WriteOnly))
            out.write(page);
        FAIL() << "the page differs from " << goldenPath.toStdString() << "; actual page in "
               << out.fileName().toStdString();
    }
}

TEST_F(Report, PageIsValidHtmlAndRendersInABrowser)
{
    OMBREL_NEED_TOOL(tidy, "tidy", "tidy");
    OMBREL_NEED_TOOL(chromium, "chromium", "chromium");
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    k4_Report report(2, kReportDate);
    report.setStatistics(threeRowStatistics());
    const QString path = dir.filePath(QStringLiteral("report.html"));
    ASSERT_TRUE(report.write(path));
    EXPECT_TRUE(tidyAccepts(tidy, path));

    const QString png = dir.filePath(QStringLiteral("report.png"));
    const testsupport::ToolResult r = testsupport::runTool(
        chromium,
        {"--headless", "--no-sandbox", "--disable-gpu", "--disable-quic", "--no-first-run",
         "--disable-background-networking", "--disable-component-update", "--disable-sync",
         "--user-data-dir=" + dir.filePath(QStringLiteral("profile")), "--hide-scrollbars",
         "--window-size=1200,900", "--screenshot=" + png, QUrl::fromLocalFile(path).toString()},
        90000);
    ASSERT_TRUE(r.started && !r.timedOut) << r.transcript();
    const QImage shot(png);
    ASSERT_FALSE(shot.isNull()) << r.transcript();
    // The failed row's red background and the green tolerance bar of a passed row are drawn.
    bool failedRow = false, passBar = false;
    for (int y = 0; y < shot.height(); ++y)
        for (int x = 0; x < shot.width(); ++x) {
            const QRgb p = shot.pixel(x, y);
            failedRow = failedRow || p == qRgb(0xEE, 0x55, 0x55);
            passBar = passBar || p == qRgb(0, 240, 0);
        }
    EXPECT_TRUE(failedRow && passBar) << "screenshot " << png.toStdString();
    if (qEnvironmentVariableIsSet("OMBREL_KEEP_REPORT_PNG"))
        QFile::copy(png, qEnvironmentVariable("OMBREL_KEEP_REPORT_PNG"));
}

TEST_F(Report, TextsFromShotsAndChartsAreEscaped)
{
    QcStatistics s = threeRowStatistics();
    s.cameraName = QStringLiteral("<script>alert(1)</script>");
    s.profileName = QStringLiteral("R&D \"daylight\"");
    s.targetFiles = QStringList{QStringLiteral("a<b>.tif"), QStringLiteral("c.tif")};
    s.patches[0].name = QStringLiteral("a&b");
    s.patches[1].gainModPartner = QStringLiteral("<i>");
    const QString page = pageOf(s);
    EXPECT_FALSE(page.contains(QLatin1String("<script>")));
    EXPECT_TRUE(page.contains(QLatin1String("<b>&lt;script&gt;alert(1)&lt;/script&gt;</b>")));
    EXPECT_TRUE(page.contains(QLatin1String("R&amp;D &quot;daylight&quot;")));
    EXPECT_TRUE(page.contains(QLatin1String("a&lt;b&gt;.tif, c.tif")));
    EXPECT_TRUE(page.contains(QLatin1String(">a&amp;b</td>")));
    EXPECT_TRUE(page.contains(QLatin1String(">&lt;i&gt;</td>")));

    const QString tidy = testsupport::findTool(QStringLiteral("tidy"));
    if (!tidy.isEmpty()) {
        QTemporaryDir dir;
        k4_Report report(2, kReportDate);
        report.setStatistics(s);
        ASSERT_TRUE(report.write(dir.filePath(QStringLiteral("escaped.html"))));
        EXPECT_TRUE(tidyAccepts(tidy, dir.filePath(QStringLiteral("escaped.html"))));
    }
}

TEST_F(Report, PlaceholderGrammar)
{
    k4_Report report(2, kReportDate);
    QcStatistics s(2);
    s.cameraName = QStringLiteral("Cam");
    report.setStatistics(s);
    struct Case {
        const char* name;
        const char* in;
        const char* out;
    };
    const Case cases[] = {
        {"a key is replaced", "<b>$CAMERANAME</b>", "<b>Cam</b>"},
        {"a key at the end", "x $CAMERANAME", "x Cam"},
        {"a lone dollar stays", "5 $ each", "5 $ each"},
        {"a dollar at the end stays", "cost $", "cost $"},
        {"the second dollar of $$ is plain", "$$CAMERANAME", "$$CAMERANAME"},
        {"a lone dollar before a dollar before a key", "$ $CAMERANAME", "$ Cam"},
        {"a dollar right after a key is plain", "$CAMERANAME$CAMERANAME", "Cam$CAMERANAME"},
        {"an empty value vanishes", "<!-- $NUM_LINES=50 -->", "<!-- =50 -->"},
        {"an unknown key without a row is empty", "[$NO_SUCH_KEY]", "[]"},
        {"row keys without a row are empty", "[$PATCH_INDEX]", "[]"},
        {"labels", "$FNAME_PTABLE_HEADER_LABEL/$DELTAE_WHITE_LABEL", "Name/Uniformity"},
        {"the row class without a row", "$COLUMN", "even"},
        {"keys take digits and underscores", "$DEVICECOLORNAME_2;", "G %;"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(report.substitute(QString::fromUtf8(c.in), 0, nullptr), QString::fromUtf8(c.out));
    }
}

TEST_F(Report, ExposureFiguresPerShot)
{
    auto exif = [](int en, int ed, int fn, int fd, int iso, int fln, int fld) {
        ExifInfo e;
        e.exposureTimeNum = en;
        e.exposureTimeDen = ed;
        e.fNumberNum = fn;
        e.fNumberDen = fd;
        e.isoSpeed = iso;
        e.focalLengthNum = fln;
        e.focalLengthDen = fld;
        return e;
    };
    ExifInfo apex = exif(0, 0, 0, 0, 0, 0, 0);
    apex.shutterSpeedNum = 7; // APEX 7: 1/128 s
    apex.shutterSpeedDen = 1;
    apex.apertureNum = 5; // APEX 5: f/5.66
    apex.apertureDen = 1;
    struct Case {
        const char* name;
        QList<ExifInfo> shots;
        const char *time, *stop, *iso, *focal;
    };
    const Case cases[] = {
        {"fractions", {exif(1, 125, 56, 10, 200, 355, 10)}, "1/125", "5.6", "200", "35.5"},
        {"whole numbers", {exif(2, 1, 8, 1, 100, 50, 1)}, "2", "8", "100", "50"},
        {"a denominator from 10000 on gives the quotient", {exif(1, 20000, 1, 3, 64, 1, 3)}, "5e-05", "0.333333",
         "64", "0.333333"},
        {"nothing known", {exif(0, 0, 0, 0, 0, 0, 0)}, "?", "?", "?", "?"},
        {"a zero half is not a value", {exif(1, 0, 0, 4, -5, 12, 0)}, "?", "?", "?", "?"},
        {"APEX values stand in as time and f-number", {apex}, "1/128", "5.7", "?", "?"},
        {"two shots", {exif(1, 60, 8, 1, 100, 50, 1), exif(1, 250, 11, 1, 400, 85, 1)}, "1/60, 1/250", "8, 11",
         "100, 400", "50, 85"},
        {"no shots", {}, "", "", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        k4_Report report(2, kReportDate);
        QcStatistics s(2);
        s.exposures = c.shots;
        report.setStatistics(s);
        EXPECT_EQ(report.placeholderValue(QStringLiteral("EXPOSURETIME"), 0, nullptr), QLatin1String(c.time));
        EXPECT_EQ(report.placeholderValue(QStringLiteral("FSTOPS"), 0, nullptr), QLatin1String(c.stop));
        EXPECT_EQ(report.placeholderValue(QStringLiteral("ISOSPEED"), 0, nullptr), QLatin1String(c.iso));
        EXPECT_EQ(report.placeholderValue(QStringLiteral("FOCALLENGTH"), 0, nullptr), QLatin1String(c.focal));
    }
}

TEST_F(Report, NumbersHeadingsAndTheColourDifferenceName)
{
    QcStatistics s = threeRowStatistics();
    struct Case {
        int type;
        const char *heading, *cdt;
    };
    for (const Case& c : {Case{0, "\u2206E 76", "ab"}, Case{1, "\u2206E 94", "94"}, Case{2, "\u2206E 2000", "00"},
                          Case{3, "\u2206E 2000L", "00 (SL=1)"}, Case{4, "\u2206E", "E?"}}) {
        SCOPED_TRACE(c.type);
        k4_Report report(c.type, kReportDate);
        s.deltaEType = c.type;
        report.setStatistics(s);
        EXPECT_EQ(report.placeholderValue(QStringLiteral("DELTAE_DELTAE_HEADER_LABEL"), 0, nullptr),
                  QString::fromUtf8(c.heading));
        EXPECT_EQ(report.placeholderValue(QStringLiteral("CDT"), 0, nullptr), QLatin1String(c.cdt));
    }
    k4_Report report(2, kReportDate);
    report.setStatistics(s);
    const QcPatchRow& row = s.patches[2];
    auto value = [&](const char* key) { return report.placeholderValue(QLatin1String(key), 3, &row); };
    EXPECT_EQ(value("PATCH_DELTA_E"), QStringLiteral("11.88"));
    EXPECT_EQ(value("PATCH_DEVICECOLOR_2"), QStringLiteral("50.00"));
    EXPECT_EQ(value("PATCH_MEASURED_LAB_A"), QStringLiteral("-30.00"));
    EXPECT_EQ(value("PATCH_REFERENCE_DEVICECOLOR"), QStringLiteral("rgb(26,128,51)"));
    EXPECT_EQ(value("PATCH_TOLERANCEBAR_COLOR_FULL"),
              QStringLiteral("<span style=\"background: rgb(255,0,0); color: rgb(255,0,0);\">"));
    EXPECT_EQ(report.placeholderValue(QStringLiteral("STDDEV_DELTAE_ALL"), 0, nullptr),
              QString::number(s.allSummary.stdDev, 'f', 2));

    // Numbers keep the C form under a comma-decimal locale.
    OMBREL_COMMA_LOCALE(comma);
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    EXPECT_EQ(value("PATCH_DELTA_E"), QStringLiteral("11.88"));
}

TEST_F(Report, RowClassesAndTheVerdictLine)
{
    QcStatistics s = threeRowStatistics();
    QString page = pageOf(s);
    EXPECT_TRUE(page.contains(QLatin1String("<td class=\"odd\">1</td>")));
    EXPECT_TRUE(page.contains(QLatin1String("<td class=\"even\">2</td>")));
    EXPECT_TRUE(page.contains(QLatin1String("<td class=\"oddfailed\">3</td>")));
    EXPECT_TRUE(page.contains(QLatin1String("<td class=\"coloddfailed\"")));
    // Only the neutral row with a gain carries the two extra cells.
    const QStringList rows = page.split(QStringLiteral("<tr>\n"));
    ASSERT_EQ(rows.size(), 5); // before, the heading row of names, three patch rows
    EXPECT_EQ(rows[2].count(QLatin1String("<td ")), 21);
    EXPECT_EQ(rows[3].count(QLatin1String("<td ")), 23);
    EXPECT_TRUE(rows[3].contains(QLatin1String(">97.35</td>\n<td class=\"even\">B1</td>")));
    EXPECT_EQ(rows[4].count(QLatin1String("<td ")), 21);

    s.qcShown = false;
    page = pageOf(s);
    EXPECT_TRUE(page.contains(QLatin1String("<td class=\"odd\">3</td>")));
    EXPECT_FALSE(page.contains(QLatin1String("failed\"")));

    struct Case {
        int method;
        bool passed, shown;
        const char* line; // null: no verdict line
    };
    const Case cases[] = {
        {0, true, true, "Metamorfoze V2 Extra Light passed"},
        {2, true, true, "Metamorfoze V2 Full passed"},
        {2, false, true, "Metamorfoze V2 Full failed"},
        {3, true, true, "ISO/TS19264 Level A passed"},
        {5, false, true, "ISO/TS19264 Level C failed"},
        {6, true, true, "Metamorfoze Extra Light passed"},
        {8, true, true, "Metamorfoze Full passed"},
        {9, false, true, "FADGI failed"},
        {10, true, true, "Custom QC passed"},
        {10, false, true, "Custom QCfailed"},
        {8, true, false, nullptr},
        {11, true, true, nullptr},
        {-1, false, true, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.method << " " << c.passed << " " << c.shown);
        s.qcMethod = c.method;
        s.qcPassed = c.passed;
        s.qcShown = c.shown;
        page = pageOf(s);
        const int tail = page.lastIndexOf(QLatin1String("</table>\n"));
        const QString rest = page.mid(tail);
        if (c.line)
            EXPECT_EQ(rest, QStringLiteral("</table>\n<h3 align=\"left\">%1</h3>\n</div> <!-- values -->\n"
                                           "</div> <!-- content -->\n</body>\n</html>\n")
                                .arg(QString::fromUtf8(c.line)));
        else
            EXPECT_EQ(rest, QStringLiteral("</table>\n</div> <!-- values -->\n</div> <!-- content -->\n</body>\n</html>\n"));
    }
}

TEST_F(Report, PathsAndFailedWrites)
{
    struct Case {
        const char *chosen, *written;
    };
    for (const Case& c : {Case{"/x/report.pdf", "/x/report.html"}, Case{"/x/report.html", "/x/report.html"},
                          Case{"/x/my.pdfs/r.pdf", "/x/my.pdfs/r.html"}, Case{"/x/r.pdf.txt", "/x/r.pdf.txt"},
                          Case{"/x/R.PDF", "/x/R.PDF"}}) {
        SCOPED_TRACE(c.chosen);
        EXPECT_EQ(k4_Report::reportPath(QLatin1String(c.chosen)), QLatin1String(c.written));
    }

    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    k4_Report report(2, kReportDate);
    report.setStatistics(threeRowStatistics());
    FakeDesktop desktop;
    const QString chosen = dir.filePath(QStringLiteral("my report #1.pdf"));
    ASSERT_TRUE(writeAndShowReport(report, chosen, desktop));
    const QString written = dir.filePath(QStringLiteral("my report #1.html"));
    EXPECT_EQ(readAll(written), report.text().toUtf8());
    EXPECT_FALSE(QFile::exists(chosen));
    EXPECT_EQ(desktop.calls, (QStringList{QStringLiteral("show ") + written,
                                          QStringLiteral("open ") + QUrl::fromLocalFile(written).toString()}));

    // Nothing written, nothing opened, and why in words for the user.
    desktop.calls.clear();
    QString problem;
    EXPECT_FALSE(writeAndShowReport(report, dir.filePath(QStringLiteral("missing/folder/r.html")), desktop, &problem));
    EXPECT_EQ(problem, QStringLiteral("its folder does not exist"));
    EXPECT_FALSE(writeAndShowReport(report, QString(), desktop));
    EXPECT_TRUE(desktop.calls.isEmpty());

    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("taken.html")));
    EXPECT_FALSE(writeAndShowReport(report, dir.filePath(QStringLiteral("taken.pdf")), desktop, &problem));
    EXPECT_EQ(problem, QStringLiteral("a folder has that name"));
    EXPECT_TRUE(desktop.calls.isEmpty());
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden),
              QStringList{QStringLiteral("my report #1.html")}) << "nothing half-written beside them";
}

// The rows of a job of several charts go under the name of their chart (and
// its shot): ids and patch names repeat from one chart to the next. A report
// of one chart has no such line.
TEST_F(Report, RowsOfSeveralChartsGoUnderTheirChartsName)
{
    const QStringList charts = {QStringLiteral("ColorChecker 24 (day.tif)"), QStringLiteral("<SG> & co (sg.tif)")};
    const QcStatistics merged = mergeTargetStatistics(
        2, 2, 0, [](int) { return true; }, [] { return threeRowStatistics(); },
        [&](int index) { return charts.value(index); });
    ASSERT_EQ(merged.patches.size(), 6);
    EXPECT_EQ(merged.patches[2].chart, charts[0]);
    EXPECT_EQ(merged.patches[3].chart, charts[1]);
    const QString page = pageOf(merged);
    const int first = page.indexOf(QStringLiteral("<b>Target: ColorChecker 24 (day.tif)</b>"));
    const int second = page.indexOf(QStringLiteral("<b>Target: &lt;SG&gt; &amp; co (sg.tif)</b>"));
    ASSERT_GE(first, 0) << page.toStdString();
    ASSERT_GT(second, first);
    const QString firstRows = page.mid(first, second - first);
    EXPECT_EQ(firstRows.count(QStringLiteral(">C2</td>")), 1) << "the first chart's rows under its name";
    EXPECT_EQ(page.mid(second).count(QStringLiteral(">C2</td>")), 1) << "the second chart's under its own";
    EXPECT_EQ(page.count(QStringLiteral("<td colspan=\"20\" align=\"left\"")), 2);

    EXPECT_FALSE(pageOf(threeRowStatistics()).contains(QStringLiteral("<td colspan=\"20\" align=\"left\"")));

    const QString tidy = testsupport::findTool(QStringLiteral("tidy"));
    if (tidy.isEmpty()) {
        EXPECT_FALSE(testsupport::checkersRequired()) << "checker 'tidy' missing (tidy)";
        return;
    }
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("two charts.html"));
    k4_Report report(2, kReportDate);
    report.setStatistics(merged);
    ASSERT_TRUE(report.write(path));
    EXPECT_TRUE(tidyAccepts(tidy, path));
}

TEST_F(Report, WriteReportStepsMergeEveryTarget)
{
    FakeDesktop desktop;
    EXPECT_EQ(reportDefaultName(QStringLiteral("Camera A") + QChar(0), QStringLiteral("Job")),
              QStringLiteral("Camera A"));
    EXPECT_EQ(reportDefaultName(QString(), QStringLiteral("Job")), QStringLiteral("Job"));
    desktop.answer = QStringLiteral("/home/u/Desktop/Camera A.html");
    EXPECT_EQ(askReportPath(desktop, QStringLiteral("/home/u/Desktop"), QStringLiteral("Camera A")), desktop.answer);
    EXPECT_EQ(desktop.calls.value(0),
              QStringLiteral("save PDF Report File Name|/home/u/Desktop/Camera A|HTML Documents (*.html)"));

    // Linux dialogs keep a name as typed: the report still ends in ".html".
    struct Answer {
        const char *typed, *asked;
    };
    for (const Answer& a : {Answer{"/d/Camera A", "/d/Camera A.html"}, Answer{"/d/EOS R5 v1.2", "/d/EOS R5 v1.2.html"},
                            Answer{"/d/r.HTML", "/d/r.HTML"}, Answer{"/d/r.htm", "/d/r.htm"},
                            Answer{"/d/r.pdf", "/d/r.pdf"}, Answer{"", ""}}) {
        desktop.answer = QLatin1String(a.typed);
        EXPECT_EQ(askReportPath(desktop, QStringLiteral("/d"), QStringLiteral("Camera A")), QLatin1String(a.asked))
            << a.typed;
    }

    // Three target slots; the middle one holds no target.
    std::vector<QcStatistics> perTarget(3, QcStatistics(2));
    for (int t : {0, 2}) {
        QcStatistics& s = perTarget[size_t(t)];
        s.cameraName = QStringLiteral("cam %1").arg(t);
        s.qcMethod = 8;
        for (double v : t == 0 ? std::vector<double>{1, 2} : std::vector<double>{3}) {
            QcPatchRow row;
            row.deltaE = v;
            s.patches << row;
            s.allSummary.accumulate(v);
        }
    }
    int current = 2;
    QList<int> selections;
    const QcStatistics merged = mergeTargetStatistics(
        2, 3, current,
        [&](int i) {
            selections << i;
            if (i == 1)
                return false;
            current = i;
            return true;
        },
        [&] { return perTarget[size_t(current)]; });
    EXPECT_EQ(selections, (QList<int>{0, 1, 2, 2}));
    EXPECT_EQ(merged.patches.size(), 3);
    EXPECT_EQ(merged.cameraName, QStringLiteral("cam 0"));
    EXPECT_EQ(merged.qcMethod, 8);
    k4_Report report(2, kReportDate);
    report.setStatistics(merged);
    EXPECT_EQ(report.placeholderValue(QStringLiteral("AVERAGE_DELTAE_ALL"), 0, nullptr), QStringLiteral("2.00"));
    EXPECT_EQ(report.placeholderValue(QStringLiteral("STDDEV_DELTAE_ALL"), 0, nullptr), QStringLiteral("0.82"));
    EXPECT_EQ(report.placeholderValue(QStringLiteral("PEAK_DELTAE_ALL"), 0, nullptr), QStringLiteral("3.00"));
}
