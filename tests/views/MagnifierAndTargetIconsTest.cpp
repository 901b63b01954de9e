// The colour picker's magnifier (its texts, its enlarged picture, pictures
// of the wrong size) and the "targets" image provider (ids read back, the
// addresses the controller and the pages build arriving whole through QML).
#include "ChartItemFixtures.h"

#include "views/CppTargetIconProvider.h"
#include "views/CppZoomedArea.h"
#include "views/TargetIconAddress.h"

#include "jobs/TargetDescription.h"

#include <QBuffer>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

QImage source(int w, int h)
{
    QImage image(w, h, QImage::Format_RGB32);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            image.setPixel(x, y, qRgb(x * 7 % 256, y * 7 % 256, (x + y) % 256));
    return image;
}

// A PNG of `size` in one colour, as a job keeps its chart picture.
QString pngBase64(const QSize& size, const QColor& colour)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return QString::fromLatin1(bytes.toBase64());
}

class NameRecordingHost : public RecordingChartHost {
public:
    QStringList asked;
    k4_Job* findJobByName(const QString& name) override
    {
        asked << name;
        return RecordingChartHost::findJobByName(name);
    }
};

} // namespace

TEST(Magnifier, Texts)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        const char* name;
        QVector<double> values;
        const char* color;
        const char* red;
        const char* green;
        const char* blue;
    };
    const Case cases[] = {
        {"missing blue counts 0", {0.5, 0.25}, "#ff804000", " 50.0%", " 25.0%", ""},
        {"one decimal in a field of five", {0.4531, 0.0, 1.0}, "#ff7400ff", " 45.3%", "  0.0%", "100.0%"},
        {"white", {1, 1, 1}, "#ffffffff", "100.0%", "100.0%", "100.0%"},
        {"no values", {}, "#ff000000", "", "", ""},
        {"rounded to the nearest", {0.002, 0.998, 0.5}, "#ff01fe80", "  0.2%", " 99.8%", " 50.0%"},
        {"out of range held to a byte", {1.5, -0.2}, "#ffff0000", "150.0%", "-20.0%", ""},
        {"no number counts 0", {nan, 0.5, 0.5}, "#ff008080", nullptr, " 50.0%", " 50.0%"},
    };
    RecordingChartHost host;
    CppZoomedArea magnifier;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QSignalSpy changed(&magnifier, &CppZoomedArea::signalPixelChanged);
        magnifier.setImage(source(32, 32), c.values, c.values);
        EXPECT_EQ(changed.count(), 1);
        EXPECT_EQ(magnifier.pixelColor(), QString::fromLatin1(c.color));
        if (c.red) {
            EXPECT_EQ(magnifier.pixelRed(), QString::fromLatin1(c.red));
        }
        EXPECT_EQ(magnifier.pixelGreen(), QString::fromLatin1(c.green));
        EXPECT_EQ(magnifier.pixelBlue(), QString::fromLatin1(c.blue));
    }
}

TEST(Magnifier, EnlargesTheSourceAndIgnoresOtherSizes)
{
    RecordingChartHost host;
    auto magnifier = std::make_unique<CppZoomedArea>();
    EXPECT_EQ(host.magnifier, magnifier.get());
    EXPECT_EQ(CppZoomedArea::instance(), magnifier.get());
    EXPECT_EQ(magnifier->sourceSize(), QSize(32, 32));
    EXPECT_EQ(magnifier->sampleWidth(), 256);
    EXPECT_EQ(magnifier->sampleHeight(), 256);
    EXPECT_EQ(magnifier->pixelSize(), 8);
    EXPECT_EQ(magnifier->centerPixelx(), 0);
    EXPECT_EQ(magnifier->displayImage().pixel(100, 100), qRgb(0, 0, 0));

    const QImage picture = source(32, 32);
    magnifier->setImage(picture, {0.1, 0.2, 0.3}, {0.1, 0.2, 0.3});
    EXPECT_EQ(magnifier->centerPixelx(), 128);
    EXPECT_EQ(magnifier->centerPixely(), 128);
    const QImage& shown = magnifier->displayImage();
    ASSERT_EQ(shown.size(), QSize(256, 256));
    for (const QPoint p : {QPoint(0, 0), QPoint(7, 7), QPoint(8, 0), QPoint(129, 200), QPoint(255, 255)})
        EXPECT_EQ(shown.pixel(p), picture.pixel(p.x() / 8, p.y() / 8)) << p.x() << "," << p.y();

    // A picture of another size keeps texts and enlargement, and tells nothing.
    QSignalSpy changed(magnifier.get(), &CppZoomedArea::signalPixelChanged);
    QImage other(16, 16, QImage::Format_RGB32);
    other.fill(Qt::red);
    magnifier->setImage(other, {0.9, 0.9, 0.9}, {0.9, 0.9, 0.9});
    EXPECT_EQ(changed.count(), 0);
    EXPECT_EQ(magnifier->pixelRed(), QStringLiteral(" 10.0%"));
    EXPECT_EQ(magnifier->displayImage().pixel(0, 0), picture.pixel(0, 0));

    magnifier.reset();
    EXPECT_EQ(host.magnifier, nullptr);
    EXPECT_EQ(CppZoomedArea::instance(), nullptr);
}

TEST(TargetIcons, IdsReadBack)
{
    struct Case {
        const char* id;
        const char* job;
        int index;
    };
    const Case cases[] = {
        {"Job A.2", "Job A", 2},
        {"Job A", "Job A", 0},
        {".3", "", 3},
        {"Job A.x", "Job A", 0},
        {"Job A.", "Job A", 0},
        {"v1.2.3", "v1.2", 3},
        {"A%23B%3FC%25D.1", "A#B?C%D", 1},
        {"a%2541.12", "a%41", 12},
        {"", "", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        const TargetIconId parsed = parseTargetIconId(QString::fromUtf8(c.id));
        EXPECT_EQ(parsed.jobName, QString::fromUtf8(c.job));
        EXPECT_EQ(parsed.targetIndex, c.index);
    }
}

// The provider serves the job's target picture; names that are no job's,
// and ids without a name, give the wrong-image picture and ask nobody.
TEST(TargetIcons, ProviderServesTheTargetPicture)
{
    QTemporaryDir dir;
    NameRecordingHost host;
    k4_Job job(dir.filePath(QStringLiteral("curves")), dir.filePath(QStringLiteral("tmp")));
    job.setName(QStringLiteral("Job A"));
    for (const auto& [size, colour] : {std::pair{QSize(40, 20), QColor(Qt::red)}, std::pair{QSize(60, 30), QColor(Qt::blue)}}) {
        auto target = std::make_unique<TargetDescription>();
        target->targetimage = pngBase64(size, colour);
        job.targets().push_back(std::move(target));
    }
    host.jobs.push_back(&job);
    CppTargetIconProvider provider(&host);
    const QPixmap wrong(QString::fromLatin1(CppTargetIconProvider::kWrongImage));
    ASSERT_FALSE(wrong.isNull());

    struct Case {
        const char* id;
        QSize size;
        bool wrongImage;
    };
    const Case cases[] = {
        {"Job A.1", QSize(60, 30), false},
        {"Job A", QSize(40, 20), false},
        {"Job A.0", QSize(40, 20), false},
        {"Job B.0", wrong.size(), true},
        {".1", wrong.size(), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        QSize size(-1, -1);
        const QPixmap pixmap = provider.requestPixmap(QString::fromLatin1(c.id), &size, QSize());
        EXPECT_EQ(size, c.size);
        EXPECT_EQ(pixmap.size(), c.size);
        if (c.wrongImage) {
            EXPECT_EQ(pixmap.toImage(), wrong.toImage());
        }
    }
    EXPECT_FALSE(host.asked.contains(QString()));
}

// Whatever the job's name, the address the controller and the pages build
// reaches the provider through QML as that name and index.
TEST(TargetIcons, AddressesArriveWholeThroughQml)
{
    NameRecordingHost host;
    QQmlEngine engine;
    engine.addImageProvider(QStringLiteral("targets"), new CppTargetIconProvider(&host));
    const QStringList names = {QStringLiteral("Job 2"),  QStringLiteral("R&D"),      QStringLiteral("A#B"),
                               QStringLiteral("50%"),    QStringLiteral("what?"),    QStringLiteral("v1.2"),
                               QStringLiteral("é x"),    QStringLiteral("a%41"),     QStringLiteral("#?%.."),
                               QStringLiteral("[x]{y}")};
    for (const QString& name : names) {
        SCOPED_TRACE(name.toStdString());
        host.asked.clear();
        // The pages' own script builds the same address as the controller.
        QQmlComponent component(&engine);
        component.setData("import QtQuick 2.3\n"
                          "Image {\n"
                          "    property string jobName\n"
                          "    source: \"image://targets/\" + jobName.replace(/%/g, \"%25\").replace(/#/g, \"%23\")"
                          ".replace(/\\?/g, \"%3F\") + \".\" + 7\n"
                          "}\n",
                          QUrl());
        std::unique_ptr<QObject> image(component.beginCreate(engine.rootContext()));
        ASSERT_TRUE(image) << component.errorString().toStdString();
        image->setProperty("jobName", name);
        component.completeCreate();
        EXPECT_EQ(image->property("source").toUrl(), QUrl(targetIconUrl(name, 7)));
        EXPECT_EQ(host.asked, QStringList{name});

        const TargetIconId parsed = parseTargetIconId(
            QUrl(targetIconUrl(name, 7)).toString(QUrl::RemoveScheme | QUrl::RemoveAuthority).mid(1));
        EXPECT_EQ(parsed.jobName, name);
        EXPECT_EQ(parsed.targetIndex, 7);
    }
}
