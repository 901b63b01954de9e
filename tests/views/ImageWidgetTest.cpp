#include "views/ShotPixels.h"
#include "views/k4_ImageWidget.h"

#include "ChartViewFixtures.h"
#include "TestSupport.h"

#include "app/k4_Settings.h"
#include "framework/tSRO_ColorMatch.h"
#include "framework/tSRO_ProfileCreators.h"
#include "framework/tSRO_ProfileFolders.h"

#include <QDropEvent>
#include <QMimeData>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTextStream>

#include <cmath>

namespace {

using ProfilePtr = std::unique_ptr<tSRO_ColorProfileIF>;
using MatchPtr = std::unique_ptr<tSRO_ColorMatchIF>;

constexpr int kAdobeRGB = 2; // built-in profile types
constexpr int kSRGB = 3;
constexpr int kOrvalRGB = 4;

// The view with the members its subclass sets opened for the tests.
class TestView : public k4_ImageWidget {
public:
    void setWhite(double level, int channel)
    {
        whiteLevel_ = level;
        whiteChannel_ = channel;
    }
    void setQuick(const tSRO_ColorMatchIF* toDefault, const tSRO_ColorMatchIF* toMonitor)
    {
        setQuickMatches(MatchPtr(tSRO_cloneColorMatch(toDefault)), MatchPtr(tSRO_cloneColorMatch(toMonitor)));
    }
};

// A view of `w` x `h` showing a shot of columns x rows cells; painted once so the display image exists.
struct ShownShot {
    TestView view;
    std::unique_ptr<RawImage> shot;
    QPixmap pixmap;

    ShownShot(int w, int h, int columns, int rows, int cell, const CellColour& colour)
    {
        view.setWidth(w);
        view.setHeight(h);
        view.setDefaultRGBProfilePath(tSRO_builtInProfilePath(kOrvalRGB));
        shot = drawnShot(columns, rows, cell, colour);
        pixmap = displayPixmapOf(*shot);
        view.setPixmap(&pixmap, shot.get());
        grab(view);
    }
};

std::array<uint16_t, 3> grayCells(int column, int row)
{
    const uint16_t v = uint16_t(257 * (40 + 30 * column + 10 * row));
    return {v, v, v};
}

class ScopedPickerValues {
public:
    explicit ScopedPickerValues(int v) : before_(k4_Settings::instance()->getPickerValues())
    {
        k4_Settings::instance()->setPickerValues(v);
    }
    ~ScopedPickerValues() { k4_Settings::instance()->setPickerValues(before_); }

private:
    int before_;
};

} // namespace

TEST(ImageWidget, RotationIsNormalisedAndReloadsTheTargetOnlyOnChange)
{
    const struct {
        int angle;
        int stored;
    } cases[] = {{-90, 270}, {450, 90}, {-360, 0}, {359, 359}, {720, 0}, {-1, 359}, {-450, 270}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.angle);
        k4_ImageWidget view;
        view.setRotationAngle(c.angle);
        EXPECT_EQ(view.rotationAngle(), c.stored);
    }

    FakeChartJob job;
    k4_ImageWidget view;
    view.setJob(&job);
    view.setRotationAngle(90);
    view.setRotationAngle(450);
    view.setRotateCW();
    view.setRotateCCW();
    view.setRotateCCW();
    EXPECT_EQ(view.rotationAngle(), 0);
    EXPECT_EQ(job.loadedOrders, (std::vector<bool>{false, false, false, false})) << "90, 180, 90, 0";
}

TEST(ImageWidget, FitScaleIsTheLargestPowerThatFits)
{
    const struct {
        const char* name;
        QSize item, pixmap;
        int angle;
        double scale;
    } cases[] = {
        {"smaller both ways grows", {400, 300}, {100, 80}, 0, std::pow(1.25, 5)},
        {"larger shrinks", {400, 300}, {1000, 800}, 0, std::pow(1.25, -5)},
        {"exactly fitting", {400, 300}, {400, 300}, 0, 1.0},
        {"wider than the item", {400, 300}, {500, 100}, 0, 0.8},
        {"on its side fits turned", {400, 300}, {200, 400}, 90, 1.0},
        {"no item", {0, 300}, {100, 80}, 0, 1.0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        k4_ImageWidget view;
        view.setWidth(c.item.width());
        view.setHeight(c.item.height());
        QPixmap pixmap(c.pixmap);
        pixmap.fill(Qt::gray);
        view.setPixmap(&pixmap);
        view.setRotationAngle(c.angle);
        EXPECT_NEAR(view.fitScale(), c.scale, 1e-12);
    }
    k4_ImageWidget empty;
    empty.setWidth(100);
    empty.setHeight(100);
    EXPECT_EQ(empty.fitScale(), 1.0) << "no pixmap";
}

TEST(ImageWidget, ZoomStopsAtItsLimitsAndKeepsTheCentreOnItsImagePoint)
{
    ShownShot s(250, 180, 4, 3, 50, grayCells);
    ASSERT_FALSE(s.view.displaySize().isEmpty());

    // The image point under the item's centre before and after each step.
    auto centrePoint = [&](k4_ImageWidget& v) {
        return QPointF((125 - v.imageOffset().x()) / v.scaleFactor(), (90 - v.imageOffset().y()) / v.scaleFactor());
    };
    for (double target : {2.0, 0.5, 3.3, 0.07, 1.0}) {
        SCOPED_TRACE(target);
        const QPointF before = centrePoint(s.view);
        s.view.setScaleFactor(target);
        EXPECT_EQ(s.view.scaleFactor(), target);
        const QPointF after = centrePoint(s.view);
        // Offsets are whole pixels: the point stays within one screen pixel.
        EXPECT_LE(std::fabs(after.x() - before.x()) * target, 1.0 + 1e-9);
        EXPECT_LE(std::fabs(after.y() - before.y()) * target, 1.0 + 1e-9);
        EXPECT_EQ(s.view.displaySize(), QSize(qRound(200 * target), qRound(150 * target)));
    }

    s.view.setScaleFactor(4.0);
    const QPoint offset = s.view.imageOffset();
    s.view.setIncZoom();
    EXPECT_EQ(s.view.scaleFactor(), 4.0);
    EXPECT_EQ(s.view.imageOffset(), offset);
    s.view.setScaleFactor(9);
    EXPECT_EQ(s.view.scaleFactor(), 4.0) << "clamped";
    s.view.setScaleFactor(0.05);
    s.view.setDecZoom();
    EXPECT_EQ(s.view.scaleFactor(), 0.05);
    s.view.setIncZoom();
    EXPECT_DOUBLE_EQ(s.view.scaleFactor(), 0.0625);
}

TEST(ImageWidget, MovingNeedsADistanceAndAMovableImageAndIgnoresHeldUpdates)
{
    ShownShot s(250, 180, 4, 3, 50, grayCells);
    const QPoint start = s.view.imageOffset();
    s.view.setMoveImage(QPoint(5, 5));
    EXPECT_EQ(s.view.imageOffset(), start) << "not movable";
    s.view.setImageMovable(true);
    s.view.setMoveImage(QPoint(0, 0));
    EXPECT_EQ(s.view.imageOffset(), start);

    s.view.setUpdatesHeld(true);
    s.view.requestRepaint();
    EXPECT_TRUE(s.view.updatePending());
    s.view.setMoveImage(QPoint(-7, 3));
    EXPECT_EQ(s.view.imageOffset(), start + QPoint(-7, 3));
    EXPECT_FALSE(s.view.updatePending()) << "repainted at once";
}

TEST(ImageWidget, PaintsTheShotCentredOverTheBackground)
{
    ShownShot s(250, 180, 4, 3, 50, grayCells);
    const QImage image = grab(s.view);
    EXPECT_EQ(s.view.scaleFactor(), 1.0) << "the largest power of 1.25 that fits";
    EXPECT_EQ(s.view.imageOffset(), QPoint(25, 15));
    EXPECT_EQ(image.pixel(10, 10), k4_ImageWidget::kBackground);
    for (int c = 0; c < 4; ++c) {
        const QRgb px = image.pixel(25 + 50 * c + 25, 15 + 25);
        EXPECT_EQ(qRed(px), 40 + 30 * c) << "cell " << c;
    }
    // The same shot again keeps where the user moved it.
    s.view.setImageMovable(true);
    s.view.setMoveImage(QPoint(10, 0));
    s.view.setPixmap(&s.pixmap, s.shot.get());
    grab(s.view);
    EXPECT_EQ(s.view.imageOffset(), QPoint(35, 15));
}

TEST(ImageWidget, ShotPixelsAreResampledNearestThroughTheTurn)
{
    // 3 x 2 labelled pixels, value = 10 x + y + 1, of each sample type.
    for (int bits : {8, 16, 32}) {
        SCOPED_TRACE(bits);
        std::unique_ptr<RawImage> src(RawImage::create(3, 2, 1, bits));
        for (uint32_t y = 0; y < 2; ++y)
            for (uint32_t x = 0; x < 3; ++x) {
                const int v = int(10 * x + y + 1);
                if (bits == 8)
                    src->set8(x, y, 0, uint8_t(v));
                else if (bits == 16)
                    src->set16(x, y, 0, uint16_t(v * 1000));
                else
                    src->setFloat(x, y, 0, float(v) / 64.0f);
            }
        auto value = [&](const RawImage& img, uint32_t x, uint32_t y) {
            return bits == 8 ? int(img.value8(x, y, 0))
                             : bits == 16 ? img.value16(x, y, 0) / 1000 : int(std::lround(img.valueFloat(x, y, 0) * 64));
        };
        QTransform turn90;
        turn90.rotate(90);
        // Pixel centres are mapped. Turned by 90 degrees the left column of
        // the result is the source's bottom row.
        const QTransform t90 = QPixmap::trueMatrix(turn90, 3, 2);
        auto turned = resampleForDisplay(*src, t90, 1.0, QSize(2, 3));
        ASSERT_TRUE(turned);
        EXPECT_EQ(turned->type(), src->type());
        const int expected90[3][2] = {{2, 1}, {12, 11}, {22, 21}};
        for (uint32_t n = 0; n < 3; ++n)
            for (uint32_t i = 0; i < 2; ++i)
                EXPECT_EQ(value(*turned, i, n), expected90[n][i]) << i << "," << n;
        QTransform turn270;
        turn270.rotate(270);
        auto back = resampleForDisplay(*src, QPixmap::trueMatrix(turn270, 3, 2), 1.0, QSize(2, 3));
        ASSERT_TRUE(back);
        EXPECT_EQ(value(*back, 0, 0), 21) << "the top row's right end";
        EXPECT_EQ(value(*back, 1, 2), 2);

        // Halved: centre 2 i + 0.5 rounds upwards, clamped into the source.
        auto halved = resampleForDisplay(*src, QTransform(), 0.5, QSize(2, 1));
        ASSERT_TRUE(halved);
        EXPECT_EQ(value(*halved, 0, 0), 12);
        EXPECT_EQ(value(*halved, 1, 0), 22);
        // Doubled: every source pixel twice.
        auto doubled = resampleForDisplay(*src, QTransform(), 2.0, QSize(6, 4));
        ASSERT_TRUE(doubled);
        const int row0[6] = {1, 1, 11, 11, 21, 21};
        for (uint32_t i = 0; i < 6; ++i)
            EXPECT_EQ(value(*doubled, i, 0), row0[i]) << i;
        EXPECT_EQ(value(*doubled, 0, 1), 1);
        EXPECT_EQ(value(*doubled, 0, 2), 2);
    }
    std::unique_ptr<RawImage> src(RawImage::create(2, 2, 3, 16));
    EXPECT_FALSE(resampleForDisplay(*src, QTransform(0, 0, 0, 0, 0, 0), 1.0, QSize(2, 2))) << "no inverse";
    EXPECT_FALSE(resampleForDisplay(*src, QTransform(), 1.0, QSize(0, 2)));
}

TEST(ImageWidget, PickersAverageClampedSquaresInsideTheShot)
{
    ShownShot s(250, 180, 4, 3, 50, grayCells);
    const QPoint o = s.view.imageOffset();
    const struct {
        const char* name;
        QPoint at;
        int radius;
        double value; // expected red on 0..1
        bool empty;
    } cases[] = {
        {"one pixel", o + QPoint(25, 25), 0, 40 / 255.0, false},
        {"a 5 x 5 square inside a cell", o + QPoint(75, 25), 2, 70 / 255.0, false},
        {"last column and row", o + QPoint(199, 149), 0, 150 / 255.0, false},
        {"corner square counts the edge pixel nine times", o, 1, 40 / 255.0, false},
        {"across two cells", o + QPoint(50, 25), 1, (3 * 40 + 6 * 70) / 9.0 / 255.0, false},
        {"left of the shot", o + QPoint(-1, 10), 0, 0, true},
        {"below the shot", o + QPoint(10, 150), 0, 0, true},
    };
    ScopedPickerValues picker(3);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QVector<double> view = s.view.viewPickerValues(c.at, c.radius);
        const QVector<double> raw = s.view.rawPickerValues(c.at, c.radius);
        if (c.empty) {
            EXPECT_TRUE(view.isEmpty());
            EXPECT_TRUE(raw.isEmpty());
            continue;
        }
        ASSERT_EQ(view.size(), 3);
        ASSERT_EQ(raw.size(), 3);
        EXPECT_NEAR(view[0], c.value, 1e-9);
        EXPECT_NEAR(raw[0], c.value, 1e-9);
    }
}

TEST(ImageWidget, RawPickerDividesByTheWhiteFrameOnlyWithAWhiteLevel)
{
    TestView view;
    view.setWidth(100);
    view.setHeight(100);
    auto shot = drawnShot(1, 1, 100, [](int, int) { return std::array<uint16_t, 3>{20000, 30000, 50000}; });
    auto white = drawnShot(1, 1, 100, [](int, int) { return std::array<uint16_t, 3>{50000, 40000, 30000}; });
    const QPixmap pixmap = displayPixmapOf(*shot);
    view.setPixmap(&pixmap, shot.get(), nullptr, white.get());
    grab(view);
    const double w0 = 50000 / 65535.0, w1 = 40000 / 65535.0;
    const double v[3] = {20000 / 65535.0, 30000 / 65535.0, 50000 / 65535.0};
    const struct {
        const char* name;
        int picker;
        double level;
        int channel;
        double divisor; // 1: untouched
    } cases[] = {
        {"no white level yet: never divided by 0", 0, 0, 0, 1},
        {"shading shown", 0, 127.5, 0, w0 / 0.5},
        {"by the white of channel 1", 2, 255, 1, w1},
        {"raw values shown", 1, 127.5, 0, 1},
        {"white channel beyond the frame's", 0, 127.5, 3, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ScopedPickerValues picker(c.picker);
        view.setWhite(c.level, c.channel);
        const QVector<double> values = view.rawPickerValues(QPoint(50, 50), 1);
        ASSERT_EQ(values.size(), 3);
        for (int k = 0; k < 3; ++k)
            EXPECT_NEAR(values[k], std::min(v[k] / c.divisor, 1.0), 1e-9) << k;
    }
}

TEST(ImageWidget, DropsGiveLocalFilesOnly)
{
    k4_ImageWidget view;
    QSignalSpy dropped(&view, &k4_ImageWidget::signalFileDropped);
    for (const char* text : {"http://example.org/a.tif", "not a url", "file:///tmp/shots/a%20b.tif\r\n"}) {
        QMimeData data;
        data.setText(QString::fromLatin1(text));
        QDropEvent drop(QPointF(1, 1), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        view.dropEvent(&drop);
    }
    ASSERT_EQ(dropped.count(), 1);
    EXPECT_EQ(dropped.at(0).at(0).toString(), QStringLiteral("/tmp/shots/a b.tif"));

    QMimeData file, web;
    file.setText(QStringLiteral("file:///x.tif"));
    web.setText(QStringLiteral("http://x"));
    QDragEnterEvent enterFile(QPoint(1, 1), Qt::CopyAction, &file, Qt::LeftButton, Qt::NoModifier);
    QDragEnterEvent enterWeb(QPoint(1, 1), Qt::CopyAction, &web, Qt::LeftButton, Qt::NoModifier);
    enterFile.setAccepted(false);
    enterWeb.setAccepted(false);
    view.dragEnterEvent(&enterFile);
    view.dragEnterEvent(&enterWeb);
    EXPECT_TRUE(enterFile.isAccepted());
    EXPECT_FALSE(enterWeb.isAccepted());
}

TEST(ImageWidget, TemperatureWithoutAnImageMatchAsksNoRepaint)
{
    ShownShot s(250, 180, 4, 3, 50, grayCells);
    s.view.setUpdatesHeld(true);
    s.view.setTemperature(6500);
    EXPECT_FALSE(s.view.updatePending());
    const ProfilePtr srgb(tSRO_createSRGBProfile());
    s.view.setImageProfile(srgb.get());
    s.view.setUpdatesHeld(false);
    s.view.setUpdatesHeld(true);
    s.view.setTemperature(6500);
    EXPECT_TRUE(s.view.updatePending());
}

namespace {

// Writes a profile's bytes to a file for the outside converter.
QString writeProfile(const QTemporaryDir& dir, const QString& name, const tSRO_ColorProfileIF& profile)
{
    const QString path = dir.filePath(name);
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(profile.data()) != profile.data().size())
        return QString();
    return path;
}

// The colours of the cells, 16-bit, spread over the gamut with saturated ones among them.
std::array<uint16_t, 3> spreadCells(int column, int row)
{
    const int i = column + 6 * row;
    return {uint16_t((i * 9973) % 65536), uint16_t((i * 28411 + 7000) % 65536), uint16_t((i * 40503 + 30000) % 65536)};
}

} // namespace

TEST(ImageWidget, SixteenBitAdobeRgbShowsThroughTheDisplayProfileLikeTransicc)
{
    OMBREL_NEED_TOOL(transicc, "transicc", "liblcms2-utils");
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const ProfilePtr adobe(tSRO_createProfileFromPath(tSRO_builtInProfilePath(kAdobeRGB)));
    const ProfilePtr srgb(tSRO_createProfileFromPath(tSRO_builtInProfilePath(kSRGB)));
    ASSERT_TRUE(adobe && srgb);
    const QString adobePath = writeProfile(dir, QStringLiteral("adobe.icc"), *adobe);
    const QString srgbPath = writeProfile(dir, QStringLiteral("display.icc"), *srgb);
    ASSERT_FALSE(adobePath.isEmpty() || srgbPath.isEmpty());
    ScopedDisplayProfile display(srgbPath);

    constexpr int columns = 6, rows = 4, cell = 10;
    auto sixteen = drawnShot(columns, rows, cell, spreadCells);
    // The same shot in float samples must show the same (float read as float).
    std::unique_ptr<RawImage> floats(RawImage::create(sixteen->width(), sixteen->height(), 3, 32));
    for (uint32_t y = 0; y < sixteen->height(); ++y)
        for (uint32_t x = 0; x < sixteen->width(); ++x)
            for (uint16_t c = 0; c < 3; ++c)
                floats->setFloat(x, y, c, float(sixteen->value16(x, y, c) / 65535.0));

    QString input;
    QTextStream in(&input);
    in.setRealNumberPrecision(10);
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < columns; ++c) {
            const auto v = spreadCells(c, r);
            in << v[0] / 257.0 << ' ' << v[1] / 257.0 << ' ' << v[2] / 257.0 << '\n';
        }
    const auto result = testsupport::runTool(
        transicc, {QStringLiteral("-i") + adobePath, QStringLiteral("-o") + srgbPath, QStringLiteral("-t1"),
                   QStringLiteral("-n"), QStringLiteral("-s")},
        60000, input.toLatin1());
    ASSERT_EQ(result.exitCode, 0) << result.transcript();
    const QStringList lines = result.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), columns * rows) << result.transcript();

    for (RawImage* shot : {sixteen.get(), floats.get()}) {
        SCOPED_TRACE(shot->bitsPerSample());
        k4_ImageWidget view;
        view.setWidth(columns * cell);
        view.setHeight(rows * cell);
        view.setDefaultRGBProfilePath(tSRO_builtInProfilePath(kOrvalRGB));
        const QPixmap pixmap = displayPixmapOf(*shot);
        view.setPixmap(&pixmap, shot);
        view.setImageProfile(adobe.get());
        ASSERT_TRUE(view.imageToMonitorMatch());
        const QImage shown = grab(view);
        ASSERT_EQ(view.imageOffset(), QPoint(0, 0));
        for (int r = 0; r < rows; ++r)
            for (int c = 0; c < columns; ++c) {
                const QStringList theirs = lines[r * columns + c].split(QLatin1Char(' '), Qt::SkipEmptyParts);
                ASSERT_EQ(theirs.size(), 3);
                const QRgb ours = shown.pixel(c * cell + cell / 2, r * cell + cell / 2);
                const int mine[3] = {qRed(ours), qGreen(ours), qBlue(ours)};
                for (int k = 0; k < 3; ++k)
                    EXPECT_LE(std::fabs(mine[k] - theirs[k].toDouble()), 1.0)
                        << "cell " << c << "," << r << " channel " << k << ": ours " << mine[k] << ", transicc "
                        << theirs[k].toStdString();
            }
    }
}

TEST(ImageWidget, MagnifierShowsTheViewThePickerSettingNames)
{
    ShownShot s(250, 180, 4, 3, 50, [](int, int) { return std::array<uint16_t, 3>{60 * 257, 200 * 257, 70 * 257}; });
    // A quick preview that reads the shot as Adobe RGB: its saturated green shows otherwise on an sRGB display.
    const ProfilePtr adobe(tSRO_createProfileFromPath(tSRO_builtInProfilePath(kAdobeRGB)));
    const ProfilePtr srgb(tSRO_createSRGBProfile());
    const MatchPtr toMonitor(tSRO_createColorMatch(adobe.get(), srgb.get(), 1, -2, -2));
    s.view.setQuick(toMonitor.get(), toMonitor.get());

    const QPoint at = s.view.imageOffset() + QPoint(75, 25);
    auto shown = [&](int setting) {
        ScopedPickerValues picker(setting);
        const QImage zoomed = s.view.zoomedImage(at, QSize(8, 8));
        EXPECT_EQ(zoomed.size(), QSize(8, 8));
        return zoomed.pixel(4, 4) & 0xFFFFFF;
    };
    EXPECT_EQ(shown(3), 0x3CC846u) << "the unconverted display image";
    const QRgb converted = shown(1);
    EXPECT_GT(std::abs(qRed(converted) - 60) + std::abs(qGreen(converted) - 200) + std::abs(qBlue(converted) - 70), 30)
        << "the quick preview";
    EXPECT_EQ(shown(0), converted);

    // Outside the shot the copy is empty.
    {
        ScopedPickerValues picker(1);
        const QImage outside = s.view.zoomedImage(QPoint(2, 2), QSize(4, 4));
        EXPECT_EQ(outside.pixel(0, 0) & 0xFFFFFF, 0u);
    }

    // With an image profile the monitor view is shown whatever the setting says.
    s.view.setImageProfile(adobe.get());
    for (int v : {0, 1, 2, 3})
        EXPECT_EQ(shown(v), converted) << "setting " << v;
}
