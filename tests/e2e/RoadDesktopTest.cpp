// What the program takes from the desktop, through the window: where its
// file dialogs start and what they offer.
#include "RoadProgram.h"
#include "RoadShots.h"

#include "TestSupport.h"
#include "app/k4_Application.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QQuickItem>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// The file dialog showing, or null.
QFileDialog* shownFileDialog()
{
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (auto* dialog = qobject_cast<QFileDialog*>(widget); dialog && dialog->isVisible())
            return dialog;
    return nullptr;
}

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
        program.waitFor([&] { return (dialog = shownFileDialog()) != nullptr; });
        if (dialog) {
            program.settle(300);
            dialog->grab().save(program.pictureFolder() + QStringLiteral("/desktop-") + picture + QStringLiteral(".png"));
        }
        return dialog;
    }

    static void close(QFileDialog* dialog)
    {
        dialog->reject();
        road::Program::waitFor([dialog] { return !dialog->isVisible(); });
    }

    QTemporaryDir dir;
    road::Program program;
    QQuickItem* page = nullptr;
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
    ASSERT_TRUE(program.drop(program.currentJobDrop(), {shot}));
    page = program.find(QStringLiteral("gridPlacement"), 0); // shown once the shot is placed
    ASSERT_TRUE(program.waitFor([&] { return page && page->isVisible(); }, 2 * road::kPatience));
    ASSERT_TRUE(program.click(program.find(program.find(page, QStringLiteral("gridBar")), QStringLiteral("backButton"))));
    dialog = browseForShot(QStringLiteral("shot-dialog-after-a-shot"));
    ASSERT_TRUE(dialog);
    EXPECT_EQ(dialog->directory().absolutePath().toStdString(), QFileInfo(folder).canonicalFilePath().toStdString());
    close(dialog);
}

} // namespace
