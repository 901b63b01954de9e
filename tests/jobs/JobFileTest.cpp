// Job files: the golden layout, reading back every field, saving again and
// again without change, bad files, names that must stay in the Jobs folder,
// and the job's texts for the pages.
#include "JobFixtures.h"

#include "app/k4_Application.h"
#include "jobs/JobFile.h"
#include "jobs/k4_JobList.h"
#include "TestSupport.h"

#include <QBuffer>
#include <QDir>
#include <QDomDocument>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace jobfixtures;

namespace {

std::unique_ptr<k4_Job> readJob(const QString& path)
{
    auto job = std::make_unique<k4_Job>(QString(), QString());
    job->readFromXML(path);
    return job;
}

testing::AssertionResult xmllintAccepts(const QString& xmllint, const QString& path)
{
    const auto run = testsupport::runTool(xmllint, {QStringLiteral("--noout"), path});
    if (run.exitCode == 0 && run.err.isEmpty())
        return testing::AssertionSuccess();
    return testing::AssertionFailure() << "xmllint refused " << path.toStdString() << "\n" << run.transcript();
}

} // namespace

TEST(JobFile, GoldenLayout)
{
    auto job = goldenJob();
    const QByteArray golden = readBytes(testsupport::testDataPath(QStringLiteral("jobs/golden-job.xml")));
    ASSERT_FALSE(golden.isEmpty());
    EXPECT_EQ(job->toXml(false, QString(), QString()).toUtf8(), golden);
    // Stored values leave the temporary observer out.
    const QString stored = job->toXml(true, QString(), QString());
    EXPECT_TRUE(stored.contains(QStringLiteral("<ExpertObserver>2-Degree</ExpertObserver>")));
    // Per-shot copies are never written.
    EXPECT_EQ(job->targets().size(), 2u);
    EXPECT_EQ(stored.count(QStringLiteral("<targetdescription>")), 1);
}

TEST(JobFile, GoldenFileReadsBackEveryField)
{
    OMBREL_NEED_TOOL(xmllint, "xmllint", "libxml2-utils");
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Museum v1.5 & co.xml"));
    ASSERT_TRUE(QFile::copy(testsupport::testDataPath(QStringLiteral("jobs/golden-job.xml")), path));
    EXPECT_TRUE(xmllintAccepts(xmllint, path));
    const auto count = testsupport::runTool(xmllint, {QStringLiteral("--xpath"), QStringLiteral("count(/Job/ExpertSettings/*)"), path});
    EXPECT_EQ(count.out.trimmed(), QStringLiteral("12")) << count.transcript();

    auto expected = goldenJob();
    auto job = readJob(path);
    EXPECT_TRUE(job->wasReadFromFile());
    EXPECT_EQ(job->filePath(), path);
    EXPECT_EQ(job->jobId(), expected->jobId());
    EXPECT_EQ(job->name(), QStringLiteral("Museum v1.5 & co"));
    EXPECT_TRUE(job->isInitiallyDisabled());
    EXPECT_TRUE(job->isC1InsteadOfDCP());
    EXPECT_EQ(job->expertSetName(), expected->expertSetName());
    EXPECT_EQ(job->jobInfo(), expected->jobInfo());
    for (const auto& item : expected->expertSettings()->items()) {
        SCOPED_TRACE(item->key.toStdString());
        const ExpertSettingItem* read = job->expertSettings()->item(item->key);
        ASSERT_NE(read, nullptr);
        EXPECT_EQ(read->value, item->effectiveValue());
        EXPECT_EQ(read->locked, item->locked);
    }
    EXPECT_TRUE(job->expertSettings()->item(QStringLiteral("ExpertProfileOptimization"))->valueFixed);

    ASSERT_EQ(job->targets().size(), expected->targets().size()); // split per shot again
    const TargetDescription& a = *job->targets()[0];
    const TargetDescription& b = *expected->targets()[0];
    EXPECT_EQ(a.name, b.name);
    EXPECT_EQ(a.model, b.model);
    EXPECT_EQ(a.TargetFullResFilePath, b.TargetFullResFilePath);
    EXPECT_EQ(a.TargetVendor, b.TargetVendor);
    EXPECT_EQ(a.ReferencePath, b.ReferencePath);
    EXPECT_EQ(a.ReferenceName, b.ReferenceName);
    EXPECT_EQ(a.ReferenceData, QString(b.ReferenceData).replace(QLatin1Char('&'), QLatin1String("and")));
    EXPECT_EQ(a.targetdefinition, b.targetdefinition);
    EXPECT_EQ(a.field_order, b.field_order);
    EXPECT_EQ(a.patches, b.patches);
    EXPECT_EQ(a.pages, b.pages);
    EXPECT_EQ(a.rows, b.rows);
    EXPECT_EQ(a.columns, b.columns);
    EXPECT_EQ(a.patchWidth, b.patchWidth);
    EXPECT_EQ(a.patchHeight, b.patchHeight);
    EXPECT_EQ(a.horizontalGap, b.horizontalGap);
    EXPECT_EQ(a.verticalGap, b.verticalGap);
    EXPECT_EQ(a.topLeft, b.topLeft);
    EXPECT_EQ(a.topRight, b.topRight);
    EXPECT_EQ(a.bottomLeft, b.bottomLeft);
    EXPECT_EQ(a.bottomRight, b.bottomRight);
    EXPECT_EQ(a.patchShape, b.patchShape);
    EXPECT_FALSE(a.patchShapeMissing);
    EXPECT_EQ(a.targetMultiplicity, b.targetMultiplicity);
    EXPECT_TRUE(job->targets()[1]->isClone);
    EXPECT_EQ(job->toXml(false, QString(), QString()).toUtf8(), readBytes(path));
}

// A job whose names hold every character XML treats specially, with its chart
// picture and reference file in the Templates folder: saved, read and saved
// again, the file does not change and the list shows the job once.
TEST(JobFile, SavedAgainAndAgainStaysTheSame)
{
    OMBREL_NEED_TOOL(xmllint, "xmllint", "libxml2-utils");
    const QString templates = k4_Application::getTemplatesPath();
    ASSERT_TRUE(QDir().mkpath(templates + QStringLiteral("/Images")));
    ASSERT_TRUE(QDir().mkpath(templates + QStringLiteral("/References")));
    QImage picture(900, 600, QImage::Format_RGB32);
    picture.fill(QColor(30, 120, 200));
    ASSERT_TRUE(picture.save(templates + QStringLiteral("/Images/Chart 24.png")));
    ASSERT_TRUE(writeBytes(templates + QStringLiteral("/References/chart 24.txt"),
                           "BEGIN_DATA_FORMAT\nSAMPLE_ID LAB_L\nEND_DATA_FORMAT\nBEGIN_DATA\n1 50 & <x>\nEND_DATA\n"));
    // The golden job of the other tests has neither file.
    struct Cleanup {
        QString templates;
        ~Cleanup()
        {
            QFile::remove(templates + QStringLiteral("/Images/Chart 24.png"));
            QFile::remove(templates + QStringLiteral("/References/chart 24.txt"));
        }
    } cleanup{templates};

    QTemporaryDir jobs;
    auto job = goldenJob();
    job->targets()[0]->setReferenceFile(templates + QStringLiteral("/References/chart 24.txt"));
    const QString path = jobFilePath(jobs.path(), job->name());
    ASSERT_EQ(path, jobs.filePath(QStringLiteral("Museum v1.5 & co.xml")));
    QString error;
    ASSERT_TRUE(writeJobFile(path, job->toXml(false, job->name(), QString()), &error)) << error.toStdString();
    EXPECT_TRUE(xmllintAccepts(xmllint, path));
    const QByteArray first = readBytes(path);

    const auto image = testsupport::runTool(xmllint, {QStringLiteral("--xpath"), QStringLiteral("string(//targetimage)"), path});
    QImage thumbnail;
    ASSERT_TRUE(thumbnail.loadFromData(QByteArray::fromBase64(image.out.toLatin1()), "PNG")) << image.transcript();
    EXPECT_EQ(thumbnail.size(), QSize(400, 267));

    for (int round = 0; round < 5; ++round) {
        auto again = readJob(path);
        ASSERT_TRUE(writeJobFile(path, again->toXml(false, again->name(), QString()), &error)) << error.toStdString();
        EXPECT_EQ(readBytes(path), first) << "round " << round;
    }
    k4_JobList list(jobs.path(), QString(), QString());
    ASSERT_EQ(list.count(), 1);
    EXPECT_EQ(list.jobAt(0)->name(), QStringLiteral("Museum v1.5 & co"));
    EXPECT_EQ(list.jobName(QStringLiteral("Museum v1.5 & co")), QStringLiteral("Museum v1.5 & co"));
}

TEST(JobFile, ReaderFallbacks)
{
    QTemporaryDir dir;
    struct Case {
        const char* file;
        QString text;
        std::function<void(k4_Job&)> check;
    };
    const QString twoSettings = simpleJobText(QStringLiteral("J"), QStringLiteral("C"))
                                    .replace(QStringLiteral("<Targets>"), QStringLiteral("<ExpertSettings/><Targets>"));
    const Case cases[] = {
        {"no id.xml", QStringLiteral("<Job><Job_HumanReadable>X</Job_HumanReadable><targetdescription><name>C</name>"
                                     "</targetdescription></Job>"),
         [](k4_Job& job) {
             EXPECT_EQ(job.jobId(), QString());
             EXPECT_EQ(job.name(), QStringLiteral("no id"));
             EXPECT_TRUE(job.targets().empty());
         }},
        {"two settings.xml", twoSettings,
         [](k4_Job& job) {
             EXPECT_EQ(job.jobId(), QStringLiteral("J"));
             EXPECT_EQ(job.expertSettings()->observerCode(), 0);
             EXPECT_TRUE(job.targets().empty());
         }},
        {"renamed by hand.v2.xml", simpleJobText(QStringLiteral("Old"), QStringLiteral("C")),
         [](k4_Job& job) {
             EXPECT_EQ(job.name(), QStringLiteral("renamed by hand.v2"));
             EXPECT_EQ(job.jobId(), QStringLiteral("Old"));
             EXPECT_EQ(job.expertSettings()->observerCode(), 1);
             ASSERT_EQ(job.targets().size(), 1u);
             EXPECT_EQ(job.targets()[0]->rows, 4);
         }},
        {"unknown element.xml",
         simpleJobText(QStringLiteral("U"), QStringLiteral("C")).replace(QStringLiteral("<Targets>"), QStringLiteral("<Future a='1'>x</Future><Targets>")),
         [](k4_Job& job) {
             EXPECT_TRUE(job.wasReadFromFile());
             EXPECT_EQ(job.targets().size(), 1u);
         }},
        {"unnamed chart.xml",
         simpleJobText(QStringLiteral("N"), QString()),
         [](k4_Job& job) { EXPECT_TRUE(job.targets().empty()); }},
        {"two infos.xml",
         simpleJobText(QStringLiteral("I"), QStringLiteral("C")).replace(QStringLiteral("<Targets>"), QStringLiteral("<JobInfo/><x><JobInfo/></x><Targets>")),
         [](k4_Job& job) { EXPECT_TRUE(job.targets().empty()); }},
        {"empty.xml", QString(),
         [](k4_Job& job) {
             EXPECT_FALSE(job.wasReadFromFile());
             EXPECT_EQ(job.name(), QStringLiteral("empty"));
         }},
        {"truncated.xml", simpleJobText(QStringLiteral("T"), QStringLiteral("C")).left(120),
         [](k4_Job& job) {
             EXPECT_FALSE(job.wasReadFromFile());
             EXPECT_EQ(job.name(), QStringLiteral("truncated"));
             EXPECT_TRUE(job.targets().empty());
         }},
        {"not xml.xml", QStringLiteral("Job_ID = 4\n"), [](k4_Job& job) { EXPECT_FALSE(job.wasReadFromFile()); }},
        {"other root.xml", QStringLiteral("<Set><Job_ID>S</Job_ID></Set>"),
         [](k4_Job& job) {
             EXPECT_FALSE(job.wasReadFromFile());
             EXPECT_EQ(job.jobId(), QString());
         }},
        {"huge rows.xml", simpleJobText(QStringLiteral("H"), QStringLiteral("C")).replace(QStringLiteral("<rows>4"), QStringLiteral("<rows>2000000000")),
         [](k4_Job& job) {
             ASSERT_EQ(job.targets().size(), 1u);
             EXPECT_EQ(job.targets()[0]->rows, 2000000000);
             EXPECT_FALSE(k4_Job::defaultTargetDefinition(2000000000, 6).contains(QStringLiteral("A1")));
         }},
        // A file asking for two billion shots once made as many copies of its chart.
        {"many shots.xml",
         simpleJobText(QStringLiteral("M"), QStringLiteral("C"))
             .replace(QStringLiteral("<rows>"), QStringLiteral("<targetMultiplicity>2000000000</targetMultiplicity><rows>")),
         [](k4_Job& job) {
             ASSERT_EQ(job.targets().size(), size_t(TargetDescription::kMaxTargetMultiplicity));
             EXPECT_EQ(job.targets()[0]->targetMultiplicity, TargetDescription::kMaxTargetMultiplicity);
         }},
        // A layout of more cells than a count holds (once an overflow) has no patches.
        {"huge layout.xml",
         simpleJobText(QStringLiteral("L"), QStringLiteral("C"))
             .replace(QStringLiteral("<rows>4</rows>"), QStringLiteral("<rows>100000</rows>"))
             .replace(QStringLiteral("<columns>6</columns>"),
                      QStringLiteral("<columns>100000</columns><ReferenceData>ORIGINATOR\t\"A\"\nBEGIN_DATA_FORMAT\n"
                                     "SAMPLE_ID\tLAB_L\tLAB_A\tLAB_B\nEND_DATA_FORMAT\nBEGIN_DATA\n1\t50\t0\t0\nEND_DATA\n"
                                     "</ReferenceData>")),
         [](k4_Job& job) {
             ASSERT_EQ(job.targets().size(), 1u);
             job.prepareCurrentTarget();
             EXPECT_EQ(job.targets()[0]->patches, 0);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const QString path = dir.filePath(QLatin1String(c.file));
        ASSERT_TRUE(writeBytes(path, c.text.toUtf8()));
        auto job = readJob(path);
        c.check(*job);
    }
    // An unreadable path changes nothing, not even the name.
    auto missing = readJob(dir.filePath(QStringLiteral("missing.xml")));
    EXPECT_EQ(missing->name(), QString());
}

TEST(JobFile, OversizedFileIsNotRead)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("huge.xml"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    const QByteArray head = simpleJobText(QStringLiteral("Huge"), QStringLiteral("C")).toUtf8().replace("</Job>\n", "<pad>");
    file.write(head);
    ASSERT_TRUE(file.resize(kMaxJobFileBytes + 1)); // a sparse file, quickly made
    file.close();
    auto job = readJob(path);
    EXPECT_FALSE(job->wasReadFromFile());
    EXPECT_EQ(job->name(), QStringLiteral("huge"));
    EXPECT_TRUE(job->targets().empty());
    QString error;
    EXPECT_FALSE(writeJobFile(path, goldenJob()->toXml(false, QString(), QString()), &error));
    EXPECT_EQ(QFileInfo(path).size(), kMaxJobFileBytes + 1);
}

TEST(JobFile, NeverWritesOverAFileItCouldNotRead)
{
    QTemporaryDir dir;
    const QString good = dir.filePath(QStringLiteral("good.xml"));
    const QString broken = dir.filePath(QStringLiteral("broken.xml"));
    const QByteArray brokenBytes = simpleJobText(QStringLiteral("B"), QStringLiteral("C")).toUtf8().left(90);
    ASSERT_TRUE(writeBytes(good, simpleJobText(QStringLiteral("G"), QStringLiteral("C")).toUtf8()));
    ASSERT_TRUE(writeBytes(broken, brokenBytes));
    const QString text = goldenJob()->toXml(false, QString(), QString());
    QString error;
    EXPECT_FALSE(writeJobFile(broken, text, &error));
    EXPECT_TRUE(error.contains(QStringLiteral("kept")));
    EXPECT_EQ(readBytes(broken), brokenBytes);
    EXPECT_TRUE(writeJobFile(good, text, &error)) << error.toStdString();
    EXPECT_EQ(readBytes(good), text.toUtf8());
    EXPECT_TRUE(writeJobFile(dir.filePath(QStringLiteral("new.xml")), text, &error));
    EXPECT_TRUE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size() == 3) << "no file left beside";
}

TEST(JobFile, NamesStayInTheJobsFolder)
{
    QTemporaryDir dir;
    struct Case {
        const char* name;
        bool ok;
    };
    const Case cases[] = {{"Museum v1.5 & co", true}, {"Outdoor.v2", true}, {"<Studio>", true},
                          {"../escape", false},       {"a/b", false},       {"a\\b", false},
                          {"", false},          {"tab\there", false}, {"..", true} /* "...xml" */};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = jobFilePath(dir.path(), QString::fromUtf8(c.name));
        EXPECT_EQ(!path.isEmpty(), c.ok);
        if (c.ok) {
            EXPECT_EQ(path, dir.filePath(QString::fromUtf8(c.name) + QStringLiteral(".xml")));
        }
    }
    QString error;
    EXPECT_FALSE(writeJobFile(jobFilePath(dir.path(), QStringLiteral("../x")), QStringLiteral("<Job/>"), &error));
}

TEST(JobFile, PicturePathFromAFileCannotLeaveTemplates)
{
    const QString templates = k4_Application::getTemplatesPath();
    ASSERT_TRUE(QDir().mkpath(templates + QStringLiteral("/Images")));
    QTemporaryDir dir;
    QImage picture(8, 8, QImage::Format_RGB32);
    picture.fill(Qt::red);
    QByteArray png;
    {
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        picture.save(&buffer, "PNG");
    }
    const QString outside = QDir::cleanPath(templates + QStringLiteral("/../escaped.png"));
    QFile::remove(outside);
    QString text = simpleJobText(QStringLiteral("P"), QStringLiteral("C"));
    text.replace(QStringLiteral("<rows>"), QStringLiteral("<TargetFullResFilePath>../escaped.png</TargetFullResFilePath>"
                                                          "<targetimage>") + QString::fromLatin1(png.toBase64())
                     + QStringLiteral("</targetimage><rows>"));
    const QString path = dir.filePath(QStringLiteral("p.xml"));
    ASSERT_TRUE(writeBytes(path, text.toUtf8()));
    auto job = readJob(path);
    ASSERT_EQ(job->targets().size(), 1u);
    EXPECT_EQ(job->targets()[0]->TargetFullResFilePath, QString());
    EXPECT_EQ(job->targetPixmap(-1).size(), QSize(8, 8)); // shown from the stored thumbnail
    EXPECT_FALSE(QFile::exists(outside));

    // A picture path set in the job and missing from Templates is restored from the thumbnail.
    job->targets()[0]->TargetFullResFilePath = QStringLiteral("Images/restored.png");
    EXPECT_EQ(job->targetPixmap(0).size(), QSize(8, 8));
    EXPECT_TRUE(QFile::exists(templates + QStringLiteral("/Images/restored.png")));
    EXPECT_TRUE(job->targetPixmap(5).isNull());
}

TEST(JobFile, CommaDecimalLocaleChangesNothing)
{
    OMBREL_COMMA_LOCALE(locale);
    QTemporaryDir dir;
    auto job = goldenJob();
    const QString path = dir.filePath(QStringLiteral("Museum v1.5 & co.xml"));
    ASSERT_TRUE(writeJobFile(path, job->toXml(false, QString(), QString())));
    EXPECT_EQ(readBytes(path), readBytes(testsupport::testDataPath(QStringLiteral("jobs/golden-job.xml"))));
    auto read = readJob(path);
    ASSERT_FALSE(read->targets().empty());
    EXPECT_EQ(read->targets()[0]->horizontalGap, 1.25f);
}

TEST(JobFile, PageTexts)
{
    k4_Job empty{QString(), QString()};
    EXPECT_EQ(empty.jobListXml(), QStringLiteral("<job enabled='true'>\n</job>\n"));
    empty.setEnabled(false);
    EXPECT_EQ(empty.jobListXml(), QStringLiteral("<job>\n</job>\n"));
    EXPECT_EQ(empty.shotsXml(0), QString());

    auto job = goldenJob();
    job->targets()[0]->addShot(QStringLiteral("/shots/a & b.tif"));
    const QString xml = job->jobListXml();
    QDomDocument doc;
    ASSERT_TRUE(doc.setContent(QStringLiteral("<jobs>") + xml + QStringLiteral("</jobs>"))) << xml.toStdString();
    const QDomElement entry = doc.documentElement().firstChildElement(QStringLiteral("job"));
    EXPECT_EQ(entry.firstChildElement(QStringLiteral("jobName")).text(), QStringLiteral("Museum v1.5 & co"));
    EXPECT_EQ(entry.firstChildElement(QStringLiteral("targetsCount")).text(), QStringLiteral("2"));
    EXPECT_EQ(entry.firstChildElement(QStringLiteral("calculationSet")).text(), QStringLiteral("Set <A> & \"B\""));
    EXPECT_EQ(entry.firstChildElement(QStringLiteral("name")).text(), QStringLiteral("Chart <24> & 'co'"));
    EXPECT_EQ(entry.firstChildElement(QStringLiteral("isC1InsteadOfDCP")).text(), QStringLiteral("true"));
    EXPECT_EQ(entry.firstChildElement(QStringLiteral("targetIlluminant")).text(), QStringLiteral("D50"));
    // Reference data of four columns is not spectral: the observer is not listed.
    EXPECT_FALSE(xml.contains(QStringLiteral("<name>observer</name>")));
    EXPECT_EQ(entry.elementsByTagName(QStringLiteral("target")).size(), 2);
    EXPECT_TRUE(xml.contains(QStringLiteral("<value>Anna &amp; Ben &lt;studio&gt;</value>")));

    job->setExpertSetName(QString());
    EXPECT_TRUE(job->jobListXml().contains(QStringLiteral("<calculationSet>Unnamed</calculationSet>")));
    EXPECT_TRUE(job->shotsXml(0).contains(QStringLiteral("<path>/shots/a &amp; b.tif</path>")));
}
