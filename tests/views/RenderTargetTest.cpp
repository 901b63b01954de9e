// The chart picture drawn from reference data: its layout, its colours
// against lcms2's own calculator (Lab to the display profile, relative
// intent), a reference shorter than the chart, and what it refuses.
#include "ChartViewFixtures.h"
#include "TestSupport.h"

#include "views/k4_RenderTarget.h"

#include "colour/PrivateWorkingFolder.h"
#include "jobs/TargetDescription.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

namespace {

using Lab = std::array<double, 3>;

// `count` colours around the hue circle, getting lighter.
std::vector<Lab> labSamples(int count)
{
    std::vector<Lab> samples;
    for (int k = 0; k < count; ++k) {
        const double hue = k * 15.0 * M_PI / 180.0;
        samples.push_back({20.0 + 2.5 * k, 30.0 * std::cos(hue), 30.0 * std::sin(hue)});
    }
    return samples;
}

// Sample i is named names[i] where names are given, else numbered.
QString writeReference(const QTemporaryDir& dir, const std::vector<Lab>& samples, const QStringList& names = {},
                       const QString& fileName = QString())
{
    QString text = QStringLiteral("CGATS.17\nORIGINATOR \"test\"\nNUMBER_OF_FIELDS 4\nBEGIN_DATA_FORMAT\n"
                                  "SAMPLE_ID LAB_L LAB_A LAB_B\nEND_DATA_FORMAT\nNUMBER_OF_SETS %1\nBEGIN_DATA\n")
                       .arg(samples.size());
    for (size_t i = 0; i < samples.size(); ++i)
        text += QStringLiteral("%1 %2 %3 %4\n")
                    .arg(names.isEmpty() ? QString::number(i + 1) : names[int(i)])
                    .arg(samples[i][0], 0, 'f', 4)
                    .arg(samples[i][1], 0, 'f', 4)
                    .arg(samples[i][2], 0, 'f', 4);
    text += QStringLiteral("END_DATA\n");
    const QString path =
        dir.filePath(fileName.isEmpty() ? QStringLiteral("reference %1.txt").arg(samples.size()) : fileName);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(text.toUtf8()) < 0)
        return QString();
    return path;
}

TargetDescription chart(int columns, int rows, const QString& reference)
{
    TargetDescription description;
    description.columns = columns;
    description.rows = rows;
    description.referenceFile = reference;
    return description;
}

} // namespace

// A 4 x 6 chart: 400 x 600 pixels, 24 squares of 90 x 90 at (100 j + 5,
// 100 i + 3), each in the colour lcms2's calculator gives its Lab on the
// display profile with the relative intent (within 1/255).
TEST(RenderTarget, SquaresInTheDisplaysColours)
{
    OMBREL_NEED_TOOL(transicc, "transicc", "liblcms2-utils");
    QTemporaryDir dir;
    const QString display = writeBuiltInProfile(dir, 2, QStringLiteral("display.icc"));
    ASSERT_FALSE(display.isEmpty());
    ScopedDisplayProfile displaySetting(display);
    const std::vector<Lab> samples = labSamples(24);
    const QString reference = writeReference(dir, samples);
    const QString output = k4_RenderTarget::renderedTargetPath();
    ASSERT_FALSE(output.isEmpty());
    QFile::remove(output);

    int result = 99;
    k4_RenderTarget render(chart(4, 6, reference), &result);
    ASSERT_EQ(result, 0);
    EXPECT_EQ(QFileInfo(output).absolutePath(), QFileInfo(QString::fromStdString(privateWorkingFolder())).absoluteFilePath());
    EXPECT_FALSE(output.startsWith(QDir::tempPath() + QStringLiteral("/RenderedTarget")));
    const QImage picture(output);
    ASSERT_EQ(picture.size(), QSize(400, 600));

    QString input;
    for (const Lab& lab : samples)
        input += QStringLiteral("%1 %2 %3\n").arg(lab[0], 0, 'f', 4).arg(lab[1], 0, 'f', 4).arg(lab[2], 0, 'f', 4);
    const testsupport::ToolResult tool = testsupport::runTool(
        transicc, {QStringLiteral("-i"), QStringLiteral("*Lab"), QStringLiteral("-o"), display, QStringLiteral("-t"),
                   QStringLiteral("1"), QStringLiteral("-n")},
        60000, input.toUtf8());
    ASSERT_EQ(tool.exitCode, 0) << tool.transcript();
    std::vector<std::array<double, 3>> expected;
    const QRegularExpression triple(QStringLiteral("^\\s*(-?[0-9.]+)\\s+(-?[0-9.]+)\\s+(-?[0-9.]+)\\s*$"));
    for (const QString& line : tool.out.split(QLatin1Char('\n'))) {
        const QRegularExpressionMatch m = triple.match(line);
        if (m.hasMatch())
            expected.push_back({m.captured(1).toDouble(), m.captured(2).toDouble(), m.captured(3).toDouble()});
    }
    ASSERT_EQ(expected.size(), samples.size()) << tool.transcript();

    for (int i = 0; i < 6; ++i) {
        for (int j = 0; j < 4; ++j) {
            SCOPED_TRACE(QStringLiteral("row %1 column %2").arg(i).arg(j).toStdString());
            const std::array<double, 3>& want = expected[size_t(i * 4 + j)];
            const int x0 = j * 100 + 5, y0 = i * 100 + 3;
            // Inside the square, at its corners and centre.
            for (const QPoint p : {QPoint(x0 + 1, y0 + 1), QPoint(x0 + 45, y0 + 45), QPoint(x0 + 88, y0 + 88)}) {
                const QRgb got = picture.pixel(p);
                EXPECT_NEAR(qRed(got), std::clamp(want[0], 0.0, 255.0), 1.0) << p.x() << "," << p.y();
                EXPECT_NEAR(qGreen(got), std::clamp(want[1], 0.0, 255.0), 1.0);
                EXPECT_NEAR(qBlue(got), std::clamp(want[2], 0.0, 255.0), 1.0);
            }
            // Black between the squares.
            EXPECT_EQ(picture.pixel(j * 100 + 2, i * 100 + 1), qRgb(0, 0, 0));
            EXPECT_EQ(picture.pixel(x0 + 92, y0 + 45), qRgb(0, 0, 0));
        }
    }
}

// A reference of 20 samples for 24 cells: the four cells without a sample
// stay black and nothing is read past the reference.
TEST(RenderTarget, CellsBeyondTheReferenceStayBlack)
{
    QTemporaryDir dir;
    const QString reference = writeReference(dir, labSamples(20));
    int result = 99;
    k4_RenderTarget render(chart(4, 6, reference), &result);
    ASSERT_EQ(result, 0);
    const QImage picture(k4_RenderTarget::renderedTargetPath());
    ASSERT_EQ(picture.size(), QSize(400, 600));
    for (int cell = 0; cell < 24; ++cell) {
        SCOPED_TRACE(cell);
        const QRgb centre = picture.pixel((cell % 4) * 100 + 50, (cell / 4) * 100 + 48);
        if (cell < 20)
            EXPECT_NE(centre, qRgb(0, 0, 0));
        else
            EXPECT_EQ(centre, qRgb(0, 0, 0));
    }
}

// A reference the reader refuses gives the reader's code and writes nothing.
TEST(RenderTarget, UnreadableReferenceWritesNothing)
{
    QTemporaryDir dir;
    const QString output = k4_RenderTarget::renderedTargetPath();
    QFile::remove(output);
    for (const QString& reference : {dir.filePath(QStringLiteral("missing.txt")), QString()}) {
        int result = 0;
        k4_RenderTarget render(chart(4, 6, reference), &result);
        EXPECT_NE(result, 0);
        EXPECT_NE(result, k4_RenderTarget::kNotWritten);
        EXPECT_FALSE(QFileInfo::exists(output));
    }
}

// A reference naming the chart's patches gives each square the colour of
// the sample naming it, in whatever order it lists them (here column by
// column, as a strip reader writes); a pipe is refused without being opened.
TEST(RenderTarget, EachSquareShowsTheSampleNamingItsPatch)
{
    QTemporaryDir dir;
    const std::vector<Lab> inOrder = labSamples(24);
    QStringList names;
    std::vector<Lab> byColumn;
    for (int column = 0; column < 4; ++column) {
        for (int row = 0; row < 6; ++row) {
            names << QStringLiteral("%1%2").arg(QChar('A' + row)).arg(column + 1);
            byColumn.push_back(inOrder[size_t(row * 4 + column)]);
        }
    }
    int result = 99;
    k4_RenderTarget(chart(4, 6, writeReference(dir, inOrder)), &result);
    ASSERT_EQ(result, 0);
    const QImage expected(k4_RenderTarget::renderedTargetPath());
    k4_RenderTarget(chart(4, 6, writeReference(dir, byColumn, names, QStringLiteral("by column.txt"))), &result);
    ASSERT_EQ(result, 0);
    const QImage got(k4_RenderTarget::renderedTargetPath());
    ASSERT_FALSE(expected.isNull());
    EXPECT_EQ(got, expected);

    const QString pipe = dir.filePath(QStringLiteral("pipe.txt"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    QFile::remove(k4_RenderTarget::renderedTargetPath());
    k4_RenderTarget(chart(4, 6, pipe), &result);
    EXPECT_NE(result, 0);
    EXPECT_FALSE(QFileInfo::exists(k4_RenderTarget::renderedTargetPath()));
}
