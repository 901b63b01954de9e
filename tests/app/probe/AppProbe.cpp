// Builds the application object from this program's own command line and
// environment, exercises it, and prints what it found as "key=value" lines.
#include "tests/support/SanitizerDefaults.h"
#include "app/k4_Application.h"
#include "app/k4_MenuActionsIF.h"
#include "app/k4_Settings.h"

#include <QAction>
#include <QLocale>
#include <QTimer>

#include <clocale>
#include <cstdio>
#include <cstdlib>

namespace {

void out(const char* key, const QString& value)
{
    std::printf("%s=%s\n", key, value.toUtf8().constData());
    std::fflush(stdout);
}

class RecordingActions : public k4_MenuActionsIF {
public:
    void aboutPanel(const QString& version) override { out("action", QStringLiteral("about ") + version); }
    void showHelp() override { out("action", QStringLiteral("help")); }
    void preferences() override { out("action", QStringLiteral("preferences")); }
    void showSupport(const QString& version) override { out("action", QStringLiteral("support ") + version); }
    void searchUpdate(bool forced) override
    {
        out("action", QStringLiteral("update ") + (forced ? QStringLiteral("forced") : QStringLiteral("automatic")));
    }
};

QString yesNo(bool b)
{
    return b ? QStringLiteral("true") : QStringLiteral("false");
}

} // namespace

int main(int argc, char** argv)
{
    int exitCode = 0;
    {
        k4_Application app(argc, argv);
        out("names", QStringList{QCoreApplication::organizationName(), QCoreApplication::organizationDomain(),
                                 QCoreApplication::applicationName(), QGuiApplication::applicationDisplayName(),
                                 QCoreApplication::applicationVersion()}
                         .join(QLatin1Char('|')));
        out("language", k4_Settings::instance()->getLanguage());
        out("defaultLocale", QLocale().name());
        for (const QString& file : app.installedTranslations())
            out("translator", file);
        out("qtCancel", QCoreApplication::translate("QPlatformTheme", "Cancel"));
        out("programText", QCoreApplication::translate("ombrel", "Welcome"));

        out("chartImage", k4_Application::getCmdLineChartImage());
        out("jobName", k4_Application::getCmdLineJobName());
        out("outputName", k4_Application::getCmdLineOutputName());

        char number[32];
        std::snprintf(number, sizeof number, "%.1f", 2.5);
        out("printf", QString::fromLatin1(number));
        out("strtod", QString::number(std::strtod("2.5", nullptr)));

        out("actionsBeforeSetup", QString());
        app.catchActionAbout(); // nothing to hand it to yet
        app.setMenuActions(std::make_unique<RecordingActions>());
        app.catchActionAbout();
        app.catchActionHelp();
        app.catchActionPreferences();
        app.catchActionSupport();
        app.catchActionUpdate();

        QObject::connect(&app, &k4_Application::setShowIntroMessage,
                         [](bool show) { out("introMessage", yesNo(show)); });
        QAction intro(QStringLiteral("Show intro"));
        intro.setCheckable(true);
        intro.setChecked(true);
        QObject::connect(&intro, &QAction::triggered, &app, &k4_Application::catchActionSwitchIntro);
        intro.trigger(); // unchecks it
        out("showIntro", yesNo(k4_Settings::instance()->getShowIntro()));
        app.catchActionSwitchIntro(); // no sending action: nothing
        out("showIntroAfterDirectCall", yesNo(k4_Settings::instance()->getShowIntro()));

        QTimer::singleShot(0, &app, &k4_Application::catchActionQuit);
        exitCode = k4_Application::exec();
        out("exec", QString::number(exitCode));
    }
    out("done", QString());
    return exitCode;
}
