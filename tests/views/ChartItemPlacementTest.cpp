// The chart item's placement of a drawn ColorChecker: a chart whose
// definition and reference run column by column is found in the order the
// live preview finds right, and a found grid stays on the chart's patches
// when the user turns the view.
#include "ChartItemFixtures.h"
#include "TestSupport.h"
#include "tests/jobs/ProfilingFixtures.h"
#include "tests/jobs/ShotFixtures.h"

#include "charts/Patch.h"
#include "charts/Target.h"
#include "jobs/CgatsTexts.h"
#include "jobs/TargetDescription.h"
#include "views/CppImageWidget.h"
#include "views/k4_ImagePatchGridWidget.h"

#include <QFile>
#include <QQmlProperty>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <tiffio.h>

#include <cmath>
#include <memory>

namespace {

struct PlacedChart {
    QTemporaryDir dir;
    RecordingChartHost host;
    DrawnChart drawing;
    std::unique_ptr<k4_Job> job;
    std::unique_ptr<CppImageWidget> item;

    // The drawn chart dropped, as the shot `name`, on a new job of
    // `description` (made a ColorChecker of the drawing's proportions when
    // null).
    bool drop(const QString& name, std::unique_ptr<TargetDescription> description = nullptr)
    {
        const QString shot = dir.filePath(name);
        if (!QFile::exists(shot) && !drawColorCheckerShot(shot, drawing))
            return false;
        item.reset();
        if (description) {
            profiling::setUpProgramFolders();
            job = std::make_unique<k4_Job>(dir.filePath(QStringLiteral("Film Curves")), dir.filePath(QStringLiteral("tmp")));
            job->setName(QStringLiteral("Placed"));
            job->targets().push_back(std::move(description));
            job->selectTarget(0);
        } else {
            job = colorCheckerJob(dir, QStringLiteral("Placed"), drawing);
        }
        if (!job)
            return false;
        host.jobs = {job.get()};
        host.working = job.get();
        item = std::make_unique<CppImageWidget>();
        item->setSize(QSizeF(640, 480));
        item->setJobByName(QStringLiteral("Placed"));
        return item->gridWidget() && dropShotAndWait(*job, *item, shot);
    }

    // Every patch sampled where it was drawn (within a level, or `slack` of
    // its value: a grid laid to the patches' edges may take a pixel of the
    // frame in a turned view); or, turned half round, each where the patch
    // opposite it was drawn.
    testing::AssertionResult sampledAsDrawn(bool turnedHalfRound = false, double slack = 0) const
    {
        const Target* model = job->currentTargetData();
        for (int row = 0; row < 4; ++row)
            for (int column = 0; column < 6; ++column)
                for (uint32_t c = 0; c < 3; ++c) {
                    const double got = model->patchAt(column, row)->chartValue(c) / 257.0;
                    const size_t drawn = turnedHalfRound ? size_t(23 - (row * 6 + column)) : size_t(row * 6 + column);
                    const double want = drawing.rgb[drawn][c];
                    if (std::abs(got - want) > std::max(1.0, slack * want))
                        return testing::AssertionFailure()
                               << "patch " << column << "," << row << " channel " << c << ": " << got << ", drawn " << want;
                }
        return testing::AssertionSuccess();
    }
};

QString referenceText()
{
    QFile file(QString::fromLatin1(profiling::kColorCheckerReference));
    return file.open(QIODevice::ReadOnly) ? unquoteCgatsLines(QString::fromLatin1(file.readAll())) : QString();
}

} // namespace

// Numbered rows listed column by column are read in the chart's field
// order (the reference is reversed); rows that name their patches pair by
// name in either order.
TEST(ChartItemPlacement, AReferenceReadColumnByColumnIsFoundInItsOrder)
{
    const QString reference = referenceText();
    if (reference.isEmpty()) {
        if (testsupport::checkersRequired())
            FAIL() << "ColorChecker reference missing (Debian package argyll-ref)";
        GTEST_SKIP() << "ColorChecker reference missing (Debian package argyll-ref)";
    }
    QString numbered = reference;
    for (int i = 0; i < 24; ++i)
        numbered.replace(QStringLiteral("%1%2 ").arg(QChar('A' + i / 6)).arg(i % 6 + 1, 2, 10, QChar('0')),
                         QStringLiteral("%1 ").arg(i + 1));
    for (const bool named : {false, true}) {
        SCOPED_TRACE(named ? "named" : "numbered");
        PlacedChart placed;
        std::unique_ptr<TargetDescription> description = profiling::colorCheckerDescription();
        description->patchWidth = float(placed.drawing.patch);
        description->horizontalGap = float(placed.drawing.gap);
        description->verticalGap = float(placed.drawing.gap);
        description->field_order = QStringLiteral("TRR");
        description->targetdefinition = profiling::columnsFromTheRight(profiling::colorCheckerDefinition(), 4, 6);
        description->ReferenceData = profiling::columnsFromTheRight(named ? reference : numbered, 4, 6);
        ASSERT_TRUE(placed.drop(QStringLiteral("columns.tif"), std::move(description)));
        EXPECT_TRUE(placed.host.warnings.isEmpty()) << placed.host.warnings.join('\n').toStdString();
        EXPECT_EQ(placed.item->gridWidget()->rotationAngle(), 0);
        EXPECT_EQ(placed.item->isReferenceReversed(), !named);
        EXPECT_TRUE(placed.sampledAsDrawn());
    }
}

// Turned by the user, the view keeps the grid on the chart's patches: a
// quarter turn clockwise from the found turn keeps each cell on its patch,
// and the turns half round from those two lay the grid upside down on the
// same patches, as a user turns a chart the search took the wrong way up.
// So it does when the shot is dropped again and placed as stored.
TEST(ChartItemPlacement, AFoundGridStaysOnThePatchesWhenTheViewTurns)
{
    PlacedChart placed;
    for (const char* time : {"found", "stored"}) {
        SCOPED_TRACE(time);
        ASSERT_TRUE(placed.drop(QStringLiteral("turned.tif")));
        ASSERT_TRUE(placed.host.warnings.isEmpty()) << placed.host.warnings.join('\n').toStdString();
        ASSERT_EQ(placed.item->gridWidget()->rotationAngle(), 0);
        struct Turn {
            const char* word;
            int angle;
            bool halfRound;
        };
        for (const Turn& t : {Turn{"rotateCW", 90, false}, Turn{"rotateCW", 180, true}, Turn{"rotateCW", 270, true},
                              Turn{"rotateCW", 0, false}, Turn{"rotateCCW", 270, true}}) {
            SCOPED_TRACE(t.angle);
            QQmlProperty::write(placed.item.get(), QStringLiteral("action"), QLatin1String(t.word));
            ASSERT_EQ(placed.item->gridWidget()->rotationAngle(), t.angle);
            EXPECT_TRUE(placed.sampledAsDrawn(t.halfRound, 0.08));
        }
        // Back upright, as the next drop expects the stored placement.
        QQmlProperty::write(placed.item.get(), QStringLiteral("action"), QStringLiteral("rotateCW"));
    }
}

// A shot that does not load is answered with an alert that says why where
// the loader knows: a TIFF stored in a way the reader refuses, a file that
// begins as a picture and breaks off, a raw file without the converter;
// anything else is no picture the program opens.
TEST(ChartItemPlacement, AShotThatDoesNotLoadIsAnsweredWithItsReason)
{
    PlacedChart placed;
    shots::TiffSpec planes;
    planes.planar = PLANARCONFIG_SEPARATE;
    const QString planar = placed.dir.filePath(QStringLiteral("per channel.tif"));
    ASSERT_TRUE(shots::writeTiff(planar, planes));
    const QString text = placed.dir.filePath(QStringLiteral("notes.tif"));
    ASSERT_TRUE(shots::writeFile(text, QByteArray("II*\0 a note, no picture", 23)));
    const QString letter = placed.dir.filePath(QStringLiteral("letter.png"));
    ASSERT_TRUE(shots::writeFile(letter, QByteArray("Dear studio, the chart arrived.\n")));
    const QString raw = placed.dir.filePath(QStringLiteral("shot.NEF"));
    ASSERT_TRUE(shots::writeFile(raw, QByteArray(4096, 'r')));
    ASSERT_TRUE(placed.drop(QStringLiteral("chart.tif")));

    const struct {
        QString shot;
        QString says;
    } cases[] = {
        {planar, QStringLiteral("\"per channel.tif\" could not be read: it is a TIFF whose colour channels are "
                                "stored one after the other; save it with interleaved (per pixel) channels.")},
        {text, QStringLiteral("\"notes.tif\" could not be read: the file is damaged or cut short.")},
        {letter, QStringLiteral("\"letter.png\" could not be read: it is no picture the program opens (a camera raw "
                                "file, TIFF, JPEG or PNG), or the file is damaged.")},
        {raw, QStringLiteral("\"shot.NEF\" could not be read: the raw converter dcraw_emu is not installed "
                             "(Debian package libraw-bin).")},
    };
    shots::NoConverterOnPath noConverter;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.shot.toStdString());
        placed.host.criticals.clear();
        EXPECT_FALSE(dropShotAndWait(*placed.job, *placed.item, c.shot));
        EXPECT_EQ(placed.host.criticals, QStringList{QStringLiteral("Error loading image|") + c.says});
    }
}
