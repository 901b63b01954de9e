// The ".rst" tag file: exact lines written, round trip, the checks that must
// pass before positions apply, and hostile positions.
#include "PatchGridTestSupport.h"
#include "charts/PatchGrid.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QPixmap>
#include <QTemporaryDir>


namespace {

// While one of these lives, Qt's messages go into a list instead of the log, so a test can provoke
// errors quietly and then count them. The handler Qt takes is a plain function pointer, so keep()
// is static and cannot reach an instance; that is why the list is static too.
class QuietLog {
public:
    // The list outlives each object, so it is emptied here; otherwise a test that counts messages
    // would also count those of the test before it.
    QuietLog() : previous_(qInstallMessageHandler(&QuietLog::keep)) { lines().clear(); }
    ~QuietLog() { qInstallMessageHandler(previous_); }
    // A copy would put the previous handler back a second time, when the first object to go had
    // already done so.
    QuietLog(const QuietLog&) = delete;
    QuietLog& operator=(const QuietLog&) = delete;
    static QStringList& lines()
    {
        static QStringList kept;
        return kept;
    }

private:
    static void keep(QtMsgType, const QMessageLogContext&, const QString& text) { lines() << text; }
    QtMessageHandler previous_;
};

// A file that cannot be opened reads as an empty array, the same as an empty file. Without the
// Text flag the bytes come back untranslated, which the comparisons of exact lines depend on.
QByteArray readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// True only if the file opened and write() took every byte. There is no Text flag here either, so
// CR LF ends in a test's text reach the file as given.
bool writeText(const QString& path, const QByteArray& text)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(text) == text.size();
}

// A grid with uneven corners, so that no two of its nine points coincide and a mix-up of points or
// of x and y shows in the file. Points run clockwise from the top left, with corners at 0, 2, 4
// and 6, edge middles between them and the centre at 8.
PatchGrid placedGrid()
{
    PatchGrid g;
    g.setSize(QSize(6000, 4000));
    g.setLayout(10, 14, 1.0);
    // The arguments go top left, top right, bottom left, bottom right, which is not the clockwise
    // order of the point numbers: the third becomes point 6 and the fourth point 4.
    g.setCorners(QPoint(100, 120), QPoint(5900, 80), QPoint(140, 3900), QPoint(3012, 1988));
    g.setStageTwo();
    g.setPoint(8, QPoint(2950, 2010));
    g.setFixed(8);
    return g;
}

// Nine positions with the fixed flag alternating from point to point. The last flag is 7, to show
// that a value other than 0 and 1 also reads as fixed.
const char* const kPositions = "POSITION\t0\t10\t20\t1\n"
                               "POSITION\t1\t30\t40\t0\n"
                               "POSITION\t2\t50\t60\t1\n"
                               "POSITION\t3\t70\t80\t0\n"
                               "POSITION\t4\t90\t100\t1\n"
                               "POSITION\t5\t110\t120\t0\n"
                               "POSITION\t6\t130\t140\t1\n"
                               "POSITION\t7\t150\t160\t0\n"
                               "POSITION\t8\t170\t180\t7\n";

} // namespace

TEST(PatchGridTagFile, WritesTheLinesInOrder)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("chart.rst");
    PatchGrid g = placedGrid();
    ASSERT_TRUE(g.writeTagFile(path, QStringLiteral("Chart Ü 1.tif"), 90, false));
    // The odd points are the middles of their neighbouring corners: point 3 lies between (5900,
    // 80) and (3012, 1988), so x is 8912 / 2 = 4456 and y is 2068 / 2 = 1034. They are written
    // with flag 0, the corners and the fixed centre with 1. The Ü takes two bytes in UTF-8, so the
    // expected text is compared as bytes, not characters.
    const QByteArray expected = QStringLiteral("FILENAME\tChart Ü 1.tif\n"
                                               "IMAGESIZE\t6000\t4000\n"
                                               "ROTATIONANGLE\t90\n"
                                               "POSITION\t0\t100\t120\t1\n"
                                               "POSITION\t1\t3000\t100\t0\n"
                                               "POSITION\t2\t5900\t80\t1\n"
                                               "POSITION\t3\t4456\t1034\t0\n"
                                               "POSITION\t4\t3012\t1988\t1\n"
                                               "POSITION\t5\t1576\t2944\t0\n"
                                               "POSITION\t6\t140\t3900\t1\n"
                                               "POSITION\t7\t120\t2010\t0\n"
                                               "POSITION\t8\t2950\t2010\t1\n"
                                               "SELECTIONSTATUS\tSTAGETWO\n")
                                    .toUtf8();
    EXPECT_EQ(readAll(path), expected);

    // No name, no size, no rotation: those lines are left out; append adds.
    PatchGrid bare;
    // A rotation of -1 leaves its line out, whereas 0 is a real angle and is written. The last
    // argument asks to append, so the first block must still stand unchanged in front of the new
    // one.
    ASSERT_TRUE(bare.writeTagFile(path, QString(), -1, true));
    EXPECT_TRUE(readAll(path).startsWith(expected));
    EXPECT_TRUE(readAll(path).mid(expected.size()).startsWith("POSITION\t0\t0\t0\t0\n"));
    EXPECT_TRUE(readAll(path).endsWith("SELECTIONSTATUS\tSTAGEONE\n"));

    // QFile creates no directories, so opening fails here both for a fresh file and for appending,
    // and the caller must learn of it from the result.
    EXPECT_FALSE(g.writeTagFile(dir.filePath("missing/chart.rst"), QString(), 0, false));
    EXPECT_FALSE(g.writeTagFile(dir.filePath("missing/chart.rst"), QString(), 0, true));
}

TEST(PatchGridTagFile, ReadsBackWhatItWrote)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("chart.rst");
    PatchGrid g = placedGrid();
    // The size set here is the one written as IMAGESIZE, and the pixmap given to readTagFile must
    // match it or the positions are not applied.
    g.setSize(QSize(600, 400));
    ASSERT_TRUE(g.writeTagFile(path, QStringLiteral("my chart.tif"), 0, false));
    const QPixmap pixmap(600, 400);

    PatchGrid back;
    ASSERT_TRUE(back.readTagFile(path, QStringLiteral("my chart.tif"), 0, &pixmap));
    EXPECT_EQ(pointsOf(back), pointsOf(g));
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ(back.isFixed(i), g.isFixed(i)) << i;
    EXPECT_TRUE(back.isStageTwo());
}

// A shot of the same name elsewhere, or written over since, does not take the
// placement; files without an identity (older ones) are read as before.
TEST(PatchGridTagFile, ShotIdentityTellsShotsOfOneNameApart)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("chart.rst");
    // The identity holds a line break and tabs, the characters that separate lines and fields in
    // the file, so it cannot be written as it is and still be read back.
    const QString identity = QStringLiteral("/shots/day 1/IMG\n0001.tif\t123\t456");
    PatchGrid placed = placedGrid();
    ASSERT_TRUE(placed.writeTagFile(path, QStringLiteral("IMG_0001.tif"), 0, false, identity));
    // Name, identity, size and rotation make four lines, the positions nine and the stage one: 14.
    // A line break written raw from the identity would make it 15.
    EXPECT_EQ(readAll(path).count('\n'), 14) << "the identity stays on one line";

    PatchGrid same;
    EXPECT_TRUE(same.readTagFile(path, QStringLiteral("IMG_0001.tif"), 0, nullptr, identity));
    EXPECT_EQ(pointsOf(same), pointsOf(placed));

    PatchGrid other;
    const auto before = pointsOf(other);
    EXPECT_FALSE(other.readTagFile(path, QStringLiteral("IMG_0001.tif"), 0, nullptr,
                                   QStringLiteral("/shots/day 2/IMG_0001.tif\t123\t456")));
    EXPECT_EQ(pointsOf(other), before);

    // The identity is compared only when both sides have one. Here the reader passes none, and
    // further down the file has none; both reads succeed. A missing name is stricter: if one is
    // asked for and the file has none, the read fails.
    PatchGrid unchecked;
    EXPECT_TRUE(unchecked.readTagFile(path, QStringLiteral("IMG_0001.tif"), 0, nullptr));

    ASSERT_TRUE(placed.writeTagFile(path, QStringLiteral("IMG_0001.tif"), 0, false));
    PatchGrid older;
    EXPECT_TRUE(older.readTagFile(path, QStringLiteral("IMG_0001.tif"), 0, nullptr, identity));
}

// Each row: the file, the name, rotation and pixmap size it is read with, the
// result, whether the positions were applied, and the stage afterwards.
TEST(PatchGridTagFile, AppliesPositionsOnlyAfterItsChecksPass)
{
    QuietLog quiet;
    const QByteArray head = "FILENAME\tchart.tif\nIMAGESIZE\t300\t200\nROTATIONANGLE\t0\n";
    // An empty imageName, a rotation of -1 and an invalid pixmap size each mean that this check is
    // not asked for. The result and applied are separate because they can differ: with the
    // positions ahead of the FILENAME line, the name has not been confirmed when they are reached,
    // so they are passed over, yet the read ends in success.
    struct Case {
        const char* name;
        QByteArray text;
        const char* imageName;
        int rotation;
        QSize pixmap;
        bool result;
        bool applied;
        bool stageTwo;
    };
    const QSize none;
    // The size in the file is that of the turned picture, while the pixmap is unturned. At 90 or
    // 270 degrees a 300 x 200 pixmap therefore matches 200 x 300 in the file and not 300 x 200.
    const Case cases[] = {
        {"all checks pass", head + kPositions + "SELECTIONSTATUS\tSTAGETWO\n", "chart.tif", 0, {300, 200}, true, true, true},
        {"no checks asked", QByteArray(kPositions), "", -1, none, true, true, false},
        {"no name written, name asked", QByteArray("IMAGESIZE\t300\t200\n") + kPositions, "chart.tif", -1, none, false,
         false, false},
        {"other name", head + kPositions, "other.tif", 0, {300, 200}, false, false, false},
        {"name with blanks", QByteArray("FILENAME\tmy chart 2.tif\n") + kPositions, "my chart 2.tif", -1, none, true,
         true, false},
        {"image size differs", head + kPositions, "chart.tif", 0, {301, 200}, false, false, false},
        {"image size not a number", QByteArray("IMAGESIZE\t3x0\t200\n") + kPositions, "", -1, {300, 200}, false, false,
         false},
        {"image size zero", QByteArray("IMAGESIZE\t0\t200\n") + kPositions, "", -1, {300, 200}, false, false, false},
        {"image size unchecked without pixmap", QByteArray("IMAGESIZE\t1\t2\n") + kPositions, "", -1, none, true, true,
         false},
        {"no rotation written, rotation asked", QByteArray(kPositions), "", 0, none, false, false, false},
        {"rotation differs", QByteArray("ROTATIONANGLE\t90\n") + kPositions, "", 0, none, false, false, false},
        {"rotation matches", QByteArray("ROTATIONANGLE\t90\n") + kPositions, "", 90, none, true, true, false},
        {"rotation unreadable", QByteArray("ROTATIONANGLE\tninety\n") + kPositions, "", 90, none, false, false, false},
        {"a quarter turn: the size of the picture turned", QByteArray("IMAGESIZE\t200\t300\nROTATIONANGLE\t270\n") + kPositions,
         "", 270, {300, 200}, true, true, false},
        {"a quarter turn: the size of the picture unturned", QByteArray("IMAGESIZE\t300\t200\nROTATIONANGLE\t90\n") + kPositions,
         "", 90, {300, 200}, false, false, false},
        {"positions before the name", QByteArray(kPositions) + "FILENAME\tchart.tif\n", "chart.tif", -1, none, true,
         false, false},
        {"stage read even when a check fails", "SELECTIONSTATUS\tSTAGETWO\nFILENAME\tx\n" + QByteArray(kPositions),
         "chart.tif", -1, none, false, false, true},
        {"stage word in lower case", QByteArray(kPositions) + "SELECTIONSTATUS\tstagetwo\n", "", -1, none, true, true,
         false},
        {"unknown stage", QByteArray(kPositions) + "SELECTIONSTATUS\tSTAGETHREE\n", "", -1, none, true, true, false},
        {"stage word with a trailing blank", QByteArray(kPositions) + "SELECTIONSTATUS\tSTAGETWO \n", "", -1, none, true,
         true, false},
        {"CR LF line ends", QByteArray(head + kPositions + "SELECTIONSTATUS\tSTAGETWO\n").replace("\n", "\r\n"),
         "chart.tif", 0, {300, 200}, true, true, true},
        {"unknown keys and short lines", "COMMENT\tx\nFILENAME\n\n" + head + kPositions, "chart.tif", 0, {300, 200}, true,
         true, false},
    };
    QTemporaryDir dir;
    const QString path = dir.filePath("t.rst");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(writeText(path, c.text));
        PatchGrid g;
        // A marker that is neither the default (0, 0) nor the (90, 100) of the file, so positions
        // left alone can be told from positions reset or applied.
        g.setPoint(4, QPoint(-1, -1));
        // QPixmap needs a valid size to be built, so cases without one get a 1 x 1 pixmap that is
        // never passed on; readTagFile receives null instead.
        const QPixmap pixmap(c.pixmap.isValid() ? c.pixmap : QSize(1, 1));
        EXPECT_EQ(g.readTagFile(path, QString::fromUtf8(c.imageName), c.rotation, c.pixmap.isValid() ? &pixmap : nullptr),
                  c.result);
        EXPECT_EQ(g.point(4), c.applied ? QPoint(90, 100) : QPoint(-1, -1));
        EXPECT_EQ(g.isFixed(8), c.applied);
        EXPECT_EQ(g.isStageTwo(), c.stageTwo);
    }

    PatchGrid g;
    EXPECT_FALSE(g.readTagFile(dir.filePath("absent.rst"), QString(), -1, nullptr));
}

// Bad POSITION lines are reported and skipped; the good ones still apply.
TEST(PatchGridTagFile, SkipsBadPositionLines)
{
    QuietLog quiet;
    QTemporaryDir dir;
    const QString path = dir.filePath("t.rst");
    // In order: an index past 8, a negative index, a coordinate that is no number, a line without
    // its y and flag, and an x beyond the int range. Only the last line is good.
    ASSERT_TRUE(writeText(path, "POSITION\t9\t1\t1\t1\n"
                                "POSITION\t-1\t1\t1\t1\n"
                                "POSITION\t2\tnan\t5\t0\n"
                                "POSITION\t3\t4\n"
                                "POSITION\t4\t99999999999\t5\t0\n"
                                "POSITION\t5\t7\t8\t1\n"));
    PatchGrid g;
    ASSERT_TRUE(g.readTagFile(path, QString(), -1, nullptr));
    EXPECT_EQ(g.point(5), QPoint(7, 8));
    EXPECT_TRUE(g.isFixed(5));
    // A bad line must not be applied in part: point 4 keeps y at 0 although the 5 on its line is
    // readable.
    for (int i : {2, 3, 4})
        EXPECT_EQ(g.point(i), QPoint(0, 0)) << i;
    // One message for each of the five bad lines. This is an ASSERT because first() on an empty
    // list is not allowed.
    ASSERT_EQ(QuietLog::lines().size(), 5);
    EXPECT_EQ(QuietLog::lines().first(), QStringLiteral("error in value for key 'POSITION'"));
}

// Positions at the ends of int read in and are sampled in bounded time,
// without reading outside the image (the sanitizer run checks the reads).
TEST(PatchGridTagFile, ExtremePositionsSampleInsideTheImage)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("t.rst");
    // Only the corners and the centre are given. The edges between them are longer than an int can
    // hold: from -2147483648 to 2147483647 is 4294967295.
    ASSERT_TRUE(writeText(path, "POSITION\t0\t-2147483648\t-2147483648\t1\n"
                                "POSITION\t2\t2147483647\t-2147483648\t1\n"
                                "POSITION\t4\t2147483647\t2147483647\t1\n"
                                "POSITION\t6\t-2147483648\t2147483647\t1\n"
                                "POSITION\t8\t5\t5\t0\n"));
    PatchGrid g;
    g.setSize(QSize(64, 48));
    g.setLayout(10, 14, 1.0);
    ASSERT_TRUE(g.readTagFile(path, QString(), -1, nullptr));
    g.pointMoved(-1);
    PatchGridTestImage image(64, 48, 3, 16);
    // chartTarget takes columns before rows, while setLayout above takes rows before columns; both
    // describe 14 columns by 10 rows.
    Target target = chartTarget(14, 10);
    for (unsigned r = 0; r < 10; ++r) {
        for (unsigned c = 0; c < 14; ++c) {
            for (double fraction : {1.0, 0.4}) {
                g.setPatchQuad(c, r, fraction);
                // Tripling carries the corners well past the int range, 2147483647 to 6442450941,
                // so sampling has to cut the quad to the image before it walks rows and pixels.
                // Walking the whole span for 280 quads would not finish in reasonable time.
                g.mapPatchQuad(QTransform::fromScale(3.0, 3.0));
                g.samplePatch(c, r, &target, &image, false);
                // The chart image is sampled first because the white values fill only as many
                // channels as the patch already has from it.
                g.sampleWhitePatch(c, r, &target, &image);
                const Patch* p = target.patchAt(int(c), int(r));
                EXPECT_FALSE(std::isnan(p->chartSpread()));
                EXPECT_FALSE(std::isnan(p->chartValue(0)));
            }
        }
    }
}
