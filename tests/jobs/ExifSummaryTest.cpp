// The EXIF summary of a job's chart shots.
#include "jobs/ExifSummary.h"

#include <QDomDocument>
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
