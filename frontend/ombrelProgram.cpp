#include "frontend/ombrelProgram.h"

#include "app/DesktopServicesIF.h"
#include "app/k4_Application.h"
#include "app/k4_MenuActions.h"
#include "app/k4_Settings.h"
#include "colour/PrivateWorkingFolder.h"
#include "framework/tSRO_ColorimetryMetaTypes.h"
#include "framework/tSRO_XmlFile.h"
#include "frontend/QmlResources.h"
#include "frontend/ombrelLogFile.h"
#include "frontend/ombrelQt.h"
#include "frontend/ombrelQtChartHost.h"
#include "frontend/ombrelStartup.h"
#include "views/ChartItemHost.h"
#include "views/CppTargetIconProvider.h"

#include <QDebug>
#include <QFile>
#include <QPointer>
#include <QQmlApplicationEngine>
#include <QQmlContext>
#include <QQuickWindow>
#include <QUrl>

void ombrelProgram::prepare(DesktopServicesIF& desktop)
{
    ombrelInitQmlResources();
    tSRO_xmlSettingsFormat();
    tSRO_registerColorimetryMetaTypes();
    startLogFile(logFolderPath(), desktop);
    copyMessagesToLogFile();
    // What runs that were killed, or lost their power, left in the temporary folder.
    for (const std::string& folder : removeStaleWorkingFolders())
        qInfo().noquote() << "removed the working folder of an earlier run:" << QFile::decodeName(folder.c_str());
    migrateJobsFolder(JobsMigration::standard());
    installShippedTemplates(ShippedTemplates::standard());
}

ombrelProgram::ombrelProgram(k4_Application& app, DesktopServicesIF& desktop)
    : m_app(app), m_desktop(desktop), m_controller(std::make_unique<ombrelQt>())
{
    m_controller->setDesktopServices(&desktop);
    // A file or link no program opened is said on the pages (and so in the
    // log file). The services may outlive the controller.
    QPointer<ombrelQt> controller = m_controller.get();
    desktop.setFailureReport([controller](const QString& title, const QString& message) {
        if (controller)
            controller->alertDesktopFailure(title, message);
    });
    m_preferencesListener = std::make_unique<ControllerPreferencesListener>(*m_controller);
    app.setMenuActions(std::make_unique<k4_MenuActions>(desktop, m_preferencesListener.get()));
    m_controller->initColorCorrections();
    m_controller->setApplication(&app);

    // The chart view and the picker's magnifier find the controller through
    // the host when QML makes them.
    m_chartHost = std::make_unique<ombrelQtChartHost>(*m_controller, &desktop);
    setChartItemHost(m_chartHost.get());
    registerChartViewQmlTypes();

    // The program's own path: argv[0] may name no folder when the program
    // was found on PATH.
    m_controller->init(QCoreApplication::applicationFilePath());
    QObject::connect(&app, &k4_Application::setShowIntroMessage, m_controller.get(),
                     &ombrelQt::showIntroMenuActivated);
}

ombrelProgram::~ombrelProgram()
{
    if (m_engine) {
        m_controller->colorCorrections().setQmlContext(nullptr);
        m_engine.reset();
    }
    m_app.setMenuActions(nullptr);
    setChartItemHost(nullptr);
    m_desktop.setFailureReport(nullptr);
    m_controller.reset();
}

bool ombrelProgram::load()
{
    m_engine = std::make_unique<QQmlApplicationEngine>();
    QQmlContext* context = m_engine->rootContext();
    ombrelQt& c = *m_controller;
    c.colorCorrections().setQmlContext(context);
    m_engine->addImageProvider(QStringLiteral("targets"), new CppTargetIconProvider(m_chartHost.get()));

    c.publishToQml(context);

    m_engine->load(QUrl(QStringLiteral("qrc:/qml/main.qml")));
    if (m_engine->rootObjects().isEmpty())
        return false;
    emit m_app.setShowIntroMessage(k4_Settings::instance()->getShowIntro());
    return true;
}

QQuickWindow* ombrelProgram::window() const
{
    if (!m_engine || m_engine->rootObjects().isEmpty())
        return nullptr;
    return qobject_cast<QQuickWindow*>(m_engine->rootObjects().first());
}
