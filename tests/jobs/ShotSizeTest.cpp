// A shot too small to hold its chart is refused when it loads, whatever kind
// of file it is, with its size and the least one in the message; the job
// keeps no picture of it and its chart and reference stay as they were. The
// least shot the job takes still gives every patch a sample of its own; at
// two pixels a patch no patch gets one.
#include "jobs/ShotSize.h"

#include "charts/Patch.h"
#include "charts/PatchGrid.h"
#include "charts/Target.h"
#include "jobs/Image.h"
#include "jobs/ImageFileLoader.h"
#include "jobs/k4_Job.h"

#include "PngFixtures.h"
#include "ProfilingFixtures.h"
#include "ShotFixtures.h"
#include "TestSupport.h"

#include <QImage>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// The chart view samples the middle 40 % of every patch.
constexpr double kSampledShare = 0.4;

struct ColorCheckerJob {
    QTemporaryDir dir;
    k4_Job job{dir.filePath(QStringLiteral("Film Curves")), dir.filePath(QStringLiteral("tmp"))};

    ColorCheckerJob()
    {
        profiling::setUpProgramFolders();
        job.targets().push_back(profiling::colorCheckerDescription());
        job.selectTarget(0);
    }
};

QString tiff(const QTemporaryDir& dir, const QString& name, uint32_t width, uint32_t height)
{
    shots::TiffSpec spec;
    spec.width = width;
    spec.height = height;
    const QString path = dir.filePath(name);
    return shots::writeTiff(path, spec) ? path : QString();
}

QString png16(const QTemporaryDir& dir, const QString& name, uint32_t width, uint32_t height)
{
    shots::Png16Spec spec;
    spec.width = width;
    spec.height = height;
    const QString path = dir.filePath(name);
    return shots::writePng16(path, spec) ? path : QString();
}

QString picture(const QTemporaryDir& dir, const QString& name, const char* format)
{
    QImage image(8, 8, QImage::Format_RGB32);
    image.fill(QColor(120, 90, 60));
    const QString path = dir.filePath(name);
    return image.save(path, format) ? path : QString();
}

} // namespace

TEST(ShotSize, ShotsTooSmallForTheirChartAreRefusedAtLoad)
{
    OMBREL_NEED_TOOL(dcraw, "dcraw_emu", "libraw-bin");
    QTemporaryDir shotsDir;
    const QString tinyRaw = shotsDir.filePath(QStringLiteral("tiny.dng"));
    // LibRaw takes no raw file under 22 pixels a side; this one is 20 x 11
    // after the converter's half size.
    ASSERT_TRUE(shots::writeCfaDng(tinyRaw, 2000, 1000, 40, 22));
    struct Case {
        QString path;
        QString size; // "" when the job takes the shot
    } cases[] = {
        {tiff(shotsDir, QStringLiteral("one pixel.tif"), 1, 1), QStringLiteral("1 x 1")},
        {tiff(shotsDir, QStringLiteral("eight.tif"), 8, 8), QStringLiteral("8 x 8")},
        {picture(shotsDir, QStringLiteral("eight.jpg"), "JPG"), QStringLiteral("8 x 8")},
        {picture(shotsDir, QStringLiteral("eight.png"), "PNG"), QStringLiteral("8 x 8")},
        {png16(shotsDir, QStringLiteral("one pixel 16-bit.png"), 1, 1), QStringLiteral("1 x 1")},
        {png16(shotsDir, QStringLiteral("least 16-bit.png"), 18, 12), QString()},
        {tinyRaw, QStringLiteral("20 x 11")},
        {tiff(shotsDir, QStringLiteral("just under.tif"), 17, 12), QStringLiteral("17 x 12")},
        {tiff(shotsDir, QStringLiteral("turned just under.tif"), 12, 17), QStringLiteral("12 x 17")},
        {tiff(shotsDir, QStringLiteral("least.tif"), 18, 12), QString()},
        {tiff(shotsDir, QStringLiteral("least turned.tif"), 12, 18), QString()},
    };
    ColorCheckerJob j;
    k4_Job& job = j.job;
    const TargetDescription before = *job.currentTarget();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        ASSERT_FALSE(c.path.isEmpty());
        QSignalSpy loaded(&job, &k4_JobIF::chartImageLoaded);
        QSignalSpy unreadable(&job, &k4_JobIF::chartImageUnreadable);
        job.setChartImagePath(c.path);
        ASSERT_TRUE(profiling::waitFor(loaded));
        if (c.size.isEmpty()) {
            EXPECT_TRUE(loaded.at(0).at(0).toBool());
            EXPECT_EQ(unreadable.count(), 0);
            EXPECT_TRUE(job.chartRawImage()->isAllocated());
            continue;
        }
        EXPECT_FALSE(loaded.at(0).at(0).toBool());
        ASSERT_TRUE(profiling::waitFor(unreadable));
        EXPECT_EQ(unreadable.at(0).at(0).toString(), c.path);
        EXPECT_EQ(unreadable.at(0).at(1).toString().toStdString(),
                  QStringLiteral("it is only %1 pixels; a chart of 6 x 4 patches needs a shot of at least 18 x 12 "
                                 "pixels (3 pixels for each patch)")
                      .arg(c.size)
                      .toStdString());
        EXPECT_EQ(job.chartRawImage()->type(), RawImageIF::kNone) << "no picture of it kept";
        EXPECT_EQ(job.currentTarget()->name, before.name);
        EXPECT_EQ(job.currentTarget()->ReferenceName, before.ReferenceName);
        EXPECT_EQ(job.currentTarget()->ReferenceData, before.ReferenceData);
    }
}

TEST(ShotSize, TheLeastShotGivesEveryPatchASampleOfItsOwn)
{
    ColorCheckerJob j;
    k4_Job& job = j.job;
    profiling::RenderedChart chart;
    const QString least = j.dir.filePath(QStringLiteral("least.tif"));
    ASSERT_TRUE(profiling::renderColorChecker(least, chart, false, "Test", "Camera", kLeastPixelsPerPatch, 0));
    ASSERT_EQ(QSize(chart.width, chart.height), leastShotSize(6, 4));
    QSignalSpy loaded(&job, &k4_JobIF::chartImageLoaded);
    job.setChartImagePath(least);
    ASSERT_TRUE(profiling::waitFor(loaded));
    ASSERT_TRUE(loaded.at(0).at(0).toBool());
    ASSERT_TRUE(job.prepareCurrentTarget());

    // The grid laid on the chart; then on a chart of two pixels a patch,
    // which the job would not take.
    profiling::RenderedChart twoPixels;
    const QString smaller = j.dir.filePath(QStringLiteral("two pixels.tif"));
    ASSERT_TRUE(profiling::renderColorChecker(smaller, twoPixels, false, "Test", "Camera", 2, 0));
    Image smallerImage;
    ASSERT_EQ(loadImageFile(smallerImage, smaller, false), kLoadDone);
    struct Case {
        const char* name;
        const profiling::RenderedChart& drawn;
        const RawImageIF* image;
        bool sampled;
    } cases[] = {
        {"on the chart", chart, job.chartRawImage(), true},
        {"two pixels a patch", twoPixels, &smallerImage._rawImage, false},
    };
    PatchGrid* grid = job.currentPatchGrid();
    Target* model = job.currentTargetData();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        grid->setSize(QSize(c.drawn.width, c.drawn.height));
        grid->setLayout(model->rows(), model->columns(), model->scale());
        grid->setCorners(c.drawn.topLeft, c.drawn.topRight, c.drawn.bottomLeft, c.drawn.bottomRight);
        for (int row = 0; row < 4; ++row)
            for (int column = 0; column < 6; ++column) {
                grid->setPatchQuad(unsigned(column), unsigned(row), kSampledShare);
                grid->samplePatch(unsigned(column), unsigned(row), model, c.image, false);
                for (uint32_t channel = 0; channel < 3; ++channel) {
                    const double got = model->patchAt(column, row)->chartValue(channel) / 257.0;
                    const double drawn = c.drawn.rgb[size_t(row * 6 + column)][channel];
                    EXPECT_NEAR(got, c.sampled ? drawn : 0.0, 0.5) << "patch " << column << "," << row;
                }
            }
    }
}
