// The road through the window read as a user reads it, in the language the
// program was started in (the road group of that language sets it): at
// every step, every text the window shows is in that language, and fits the
// place the page gives it on a window 1400 pixels wide. Under German a text
// shown as its English source, or made of English words, is a text nobody
// translated; a text cut short or running past its place is one the layout
// has no room for.
#include "RoadProgram.h"
#include "RoadShots.h"
#include "RoadShownTexts.h"

#include "TestSupport.h"
#include "tests/jobs/ShotFixtures.h"
#include "app/k4_Application.h"
#include "app/k4_Settings.h"

#include <QElapsedTimer>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

class RoadLanguage : public ::testing::Test {
protected:
    void SetUp() override
    {
        ROAD_INSTALL_CHARTS();
        german = k4_Settings::instance()->getLanguage() == QLatin1String("de");
        program.setPictureSet(QStringLiteral("language-") + (german ? QStringLiteral("de") : QStringLiteral("en")));
        if (german) {
            catalogue = road::germanCatalogue();
            ASSERT_FALSE(catalogue.isEmpty()) << "the German catalogue the build made";
        }
        ASSERT_TRUE(program.start());
        // As wide as a user's screen gives it: the pages' places grow with it.
        QQuickWindow* window = program.window();
        window->resize(1400, 950);
        ASSERT_TRUE(program.waitFor([window] {
            return window->width() == 1400 && window->height() == 950 && window->contentItem()->width() == 1400;
        })) << "the window took its size";
    }

    // The texts of this moment, and the alerts' texts, looked at; a picture
    // of the step. A text the user gave (a name) may be cut short with an
    // ellipsis where it has no room; no text may run out of its place.
    void look(const QString& step, const QStringList& usersTexts = {})
    {
        const QList<road::ShownText> shown = textsAtRest();
        program.picture(step);
        QStringList texts, cut;
        for (const road::ShownText& shown : shown) {
            texts << shown.text;
            if (shown.overflows || (shown.elided && !usersTexts.contains(shown.text)))
                cut << QStringLiteral("%1 (%2, at %3,%4 %5x%6): %7")
                           .arg(shown.item, shown.overflows ? QStringLiteral("runs out") : QStringLiteral("cut short"))
                           .arg(shown.painted.x())
                           .arg(shown.painted.y())
                           .arg(shown.painted.width())
                           .arg(shown.painted.height())
                           .arg(shown.text);
        }
        for (const QString& alert : program.alerts())
            texts << alert.split(QLatin1Char('|'));
        EXPECT_TRUE(cut.isEmpty()) << step.toStdString() << ": texts without room\n"
                                   << cut.join(QLatin1Char('\n')).toStdString();
        if (german) {
            const QStringList english = road::englishAmong(texts, catalogue);
            EXPECT_TRUE(english.isEmpty()) << step.toStdString() << ": English under German\n"
                                           << english.join(QLatin1Char('\n')).toStdString();
        }
    }

    // The texts once the window has come to rest: the lists have loaded
    // their documents and every text has stayed as it is, where it is, over
    // a few turns of the event loop (a page sliding in, a list opening, a
    // repaint after a choice have ended).
    QList<road::ShownText> textsAtRest()
    {
        QList<road::ShownText> last;
        int alike = 0;
        QElapsedTimer still;
        const bool rested = program.waitFor([&] {
            road::Program::settle(40);
            const QList<road::ShownText> now = road::shownTexts(program.window());
            if (!program.listsLoaded() || now != last) {
                last = now;
                alike = 0;
                still.start();
                return false;
            }
            return ++alike >= 3 && still.elapsed() >= 200;
        });
        EXPECT_TRUE(rested) << "the window never came to rest";
        return last;
    }

    bool german = false;
    QHash<QString, QString> catalogue;
    QTemporaryDir shots;
    road::Program program;
};

// The visible items below `item` whose object names begin with `prefix`.
QList<QQuickItem*> visibleNamed(QQuickItem* item, const QString& prefix)
{
    QList<QQuickItem*> found;
    for (QQuickItem* child : item->childItems()) {
        if (!child->isVisible())
            continue;
        if (child->objectName().startsWith(prefix))
            found << child;
        found << visibleNamed(child, prefix);
    }
    return found;
}

} // namespace

TEST_F(RoadLanguage, EveryPageOfTheRoadSpeaksTheLanguageAndFitsItsPlace)
{
    // The welcome tour, page by page.
    QQuickItem* intro = program.find(QStringLiteral("intro"));
    ASSERT_TRUE(intro);
    look(QStringLiteral("welcome"));
    ASSERT_TRUE(program.click(program.find(intro, QStringLiteral("startTour"))));
    QQuickItem* tour = program.find(QStringLiteral("introPage"));
    ASSERT_TRUE(tour);
    for (int page = 1; page <= 4; ++page) {
        ASSERT_TRUE(program.waitFor([&] { return tour->property("page").toInt() == page; }));
        look(QStringLiteral("tour-%1").arg(page));
        // The last page's arrow starts profiling: the front page.
        ASSERT_TRUE(program.click(program.find(tour, QStringLiteral("nextArrow"))));
    }
    look(QStringLiteral("front-page-empty"));

    // The job editor: the charts, then the expert settings of every kind of profile.
    ASSERT_TRUE(program.click(program.find(QStringLiteral("editorHalf"))));
    look(QStringLiteral("job-editor"));
    ASSERT_TRUE(program.click(program.find(QStringLiteral("newButton"))));
    ASSERT_TRUE(program.addChart(road::colorChecker24().name));
    look(QStringLiteral("charts"));
    QQuickItem* targetBar = program.find(QStringLiteral("targetBar"));
    ASSERT_TRUE(program.click(program.find(targetBar, QStringLiteral("expertButton"))));
    QQuickItem* expert = program.find(QStringLiteral("expertPage"));
    ASSERT_TRUE(expert);
    look(QStringLiteral("expert-settings"));
    // Every kind of profile's settings, each with its lists open one by one.
    for (const char* kind : {"tabINFO", "tabC1", "tabICC", "tabCAMERA"}) {
        // The page at rest since the last look: its tabs are there, or not.
        QQuickItem* tab = program.find(expert, QLatin1String(kind), 0);
        if (!tab || !tab->isVisible())
            continue;
        ASSERT_TRUE(program.click(tab));
        look(QStringLiteral("expert-settings-") + QLatin1String(kind));
        // By name: the grid makes its rows anew as the settings change.
        QStringList settings;
        for (QQuickItem* combo : visibleNamed(expert, QStringLiteral("setting_")))
            if (combo->objectName().size() > 8)
                settings << combo->objectName();
        for (const QString& setting : settings) {
            ASSERT_TRUE(program.openList(expert, setting)) << setting.toStdString();
            look(QLatin1String(kind) + QStringLiteral("-list-") + setting.mid(8));
            // A press anywhere else closes the list, choosing nothing.
            ASSERT_TRUE(program.clickAt(expert, QPointF(expert->width() - 30, expert->height() * 0.6)));
            ASSERT_TRUE(program.waitFor([&] { return visibleNamed(expert, QStringLiteral("popup")).isEmpty(); }));
        }
    }
    ASSERT_TRUE(program.click(program.find(program.find(expert, QStringLiteral("expertBar")), QStringLiteral("backButton"))));
    ASSERT_TRUE(program.click(program.find(targetBar, QStringLiteral("saveButton"))));
    program.type(QStringLiteral("Atelier"));
    look(QStringLiteral("save-job"));
    ASSERT_TRUE(program.saveAndStartProfiling());
    look(QStringLiteral("front-page-job"));

    // A message: a shot that is no picture, dropped on the job.
    const QString notAPicture = shots.filePath(QStringLiteral("Notiz.tif"));
    ASSERT_TRUE(shots::writeFile(notAPicture, "Keine Aufnahme"));
    ASSERT_TRUE(program.drop(program.currentJobDrop(), {notAPicture}));
    ASSERT_TRUE(program.waitFor([&] { return !program.alerts().isEmpty(); })) << "the shot is refused with a message";
    look(QStringLiteral("shot-refused"));
    ASSERT_TRUE(program.click(program.find(program.find(QStringLiteral("windowAlerts")), QStringLiteral("okButton"))));

    // The shot, its grid, the run and quality control with its panels.
    const QString shot = shots.filePath(QStringLiteral("Atelier 24.tif"));
    ASSERT_TRUE(road::writeTiff16(shot, road::colorChecker24(), road::Placement()));
    QQuickItem* page = program.dropShot(program.currentJobDrop(), shot);
    ASSERT_TRUE(page) << program.alertsText().toStdString();
    look(QStringLiteral("grid"));
    ASSERT_TRUE(program.click(program.find(program.find(page, QStringLiteral("gridBar")), QStringLiteral("rightButton"))));
    QQuickItem* runExpert = program.find(page, QStringLiteral("processExpertPage"), 0);
    if (runExpert && runExpert->isVisible()) {
        look(QStringLiteral("run-expert-settings"));
        ASSERT_TRUE(program.click(program.find(program.find(runExpert, QStringLiteral("expertBar")), QStringLiteral("saveButton"))));
    }
    QQuickItem* qaBar = program.find(page, QStringLiteral("qaBar"), 100);
    ASSERT_TRUE(program.waitFor([&] { return qaBar && qaBar->isVisible(); }, 4 * road::kPatience))
        << program.alertsText().toStdString();
    look(QStringLiteral("quality-control"));
    // Every method quality control judges by, chosen in its box.
    QQuickItem* methodCombo = program.find(program.find(page, QStringLiteral("qaTopBar")), QStringLiteral("methodCombo"));
    ASSERT_TRUE(methodCombo);
    for (int entry = 0; entry < 11; ++entry) {
        ASSERT_TRUE(program.pick(methodCombo, entry));
        look(QStringLiteral("quality-control-method-%1").arg(entry));
    }
    QQuickItem* toolBar = program.find(page, QStringLiteral("toolBar"));
    for (const char* panel : {"gray", "prim"}) {
        ASSERT_TRUE(program.click(program.find(toolBar, QLatin1String(panel) + QStringLiteral("Button"))));
        look(QLatin1String(panel) + QStringLiteral("-panel"));
        ASSERT_TRUE(program.click(program.find(toolBar, QLatin1String(panel) + QStringLiteral("Button"))));
    }

    // The front page of a job with the longest name a job may have, without
    // a blank to break it at: cut short where it has no room.
    ASSERT_TRUE(program.click(program.find(qaBar, QStringLiteral("startButton"))));
    QString longest;
    while (longest.size() < 244)
        longest += QStringLiteral("Gemaeldegalerie_Reproduktion_");
    longest.truncate(244);
    ASSERT_TRUE(program.newJobUpToSave(road::colorChecker24().name, longest));
    ASSERT_TRUE(program.saveAndStartProfiling()) << program.alertsText().toStdString();
    look(QStringLiteral("front-page-longest-name"), {longest});
}
