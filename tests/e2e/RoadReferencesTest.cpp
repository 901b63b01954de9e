// Reference files brought in through spot measuring, as a user does it: the
// job editor on a saved job of one chart, the chart's reference name clicked,
// SELECT REFERENCE and "Import new reference file…", a file chosen in the
// dialog. A CGATS text is copied into the chart's reference folder, a CxF
// file is turned into one there; either becomes the reference in use.
#include "RoadChecks.h"
#include "RoadProgram.h"
#include "RoadShots.h"

#include "TestSupport.h"
#include "app/k4_Application.h"
#include "charts/PatchGrid.h"
#include "charts/PatchIF.h"
#include "charts/Target.h"
#include "jobs/k4_Job.h"
#include "tests/jobs/BrokenReferences.h"
#include "views/CppImageWidget.h"
#include "views/k4_ImagePatchGridWidget.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QMessageBox>
#include <QQuickItem>
#include <QQuickWindow>
#include <QRegularExpression>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <chrono>
#include <thread>

#include <fcntl.h>
#include <lcms2.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

struct ReferenceRow {
    QString id;
    std::array<double, 3> lab{};
};

// The rows of a reference text of SAMPLE_ID and Lab.
std::vector<ReferenceRow> rowsOf(const QString& cgats)
{
    std::vector<ReferenceRow> rows;
    bool inData = false;
    for (const QString& line : cgats.split(QLatin1Char('\n'))) {
        const QStringList fields = line.simplified().split(QLatin1Char(' '), Qt::SkipEmptyParts);
        if (fields.value(0) == QLatin1String("BEGIN_DATA"))
            inData = true;
        else if (fields.value(0) == QLatin1String("END_DATA"))
            inData = false;
        else if (inData && fields.size() >= 4)
            rows.push_back({fields[0], {fields[1].toDouble(), fields[2].toDouble(), fields[3].toDouble()}});
    }
    return rows;
}

// Rows as a CxF document, as colour software exports a chart's reference:
// one object per patch with its Id and CIELab colour.
QByteArray cxfOf(const std::vector<ReferenceRow>& rows)
{
    QString xml = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                                 "<cc:CxF xmlns:cc=\"http://colorexchangeformat.com/CxF3-core\">\n"
                                 "<cc:FileInformation><cc:Creator>Studio</cc:Creator></cc:FileInformation>\n"
                                 "<cc:Resources><cc:ObjectCollection>\n");
    for (const ReferenceRow& r : rows)
        xml += QStringLiteral("<cc:Object ObjectType=\"Target\" Name=\"%1\" Id=\"%1\"><cc:ColorValues>"
                              "<cc:ColorCIELab ColorSpecification=\"CS1\"><cc:L>%2</cc:L><cc:A>%3</cc:A><cc:B>%4</cc:B>"
                              "</cc:ColorCIELab></cc:ColorValues></cc:Object>\n")
                   .arg(r.id)
                   .arg(r.lab[0])
                   .arg(r.lab[1])
                   .arg(r.lab[2]);
    xml += QStringLiteral("</cc:ObjectCollection><cc:ColorSpecificationCollection>\n"
                          "<cc:ColorSpecification Id=\"CS1\"><cc:TristimulusSpec><cc:Illuminant>D50</cc:Illuminant>"
                          "<cc:Observer>2_Degree</cc:Observer></cc:TristimulusSpec></cc:ColorSpecification>\n"
                          "</cc:ColorSpecificationCollection></cc:Resources></cc:CxF>\n");
    return xml.toUtf8();
}

// The text of a profile's 'targ' tag: the camera data of the run that made
// it, the reference colours among them.
QString targetTextOf(const QByteArray& icc)
{
    cmsHPROFILE profile = cmsOpenProfileFromMem(icc.constData(), cmsUInt32Number(icc.size()));
    if (!profile)
        return QString();
    const cmsTagSignature targ = cmsTagSignature(0x74617267); // 'targ'
    QByteArray raw(int(cmsReadRawTag(profile, targ, nullptr, 0)), '\0');
    if (!raw.isEmpty())
        cmsReadRawTag(profile, targ, raw.data(), cmsUInt32Number(raw.size()));
    cmsCloseProfile(profile);
    // A 'text' type: its signature, four reserved bytes, the text.
    return raw.size() > 8 ? QString::fromLatin1(raw.mid(8)).section(QChar(0), 0, 0) : QString();
}

// The XYZ of a D50 CIELab colour, on a scale of 100.
std::array<double, 3> xyzOfLab(const std::array<double, 3>& lab)
{
    const cmsCIELab in{lab[0], lab[1], lab[2]};
    cmsCIEXYZ out;
    cmsLab2XYZ(cmsD50_XYZ(), &out, &in);
    return {out.X * 100, out.Y * 100, out.Z * 100};
}

// The XYZ a CGATS text gives the row of that SAMPLE_LOC, if any.
bool xyzOfRow(const QString& cgats, const QString& location, std::array<double, 3>& xyz)
{
    QStringList fields;
    bool inData = false;
    for (const QString& line : cgats.split(QLatin1Char('\n'))) {
        const QStringList words = line.simplified().remove(QLatin1Char('"')).split(QLatin1Char(' '), Qt::SkipEmptyParts);
        if (words.value(0) == QLatin1String("BEGIN_DATA"))
            inData = true;
        else if (words.value(0) == QLatin1String("END_DATA"))
            inData = false;
        else if (!inData && words.contains(QLatin1String("XYZ_X")))
            fields = words;
        else if (inData && words.value(fields.indexOf(QLatin1String("SAMPLE_LOC"))) == location) {
            const int x = fields.indexOf(QLatin1String("XYZ_X"));
            if (x < 0 || words.size() < x + 3)
                return false;
            xyz = {words[x].toDouble(), words[x + 1].toDouble(), words[x + 2].toDouble()};
            return true;
        }
    }
    return false;
}

bool writeFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

class RoadReferences : public ::testing::Test {
protected:
    void SetUp() override
    {
        ROAD_INSTALL_CHARTS();
        chart = road::colorChecker24();
        const QString test = QString::fromLatin1(::testing::UnitTest::GetInstance()->current_test_info()->name());
        pictureSet = QStringLiteral("references-")
            + (test.startsWith(QLatin1String("SpotMeasuring"))           ? "import"
                   : test.startsWith(QLatin1String("ABrokenReference"))   ? "broken"
                   : test.startsWith(QLatin1String("APathThatIsNoFile")) ? "no-file"
                                                                          : "run");
        program.setPictureSet(pictureSet);
        ASSERT_TRUE(program.start());
        ASSERT_TRUE(program.skipIntro());
        ASSERT_TRUE(dir.isValid());
    }

    // A saved job of the chart; the front page shows it.
    void createJob(const QString& name)
    {
        ASSERT_TRUE(program.newJobUpToSave(chart.name, name));
        ASSERT_TRUE(program.saveAndStartProfiling());
    }

    // The job editor on the saved job, the chart's reference name clicked:
    // spot measuring's bar, once it shows.
    QQuickItem* openSpotMeasuring(const QString& job)
    {
        if (!program.click(program.find(QStringLiteral("editorHalf"))))
            return nullptr;
        QQuickItem* tile = program.find(QStringLiteral("tile_") + job);
        if (!tile)
            return nullptr;
        program.hover(tile, QPointF(tile->width() / 2, tile->height() / 2));
        if (!program.click(program.find(tile, QStringLiteral("editTool"))) || !clickReferenceName())
            return nullptr;
        QQuickItem* measuring = program.find(QStringLiteral("measureTarget"));
        QQuickItem* page = program.find(QStringLiteral("gridPlacement"));
        if (!program.waitFor([&] { return measuring && measuring->isVisible() && page && page->isVisible(); }))
            return nullptr;
        QQuickItem* bar = program.find(page, QStringLiteral("gridBar"));
        QQuickItem* block = program.find(bar, QStringLiteral("measuringBlock"));
        return block && program.waitUntilPlaced(block) ? bar : nullptr;
    }

    QQuickItem* referenceBox(QQuickItem* bar)
    {
        return program.find(program.find(bar, QStringLiteral("referenceCombo")), QStringLiteral("box"));
    }

    // The reference the box shows.
    QString shownReference(QQuickItem* bar)
    {
        QQuickItem* selection = program.find(program.find(bar, QStringLiteral("referenceCombo")), QStringLiteral("selection"));
        return selection ? selection->property("text").toString() : QString();
    }

    // SELECT REFERENCE, "Import new reference file…": the dialog that
    // opens, or null. A picture of the screen shows both windows.
    QFileDialog* openImportDialog(QQuickItem* bar, const QString& picture)
    {
        QQuickItem* combo = program.find(bar, QStringLiteral("referenceCombo"));
        if (!program.click(referenceBox(bar)))
            return nullptr;
        QQuickItem* entry = program.find(program.find(combo, QStringLiteral("popup")), QStringLiteral("entry0"));
        if (!entry || !program.click(entry))
            return nullptr;
        QFileDialog* dialog = nullptr;
        program.waitFor([&] { return (dialog = road::shownFileDialog()) != nullptr; });
        if (dialog) {
            program.settle(300);
            QGuiApplication::primaryScreen()->grabWindow(0).save(program.pictureFolder() + QLatin1Char('/') + pictureSet
                                                                 + QLatin1Char('-') + picture + QStringLiteral(".png"));
        }
        return dialog;
    }

    // Types the path into the dialog's file name and presses Enter.
    static void choose(QFileDialog* dialog, const QString& path)
    {
        auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        ASSERT_TRUE(name) << "the dialog has a file name field";
        name->setFocus();
        name->clear();
        QTest::keyClicks(name, path);
        QTest::keyClick(name, Qt::Key_Return);
        ASSERT_TRUE(road::Program::waitFor([dialog] { return !dialog->isVisible(); })) << "the dialog closes";
    }

    // The reference the controller uses now, and the folder it lies in.
    QString currentReference()
    {
        return program.controller().currentJobMap().value(QStringLiteral("currentReference")).toString();
    }
    static QString referenceFolder() { return k4_Application::getTemplatesPath() + QStringLiteral("/References"); }

    // Clicks the chart's reference name in the job editor's target list.
    bool clickReferenceName()
    {
        QQuickItem* row = program.find(QStringLiteral("targetRow_") + chart.name);
        if (!row)
            return false;
        program.hover(row, QPointF(row->width() / 2, row->height() / 3));
        return program.click(program.find(row, QStringLiteral("referenceButton")));
    }

    // The chart's reference name clicked in a job of no or several charts:
    // the file dialog, or null.
    QFileDialog* openReferenceDialog()
    {
        if (!clickReferenceName())
            return nullptr;
        QFileDialog* dialog = nullptr;
        program.waitFor([&] { return (dialog = road::shownFileDialog()) != nullptr; });
        return dialog;
    }

    // Argyll's ColorChecker reference without its b* column, written as
    // `fileName` and chosen for the chart of the job editor's new job: what
    // the user is told, "<title>|<text>" (empty when nothing came).
    QString chooseWithoutBStarInANewJob(const QString& fileName)
    {
        const QString path = dir.filePath(fileName);
        return writeFile(path, withoutBStar()) ? chooseInANewJob(path) : QString();
    }

    // `path` typed into the reference dialog of the chart of the job
    // editor's new job: what the user is told, "<title>|<text>".
    QString chooseInANewJob(const QString& path)
    {
        QFileDialog* dialog = nullptr;
        if (program.click(program.find(QStringLiteral("editorHalf")))
            && program.click(program.find(QStringLiteral("newButton"))))
            dialog = openReferenceDialog();
        if (!dialog) {
            ADD_FAILURE() << "the reference dialog opens";
            return QString();
        }
        choose(dialog, path);
        program.waitFor([&] { return !program.desktop().errors.isEmpty(); });
        return program.desktop().errors.value(0);
    }

    // The DEFAULT REFERENCE the chart's row shows.
    QString rowReference()
    {
        QQuickItem* shown = program.find(program.find(QStringLiteral("targetRow_") + chart.name), QStringLiteral("reference"));
        return shown ? shown->property("text").toString() : QString();
    }

    // The error as the desktop shows it (the error icon), over the window,
    // saved as a picture of the screen.
    void pictureOfMessage(const QString& error, const QString& picture)
    {
        QMessageBox box(QMessageBox::Critical, error.section(QLatin1Char('|'), 0, 0), error.section(QLatin1Char('|'), 1),
                        QMessageBox::Ok);
        box.show();
        program.settle(300);
        QGuiApplication::primaryScreen()->grabWindow(0).save(program.pictureFolder() + QLatin1Char('/') + pictureSet
                                                             + QLatin1Char('-') + picture + QStringLiteral(".png"));
    }

    // Argyll's ColorChecker reference with the b* column left out.
    QByteArray withoutBStar() const
    {
        for (const brokenrefs::BrokenReference& broken : brokenrefs::brokenColorCheckers(chart.reference.toUtf8()))
            if (qstrcmp(broken.name, "no b* column") == 0)
                return broken.text;
        return QByteArray();
    }

    road::Chart chart;
    QString pictureSet;
    road::Program program;
    QTemporaryDir dir;
};

// Before: the entry opened nothing (the bar called the dialog helper without
// its import) and the box then showed the entry as if it were the reference.
TEST_F(RoadReferences, SpotMeasuringImportsACgatsTextAndACxfFileThroughItsDialog)
{
    ASSERT_NO_FATAL_FAILURE(createJob(QStringLiteral("Import")));
    QQuickItem* bar = openSpotMeasuring(QStringLiteral("Import"));
    ASSERT_TRUE(bar);
    ASSERT_EQ(currentReference().toStdString(), chart.referenceName.toStdString());
    program.picture(QStringLiteral("spot-measuring"));

    // A CGATS text: copied as it is.
    const QString cgats = dir.filePath(QStringLiteral("CC24 studio.txt"));
    ASSERT_TRUE(writeFile(cgats, chart.reference.toUtf8()));
    QFileDialog* dialog = openImportDialog(bar, QStringLiteral("import-dialog"));
    ASSERT_TRUE(dialog) << "the import dialog opens";
    EXPECT_EQ(dialog->windowTitle().toStdString(), "Please choose a reference file");
    EXPECT_EQ(shownReference(bar).toStdString(), chart.referenceName.toStdString())
        << "the box goes on showing the reference in use";
    ASSERT_NO_FATAL_FAILURE(choose(dialog, cgats));
    ASSERT_TRUE(program.waitFor([&] { return currentReference() == QLatin1String("CC24 studio.txt"); }))
        << currentReference().toStdString();
    EXPECT_EQ(road::readBytes(referenceFolder() + QStringLiteral("/CC24 studio.txt")), chart.reference.toUtf8());
    EXPECT_TRUE(program.waitFor([&] { return shownReference(bar) == QLatin1String("CC24 studio.txt"); }))
        << shownReference(bar).toStdString();
    EXPECT_EQ(program.controller().currentJob()->currentReferenceFilePath().toStdString(),
              (referenceFolder() + QStringLiteral("/CC24 studio.txt")).toStdString());

    // A CxF file: turned into a reference text of the same name.
    const QString cxf = dir.filePath(QStringLiteral("CC24 studio.cxf"));
    ASSERT_TRUE(writeFile(cxf, cxfOf(rowsOf(chart.reference))));
    dialog = openImportDialog(bar, QStringLiteral("import-dialog-cxf"));
    ASSERT_TRUE(dialog) << "the import dialog opens again";
    ASSERT_NO_FATAL_FAILURE(choose(dialog, cxf));
    const QString converted = referenceFolder() + QStringLiteral("/CC24 studio.txt");
    ASSERT_TRUE(program.waitFor([&] { return road::readBytes(converted).startsWith("Tessaro Reference File from CxF"); }))
        << "the CxF file replaces the text of that name";
    EXPECT_FALSE(QFile::exists(referenceFolder() + QStringLiteral("/CC24 studio.cxf")));
    EXPECT_EQ(currentReference().toStdString(), "CC24 studio.txt");
    EXPECT_EQ(shownReference(bar).toStdString(), "CC24 studio.txt");
    const std::vector<ReferenceRow> read = rowsOf(QString::fromUtf8(road::readBytes(converted)));
    ASSERT_EQ(read.size(), 24u);
    EXPECT_EQ(read.front().id.toStdString(), "A01");
    EXPECT_NEAR(read.front().lab[0], 37.99, 1e-4);
    program.picture(QStringLiteral("cxf-imported"));
    EXPECT_TRUE(program.desktop().errors.isEmpty()) << program.desktop().errors.join(QLatin1Char('\n')).toStdString();
}

// Before: a CxF reference could be imported nowhere (the job editor refuses
// CxF files and spot measuring's import opened nothing). Now the CxF file
// imported there is the chart's reference in the saved job and in the run:
// its one patch measured otherwise than the chart's default reference shows
// in the profile's camera data.
TEST_F(RoadReferences, ACxfReferenceImportedInSpotMeasuringIsTheOneTheRunUses)
{
    const QString job = QStringLiteral("Studio reference");
    ASSERT_NO_FATAL_FAILURE(createJob(job));
    QQuickItem* bar = openSpotMeasuring(job);
    ASSERT_TRUE(bar);

    // The studio measured the chart's first patch a little lighter.
    std::vector<ReferenceRow> rows = rowsOf(chart.reference);
    ASSERT_EQ(rows.size(), 24u);
    rows.front().lab[0] += 1.5;
    const QString cxf = dir.filePath(QStringLiteral("Studio CC24.CXF"));
    ASSERT_TRUE(writeFile(cxf, cxfOf(rows)));
    QFileDialog* dialog = openImportDialog(bar, QStringLiteral("import-studio-cxf"));
    ASSERT_TRUE(dialog);
    ASSERT_NO_FATAL_FAILURE(choose(dialog, cxf));
    const QString imported = referenceFolder() + QStringLiteral("/Studio CC24.txt");
    ASSERT_TRUE(program.waitFor([&] { return currentReference() == QLatin1String("Studio CC24.txt"); }))
        << currentReference().toStdString();
    EXPECT_TRUE(road::readBytes(imported).startsWith("Tessaro Reference File from CxF"));
    EXPECT_TRUE(program.waitFor([&] { return shownReference(bar) == QLatin1String("Studio CC24.txt"); }));
    program.picture(QStringLiteral("studio-cxf-chosen"));

    // BACK/SAVE: the target list names it; the job is saved with it.
    ASSERT_TRUE(program.click(program.find(bar, QStringLiteral("backButton"))));
    QQuickItem* row = program.find(QStringLiteral("targetRow_") + chart.name);
    ASSERT_TRUE(row);
    QQuickItem* shown = program.find(row, QStringLiteral("reference"));
    ASSERT_TRUE(program.waitFor([&] { return shown && shown->property("text").toString() == QLatin1String("Studio CC24.txt"); }))
        << (shown ? shown->property("text").toString().toStdString() : std::string("no reference shown"));
    program.picture(QStringLiteral("studio-cxf-in-the-target-list"));
    ASSERT_TRUE(program.click(program.find(program.find(QStringLiteral("targetBar")), QStringLiteral("saveButton"))));
    ASSERT_TRUE(program.click(program.find(QStringLiteral("startProfilingThird"))));
    QQuickItem* exists = program.find(QStringLiteral("alertJobExists"), 0); // asked in the click
    if (exists && exists->isVisible()) {
        ASSERT_TRUE(program.click(program.find(exists, QStringLiteral("okButton"))));
    }
    const QString jobFile = k4_Application::getJobsPath() + QLatin1Char('/') + job + QStringLiteral(".xml");
    ASSERT_TRUE(program.waitFor([&] { return road::readBytes(jobFile).contains("Studio CC24.txt"); }))
        << road::readBytes(jobFile).toStdString();

    // The run: its profile's camera data hold the imported colour of the
    // first patch, not the default reference's.
    const QString shot = dir.filePath(QStringLiteral("studio.tif"));
    ASSERT_TRUE(road::writeTiff16(shot, chart, road::Placement()));
    QQuickItem* page = program.dropShot(program.currentJobDrop(), shot);
    ASSERT_TRUE(page) << program.alertsText().toStdString();
    ASSERT_TRUE(program.profile(page)) << program.alertsText().toStdString();
    program.picture(QStringLiteral("studio-cxf-quality-control"));
    const QString profile = program.controller().jobProfilePath();
    const QString cameraData = targetTextOf(road::readBytes(profile));
    std::array<double, 3> xyz{};
    // The camera data name the patches by their place in the chart, from 0.
    ASSERT_TRUE(xyzOfRow(cameraData, QStringLiteral("0"), xyz)) << profile.toStdString() << "\n"
                                                                   << cameraData.toStdString();
    const std::array<double, 3> expected = xyzOfLab(rows.front().lab);
    for (int c = 0; c < 3; ++c)
        EXPECT_NEAR(xyz[size_t(c)], expected[size_t(c)], 0.01) << "XYZ " << c << " of the first patch";
    EXPECT_TRUE(program.desktop().errors.isEmpty()) << program.desktop().errors.join(QLatin1Char('\n')).toStdString();
}

// Before: an Alt-click on A4 in spot measuring wrote the right "_trans"
// reference, but from then on the chart showed A5's colour on A4 and every
// later patch its successor's; and the ColorChecker SG's reference (140
// samples) chosen for the ColorChecker 24 was used without a word. Now the
// ignored patch leaves every other patch with its own colour, on the page
// and in the run, and the SG's reference is refused, naming both.
TEST_F(RoadReferences, AnIgnoredPatchKeepsEveryOtherPairedAndAnotherChartsReferenceIsRefused)
{
    const QString job = QStringLiteral("Ignored patch");
    ASSERT_NO_FATAL_FAILURE(createJob(job));
    QQuickItem* bar = openSpotMeasuring(job);
    ASSERT_TRUE(bar);
    QQuickItem* page = program.find(QStringLiteral("gridPlacement"));
    auto* chartItem = qobject_cast<CppImageWidget*>(program.find(page, QStringLiteral("chartItem")));
    ASSERT_TRUE(chartItem && chartItem->gridWidget());

    // Alt-click on A4.
    k4_Job* current = program.controller().currentJob();
    ASSERT_TRUE(current);
    const PatchGrid* grid = current->currentPatchGrid();
    const k4_ImagePatchGridWidget* gridView = chartItem->gridWidget();
    const QPointF centre =
        (gridView->mapToItem(grid->patchCorner(3, 0)) + gridView->mapToItem(grid->patchCorner(4, 1))) / 2;
    QTest::mouseClick(static_cast<QWindow*>(program.window()), Qt::LeftButton, Qt::AltModifier,
                      chartItem->mapToScene(centre).toPoint());
    const QString trans = QStringLiteral("ColorChecker_trans.cie");
    ASSERT_TRUE(program.waitFor([&] { return currentReference() == trans; })) << currentReference().toStdString();
    ASSERT_TRUE(program.waitFor([&] { return shownReference(bar) == trans; })) << shownReference(bar).toStdString();
    // The picture with A5's popup: its own colour, not A6's.
    const QPointF a5 = (gridView->mapToItem(grid->patchCorner(4, 0)) + gridView->mapToItem(grid->patchCorner(5, 1))) / 2;
    program.hover(chartItem, a5);
    program.settle(300);
    program.picture(QStringLiteral("A4-ignored"));

    const std::vector<ReferenceRow> rows = rowsOf(chart.reference);
    ASSERT_EQ(rows.size(), 24u);
    current = program.controller().currentJob();
    const Target* model = current->currentTargetData();
    ASSERT_EQ(model->patchCount(), 24);
    EXPECT_EQ(model->patch(3)->type(), int(patchIgnored));
    EXPECT_TRUE(current->currentTarget()->targetdefinition.contains(QRegularExpression(QStringLiteral("\\bA04\\s+I\\b"))))
        << "the chart ignores it too";
    for (int i : {2, 4, 5, 17, 23}) {
        SCOPED_TRACE(i);
        for (int c = 0; c < 3; ++c)
            EXPECT_NEAR(model->patch(i)->referenceLab(c), rows[size_t(i)].lab[size_t(c)], 0.01);
    }

    // The SG's reference from the list: refused, the box back on the one in use.
    const QStringList entries = program.controller().allCurrentReferences().value(QStringLiteral("list")).toString().split(
        QLatin1Char('|'));
    const int sg = int(entries.indexOf(QStringLiteral("ColorChecker SG.cie")));
    ASSERT_GT(sg, 0) << entries.join(QLatin1Char('|')).toStdString();
    program.desktop().errors.clear();
    QQuickItem* combo = program.find(bar, QStringLiteral("referenceCombo"));
    ASSERT_TRUE(program.click(referenceBox(bar)));
    QQuickItem* entry = program.find(program.find(combo, QStringLiteral("popup")), QStringLiteral("entry%1").arg(sg));
    ASSERT_TRUE(entry && program.click(entry));
    ASSERT_TRUE(program.waitFor([&] { return !program.desktop().errors.isEmpty(); }));
    const QString refusal = program.desktop().errors.first();
    EXPECT_EQ(refusal.toStdString(),
              "Reference refused|Sample \"E01\" of the reference \"ColorChecker SG.cie\" names no patch of the chart "
              "\"ColorChecker 24\": the reference holds 140 samples, the chart has 24 patches. It is not used; the "
              "chart keeps its reference.");
    EXPECT_EQ(currentReference(), trans);
    EXPECT_TRUE(program.waitFor([&] { return shownReference(bar) == trans; })) << shownReference(bar).toStdString();
    EXPECT_EQ(program.controller().currentJob()->currentReferenceFilePath(), referenceFolder() + QLatin1Char('/') + trans);
    // The message as the desktop shows it, over the page.
    pictureOfMessage(refusal, QStringLiteral("refusal"));

    // BACK/SAVE and the run on a shot: the chart is found, and quality
    // control judges every other patch against its own colour.
    ASSERT_TRUE(program.click(program.find(bar, QStringLiteral("backButton"))));
    ASSERT_TRUE(program.click(program.find(program.find(QStringLiteral("targetBar")), QStringLiteral("saveButton"))));
    ASSERT_TRUE(program.click(program.find(QStringLiteral("startProfilingThird"))));
    QQuickItem* exists = program.find(QStringLiteral("alertJobExists"), 0);
    if (exists && exists->isVisible()) {
        ASSERT_TRUE(program.click(program.find(exists, QStringLiteral("okButton"))));
    }
    const QString shot = dir.filePath(QStringLiteral("ignored.tif"));
    ASSERT_TRUE(road::writeTiff16(shot, chart, road::Placement()));
    page = program.dropShot(program.currentJobDrop(), shot);
    ASSERT_TRUE(page) << program.alertsText().toStdString();
    EXPECT_FALSE(program.alertsText().contains(QStringLiteral("Chart not found"))) << program.alertsText().toStdString();
    ASSERT_TRUE(program.profile(page)) << program.alertsText().toStdString();
    QQuickItem* judged = program.find(page, QStringLiteral("chartItem"));
    ASSERT_TRUE(judged);
    program.hover(program.find(page, QStringLiteral("qaBar")), QPointF(5, 5));
    judged->update();
    // The figures come with the chart's next paint.
    bool shown = false;
    double deltaE = 0;
    program.waitFor([&] {
        deltaE = judged->property("deltaEValue").toString().toDouble(&shown);
        return shown;
    });
    program.picture(QStringLiteral("ignored-quality-control"));
    EXPECT_TRUE(shown) << judged->property("deltaEValue").toString().toStdString();
    EXPECT_LT(deltaE, 3.0) << judged->property("deltaEStatistics").toString().toStdString();
    std::printf("road: %s\n",
                qPrintable(judged->property("deltaEStatistics").toString().replace(QLatin1Char('\n'), QLatin1String(" - "))));
}

// A reference without its b* column chosen for the chart of a new job, in
// the job editor's file dialog: refused, naming the file and the field; the
// chart keeps the reference its definition names. Then a copy of the
// chart's reference chosen (taken) and broken by hand before the job is
// saved: the shot's chart is refused that reference, naming the file, the
// sample and the field, and starting to profile makes nothing. Before,
// every b* read as 0 (and NaN as NaN), the profile was written, and quality
// control passed it against the same broken reference.
TEST_F(RoadReferences, ABrokenReferenceIsRefusedWhenChosenAndWhenTheRunReadsIt)
{
    const QString refusal = chooseWithoutBStarInANewJob(QStringLiteral("CC24 no b.cie"));
    EXPECT_EQ(refusal.toStdString(), "Reference refused|The reference \"CC24 no b.cie\" lacks LAB_B, which its colours "
                                     "need. It is not used; the chart keeps its reference.");
    EXPECT_EQ(rowReference().toStdString(), chart.referenceName.toStdString());
    EXPECT_EQ(program.controller().currentJobMap().value(QStringLiteral("targetCount")).toInt(), 0)
        << "the chart did not join the job with it";
    pictureOfMessage(refusal, QStringLiteral("refused-without-b"));

    // A copy of the chart's reference: taken. Broken by hand before the job
    // is saved, the saved job holds it so.
    const QString studio = dir.filePath(QStringLiteral("CC24 studio.cie"));
    ASSERT_TRUE(writeFile(studio, chart.reference.toUtf8()));
    program.desktop().errors.clear();
    QFileDialog* dialog = openReferenceDialog();
    ASSERT_TRUE(dialog);
    ASSERT_NO_FATAL_FAILURE(choose(dialog, studio));
    ASSERT_TRUE(program.waitFor([&] { return rowReference() == QLatin1String("CC24 studio.cie"); }))
        << rowReference().toStdString();
    EXPECT_TRUE(program.desktop().errors.isEmpty()) << program.desktop().errors.join('\n').toStdString();
    ASSERT_TRUE(writeFile(studio, chart.reference.toUtf8().replace("48.24", "nan")));
    ASSERT_TRUE(program.click(program.find(program.find(QStringLiteral("targetBar")), QStringLiteral("saveButton"))));
    program.type(QStringLiteral("Hand edited"));
    ASSERT_TRUE(program.saveAndStartProfiling());

    const QString shot = dir.filePath(QStringLiteral("hand edited.tif"));
    ASSERT_TRUE(road::writeTiff16(shot, chart, road::Placement()));
    QQuickItem* page = program.dropShot(program.currentJobDrop(), shot);
    ASSERT_TRUE(page) << program.alertsText().toStdString();
    const QString told = QStringLiteral("Sample \"B03\" of the reference \"CC24 studio.cie\" holds \"nan\" in LAB_A, "
                                        "which is not a number. Please choose another reference for the chart \"%1\".")
                             .arg(chart.name);
    QQuickItem* warning = program.find(program.find(page, QStringLiteral("stageAlerts")), QStringLiteral("warningAlert"));
    ASSERT_TRUE(program.waitFor([&] { return warning && warning->isVisible(); })) << program.alertsText().toStdString();
    EXPECT_EQ(warning->property("titleText").toString().toStdString(), "Error loading Job");
    EXPECT_EQ(warning->property("messageText").toString().toStdString(), told.toStdString());
    program.picture(QStringLiteral("run-refuses-hand-edited"));
    ASSERT_TRUE(program.click(program.find(warning, QStringLiteral("okButton"))));

    ASSERT_TRUE(program.startProfiling(page));
    ASSERT_TRUE(program.waitFor([&] { return program.alerts().contains(QStringLiteral("Reference data refused|") + told); },
                                2 * road::kPatience))
        << program.alertsText().toStdString();
    program.settle(300);
    program.picture(QStringLiteral("no-profile-from-hand-edited"));
    EXPECT_TRUE(program.controller().jobProfilePath().isEmpty());
    EXPECT_FALSE(QFile::exists(qEnvironmentVariable("XDG_DATA_HOME") + QStringLiteral("/icc/Road Simulated 5 Hand edited.icc")));
}

// The same refusal as a German user reads it.
TEST_F(RoadReferences, ABrokenReferenceIsRefusedInTheUsersLanguage)
{
    road::German german(program);
    ASSERT_TRUE(german.loaded()) << "the build makes the German catalogue";
    const QString refusal = chooseWithoutBStarInANewJob(QStringLiteral("CC24 ohne b.cie"));
    EXPECT_EQ(refusal.toStdString(), "Referenz abgelehnt|Der Referenz „CC24 ohne b.cie“ fehlen Felder, die ihre Farben "
                                     "brauchen: LAB_B. Sie wird nicht verwendet; die Farbtafel behält ihre Referenz.");
    EXPECT_EQ(rowReference().toStdString(), chart.referenceName.toStdString());
    pictureOfMessage(refusal, QStringLiteral("refused-without-b-german"));
}

// Opens the FIFO for writing whenever a reader waits on it (and counts
// them), so a test fails on code that opens a FIFO instead of hanging.
class FifoWatchdog {
public:
    explicit FifoWatchdog(const QString& path) : path_(QFile::encodeName(path))
    {
        thread_ = std::thread([this] {
            while (!stop_) {
                const int fd = ::open(path_.constData(), O_WRONLY | O_NONBLOCK);
                if (fd >= 0) {
                    ++readers_;
                    ::close(fd);
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
            }
        });
    }
    ~FifoWatchdog()
    {
        stop_ = true;
        thread_.join();
    }
    int readers() const { return readers_; }

private:
    QByteArray path_;
    std::atomic<bool> stop_{false};
    std::atomic<int> readers_{0};
    std::thread thread_;
};

// A FIFO typed into the job editor's reference dialog, as a user may do:
// refused at once, saying what it is; the chart keeps its reference and the
// window goes on. Before, the window waited for good in open().
TEST_F(RoadReferences, APathThatIsNoFileIsRefusedAtOnce)
{
    const QString fifo = dir.filePath(QStringLiteral("CC24 fifo.cie"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    FifoWatchdog watchdog(fifo);
    const QString refusal = chooseInANewJob(fifo);
    EXPECT_EQ(refusal.toStdString(), "Reference refused|The reference \"CC24 fifo.cie\" could not be opened: it is a "
                                     "pipe (FIFO), not a file. It is not used; the chart keeps its reference.");
    EXPECT_EQ(watchdog.readers(), 0) << "the FIFO was opened";
    EXPECT_EQ(rowReference().toStdString(), chart.referenceName.toStdString());
    EXPECT_TRUE(program.desktop().informations.isEmpty()) << "told as an error";
    pictureOfMessage(refusal, QStringLiteral("refused-fifo"));
}

// The same refusal as a German user reads it.
TEST_F(RoadReferences, APathThatIsNoFileIsRefusedInTheUsersLanguage)
{
    road::German german(program);
    ASSERT_TRUE(german.loaded()) << "the build makes the German catalogue";
    const QString fifo = dir.filePath(QStringLiteral("CC24 fifo.cie"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    FifoWatchdog watchdog(fifo);
    const QString refusal = chooseInANewJob(fifo);
    EXPECT_EQ(refusal.toStdString(), "Referenz abgelehnt|Die Referenz „CC24 fifo.cie“ konnte nicht geöffnet werden: "
                                     "sie ist eine Pipe (FIFO), keine Datei. Sie wird nicht verwendet; die Farbtafel "
                                     "behält ihre Referenz.");
    EXPECT_EQ(watchdog.readers(), 0) << "the FIFO was opened";
    pictureOfMessage(refusal, QStringLiteral("refused-fifo-german"));
}

} // namespace
