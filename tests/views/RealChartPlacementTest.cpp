// Real photographs of ColorChecker 24 charts taken by other people with
// other cameras and lights (../shared/data/real-charts): each is dropped on
// a job and placed by the chart item as the program places a shot, read
// through the program's own loader. Where the grid is placed, each of its 24
// patch centres lies within a quarter pitch of the patch's centre on the
// photograph (the corner patches marked by hand in real-chart-corners.txt
// beside this test, the others between them); where it is not, the user is
// told "Chart not found". A grid placed wrongly without that warning fails
// at once. Parts of the photographs without the chart are not found.
//
// OMBREL_KEEP_CHART_SHOTS_DIR keeps a picture of each placement (the grid
// drawn on the photograph, the marked centres as crosses) to look at.
#include "ChartItemFixtures.h"
#include "TestSupport.h"
#include "tests/jobs/ProfilingFixtures.h"

#include "charts/PatchGrid.h"
#include "jobs/TargetDescription.h"
#include "views/CppImageWidget.h"
#include "views/k4_ImagePatchGridWidget.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QPolygonF>
#include <QTemporaryDir>
#include <QTextStream>
#include <QTransform>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <memory>

namespace {

const QString kPhotographs = QStringLiteral("real-charts");

struct MarkedPhotograph {
    QString file;
    QSize size;
    // Centres of A01, A06, D01 and D06 on the photograph.
    std::array<QPointF, 4> corners;
};

std::vector<MarkedPhotograph> markedPhotographs()
{
    std::vector<MarkedPhotograph> marked;
    QFile table(QStringLiteral(OMBREL_SOURCE_DIR "/tests/views/real-chart-corners.txt"));
    if (!table.open(QIODevice::ReadOnly | QIODevice::Text))
        return marked;
    QTextStream in(&table);
    while (!in.atEnd()) {
        const QString line = in.readLine().trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        const QStringList f = line.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        if (f.size() != 11)
            continue;
        MarkedPhotograph m;
        m.file = f[0];
        m.size = QSize(f[1].toInt(), f[2].toInt());
        for (int k = 0; k < 4; ++k)
            m.corners[size_t(k)] = QPointF(f[3 + 2 * k].toDouble(), f[4 + 2 * k].toDouble());
        marked.push_back(m);
    }
    return marked;
}

// A job of the ColorChecker 24 as the program ships it (38 mm patches,
// 5.4 mm gaps) over Argyll's reference.
std::unique_ptr<k4_Job> realChartJob(const QTemporaryDir& dir, const QString& name)
{
    DrawnChart proportions;
    proportions.patch = 380;
    proportions.gap = 54;
    return colorCheckerJob(dir, name, proportions);
}

// Where the placed grid puts each patch's centre, in pixels of the shot.
std::vector<QPointF> placedCentres(CppImageWidget& item, k4_Job& job)
{
    std::vector<QPointF> centres;
    PatchGrid* grid = job.currentPatchGrid();
    const QTransform toShot = item.gridWidget()->imageTransform(false).inverted();
    for (int row = 0; row < grid->rows(); ++row)
        for (int column = 0; column < grid->columns(); ++column) {
            QPointF sum;
            for (int k = 0; k < 4; ++k)
                sum += QPointF(grid->patchCorner(unsigned(column + k % 2), unsigned(row + k / 2)));
            centres.push_back(toShot.map(sum / 4.0));
        }
    return centres;
}

// Where each patch's centre lies on the photograph, from the marked corner
// patches (a projection keeps rows and columns straight), in pixels of the
// shot as loaded.
std::vector<QPointF> markedCentres(const MarkedPhotograph& m, const QSize& loaded)
{
    QPolygonF lattice, marked;
    const double sx = double(loaded.width()) / m.size.width(), sy = double(loaded.height()) / m.size.height();
    auto at = [&](size_t k) { return QPointF(m.corners[k].x() * sx, m.corners[k].y() * sy); };
    lattice << QPointF(0, 0) << QPointF(5, 0) << QPointF(5, 3) << QPointF(0, 3);
    marked << at(0) << at(1) << at(3) << at(2);
    QTransform toShot;
    std::vector<QPointF> centres;
    if (!QTransform::quadToQuad(lattice, marked, toShot))
        return centres;
    for (int row = 0; row < 4; ++row)
        for (int column = 0; column < 6; ++column)
            centres.push_back(toShot.map(QPointF(column, row)));
    return centres;
}

// The patch's pitch on the photograph: the shorter of its steps to the
// next patch along its row and its column.
double pitchAt(const std::vector<QPointF>& centres, int column, int row)
{
    auto c = [&](int x, int y) { return centres[size_t(y * 6 + x)]; };
    const int nx = column < 5 ? column + 1 : column - 1, ny = row < 3 ? row + 1 : row - 1;
    return std::min(QLineF(c(column, row), c(nx, row)).length(), QLineF(c(column, row), c(column, ny)).length());
}

// The photograph around the chart (or whole, without marks) with the placed
// grid in red (its first patch filled) and the marked centres as green
// crosses, at most 1200 pixels across.
void keepPicture(const QPixmap& shot, const std::vector<QPointF>& placed, const std::vector<QPointF>& marked,
                 bool found, const QString& name)
{
    const QString folder = qEnvironmentVariable("OMBREL_KEEP_CHART_SHOTS_DIR");
    if (folder.isEmpty() || shot.isNull() || !QDir().mkpath(folder))
        return;
    QImage picture = shot.toImage().convertToFormat(QImage::Format_RGB32);
    QRectF region = picture.rect();
    double pitch = picture.width() / 40.0;
    if (marked.size() == 24) {
        region = QPolygonF(QVector<QPointF>(marked.begin(), marked.end())).boundingRect();
        region = region.adjusted(-region.width(), -region.height(), region.width(), region.height());
        region = region.intersected(picture.rect());
        pitch = pitchAt(marked, 2, 1);
    }
    QPainter p(&picture);
    p.setRenderHint(QPainter::Antialiasing);
    const double line = std::max(1.0, pitch / 30);
    if (found && placed.size() == 24) {
        p.setPen(QPen(Qt::red, line));
        for (size_t i = 0; i < placed.size(); ++i) {
            p.setBrush(i == 0 ? QBrush(Qt::red) : QBrush());
            p.drawEllipse(placed[i], pitch / 8, pitch / 8);
        }
        p.setBrush(QBrush());
        for (int row = 0; row < 4; ++row)
            p.drawLine(placed[size_t(row * 6)], placed[size_t(row * 6 + 5)]);
        for (int column = 0; column < 6; ++column)
            p.drawLine(placed[size_t(column)], placed[size_t(18 + column)]);
    }
    p.setPen(QPen(Qt::green, line));
    for (const QPointF& c : marked) {
        p.drawLine(c - QPointF(pitch / 6, 0), c + QPointF(pitch / 6, 0));
        p.drawLine(c - QPointF(0, pitch / 6), c + QPointF(0, pitch / 6));
    }
    p.end();
    QImage kept = picture.copy(region.toAlignedRect());
    const double scale = std::min(3.0, 1200.0 / std::max(kept.width(), kept.height()));
    kept = kept.scaled(int(kept.width() * scale), int(kept.height() * scale), Qt::KeepAspectRatio,
                       Qt::SmoothTransformation);
    QPainter label(&kept);
    label.fillRect(QRect(0, 0, kept.width(), 22), QColor(0, 0, 0, 160));
    label.setPen(found ? Qt::white : Qt::yellow);
    label.drawText(QPointF(6, 16), name + (found ? QStringLiteral(": placed") : QStringLiteral(": Chart not found")));
    label.end();
    kept.save(QDir(folder).filePath(QFileInfo(name).completeBaseName() + QStringLiteral("-placed.png")));
}

class RealCharts : public testing::Test {
protected:
    void SetUp() override
    {
        if (!QFileInfo(testsupport::sharedDataPath(kPhotographs)).isDir()) {
            if (testsupport::checkersRequired())
                FAIL() << "real photographs missing (../shared/data/real-charts)";
            GTEST_SKIP() << "real photographs missing (../shared/data/real-charts)";
        }
        if (!QFile::exists(QString::fromLatin1(profiling::kColorCheckerReference))) {
            if (testsupport::checkersRequired())
                FAIL() << "ColorChecker reference missing (Debian package argyll-ref)";
            GTEST_SKIP() << "ColorChecker reference missing (Debian package argyll-ref)";
        }
    }

    // Drops the shot on a new job through the chart item; false when it
    // did not load.
    bool drop(const QString& path, const QString& jobName)
    {
        item.reset();
        job = realChartJob(dir, jobName);
        if (!job)
            return false;
        host.jobs = {job.get()};
        host.working = job.get();
        host.warnings.clear();
        item = std::make_unique<CppImageWidget>();
        item->setSize(QSizeF(640, 480));
        item->setJobByName(jobName);
        return item->gridWidget() && dropShotAndWait(*job, *item, path);
    }

    bool warnedNotFound() const
    {
        for (const QString& w : host.warnings)
            if (w.startsWith(QStringLiteral("Chart not found|")))
                return true;
        return false;
    }

    QTemporaryDir dir;
    RecordingChartHost host;
    std::unique_ptr<k4_Job> job;
    std::unique_ptr<CppImageWidget> item;
};

} // namespace

TEST_F(RealCharts, GridsLieOnTheChartOrTheUserIsTold)
{
    const std::vector<MarkedPhotograph> photographs = markedPhotographs();
    ASSERT_EQ(photographs.size(), 12u);
    int placedRight = 0;
    QStringList missed;
    for (const MarkedPhotograph& m : photographs) {
        SCOPED_TRACE(m.file.toStdString());
        const QString path = testsupport::sharedDataPath(kPhotographs + QLatin1Char('/') + m.file);
        ASSERT_TRUE(drop(path, QFileInfo(m.file).completeBaseName())) << "the shot did not load";
        const RawImage* raw = job->chartRawImage();
        ASSERT_TRUE(raw && raw->isAllocated());
        const std::vector<QPointF> marked = markedCentres(m, QSize(int(raw->width()), int(raw->height())));
        ASSERT_EQ(marked.size(), 24u);
        const bool found = !warnedNotFound();
        const std::vector<QPointF> placed = placedCentres(*item, *job);
        keepPicture(job->chartPixmap(), placed, marked, found, m.file);
        if (!found) {
            missed << m.file;
            continue;
        }
        ASSERT_EQ(placed.size(), 24u);
        int off = 0;
        double worst = 0;
        for (int row = 0; row < 4; ++row)
            for (int column = 0; column < 6; ++column) {
                const size_t i = size_t(row * 6 + column);
                const double distance = QLineF(placed[i], marked[i]).length();
                const double pitch = pitchAt(marked, column, row);
                EXPECT_LT(distance, 0.25 * pitch) << "patch " << char('A' + row) << column + 1 << " placed at "
                                                  << placed[i].x() << "," << placed[i].y() << ", lies at "
                                                  << marked[i].x() << "," << marked[i].y();
                off += distance < 0.25 * pitch ? 0 : 1;
                worst = std::max(worst, distance / pitch);
            }
        std::printf("%-36s placed, farthest patch centre %.2f pitch off\n", qPrintable(m.file), worst);
        if (off == 0)
            ++placedRight;
    }
    EXPECT_GE(placedRight, 11) << "not found: " << missed.join(QStringLiteral(", ")).toStdString();
}

// Parts of two photographs without the chart (a keyboard, a desk, a floor,
// cables) are answered "Chart not found", and the grid waits to be placed
// by hand; no grid measured on the way is kept as the shot's placement, so
// the shot dropped again is not found again.
TEST_F(RealCharts, ShotsWithoutTheChartAreNotFound)
{
    struct Crop {
        const char* file;
        QRect region;
    };
    const Crop crops[] = {
        {"jarrelscy_IMG_20140613_203438.jpg", QRect(2000, 300, 1264, 1900)},
        {"jarrelscy_IMG_20140613_203524.jpg", QRect(0, 0, 1900, 2448)},
    };
    for (const Crop& c : crops) {
        SCOPED_TRACE(c.file);
        const QImage photograph(testsupport::sharedDataPath(kPhotographs + QLatin1Char('/') + QLatin1String(c.file)));
        ASSERT_FALSE(photograph.isNull());
        const QString cropPath = dir.filePath(QStringLiteral("without chart ") + QLatin1String(c.file) + ".png");
        ASSERT_TRUE(photograph.copy(c.region).save(cropPath));
        for (int time = 0; time < 2; ++time) {
            ASSERT_TRUE(drop(cropPath, QStringLiteral("Without")));
            EXPECT_TRUE(warnedNotFound()) << host.warnings.join(QLatin1Char('\n')).toStdString();
        }
        keepPicture(job->chartPixmap(), {}, {}, false, QFileInfo(cropPath).fileName());
    }
}

// Beside the ColorChecker 24 of pierrre_input.jpg lies a chart of 14 x 10
// patches. A 4 x 6 window of it can pass the check of the cells (in gray
// its neutrals and lightness rank alike by chance; in colour too, after the
// chart itself): a part of a larger chart is never taken for the chart, so
// a job of the wrong chart is told "Chart not found".
TEST_F(RealCharts, APartOfALargerChartIsNotTheChart)
{
    const std::vector<MarkedPhotograph> photographs = markedPhotographs();
    const auto m = std::find_if(photographs.begin(), photographs.end(),
                                [](const MarkedPhotograph& p) { return p.file == QLatin1String("pierrre_input.jpg"); });
    ASSERT_NE(m, photographs.end());
    const QImage photograph(testsupport::sharedDataPath(kPhotographs + QLatin1Char('/') + m->file));
    ASSERT_EQ(photograph.size(), m->size);

    // The larger chart alone, in colour.
    const QString larger = dir.filePath(QStringLiteral("larger chart only.png"));
    ASSERT_TRUE(photograph.copy(QRect(240, 0, 260, 375)).save(larger));
    ASSERT_TRUE(drop(larger, QStringLiteral("Larger")));
    EXPECT_TRUE(warnedNotFound());
    keepPicture(job->chartPixmap(), placedCentres(*item, *job), {}, !warnedNotFound(), QFileInfo(larger).fileName());

    // Both charts in gray: the grid on the ColorChecker 24, or not placed.
    const QString gray = dir.filePath(QStringLiteral("both in gray.png"));
    ASSERT_TRUE(photograph.convertToFormat(QImage::Format_Grayscale8).save(gray));
    ASSERT_TRUE(drop(gray, QStringLiteral("Gray")));
    const std::vector<QPointF> marked = markedCentres(*m, m->size);
    const std::vector<QPointF> placed = placedCentres(*item, *job);
    keepPicture(job->chartPixmap(), placed, marked, !warnedNotFound(), QFileInfo(gray).fileName());
    if (!warnedNotFound()) {
        ASSERT_EQ(placed.size(), 24u);
        for (size_t i = 0; i < 24; ++i)
            EXPECT_LT(QLineF(placed[i], marked[i]).length(), 0.25 * pitchAt(marked, int(i % 6), int(i / 6))) << i;
    }
}

// A chart cut by the picture's edge is not the whole chart: its grid would
// reach beyond the picture, where a patch has no pixels and would be
// measured as black. The user is told "Chart not found" and places the grid.
TEST_F(RealCharts, AChartCutByThePicturesEdgeIsNotFound)
{
    const QImage photograph(testsupport::sharedDataPath(kPhotographs + QStringLiteral("/pedro_img-colorchecker.jpg")));
    ASSERT_FALSE(photograph.isNull());
    // Up to the gap between the chart's last two columns (patch centres at
    // about x 461 and 511 in this photograph).
    const QString cut = dir.filePath(QStringLiteral("last column cut off.png"));
    ASSERT_TRUE(photograph.copy(QRect(0, 0, 486, photograph.height())).save(cut));
    ASSERT_TRUE(drop(cut, QStringLiteral("Cut")));
    EXPECT_TRUE(warnedNotFound());
    keepPicture(job->chartPixmap(), placedCentres(*item, *job), {}, !warnedNotFound(), QFileInfo(cut).fileName());
}
