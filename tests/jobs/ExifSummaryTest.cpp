// The EXIF summary of a job's chart shots: the forms of its values, and
// shots tagged by exiftool read back through the job.
#include "jobs/ExifSummary.h"

#include "ShotFixtures.h"
#include "TestSupport.h"
#include "jobs/ImageFileLoader.h"
#include "jobs/k4_Job.h"

#include <QDomDocument>
#include <QFileInfo>
#include <QMap>
#include <QTemporaryDir>
#include <gtest/gtest.h>

TEST(ExifSummary, ValueForms)
{
    struct Case {
        QString (*format)(int32_t, int32_t);
        int32_t n, d;
        const char* expected;
    };
    const Case cases[] = {
        {exposureTimeText, 1, 250, "1/250"},   {exposureTimeText, 1, 1, "1"},
        {exposureTimeText, 10000, 20000, "0.5"}, {exposureTimeText, 5, 10, "5/10"},
        {exposureTimeText, 30, 1, "30"},        {exposureTimeText, 0, 250, ""},
        {exposureTimeText, 1, 0, ""},           {fNumberText, 56, 10, "5.6"},
        {fNumberText, 8, 1, "8"},               {fNumberText, 50, 1, "50"},
        {fNumberText, 1, 3, "0.333333"},        {fNumberText, 7, 0, ""},
        // APEX: t = 2^-Tv, N = 2^(Av/2).
        {apexExposureTimeText, 7966, 1000, "1/250"}, {apexExposureTimeText, 1, 1, "0.5"},
        {apexExposureTimeText, -1, 1, "2"},          {apexExposureTimeText, 0, 1, ""},
        {apexExposureTimeText, 2147483647, 1, ""},   {apexExposureTimeText, -2147483647, 1, ""},
        {apexFNumberText, 497, 100, "5.6"},           {apexFNumberText, 6919, 1000, "11"},
        {apexFNumberText, 2147483647, 1, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.n) + "/" + std::to_string(c.d));
        EXPECT_EQ(c.format(c.n, c.d), QLatin1String(c.expected));
    }
}

TEST(ExifSummary, BlocksHoldWhatEachShotCarries)
{
    ShotExif full;
    full.fileName = QStringLiteral("a & <b>.tif");
    full.exif.exposureTimeNum = 1;
    full.exif.exposureTimeDen = 250;
    full.exif.fNumberNum = 56;
    full.exif.fNumberDen = 10;
    full.exif.isoSpeed = 200;
    full.exif.focalLengthNum = 50;
    full.exif.focalLengthDen = 1;
    ShotExif apexOnly;
    apexOnly.exif.shutterSpeedNum = 1;
    apexOnly.exif.shutterSpeedDen = 1;
    apexOnly.exif.apertureNum = 497;
    apexOnly.exif.apertureDen = 100;
    const QString xml = exifSummaryXml({full, apexOnly, ShotExif()});
    EXPECT_EQ(xml, QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<imageInfos>\n"
                                  "\t<image>\n\t\t<fileName>a &amp; &lt;b&gt;.tif</fileName>\n"
                                  "\t\t<exposureTime>1/250</exposureTime>\n\t\t<fNumber>5.6</fNumber>\n"
                                  "\t\t<isoSpeed>200</isoSpeed>\n\t\t<focalLength>50</focalLength>\n\t</image>\n"
                                  "\t<image>\n\t\t<exposureTime>0.5</exposureTime>\n\t\t<shutterSpeed>0.5</shutterSpeed>\n"
                                  "\t\t<fNumber>5.6</fNumber>\n\t\t<aperture>5.6</aperture>\n\t</image>\n"
                                  "\t<image>\n\t</image>\n</imageInfos>\n"));
    QDomDocument doc;
    EXPECT_TRUE(doc.setContent(xml));
}

namespace {

// A job whose chart shots the test puts in place.
class ShotJob : public k4_Job {
public:
    ShotJob()
        : k4_Job(QString(), QString())
    {
    }
    void addShot(const QString& path)
    {
        const int index = int(m_chartImagePaths.size()) - (m_chartImagePaths.last().isEmpty() ? 1 : 0);
        selectTarget(index);
        m_chartImagePaths[index] = path;
        ASSERT_EQ(loadImageFile(*m_chartImages[size_t(index)], path, false), kLoadDone) << path.toStdString();
    }
};

double valueOf(const QString& text)
{
    const int slash = text.indexOf(QLatin1Char('/'));
    if (slash < 0)
        return text.toDouble();
    return text.left(slash).toDouble() / text.mid(slash + 1).toDouble();
}

} // namespace

// The summary of TIFF shots tagged by exiftool gives what exiftool reads back.
TEST(ExifSummary, AgreesWithExiftool)
{
    OMBREL_NEED_TOOL(exiftool, "exiftool", "libimage-exiftool-perl");
    QTemporaryDir dir;
    const QStringList tags[] = {
        {"-ExposureTime=1/250", "-ShutterSpeedValue=1/250", "-FNumber=5.6", "-ApertureValue=5.6", "-ISO=200",
         "-FocalLength=50"},
        {"-ExposureTime=0.5", "-FNumber=11", "-ISO=200", "-FocalLength=50"},
    };
    ShotJob job;
    for (int i = 0; i < 2; ++i) {
        const QString path = dir.filePath(QStringLiteral("shot %1 & co.tif").arg(i));
        ASSERT_TRUE(shots::writeTiff(path, shots::TiffSpec()));
        const auto tagged = testsupport::runTool(exiftool, QStringList{"-q", "-overwrite_original"} + tags[i] + QStringList{path});
        ASSERT_EQ(tagged.exitCode, 0) << tagged.transcript();
        job.addShot(path);
    }
    QDomDocument doc;
    ASSERT_TRUE(doc.setContent(job.imageInfosXml()));
    const QDomNodeList images = doc.documentElement().elementsByTagName(QStringLiteral("image"));
    ASSERT_EQ(images.size(), 2);

    struct Field {
        const char* element;
        const char* tag;
    };
    const Field fields[] = {{"exposureTime", "ExposureTime"}, {"shutterSpeed", "ShutterSpeedValue"},
                            {"fNumber", "FNumber"},           {"aperture", "ApertureValue"},
                            {"isoSpeed", "ISO"},              {"focalLength", "FocalLength"}};
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        const QDomElement image = images.at(i).toElement();
        const QString path = dir.filePath(QStringLiteral("shot %1 & co.tif").arg(i));
        EXPECT_EQ(image.firstChildElement(QStringLiteral("fileName")).text(), QFileInfo(path).fileName());
        QStringList args = {QStringLiteral("-s"), QStringLiteral("-n")};
        for (const Field& f : fields)
            args << QLatin1Char('-') + QLatin1String(f.tag);
        const auto read = testsupport::runTool(exiftool, args << path);
        ASSERT_EQ(read.exitCode, 0) << read.transcript();
        QMap<QString, double> theirs; // "ExposureTime : 0.004"
        for (const QString& line : read.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
            const int colon = line.indexOf(QLatin1Char(':'));
            theirs.insert(line.left(colon).trimmed(), line.mid(colon + 1).trimmed().toDouble());
        }
        for (const Field& f : fields) {
            SCOPED_TRACE(f.element);
            const QString ours = image.firstChildElement(QLatin1String(f.element)).text();
            if (!theirs.contains(QLatin1String(f.tag))) {
                EXPECT_TRUE(ours.isEmpty()) << ours.toStdString();
                continue;
            }
            const double value = theirs.value(QLatin1String(f.tag));
            EXPECT_NEAR(valueOf(ours), value, value * 0.01) << ours.toStdString();
        }
    }
    EXPECT_EQ(images.at(0).firstChildElement(QStringLiteral("exposureTime")).text(), QStringLiteral("1/250"));
    EXPECT_EQ(images.at(0).firstChildElement(QStringLiteral("shutterSpeed")).text(), QStringLiteral("1/250"));
    EXPECT_EQ(images.at(0).firstChildElement(QStringLiteral("fNumber")).text(), QStringLiteral("5.6"));
    EXPECT_EQ(images.at(0).firstChildElement(QStringLiteral("aperture")).text(), QStringLiteral("5.6"));
    EXPECT_EQ(images.at(1).firstChildElement(QStringLiteral("exposureTime")).text(), QStringLiteral("1/2"));
    EXPECT_EQ(images.at(1).firstChildElement(QStringLiteral("fNumber")).text(), QStringLiteral("11"));
}
