// Expert-setting sets: the set file's exact layout, applying, the edited
// marker, broken files, dotted names, and names that would leave the folder.
#include "ControllerFixture.h"

#include "TestSupport.h"
#include "frontend/UserFileNames.h"
#include "jobs/k4_Job.h"

#include <QDir>
#include <QFileInfo>

namespace {

// The scratch job's settings at start-up, as a set file.
const char kDefaultSet[] =
    "<Set>\n"
    "\t<ExpertSettings>\n"
    "\t\t<ExpertGrayCorrection>On</ExpertGrayCorrection>\n"
    "\t\t<ExpertIlluminantCamera locked='true'>As Shot</ExpertIlluminantCamera>\n"
    "\t\t<ExpertIlluminantICC>CIE_D50</ExpertIlluminantICC>\n"
    "\t\t<ExpertObserver>2-Degree</ExpertObserver>\n"
    "\t\t<ExpertPrimCorrection>On</ExpertPrimCorrection>\n"
    "\t\t<ExpertProfileOptimization>\xCE\x94" "E 2000</ExpertProfileOptimization>\n"
    "\t\t<ExpertProfileTypeC1>Art Repro / Archival</ExpertProfileTypeC1>\n"
    "\t\t<ExpertProfileTypeCamera>Art Repro / Archival</ExpertProfileTypeCamera>\n"
    "\t\t<ExpertProfileTypeICC>Art Repro / Archival</ExpertProfileTypeICC>\n"
    "\t\t<ExpertQualityControl>Custom</ExpertQualityControl>\n"
    "\t\t<ExpertShading locked='true'>Off</ExpertShading>\n"
    "\t\t<ExpertWhitePoint>None</ExpertWhitePoint>\n"
    "\t</ExpertSettings>\n"
    "</Set>\n"
    "\n";

} // namespace

// Working-job accessors shared by the tests below. Each dereferences what workingJob() returns, so
// start() has to run before any of them is used.
class ControllerSets : public ControllerTest {
protected:
    // Plain concatenation with no cleaning of the name: "Studio" gives the sets folder plus
    // "/Studio.xml", and "Outdoor.v2" keeps its dot and gives "Outdoor.v2.xml".
    QString setFile(const QString& name) const { return folders.sets + QLatin1Char('/') + name + QStringLiteral(".xml"); }
    // The cast to a const k4_Job picks the expertSettings() that returns a const reference; on the
    // non-const job the tests call it through a pointer, to reset defaults. The static_cast is
    // unchecked, so the working job must really be a k4_Job.
    const k4_jobExpertSettings& settings() const
    {
        return static_cast<const k4_Job*>(controller->workingJob())->expertSettings();
    }
    // Takes the element name as written in the set file, such as "ExpertWhitePoint", not the
    // "whitePoint" form that expertParamChanged() takes. Callers dereference the result without a
    // null test, so the key has to exist.
    const ExpertSettingItem* item(const char* key) const { return settings().item(QLatin1String(key)); }
};

TEST_F(ControllerSets, SetFilesHaveTheExactLayout)
{
    OMBREL_NEED_TOOL(xmllint, "xmllint", "libxml2-utils");
    start();
    controller->saveSet(QStringLiteral("Studio"));
    const QString path = setFile(QStringLiteral("Studio"));
    // Compared byte for byte: tabs, single quotes around true, element order and the blank last
    // line all count. The delta in the expected text is the UTF-8 pair CE 94, and its literal is
    // split there because the E that follows would otherwise be read as another hex digit of the
    // escape.
    EXPECT_EQ(readFile(path), QByteArray(kDefaultSet));
    EXPECT_EQ(controller->allSets().value("list"), QVariant(QStringLiteral("Studio")));

    const auto wellFormed = testsupport::runTool(xmllint, {QStringLiteral("--noout"), path});
    EXPECT_EQ(wellFormed.exitCode, 0) << wellFormed.transcript();
    // A second opinion from an independent parser: twelve elements stand under ExpertSettings in
    // the expected text. The output is trimmed before comparing because the tool ends it with a
    // newline.
    const auto count = testsupport::runTool(
        xmllint, {QStringLiteral("--xpath"), QStringLiteral("count(/Set/ExpertSettings/*)"), path});
    EXPECT_EQ(count.out.trimmed(), QStringLiteral("12")) << count.transcript();
    const auto locked = testsupport::runTool(
        xmllint, {QStringLiteral("--xpath"), QStringLiteral("string(//ExpertShading/@locked)"), path});
    EXPECT_EQ(locked.out.trimmed(), QStringLiteral("true")) << locked.transcript();
}

TEST_F(ControllerSets, ASavedSetBringsBackValuesLocksAndTemporaryValues)
{
    start();
    // The value carries the characters XML reserves, so it must be escaped on saving and come back
    // unescaped on applying.
    controller->expertParamChanged(QStringLiteral("whitePoint"), QStringLiteral("A&B <C>"), false);
    controller->expertParamLockChanged(QStringLiteral("whitePoint"), true);
    // The last argument makes this a temporary value, unlike the white point above. Saving writes
    // it like a permanent one, with nothing in the element to tell them apart.
    controller->expertParamChanged(QStringLiteral("observer"), QStringLiteral("10-Degree"), true);
    controller->infoParamChanged(QStringLiteral("CITY"), QStringLiteral("Bern"));
    controller->saveSet(QStringLiteral("Mix"));
    const QByteArray text = readFile(setFile(QStringLiteral("Mix")));
    EXPECT_TRUE(text.contains("\t\t<ExpertWhitePoint locked='true'>A&amp;B &lt;C&gt;</ExpertWhitePoint>\n"));
    EXPECT_TRUE(text.contains("\t\t<ExpertObserver>10-Degree</ExpertObserver>\n")) << "the temporary value";
    EXPECT_FALSE(text.contains("JobInfo")) << "a set holds settings only";
    EXPECT_EQ(value("expertSetName"), QStringLiteral("Mix"));

    // Undoes value, lock and temporary value before applying, so that the checks after applySet()
    // can only pass on what the file supplied.
    controller->clearTemporaries();
    controller->expertParamChanged(QStringLiteral("whitePoint"), QStringLiteral("None"), false);
    controller->expertParamLockChanged(QStringLiteral("whitePoint"), false);
    // Editing after a save drops the set name. This is an ASSERT because a name still reading
    // "Mix" would make the later check of it meaningless.
    ASSERT_EQ(value("expertSetName"), QString());

    controller->applySet(QStringLiteral("Mix"));
    EXPECT_EQ(item("ExpertWhitePoint")->value, QStringLiteral("A&B <C>"));
    EXPECT_TRUE(item("ExpertWhitePoint")->locked);
    EXPECT_EQ(item("ExpertObserver")->value, QStringLiteral("10-Degree"));
    EXPECT_EQ(controller->workingJob()->jobInfo().InfoCity, QStringLiteral("Bern")) << "info untouched";
    EXPECT_EQ(value("expertSetName"), QStringLiteral("Mix"));
    EXPECT_EQ(controller->workingJob()->expertSetName(), QStringLiteral("Mix"));
    EXPECT_TRUE(value("expert").contains(QStringLiteral("<value>10-Degree</value>")));
    EXPECT_EQ(controller->currentJobMap().value("expertRemoveAllTab"), QVariant(true));

    // Written whatever set it is said to copy.
    controller->duplicateSet(QStringLiteral("Nope"), QStringLiteral("Copy"));
    // No set called "Nope" exists. The copy equals the "Mix" file because the working job still
    // holds exactly what applying "Mix" gave it: duplicating writes the current settings and reads
    // no source file.
    EXPECT_EQ(readFile(setFile(QStringLiteral("Copy"))), text);
    EXPECT_EQ(controller->allSets().value("list"), QVariant(QStringLiteral("Copy|Mix")));
    EXPECT_EQ(value("expertSetName"), QStringLiteral("Mix")) << "duplicating follows no set";
}

// Saving and the existence check drop the " (*)" ending, so "Studio (*)" and "Studio" mean the
// same file to them. Deleting does not, so a caller must pass it the bare name.
TEST_F(ControllerSets, TheEditedMarkerIsStrippedWhereTheNameIsTyped)
{
    start();
    controller->saveSet(QStringLiteral("Studio (*)"));
    EXPECT_TRUE(QFileInfo::exists(setFile(QStringLiteral("Studio"))));
    EXPECT_EQ(value("expertSetName"), QStringLiteral("Studio"));
    EXPECT_TRUE(controller->doesSetExist(QStringLiteral("Studio (*)")));
    EXPECT_TRUE(controller->doesSetExist(QStringLiteral("Studio")));
    EXPECT_FALSE(controller->doesSetExist(QStringLiteral("Other")));

    controller->deleteSet(QStringLiteral("Studio (*)"));
    EXPECT_TRUE(QFileInfo::exists(setFile(QStringLiteral("Studio")))) << "deleting takes the name as it is";
    controller->deleteSet(QStringLiteral("Studio"));
    EXPECT_FALSE(QFileInfo::exists(setFile(QStringLiteral("Studio"))));
    EXPECT_EQ(controller->allSets().value("list"), QVariant(QString()));
}

TEST_F(ControllerSets, BrokenSetFilesChangeOnlyWhatTheyCanSay)
{
    // Each row gives a file text and what applying it may change. Settings, job info and the
    // recorded set name are expected separately because they can differ: with two ExpertSettings
    // elements nothing is read, so the white point stays None and the city Basel, yet the set name
    // becomes "case".
    const struct {
        const char* name;
        const char* text; // null: no file
        bool settingsRead;
        bool infoRead;
        // Whether the job records the set's name after applying.
        bool followed;
        // Text the log must contain; an empty string means the log is not checked.
        const char* logged;
    } cases[] = {
        {"root Job",
         "<Job><ExpertSettings><ExpertWhitePoint>Auto Exposure</ExpertWhitePoint></ExpertSettings></Job>", false,
         false, false, "first Node is not \"Set\", exiting"},
        {"two settings",
         "<Set><ExpertSettings><ExpertWhitePoint>Auto Exposure</ExpertWhitePoint></ExpertSettings>"
         "<ExpertSettings/><JobInfo><InfoCity>Bern</InfoCity></JobInfo></Set>",
         false, false, true, "found multiple ExpertSettings tags"},
        {"two infos",
         "<Set><ExpertSettings><ExpertWhitePoint>Auto Exposure</ExpertWhitePoint></ExpertSettings>"
         "<JobInfo><InfoCity>Bern</InfoCity></JobInfo><JobInfo/></Set>",
         true, false, true, "found multiple JobInfo tags"},
        {"with info",
         "<Set><JobInfo><InfoCity>Bern</InfoCity></JobInfo><ExpertSettings>"
         "<ExpertWhitePoint>Auto Exposure</ExpertWhitePoint></ExpertSettings></Set>",
         true, true, true, ""},
        {"not XML", "<Set><ExpertSettings>", false, false, false, "first Node is not \"Set\", exiting"},
        {"missing", nullptr, false, false, false, ""},
    };
    start();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString name = QStringLiteral("case");
        // All rows share one file name, so the previous row's file must go first; otherwise the
        // "missing" row would apply the one left by "not XML".
        QFile::remove(setFile(name));
        if (c.text)
            writeFile(setFile(name), c.text);
        // Both starting values differ from those in the files (None against Auto Exposure, Basel
        // against Bern), so a value left by an earlier row cannot pass for one just read.
        controller->expertParamChanged(QStringLiteral("whitePoint"), QStringLiteral("None"), false);
        controller->infoParamChanged(QStringLiteral("CITY"), QStringLiteral("Basel"));
        LogCapture log;
        controller->applySet(name);
        EXPECT_EQ(item("ExpertWhitePoint")->value,
                  c.settingsRead ? QStringLiteral("Auto Exposure") : QStringLiteral("None"));
        EXPECT_EQ(controller->workingJob()->jobInfo().InfoCity, c.infoRead ? QStringLiteral("Bern") : QStringLiteral("Basel"));
        EXPECT_EQ(value("expertSetName"), c.followed ? name : QString());
        if (*c.logged) {
            EXPECT_TRUE(log.contains(QLatin1String(c.logged)));
        }
    }
}

// Sets a fuzzer found applying otherwise than their saved copies: a value holds
// only what saving it keeps, and saving keeps what a value holds.
TEST_F(ControllerSets, ASetAppliesAsItsSavedCopy)
{
    const struct {
        const char* file;
        const char* profileTypeICC; // as applied
    } cases[] = {
        // "Scanner" behind characters XML cannot carry; once applied as
        // another type and saved as "Scanner", a scanner keeps its corrections.
        {"set-control-characters.xml", "Scanner"},
        // Values of white space alone in CDATA sections, which saving would
        // not keep (a parser drops white space between tags): no value.
        {"set-blank-cdata.xml", "Art Repro / Archival"},
    };
    start();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        // Without this reset the second row would start with the "Scanner" left by the first, and
        // could not show that a blank value leaves the default in place.
        controller->workingJob()->expertSettings()->setDefaults();
        writeFile(setFile(QStringLiteral("Found")),
                  readFile(testsupport::testDataPath(QStringLiteral("jobs/found-inputs/") + QLatin1String(c.file))));
        controller->applySet(QStringLiteral("Found"));
        EXPECT_EQ(item("ExpertProfileTypeICC")->value, QLatin1String(c.profileTypeICC));
        // Snapshot of the whole settings, taken before the save so that it can be compared with
        // what the saved copy brings back.
        const QString applied = settings().toJobXml(false);

        // Removes the copy from the previous round, so a save that wrote nothing could not be
        // hidden by an older file.
        QFile::remove(setFile(QStringLiteral("Copy")));
        controller->saveSet(QStringLiteral("Copy"));
        // Back to defaults once more, so the comparison below tests the copy's content and not
        // settings still in the job.
        controller->workingJob()->expertSettings()->setDefaults();
        controller->applySet(QStringLiteral("Copy"));
        EXPECT_EQ(settings().toJobXml(false), applied);
    }
}

TEST_F(ControllerSets, DottedNamesApplyAndDelete)
{
    start();
    controller->saveSet(QStringLiteral("Outdoor.v2"));
    controller->saveSet(QStringLiteral("v1.2.3"));
    EXPECT_EQ(controller->allSets().value("list"), QVariant(QStringLiteral("Outdoor.v2|v1.2.3")));
    // The list is split once, before the first round, so deleting sets inside the loop does not
    // disturb the iteration.
    for (const QString& name : controller->allSets().value("list").toString().split('|')) {
        SCOPED_TRACE(name.toStdString());
        // The sets were saved with the default None. Moving the white point away first makes
        // applying visible.
        controller->expertParamChanged(QStringLiteral("whitePoint"), QStringLiteral("Auto Exposure"), false);
        controller->applySet(name);
        EXPECT_EQ(item("ExpertWhitePoint")->value, QStringLiteral("None"));
        EXPECT_EQ(value("expertSetName"), name);
        EXPECT_TRUE(controller->doesSetExist(name));
        controller->deleteSet(name);
        EXPECT_FALSE(QFileInfo::exists(setFile(name)));
    }
    EXPECT_EQ(controller->allSets().value("list"), QVariant(QString()));
}

TEST_F(ControllerSets, SetNamesNeverLeaveTheSetsFolder)
{
    start();
    createJob(QStringLiteral("Studio"));
    // A set-like file beside the Sets folder that "../x" would name.
    writeFile(folders.templates + QStringLiteral("/x.xml"),
              "<Set><ExpertSettings><ExpertWhitePoint>Auto Exposure</ExpertWhitePoint></ExpertSettings></Set>");
    // Taken after the job and x.xml are in place, so any file added or removed later shows up as a
    // difference.
    const QStringList files = allFiles();
    // Covers path separators, the parent folder, a leading dot, an empty name, and "|", which
    // separates the names in the list from allSets().
    for (const char* name : {"../x", "../../Jobs/Studio", "../Jobs/Studio", "a/b", "..", ".hidden", "x|y", ""}) {
        SCOPED_TRACE(name);
        // Clears the title left by the previous name, so the alert checked below was raised in
        // this round.
        controller->currentJobMap().insert(QStringLiteral("alertCriticalTitle"), QString());
        controller->saveSet(QLatin1String(name));
        controller->duplicateSet(QString(), QLatin1String(name));
        EXPECT_EQ(allFiles(), files) << "nothing written";
        EXPECT_EQ(value("alertCriticalTitle"), QStringLiteral("Set not saved"));
        // Skipped for the empty name, since an empty set name is then the correct state and would
        // compare equal.
        if (*name) {
            EXPECT_NE(value("expertSetName"), QLatin1String(name));
        }
        controller->deleteSet(QLatin1String(name));
        EXPECT_EQ(allFiles(), files) << "nothing deleted";
        controller->applySet(QLatin1String(name));
        // x.xml holds Auto Exposure, so None shows that "../x" did not reach it.
        EXPECT_EQ(item("ExpertWhitePoint")->value, QStringLiteral("None")) << "nothing read";
        EXPECT_FALSE(controller->doesSetExist(QLatin1String(name)));
    }
}

// A set name too long for a file name is refused for its length, with the
// limit, and is not recorded as the job's set.
TEST_F(ControllerSets, ANameTooLongIsRefusedForItsLength)
{
    start();
    const QStringList files = allFiles();
    // The 11 is 4 for ".xml" plus 7 for a dot and six characters. With a file name limit of 255,
    // for example, a set name may have 244 characters.
    const int limit = fileNameLimit(folders.sets) - 11; // "<name>.xml.XXXXXX", written beside first
    // One character over the limit. A plain "s" takes one byte, so the count is the same in
    // characters and bytes.
    const QString name(limit + 1, QLatin1Char('s'));
    controller->saveSet(name);
    EXPECT_EQ(allFiles(), files) << "nothing written";
    EXPECT_EQ(value("alertCriticalTitle"), QStringLiteral("Set not saved"));
    const QString message = value("alertCriticalMessage");
    const std::string said = message.toStdString();
    EXPECT_TRUE(message.contains(QStringLiteral("is too long for the name of a set"))) << said;
    EXPECT_TRUE(message.contains(QStringLiteral("at most %1 characters").arg(limit))) << said;
    EXPECT_EQ(value("expertSetName"), QString()) << "a set that was not written is not the job's";
    EXPECT_FALSE(controller->duplicateSet(QString(), name));

    // Exactly at the limit the save succeeds, which pins the boundary from both sides.
    controller->saveSet(QString(limit, QLatin1Char('s')));
    EXPECT_EQ(value("expertSetName"), QString(limit, QLatin1Char('s')));
}
