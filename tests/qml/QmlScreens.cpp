// Loads the whole window (qrc:/qml/main.qml) over the stub controller with a
// handful of jobs, walks to the front page, the job list, the job manager, the
// expert settings and the intro, and writes a screenshot of each into the
// folder given as the argument. Fails when anything logs a QML warning.
#include "SanitizerDefaults.h"
#include "QmlHarness.h"
#include "QmlTestEnvironment.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QQmlApplicationEngine>
#include <QQmlContext>
#include <QQmlExpression>
#include <QQmlPropertyMap>
#include <QQuickWindow>
#include <QScreen>

#include <cstdio>

namespace {

void settle(int ms)
{
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
}

bool run(QObject* root, const QString& js)
{
    QQmlExpression expression(qmlContext(root), root, js);
    expression.evaluate();
    if (expression.hasError()) {
        std::fprintf(stderr, "%s: %s\n", qPrintable(js), qPrintable(expression.error().toString()));
        return false;
    }
    return true;
}

void put(QQmlEngine& engine, const char* map, const char* key, const QVariant& value)
{
    auto* m = qobject_cast<QQmlPropertyMap*>(engine.rootContext()->contextProperty(QLatin1String(map)).value<QObject*>());
    if (m)
        m->insert(QLatin1String(key), value);
}

} // namespace

int main(int argc, char** argv)
{
    QTemporaryDir home(QDir::tempPath() + QStringLiteral("/ombrel-qml-shots-XXXXXX"));
    if (!prepareQmlTestProcess(home))
        return 2;
    QApplication app(argc, argv);
    const QString outDir = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("shots");
    QDir().mkpath(outDir);

    QmlHarness harness; // outlives the engine, which reads its maps until it is gone
    QQmlApplicationEngine engine;
    harness.watchWarnings();
    if (!harness.install(&engine))
        return 1;

    auto job = [](const char* name, int targets, bool enabled, const char* model, const char* reference,
                  const char* set) {
        QVariantMap j = QmlHarness::sampleJob(QString::fromUtf8(name), targets, enabled);
        j.insert(QStringLiteral("model"), QString::fromUtf8(model));
        j.insert(QStringLiteral("reference"), QString::fromUtf8(reference));
        j.insert(QStringLiteral("set"), QString::fromUtf8(set));
        return j;
    };
    const QVariantList jobs{job("Studio Daylight", 2, true, "Phase One IQ4 150MP", "ColorChecker SG 2019.txt", "Studio"),
                            job("R&D", 1, true, "Nikon D850", "ColorChecker 24.txt", ""),
                            job("<x>", 1, false, "Canon EOS R5", "IT8.7-2 R190.txt", ""),
                            job("Museum Archive", 3, true, "Hasselblad H6D-100c", "Golden Thread.txt", "Outdoor"),
                            job("Copy Stand", 1, true, "Sony A7R IV", "ColorChecker SG 2019.txt", ""),
                            job("Outdoor Landscape", 2, true, "Fujifilm GFX 100", "ColorChecker 24.txt", "Outdoor")};
    put(engine, "allJobs", "xml", harness.jobsXml(jobs, false));
    put(engine, "allEnabledJobs", "xml", harness.jobsXml(jobs, true));
    put(engine, "allJobs", "currentIndex", 1);
    put(engine, "allEnabledJobs", "currentIndex", 1);
    put(engine, "currentJob", "name", QStringLiteral("R&D"));
    put(engine, "currentJob", "targetCount", 1);
    put(engine, "currentJob", "expertSetName", QStringLiteral("Studio"));
    put(engine, "currentJob", "expertRemoveAllTab", true);
    auto item = [](const char* name, const char* value, const char* scope, bool locked, bool fixed) {
        return QVariantMap{{QStringLiteral("name"), QString::fromUtf8(name)},
                           {QStringLiteral("value"), QString::fromUtf8(value)},
                           {QStringLiteral("scope"), QString::fromUtf8(scope)},
                           {QStringLiteral("locked"), locked},
                           {QStringLiteral("lockFixed"), fixed},
                           {QStringLiteral("valueFixed"), false}};
    };
    put(engine, "currentJob", "expert",
        harness.expertXml({item("profileTypeCamera", "Art Repro / Archival", "itemCamera", false, false),
                           item("profileOptimization", "\xCE\x94" "E 2000", "itemAll", false, false),
                           item("ICCIlluminant", "CIE_D50", "itemAll", false, false),
                           item("observer", "2-Degree", "itemAll", true, false),
                           item("qualityControl", "Custom", "itemAll", false, false),
                           item("whitePoint", "None", "itemAll", false, false),
                           item("cameraIlluminant", "As Shot", "itemCamera", true, true),
                           item("grayCorrection", "On", "itemAll", false, false),
                           item("primCorrection", "On", "itemAll", false, false),
                           item("shading", "Off", "itemAll", true, true)}));

    engine.load(QUrl(QStringLiteral("qrc:/qml/main.qml")));
    if (engine.rootObjects().isEmpty())
        return 1;
    QObject* root = engine.rootObjects().first();
    auto* window = qobject_cast<QQuickWindow*>(root);
    if (!window)
        return 1;

    bool ok = true;
    auto shot = [&](const char* name, const QString& js) {
        ok = run(root, js) && ok;
        settle(400);
        const QString path = outDir + QLatin1Char('/') + QLatin1String(name) + QStringLiteral(".png");
        // The offscreen platform's screen hands out the window's backing store.
        const QImage image = window->screen()->grabWindow(window->winId()).toImage();
        if (image.isNull() || !image.save(path)) {
            std::fprintf(stderr, "could not write %s\n", qPrintable(path));
            ok = false;
        }
    };
    settle(500);
    shot("front-page", QStringLiteral("Script.goFrontPage(false); ombrelQt.currentJobIndexChanged()"));
    shot("job-list", QStringLiteral("Script.goJobsSlide()"));
    shot("job-manager", QStringLiteral("Script.goManageJobs()"));
    shot("expert-settings", QStringLiteral("Script.goSelectTargets(); selectTargets.showExpertMode()"));
    shot("save-job", QStringLiteral("selectTargets.expertPage.saveClicked()"));
    shot("welcome", QStringLiteral("selectTargets.expertPage.saveAlert.hide(true); Script.setShowIntro(true)"));
    shot("intro-2", QStringLiteral("Script.goIntroPage(2)"));

    const QStringList warnings = harness.warnings();
    for (const QString& w : warnings)
        std::fprintf(stderr, "warning: %s\n", qPrintable(w));
    return ok && warnings.isEmpty() ? 0 : 1;
}
