// What the program takes from the desktop and hands to it, through the
// window: where its file dialogs start and what they offer, and what the
// user is told when no program opens a report or shows a profile's folder.
#include "RoadChecks.h"
#include "RoadFaults.h"
#include "RoadProgram.h"
#include "RoadShots.h"

#include "TestSupport.h"
#include "app/DesktopServices.h"
#include "app/k4_Application.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QQuickItem>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

namespace {

class RoadDesktop : public ::testing::Test {
protected:
    void SetUp() override
    {
        ROAD_INSTALL_CHARTS();
        program.setPictureSet(QStringLiteral("desktop"));
        ASSERT_TRUE(program.start());
        ASSERT_TRUE(program.skipIntro());
        // The home folder of a new user, without a Desktop folder.
        QDir(QDir::homePath() + QStringLiteral("/Desktop")).removeRecursively();
    }

    // A job of the chart, saved; the front page shows it.
    void createJob(const QString& name)
    {
        ASSERT_TRUE(program.newJobUpToSave(road::colorChecker24().name, name));
        ASSERT_TRUE(program.saveAndStartProfiling());
    }

    // Clicks the job's drop target; the shot dialog that opens, as it shows.
    QFileDialog* browseForShot(const QString& picture)
    {
        if (!program.click(program.currentJobDrop()))
            return nullptr;
        QFileDialog* dialog = nullptr;
        program.waitFor([&] { return (dialog = road::shownFileDialog()) != nullptr; });
        if (dialog) {
            EXPECT_TRUE(QTest::qWaitForWindowExposed(dialog, road::kPatience));
            dialog->grab().save(program.pictureFolder() + QStringLiteral("/desktop-") + picture + QStringLiteral(".png"));
        }
        return dialog;
    }

    static void close(QFileDialog* dialog)
    {
        dialog->reject();
        road::Program::waitFor([dialog] { return !dialog->isVisible(); });
    }

    // The shot dropped on the job, profiled; quality control shows.
    void profile(const QString& shot)
    {
        page = program.dropShot(program.currentJobDrop(), shot);
        ASSERT_TRUE(page);
        qaBar = program.profile(page);
        ASSERT_TRUE(qaBar) << program.alertsText().toStdString();
    }

    QTemporaryDir dir;
    road::Program program;
    QQuickItem* page = nullptr;
    QQuickItem* qaBar = nullptr;
};

TEST_F(RoadDesktop, TheShotDialogStartsWhereTheUsersShotsAreAndOffersWhatTheProgramReads)
{
    ASSERT_NO_FATAL_FAILURE(createJob(QStringLiteral("Dialogs")));

    // A new user: the home folder, not the program's folder (the current one).
    QFileDialog* dialog = browseForShot(QStringLiteral("shot-dialog-first"));
    ASSERT_TRUE(dialog);
    EXPECT_EQ(dialog->directory().absolutePath().toStdString(), QDir::homePath().toStdString());
    EXPECT_NE(dialog->directory().absolutePath().toStdString(), QDir::currentPath().toStdString());
    const QStringList filters = dialog->nameFilters();
    ASSERT_EQ(filters.size(), 2) << filters.join(QLatin1Char('\n')).toStdString();
    for (const char* pattern : {"*.tif", "*.jpg", "*.png", "*.dng", "*.nef", "*.cr2"})
        EXPECT_TRUE(filters.first().contains(QLatin1String(pattern))) << pattern;
    EXPECT_EQ(filters.last().toStdString(), "All files (*)");
    EXPECT_EQ(dialog->selectedNameFilter().toStdString(), filters.first().toStdString());
    close(dialog);

    // After a shot: the folder it came from.
    const QString folder = dir.filePath(QStringLiteral("Shots of the day"));
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString shot = folder + QStringLiteral("/chart.tif");
    ASSERT_TRUE(road::writeTiff16(shot, road::colorChecker24(), road::Placement()));
    page = program.dropShot(program.currentJobDrop(), shot);
    ASSERT_TRUE(page);
    ASSERT_TRUE(program.click(program.find(program.find(page, QStringLiteral("gridBar")), QStringLiteral("backButton"))));
    dialog = browseForShot(QStringLiteral("shot-dialog-after-a-shot"));
    ASSERT_TRUE(dialog);
    EXPECT_EQ(dialog->directory().absolutePath().toStdString(), QFileInfo(folder).canonicalFilePath().toStdString());
    close(dialog);
}

// No program opens the report and no file manager shows the profile's
// folder (xdg-open finds none): the user is told, with the file's path, on
// the page, and the log file keeps it. The report's save dialog starts in
// the home folder while there is no Desktop folder.
TEST_F(RoadDesktop, AReportOrProfileFolderNoProgramOpensIsSaidWithItsPath)
{
    // An xdg-open that finds no program, and no file manager on a session bus.
    QTemporaryDir bin;
    const QString calls = bin.filePath(QStringLiteral("calls"));
    const QString opener = bin.filePath(QStringLiteral("xdg-open"));
    QFile script(opener);
    ASSERT_TRUE(script.open(QIODevice::WriteOnly));
    script.write(QStringLiteral("#!/bin/sh\nprintf '%s\\n' \"$#:$1\" >> '%1'\n"
                                "echo \"xdg-open: no method available for opening '$1'\" >&2\nexit 3\n")
                     .arg(calls)
                     .toUtf8());
    script.close();
    ASSERT_TRUE(script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    const QByteArray path = qgetenv("PATH");
    qputenv("PATH", QFile::encodeName(bin.path()) + ':' + path);
    qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/bus");
    DesktopServices desktop;
    program.desktop().opener = &desktop;

    ASSERT_NO_FATAL_FAILURE(createJob(QStringLiteral("Nobody opens")));
    const QString shot = dir.filePath(QStringLiteral("shot.tif"));
    ASSERT_TRUE(road::writeTiff16(shot, road::colorChecker24(), road::Placement()));
    ASSERT_NO_FATAL_FAILURE(profile(shot));
    const QString profilePath = program.controller().jobProfilePath();
    ASSERT_FALSE(profilePath.isEmpty());
    QQuickItem* warning = program.find(program.find(page, QStringLiteral("stageAlerts")), QStringLiteral("warningAlert"), 0);
    ASSERT_TRUE(warning);

    // The profile's folder.
    ASSERT_TRUE(program.click(program.find(qaBar, QStringLiteral("showProfileButton"))));
    ASSERT_TRUE(program.waitFor([&] { return warning->isVisible(); }));
    program.picture(QStringLiteral("profile-folder-not-shown"));
    EXPECT_EQ(warning->property("titleText").toString(), QStringLiteral("Could not open"));
    EXPECT_TRUE(warning->property("messageText").toString().contains(profilePath))
        << warning->property("messageText").toString().toStdString();
    EXPECT_EQ(road::readBytes(calls), "1:" + QFile::encodeName(QFileInfo(profilePath).absolutePath()) + '\n')
        << "the folder, as one argument";
    ASSERT_TRUE(program.click(program.find(warning, QStringLiteral("okButton"))));
    EXPECT_FALSE(warning->isVisible());

    // The report: written, then neither shown nor opened; one message with both.
    const QString report = dir.filePath(QStringLiteral("my reports/Nobody opens.html"));
    ASSERT_TRUE(QDir().mkpath(QFileInfo(report).absolutePath()));
    program.desktop().savePath = report;
    ASSERT_TRUE(program.click(program.find(program.find(page, QStringLiteral("qaTopBar")), QStringLiteral("reportButton"))));
    ASSERT_TRUE(program.waitFor([&] { return warning->property("messageText").toString().count(report) == 2; }))
        << warning->property("messageText").toString().toStdString();
    program.picture(QStringLiteral("report-not-opened"));
    EXPECT_TRUE(QFile::exists(report));
    EXPECT_EQ(program.desktop().saveStartPaths.value(0).section(QLatin1Char('/'), 0, -2), QDir::homePath())
        << "no Desktop folder: the home folder";

    // The log file keeps what the user was told.
    const QString log = road::Program::logText();
    EXPECT_TRUE(log.contains(profilePath)) << log.toStdString();
    EXPECT_TRUE(log.contains(report)) << log.toStdString();
    ASSERT_TRUE(program.click(program.find(warning, QStringLiteral("okButton"))));

    // With a Desktop folder the dialog starts there.
    ASSERT_TRUE(QDir().mkpath(k4_Application::getDesktopPath()));
    program.desktop().savePath.clear();
    ASSERT_TRUE(program.click(program.find(program.find(page, QStringLiteral("qaTopBar")), QStringLiteral("reportButton"))));
    EXPECT_EQ(program.desktop().saveStartPaths.value(1).section(QLatin1Char('/'), 0, -2), k4_Application::getDesktopPath());

    program.desktop().opener = nullptr;
    qputenv("PATH", path);
}

// A report chosen into a folder that cannot take it: the user is told where
// and why, the log file keeps it, nothing is written there and nothing
// opened; into a folder that can, it is written and opened.
TEST_F(RoadDesktop, AReportAFolderCannotTakeIsSaidAndNothingIsWritten)
{
    ASSERT_NO_FATAL_FAILURE(createJob(QStringLiteral("Locked out")));
    const QString shot = dir.filePath(QStringLiteral("shot.tif"));
    ASSERT_TRUE(road::writeTiff16(shot, road::colorChecker24(), road::Placement()));
    ASSERT_NO_FATAL_FAILURE(profile(shot));
    QQuickItem* warning = program.find(program.find(page, QStringLiteral("stageAlerts")), QStringLiteral("warningAlert"), 0);
    ASSERT_TRUE(warning);
    QQuickItem* reportButton = program.find(program.find(page, QStringLiteral("qaTopBar")), QStringLiteral("reportButton"));

    const QString folder = dir.filePath(QStringLiteral("locked"));
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString report = folder + QStringLiteral("/Locked out.html");
    program.desktop().savePath = report;
    program.desktop().openedUrls.clear();
    {
        road::UnwritableFolder locked(folder);
        if (!locked.active())
            GTEST_SKIP() << qPrintable(locked.reason());
        ASSERT_TRUE(program.click(reportButton));
        ASSERT_TRUE(program.waitFor([&] { return warning->isVisible(); })) << program.alertsText().toStdString();
        program.picture(QStringLiteral("report-folder-locked"));
    }
    EXPECT_EQ(warning->property("titleText").toString(), QStringLiteral("Could not write the report"));
    const QString message = warning->property("messageText").toString();
    EXPECT_EQ(message, QStringLiteral("The report \"%1\" could not be written: you have no permission to write in "
                                      "its folder.").arg(report));
    EXPECT_TRUE(road::Program::logText().contains(message)) << "the log file keeps what the user was told";
    EXPECT_TRUE(QDir(folder).entryList(QDir::Files | QDir::Hidden).isEmpty()) << "nothing written, not even in part";
    EXPECT_TRUE(program.desktop().openedUrls.isEmpty()) << "nothing opened";
    ASSERT_TRUE(program.click(program.find(warning, QStringLiteral("okButton"))));
    EXPECT_FALSE(warning->isVisible());
    EXPECT_TRUE(program.find(page, QStringLiteral("qaBar"))->isVisible()) << "quality control stays";

    ASSERT_TRUE(program.click(reportButton));
    ASSERT_TRUE(program.waitFor([&] { return !program.desktop().openedUrls.isEmpty(); }));
    EXPECT_EQ(program.desktop().openedUrls.value(0), QUrl::fromLocalFile(report));
    EXPECT_TRUE(road::readBytes(report).startsWith("<!DOCTYPE HTML"));
}

} // namespace

namespace {

// The welcome tour, as the program opens on it.
class RoadManual : public ::testing::Test {
protected:
    void SetUp() override
    {
        program.setPictureSet(QStringLiteral("manual"));
        ASSERT_TRUE(program.start());
    }
    road::Program program;
};

// The tour's OPEN PDF MANUAL with no manual installed: the user is told so,
// and where the program looked; with the manual there, it opens.
TEST_F(RoadManual, TheTourSaysWhenNoManualIsInstalled)
{
    const QString folder = k4_Application::getPDFManualsPath();
    QDir(folder).removeRecursively();
    QQuickItem* intro = program.find(QStringLiteral("intro"));
    ASSERT_TRUE(intro && intro->isVisible()) << "the program opens on the welcome tour";
    QQuickItem* manual = program.find(program.find(intro, QStringLiteral("introBar")), QStringLiteral("middleLink"));
    ASSERT_TRUE(program.click(manual));
    QQuickItem* warning = program.find(program.find(QStringLiteral("windowAlerts")), QStringLiteral("warningAlert"), 0);
    ASSERT_TRUE(warning);
    ASSERT_TRUE(program.waitFor([&] { return warning->isVisible(); }));
    program.picture(QStringLiteral("no-manual"));
    EXPECT_EQ(warning->property("titleText").toString(), QStringLiteral("Could not open"));
    const QString message = warning->property("messageText").toString();
    EXPECT_TRUE(message.startsWith(QStringLiteral("No PDF manual is installed"))) << message.toStdString();
    EXPECT_TRUE(message.contains(QStringLiteral("\"EN - Tessaro ombrel.pdf\""))) << message.toStdString();
    EXPECT_TRUE(message.contains(QDir::toNativeSeparators(folder))) << message.toStdString();
    EXPECT_TRUE(program.desktop().openedUrls.isEmpty());
    ASSERT_TRUE(program.click(program.find(warning, QStringLiteral("okButton"))));
    EXPECT_FALSE(warning->isVisible());
    EXPECT_TRUE(intro->isVisible()) << "the tour stays where it was";

    ASSERT_TRUE(QDir().mkpath(folder));
    const QString english = folder + QStringLiteral("/EN - Tessaro ombrel.pdf");
    QFile pdf(english);
    ASSERT_TRUE(pdf.open(QIODevice::WriteOnly) && pdf.write("%PDF-1.4\n") > 0);
    pdf.close();
    ASSERT_TRUE(program.click(manual));
    EXPECT_EQ(program.desktop().openedUrls, QList<QUrl>{QUrl::fromLocalFile(english)});
    EXPECT_FALSE(warning->isVisible());
    QDir(folder).removeRecursively();
}

} // namespace
