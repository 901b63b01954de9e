// The road's own checks must fail where the files are wrong: a version-4
// profile (which the program writes, and Debian's iccdump refuses to read)
// is read whole by lcms2, and every way of breaking one is found.
#include "RoadChecks.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <functional>
#include <lcms2.h>

namespace {

void putBigEndian32(QByteArray& bytes, int at, quint32 v)
{
    for (int i = 0; i < 4; ++i)
        bytes[at + i] = char((v >> (24 - 8 * i)) & 0xFF);
}

using road::bigEndian32;

// Where the directory entry of a tag lies; -1 when the profile has none.
int tagEntry(const QByteArray& bytes, const char* tag)
{
    const quint32 count = bigEndian32(bytes, 128);
    for (quint32 i = 0; i < count; ++i) {
        const int entry = 132 + 12 * int(i);
        if (bytes.mid(entry, 4) == QByteArray(tag, 4))
            return entry;
    }
    return -1;
}

// A version-4 input profile as the program's are made: curves and matrix,
// an 'mAB ' table with a grid as A2B0, a private tag and its profile ID.
QByteArray version4Profile()
{
    cmsHPROFILE profile = cmsCreate_sRGBProfile();
    cmsSetProfileVersion(profile, 4.4);
    cmsSetDeviceClass(profile, cmsSigInputClass);
    cmsPipeline* table = cmsPipelineAlloc(nullptr, 3, 3);
    const cmsUInt16Number grid[2 * 2 * 2 * 3] = {0, 0, 0, 0, 0, 30000, 0, 30000, 0, 0, 30000, 30000,
                                                 30000, 0, 0, 30000, 0, 30000, 30000, 30000, 0, 30000, 30000, 30000};
    cmsPipelineInsertStage(table, cmsAT_END, cmsStageAllocToneCurves(nullptr, 3, nullptr));
    cmsPipelineInsertStage(table, cmsAT_END, cmsStageAllocCLut16bit(nullptr, 2, 3, 3, grid));
    cmsPipelineInsertStage(table, cmsAT_END, cmsStageAllocToneCurves(nullptr, 3, nullptr));
    cmsWriteTag(profile, cmsSigAToB0Tag, table);
    cmsPipelineFree(table);
    const QByteArray text("wofl\0\0\0\0our own words", 21);
    cmsWriteRawTag(profile, cmsTagSignature(0x776F666Cu), text.constData(), cmsUInt32Number(text.size()));
    cmsMD5computeID(profile);
    cmsUInt32Number size = 0;
    cmsSaveProfileToMem(profile, nullptr, &size);
    QByteArray bytes(int(size), '\0');
    cmsSaveProfileToMem(profile, bytes.data(), &size);
    cmsCloseProfile(profile);
    return bytes;
}

} // namespace

TEST(RoadChecks, AVersion4ProfileIsReadWholeAndEveryBreakIsFound)
{
    const QByteArray good = version4Profile();
    ASSERT_EQ(quint8(good.at(8)), 4);
    ASSERT_NE(good.mid(84, 16), QByteArray(16, '\0')) << "the profile carries its ID";
    ASSERT_EQ(road::lcmsProblem(good), QString());

    // iccdump is never asked about a version-4 file (it would refuse it).
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("good.icc"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly) && file.write(good) == good.size());
    file.close();
    EXPECT_EQ(road::iccProblem(QStringLiteral("/nonexistent/iccdump"), path), QString());

    struct Case {
        const char* name;
        std::function<void(QByteArray&)> breakIt;
        const char* found;
    };
    const Case cases[] = {
        {"cut short", [](QByteArray& b) { b.chop(64); }, "the header says"},
        {"cut short with the size mended",
         [](QByteArray& b) {
             b.chop(int(bigEndian32(b, tagEntry(b, "wofl") + 8)));
             putBigEndian32(b, 0, quint32(b.size()));
         },
         "lie within the file"},
        {"a private tag past the end",
         [](QByteArray& b) { putBigEndian32(b, tagEntry(b, "wofl") + 4, quint32(b.size()) + 100); },
         "lie within the file"},
        {"a curve of a type lcms2 does not take",
         [](QByteArray& b) { b.replace(int(bigEndian32(b, tagEntry(b, "rTRC") + 4)), 4, "xxxx"); },
         "'rTRC'"},
        {"a table whose grid lies past the tag",
         [](QByteArray& b) { putBigEndian32(b, int(bigEndian32(b, tagEntry(b, "A2B0") + 4)) + 24, 0x00FFFF00u); },
         "'A2B0'"},
        {"a byte changed under the profile ID",
         [](QByteArray& b) { b[int(bigEndian32(b, tagEntry(b, "wofl") + 4)) + 10] = 'X'; },
         "profile ID"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QByteArray broken = good;
        c.breakIt(broken);
        // Each break alone: the ID no longer checked where it is not the point.
        if (QByteArray(c.name) != "a byte changed under the profile ID")
            broken.replace(84, 16, QByteArray(16, '\0'));
        const QString problem = road::lcmsProblem(broken);
        EXPECT_TRUE(problem.contains(QLatin1String(c.found))) << problem.toStdString();
    }
}
