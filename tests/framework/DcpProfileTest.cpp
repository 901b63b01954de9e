#include "framework/tSRO_ColorProfileDCP.h"

#include "DcpBuilder.h"
#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cstring>
#include <map>

namespace {

const tSRO_ColorProfileDCP::Matrix kMatrixA = {0.7058, -0.1129, -0.0798, -0.4498, 1.2382, 0.2563, -0.0903, 0.2038, 0.6464};
const tSRO_ColorProfileDCP::Matrix kMatrixB = {0.6, -0.1, -0.05, -0.4, 1.2, 0.25, -0.1, 0.2, 0.7};

std::vector<float> mapValues(int count, float base)
{
    std::vector<float> values(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i)
        values[size_t(i)] = base + 0.125f * float(i % 7) - float(i % 3);
    return values;
}

// A profile with every field the writer writes.
tSRO_ColorProfileDCP fullProfile()
{
    tSRO_ColorProfileDCP p;
    p.setCameraModel("Test Camera X");
    p.setProfileName(QString::fromLatin1("Test profile \xe9"));
    p.setCopyright("Tessaro");
    p.setColorMatrix1(kMatrixA);
    p.setColorMatrix2(kMatrixB);
    p.setCalibrationIlluminants(17, 21);
    p.setPrivateData(QByteArray("abc", 3));
    p.setDefaultBlackRender(1);
    p.setToneCurve({{0.0, 0.0}, {0.25, 0.3}, {1.0, 1.0}});
    EXPECT_TRUE(p.setHueSatMaps({6, 2, 1}, mapValues(36, 1.0f), mapValues(36, 2.0f)));
    return p;
}

void expectSameContent(const tSRO_ColorProfileDCP& a, const tSRO_ColorProfileDCP& b)
{
    EXPECT_EQ(a.cameraModel(), b.cameraModel());
    EXPECT_EQ(a.description(), b.description());
    EXPECT_EQ(a.copyright(), b.copyright());
    for (size_t i = 0; i < 9; ++i) {
        EXPECT_NEAR(a.colorMatrix1()[i], b.colorMatrix1()[i], 0.5e-4);
        EXPECT_NEAR(a.colorMatrix2()[i], b.colorMatrix2()[i], 0.5e-4);
    }
    EXPECT_EQ(a.calibrationIlluminant1(), b.calibrationIlluminant1());
    EXPECT_EQ(a.calibrationIlluminant2(), b.calibrationIlluminant2());
    EXPECT_EQ(a.privateData(), b.privateData());
    EXPECT_EQ(a.defaultBlackRender(), b.defaultBlackRender());
    ASSERT_EQ(a.toneCurve().size(), b.toneCurve().size());
    for (auto i = a.toneCurve().begin(), k = b.toneCurve().begin(); i != a.toneCurve().end(); ++i, ++k) {
        EXPECT_FLOAT_EQ(float(i->first), float(k->first));
        EXPECT_FLOAT_EQ(float(i->second), float(k->second));
    }
    EXPECT_EQ(a.hueSatMapDims(), b.hueSatMapDims());
    ASSERT_EQ(a.hueSatMap1().size(), b.hueSatMap1().size());
    ASSERT_EQ(a.hueSatMap2().size(), b.hueSatMap2().size());
    for (size_t i = 0; i < a.hueSatMap1().size(); ++i)
        EXPECT_FLOAT_EQ(float(a.hueSatMap1()[i]), float(b.hueSatMap1()[i]));
    for (size_t i = 0; i < a.hueSatMap2().size(); ++i)
        EXPECT_FLOAT_EQ(float(a.hueSatMap2()[i]), float(b.hueSatMap2()[i]));
}

QVector<double> numbers(const QJsonValue& v)
{
    QVector<double> out;
    if (v.isDouble())
        out << v.toDouble();
    for (const QString& part : v.toString().split(' ', Qt::SkipEmptyParts))
        out << part.toDouble();
    return out;
}

// Count of a float array as exiftool reports it, printed or summarised.
int arrayCount(const QJsonValue& v)
{
    const QString text = v.toString();
    if (text.startsWith("(large array of "))
        return text.section(' ', 3, 3).toInt();
    return numbers(v).size();
}

} // namespace

TEST(DcpProfile, InstalledProfilesAgreeWithExiftool)
{
    OMBREL_NEED_TOOL(exiftool, "exiftool", "libimage-exiftool-perl");
    const QDir dir("/usr/share/rawtherapee/dcpprofiles");
    const QStringList names = dir.entryList({"*.dcp"}, QDir::Files, QDir::Name);
    ASSERT_FALSE(names.isEmpty()) << "no DCP files installed (Debian rawtherapee-data)";
    QStringList paths;
    for (const QString& name : names)
        paths << dir.filePath(name);
    const auto run = testsupport::runTool(exiftool, QStringList{"-j", "-a", "-G1", "-n", "-charset", "exif=latin1"} + paths, 300000);
    ASSERT_EQ(run.exitCode, 0) << run.transcript();
    const QJsonArray files = QJsonDocument::fromJson(run.out.toUtf8()).array();
    ASSERT_EQ(files.size(), names.size());
    // The float arrays, printed in full unless exiftool only counts them.
    const auto arraysRun = testsupport::runTool(
        exiftool, QStringList{"-j", "-n", "-b", "-ProfileToneCurve", "-ProfileHueSatMapData1"} + paths, 300000);
    ASSERT_EQ(arraysRun.exitCode, 0) << arraysRun.transcript();
    std::map<QString, QJsonObject> arrays;
    for (const QJsonValue& f : QJsonDocument::fromJson(arraysRun.out.toUtf8()).array())
        arrays[f.toObject()["SourceFile"].toString()] = f.toObject();
    for (const QJsonValue& f : files) {
        const QJsonObject tags = f.toObject();
        const QString path = tags["SourceFile"].toString();
        SCOPED_TRACE(path.toStdString());
        tSRO_ColorProfileDCP profile(path);
        ASSERT_TRUE(profile.isValid());
        EXPECT_EQ(profile.cameraModel(), tags["IFD0:UniqueCameraModel"].toString());
        if (tags.contains("IFD0:ProfileName")) {
            EXPECT_EQ(profile.description(), tags["IFD0:ProfileName"].toString());
        }
        const struct { const char* tag; const tSRO_ColorProfileDCP::Matrix& matrix; } matrices[] = {
            {"IFD0:ColorMatrix1", profile.colorMatrix1()}, {"IFD0:ColorMatrix2", profile.colorMatrix2()},
            {"IFD0:ForwardMatrix1", profile.forwardMatrix1()}, {"IFD0:ForwardMatrix2", profile.forwardMatrix2()}};
        for (const auto& m : matrices) {
            SCOPED_TRACE(m.tag);
            const QVector<double> expected = tags.contains(m.tag) ? numbers(tags[m.tag]) : QVector<double>(9, 0.0);
            ASSERT_EQ(expected.size(), 9);
            for (int i = 0; i < 9; ++i)
                EXPECT_NEAR(m.matrix[size_t(i)], expected[i], 1e-6);
        }
        EXPECT_EQ(int(profile.calibrationIlluminant1()), tags["IFD0:CalibrationIlluminant1"].toInt(0));
        EXPECT_EQ(int(profile.calibrationIlluminant2()), tags["IFD0:CalibrationIlluminant2"].toInt(0));
        QVector<double> dims = numbers(tags["IFD0:ProfileHueSatMapDims"]);
        EXPECT_EQ(QVector<double>(profile.hueSatMapDims().begin(), profile.hueSatMapDims().end()), dims);
        dims = numbers(tags["IFD0:ProfileLookTableDims"]);
        EXPECT_EQ(QVector<double>(profile.lookTableDims().begin(), profile.lookTableDims().end()), dims);
        const QJsonObject& a = arrays[path];
        EXPECT_EQ(int(profile.hueSatMap1().size()), arrayCount(a["ProfileHueSatMapData1"]));
        EXPECT_EQ(int(profile.toneCurve().size()) * 2, arrayCount(a["ProfileToneCurve"]));
        EXPECT_EQ(int(profile.embedPolicy()), tags["IFD0:ProfileEmbedPolicy"].toInt(0));
        EXPECT_EQ(int(profile.defaultBlackRender()), tags["IFD0:DefaultBlackRender"].toInt(0));
    }
}

TEST(DcpProfile, WrittenFileIsReadByExiftoolWithoutWarningAndReadsBackEqual)
{
    OMBREL_NEED_TOOL(exiftool, "exiftool", "libimage-exiftool-perl");
    tSRO_ColorProfileDCP written = fullProfile();
    ASSERT_TRUE(written.serialize());
    QTemporaryDir dir;
    const QString path = dir.filePath("written.dcp");
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(written.data());
    file.close();

    const auto check = testsupport::runTool(exiftool, {"-a", "-G1", "-s", "-validate", "-warning", path});
    ASSERT_EQ(check.exitCode, 0) << check.transcript();
    EXPECT_TRUE(check.out.contains(QRegularExpression("Validate\\s*: OK"))) << check.transcript();
    EXPECT_FALSE(check.out.contains("Warning")) << check.transcript();

    const auto dump = testsupport::runTool(exiftool, {"-j", "-a", "-G1", "-n", "-charset", "exif=latin1", path});
    ASSERT_EQ(dump.exitCode, 0) << dump.transcript();
    const QJsonObject tags = QJsonDocument::fromJson(dump.out.toUtf8()).array().at(0).toObject();
    EXPECT_EQ(tags["IFD0:UniqueCameraModel"].toString(), "Test Camera X");
    EXPECT_EQ(tags["IFD0:ProfileName"].toString(), QString::fromLatin1("Test profile \xe9"));
    EXPECT_EQ(numbers(tags["IFD0:ColorMatrix1"]).value(0), 0.7058);
    EXPECT_EQ(tags["IFD0:CalibrationIlluminant2"].toInt(), 21);
    EXPECT_EQ(numbers(tags["IFD0:ProfileHueSatMapDims"]), QVector<double>({6, 2, 1}));
    EXPECT_EQ(arrayCount(tags["IFD0:ProfileToneCurve"]), 6);

    tSRO_ColorProfileDCP read(path);
    expectSameContent(read, written);
    EXPECT_TRUE(read.forwardMatrix1() == tSRO_ColorProfileDCP::Matrix{});
    EXPECT_TRUE(read.lookTable().empty());
    EXPECT_EQ(read.embedPolicy(), 0u);
    EXPECT_EQ(read.hueSatMapEncoding(), 0u);
    EXPECT_TRUE(read.hasDualCalibration());
}

TEST(DcpProfile, SerializesAMinimalProfileToTheExpectedBytes)
{
    tSRO_ColorProfileDCP p;
    p.setCameraModel("Cam5X");
    ASSERT_TRUE(p.serialize());
    const QByteArray expected("IIRC\x08\0\0\0\x02\0"
                              "\x14\xc6\x02\0\x06\0\0\0\x26\0\0\0"  // 50708 ASCII, 6 bytes at 38
                              "\xa6\xc7\x04\0\x01\0\0\0\0\0\0\0"    // 51110 LONG 0, inline
                              "\0\0\0\0"                          // no next directory
                              "Cam5X\0",
                              44);
    EXPECT_EQ(p.data(), expected);

    // A short name fits the entry's value field; matrix elements round half up at 1/10000.
    tSRO_ColorProfileDCP q;
    q.setProfileName("ab");
    q.setColorMatrix1({-0.00005, 0.00005, 1, 0, 0, 0, 0, 0, 0});
    ASSERT_TRUE(q.serialize());
    tSRO_ColorProfileDCP back(q.data());
    EXPECT_EQ(back.description(), "ab");
    EXPECT_EQ(back.colorMatrix1()[0], 0.0);
    EXPECT_EQ(back.colorMatrix1()[1], 0.0001);
    EXPECT_EQ(back.colorSpace(), iccSignature("RGB "));
}

TEST(DcpProfile, ReaderSkipsWhatIsMalformedAndKeepsTheRest)
{
    const DcpBuilder le;
    const RawEntry model{50708, 2, 6, QByteArray("Model\0", 6)};
    const RawEntry dims90{50937, 4, 3, le.u32(90) + le.u32(30) + le.u32(1)};
    const QByteArray map8100 = QByteArray(8100 * 4, '\0');
    const QByteArray map8099 = QByteArray(8099 * 4, '\0');

    struct Case {
        const char* name;
        QByteArray file;
        QString model;
        size_t map1Size;
        size_t curvePoints;
    };
    QByteArray shortFile("IIRC\x08\0\0\0", 8);
    QByteArray endsOnModel = le.build({model});  // the text's last byte is the file's last byte
    const std::vector<Case> cases = {
        {"file of exactly 8 bytes", shortFile, "", 0, 0},
        {"wrong magic", QByteArray("IIXX").append(le.build({model}).mid(4)), "", 0, 0},
        {"directory outside the file", QByteArray("IIRC\xff\0\0\0", 8) + le.build({model}).mid(8), "", 0, 0},
        {"text ending on the last byte is read", endsOnModel, "Model", 0, 0},
        {"entry data outside the file is skipped",
         le.build({{50708, 2, 6, {}, 4000}, {50936, 2, 6, QByteArray("Name1\0", 6)}}), "", 0, 0},
        {"map before its dimensions is ignored", le.build({{50938, 11, 8100, map8100}, dims90, model}), "Model", 0, 0},
        {"map of the dimensions' size is read", le.build({dims90, {50938, 11, 8100, map8100}}), "", 8100, 0},
        {"map one value short is skipped", le.build({dims90, {50938, 11, 8099, map8099}}), "", 0, 0},
        {"later dimensions clear the map", le.build({dims90, {50938, 11, 8100, map8100}, dims90}), "", 0, 0},
        {"repeated curve x keeps the last y",
         le.build({{50940, 11, 7, le.floats({0, 0, 0.5f, 0.2f, 0.5f, 0.4f, 9})}}), "", 0, 2},
        {"wrong type is skipped", le.build({{50708, 1, 6, QByteArray("Model\0", 6)}}), "", 0, 0},
        {"entry count beyond the file ends the walk",
         QByteArray(le.build({model})).replace(8, 2, le.u16(500)), "Model", 0, 0},
        {"big-endian file", DcpBuilder(true).build({{50708, 2, 6, QByteArray("Model\0", 6)}}), "Model", 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        tSRO_ColorProfileDCP p(c.file);
        EXPECT_EQ(p.cameraModel(), c.model);
        EXPECT_EQ(p.hueSatMap1().size(), c.map1Size);
        EXPECT_EQ(p.toneCurve().size(), c.curvePoints);
    }
    tSRO_ColorProfileDCP curve(le.build({{50940, 11, 7, le.floats({0, 0, 0.5f, 0.2f, 0.5f, 0.4f, 9})}}));
    EXPECT_FLOAT_EQ(float(curve.toneCurve().at(0.5)), 0.4f);
}

TEST(DcpProfile, ReaderTakesNumbersByTypeAndRange)
{
    const DcpBuilder le, be(true);
    for (const DcpBuilder* b : {&le, &be}) {
        SCOPED_TRACE(b == &le ? "little-endian" : "big-endian");
        const QByteArray matrix = b->rationals({{7058, 10000}, {-1129, 10000}, {1, 2}, {0, 1}, {3, 1}, {0, 1},
                                                {0, 1}, {0, 1}, {-5, 4}});
        const QByteArray zeroDenominator = b->rationals({{1, 1}, {1, 0}, {1, 1}, {0, 1}, {1, 1}, {0, 1},
                                                         {0, 1}, {0, 1}, {1, 1}});
        tSRO_ColorProfileDCP p(b->build({
            {50721, 10, 9, matrix},
            {50722, 10, 9, zeroDenominator},
            {50778, 3, 1, b->u16(17)},
            {50779, 3, 1, b->u16(21)},
            {50941, 4, 1, b->u32(7)},
            {51107, 4, 1, b->u32(1)},
            {51110, 4, 1, b->u32(2)},
            {50740, 1, 5, QByteArray("priv\x01", 5)},
        }));
        EXPECT_DOUBLE_EQ(p.colorMatrix1()[0], 0.7058);
        EXPECT_DOUBLE_EQ(p.colorMatrix1()[2], 0.5);
        EXPECT_DOUBLE_EQ(p.colorMatrix1()[8], -1.25);
        EXPECT_TRUE(p.colorMatrix2() == tSRO_ColorProfileDCP::Matrix{}) << "a zero denominator skips the entry";
        EXPECT_EQ(p.calibrationIlluminant1(), 17u);
        EXPECT_EQ(p.calibrationIlluminant2(), 21u);
        EXPECT_EQ(p.embedPolicy(), 0u);
        EXPECT_EQ(p.hueSatMapEncoding(), 1u);
        EXPECT_EQ(p.defaultBlackRender(), 0u);
        EXPECT_EQ(p.privateData(), QByteArray("priv\x01", 5));
        EXPECT_FALSE(p.hasDualCalibration());
    }
}

TEST(DcpProfile, MapSettersAcceptOnlyConsistentDimensions)
{
    tSRO_ColorProfileDCP p;
    const std::vector<float> ok = mapValues(36, 0.0f);
    EXPECT_TRUE(p.setHueSatMap1({6, 2, 1}, ok));
    EXPECT_TRUE(p.setHueSatMap2({6, 2, 1}, ok));
    EXPECT_TRUE(p.hueSatMap1().empty()) << "setting map 2 clears map 1";
    EXPECT_EQ(p.hueSatMap2().size(), 36u);

    const struct { const char* name; std::vector<int> dims; size_t count1, count2; } bad[] = {
        {"one saturation division", {12, 1, 1}, 36, 36},
        {"no hue division", {0, 6, 1}, 0, 0},
        {"two dimensions", {6, 6}, 36, 36},
        {"negative", {-6, -2, 1}, 36, 36},
        {"second map short", {6, 2, 1}, 36, 35},
    };
    for (const auto& c : bad) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(p.setHueSatMaps(c.dims, mapValues(int(c.count1), 0), mapValues(int(c.count2), 0)));
        EXPECT_TRUE(p.hueSatMapDims().empty());
        EXPECT_TRUE(p.hueSatMap1().empty());
        EXPECT_TRUE(p.hueSatMap2().empty());
    }
    EXPECT_FALSE(p.setHueSatMap1({6, 2, 1}, mapValues(35, 0)));
}

TEST(DcpProfile, CopiesRereadTheSourceAndKeepItsSwitches)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("Camera One.v2.dcp");
    tSRO_ColorProfileDCP written = fullProfile();
    written.setProfileName("");
    ASSERT_TRUE(written.serialize());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(written.data());
    file.close();

    tSRO_ColorProfileDCP source(path);
    EXPECT_EQ(source.description(), "Camera One.v2");
    EXPECT_TRUE(source.data().isEmpty());
    source.setTargetTemperature(5000);
    source.setXZScaling(true);
    ASSERT_TRUE(source.setHueSatMap1({6, 2, 1}, mapValues(36, 9.0f)));
    tSRO_ColorProfileDCP copy(source);
    EXPECT_TRUE(copy.isValid());
    EXPECT_EQ(copy.targetTemperature(), 5000.0);
    EXPECT_TRUE(copy.isXZScaling());
    EXPECT_EQ(copy.hueSatMap2().size(), 36u) << "the copy re-reads the file, not the edits";

    tSRO_ColorProfileDCP fromBytes(written.data());
    EXPECT_EQ(tSRO_ColorProfileDCP(fromBytes).data(), written.data());

    // A file that exists is valid whatever it holds; without a colour matrix it is a gray profile.
    const QString junk = dir.filePath("junk.dcp");
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    ASSERT_TRUE(QFile::rename(path, junk));
    QFile(junk).resize(3);
    tSRO_ColorProfileDCP junkProfile(junk);
    EXPECT_TRUE(junkProfile.isValid());
    EXPECT_EQ(junkProfile.colorSpace(), iccSignature("1CLR"));
    EXPECT_FALSE(tSRO_ColorProfileDCP(dir.filePath("missing.dcp")).isValid());
    EXPECT_EQ(tSRO_ColorProfileDCP::createFromPath(dir.filePath("missing.dcp")), nullptr);
    int error = 0;
    double xyz[3];
    EXPECT_FALSE(junkProfile.getXYZTag(iccSignature("wtpt"), xyz, &error));
    EXPECT_EQ(error, -1);
}
