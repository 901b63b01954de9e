#include "app/k4_Application.h"

#include "app/k4_MenuActionsIF.h"
#include "app/k4_Settings.h"
#include "colour/SafePath.h"
#include "framework/PlatformFolders.h"
#include "framework/tSRO_XmlFile.h"

#include <QAction>
#include <QDebug>
#include <QDir>
#include <QLibraryInfo>
#include <QLocale>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTranslator>

#include <clocale>

namespace {

const char* const kOptionChartImage = "-chartImage";
const char* const kOptionJobName = "-jobName";
const char* const kOptionOutputName = "-outputName";

QString firstLocation(QStandardPaths::StandardLocation location)
{
    return QStandardPaths::standardLocations(location).value(0);
}

// `base` + `tail`, or "" when there is no base: a missing data location must
// not turn the program's folders into folders at the root.
QString below(const QString& base, const QString& tail)
{
    return base.isEmpty() ? QString() : base + tail;
}

QString programFolder(const QString& tail)
{
    return QCoreApplication::instance() ? QCoreApplication::applicationDirPath() + tail : QString();
}

} // namespace

// The setting is pasted into file names and patterns, so anything else - a
// separator, "..", a wildcard - must never reach them.
bool k4_Application::isLanguageCode(const QString& language)
{
    static const QRegularExpression code(QStringLiteral("^[A-Za-z]{2,3}([_-][A-Za-z0-9]{2,4})?$"));
    return code.match(language).hasMatch();
}

QString k4_Application::systemLanguage()
{
    const QString name = QLocale::system().name().left(2);
    return name.size() == 2 && name.at(0).isLetter() && name.at(1).isLetter() ? name : QStringLiteral("en");
}

k4_Application::k4_Application(int& argc, char** argv)
    : QApplication(argc, argv)
{
    // The platform set the C library's locale from the environment; numbers
    // in files and texts are read and written in the C form everywhere.
    std::setlocale(LC_NUMERIC, "C");

    setOrganizationName(QLatin1String(kOrganizationName));
    setOrganizationDomain(QLatin1String(kOrganizationDomain));
    setApplicationName(QLatin1String(kApplicationName));
    setApplicationDisplayName(QLatin1String(kApplicationDisplayName));
    setApplicationVersion(QLatin1String(kApplicationVersion));

    // Curve files use the framework's settings format; register it while
    // only this thread runs.
    tSRO_xmlSettingsFormat();

    setupTranslators();
}

k4_Application::~k4_Application()
{
    k4_Settings::release();
}

void k4_Application::setMenuActions(std::unique_ptr<k4_MenuActionsIF> actions)
{
    m_menuActions = std::move(actions);
}

// Translators live as long as the application object.
bool k4_Application::loadTranslator(const QString& path, const char* what)
{
    auto* translator = new QTranslator(this);
    if (!translator->load(path)) {
        qDebug("failed to load %s-translator <%s>", what, qPrintable(path));
        delete translator;
        return false;
    }
    QCoreApplication::installTranslator(translator);
    m_installedTranslations << translator->filePath();
    return true;
}

void k4_Application::setupTranslators()
{
    k4_Settings* settings = k4_Settings::instance();
    QString language = settings->getLanguage();
    if (language.isEmpty()) {
        language = systemLanguage();
        settings->setLanguage(language);
    }
    QLocale::setDefault(QLocale(language));
    qDebug("main::actual locale: <%s>", qPrintable(language));

    QString fileLanguage = language;
    if (!isLanguageCode(language)) {
        qDebug("language <%s> is no language code: English texts", qPrintable(language));
        fileLanguage = QStringLiteral("en");
    }

    const QString resources = getResourcesPath();
    if (fileLanguage != QLatin1String("en")) {
        // Qt's own catalogues: those the program brings in its resources, then
        // those of the system's Qt for every module the program has none for.
        const QStringList pattern{QStringLiteral("qt*_%1.qm").arg(fileLanguage)};
        QStringList loaded;
        for (const QString& folder : {resources, QLibraryInfo::location(QLibraryInfo::TranslationsPath)}) {
            if (folder.isEmpty())
                continue;
            for (const QString& file : QDir(folder).entryList(pattern, QDir::Files, QDir::Name)) {
                if (loaded.contains(file))
                    continue;
                loaded << file;
                loadTranslator(folder + QLatin1Char('/') + file, "qt");
            }
        }
    }

    const QString english = QStringLiteral("en");
    if (fileLanguage == english || !loadTranslator(resources + QStringLiteral("/ombrel_") + fileLanguage, "ombrel"))
        loadTranslator(resources + QStringLiteral("/ombrel_") + english, "ombrel");
}

// --- Menu actions --------------------------------------------------------

bool k4_Application::menuActionsReady(const char* action) const
{
    if (!m_menuActions)
        qDebug("menu action %s: nothing to hand it to", action);
    return m_menuActions != nullptr;
}

void k4_Application::catchActionAbout()
{
    if (menuActionsReady("About"))
        m_menuActions->aboutPanel(QLatin1String(kApplicationVersion));
}

void k4_Application::catchActionHelp()
{
    if (menuActionsReady("Help"))
        m_menuActions->showHelp();
}

void k4_Application::catchActionPreferences()
{
    if (menuActionsReady("Preferences"))
        m_menuActions->preferences();
}

void k4_Application::catchActionSupport()
{
    if (menuActionsReady("Support"))
        m_menuActions->showSupport(QLatin1String(kApplicationVersion));
}

void k4_Application::catchActionUpdate()
{
    if (menuActionsReady("Update"))
        m_menuActions->searchUpdate(true);
}

void k4_Application::catchActionQuit()
{
    quit();
}

void k4_Application::catchActionSwitchIntro()
{
    const auto* action = qobject_cast<const QAction*>(sender());
    if (!action)
        return;
    const bool show = action->isChecked();
    k4_Settings::instance()->setShowIntro(show);
    emit setShowIntroMessage(show);
}

// --- Command line --------------------------------------------------------

int k4_Application::indexOfCmdLineArg(const QStringList& arguments, const QString& option)
{
    return arguments.indexOf(option);
}

QString k4_Application::cmdLineValue(const QStringList& arguments, const QString& option)
{
    const int i = indexOfCmdLineArg(arguments, option);
    return i >= 0 && i + 1 < arguments.size() ? arguments.at(i + 1) : QString();
}

QString k4_Application::cmdLineName(const QStringList& arguments, const QString& option)
{
    const QString name = cmdLineValue(arguments, option);
    if (name.isEmpty() || isPlainFileName(name.toStdString()))
        return name;
    qWarning("%s <%s> refused: a name must not contain a folder", qPrintable(option), qPrintable(name));
    return QString();
}

int k4_Application::indexOfCmdLineArg(const QString& option)
{
    return indexOfCmdLineArg(QCoreApplication::arguments(), option);
}

QString k4_Application::getCmdLineChartImage()
{
    return cmdLineValue(QCoreApplication::arguments(), QLatin1String(kOptionChartImage));
}

QString k4_Application::getCmdLineJobName()
{
    return cmdLineName(QCoreApplication::arguments(), QLatin1String(kOptionJobName));
}

QString k4_Application::getCmdLineOutputName()
{
    return cmdLineName(QCoreApplication::arguments(), QLatin1String(kOptionOutputName));
}

// --- Folders -------------------------------------------------------------

QString k4_Application::getCommonDataPath()
{
    QString folder = machineDataFolder();
    if (folder.endsWith(QLatin1Char('/')))
        folder.chop(1);
    return folder;
}

QString k4_Application::getJobsRootPath()
{
    return below(getCommonDataPath(), QStringLiteral("/Tessaro Jobs"));
}

QString k4_Application::getProductDataPath()
{
    return below(getJobsRootPath(), QStringLiteral("/Jobs ombrel 6"));
}

QString k4_Application::getJobsPath()
{
    return below(getProductDataPath(), QStringLiteral("/Jobs"));
}

QString k4_Application::getTemplatesPath()
{
    return below(getProductDataPath(), QStringLiteral("/Templates"));
}

QString k4_Application::getFilmCurvesPath()
{
    return below(getTemplatesPath(), QStringLiteral("/Film Curves"));
}

QString k4_Application::getIlluminantsPath()
{
    return below(getTemplatesPath(), QStringLiteral("/Illuminants"));
}

QString k4_Application::getSetsPath()
{
    return below(getTemplatesPath(), QStringLiteral("/Sets"));
}

QString k4_Application::getResourcesPath()
{
    return programFolder(QStringLiteral("/Resources"));
}

QString k4_Application::getPDFManualsPath()
{
    return programFolder(QStringLiteral("/PDF Manuals"));
}

QString k4_Application::getDesktopPath()
{
    return firstLocation(QStandardPaths::DesktopLocation);
}

QString k4_Application::getTempPath()
{
    return firstLocation(QStandardPaths::TempLocation);
}

// --- Texts ---------------------------------------------------------------

QString k4_Application::getVersionString(int parts)
{
    const QStringList split = QString::fromLatin1(kApplicationVersion).split(QLatin1Char('.'));
    QString version = split.first();
    for (int i = 1; i < split.size() && i < parts; ++i)
        version += QLatin1Char('.') + split.at(i);
    return version;
}

QString k4_Application::getCopyrightText()
{
    return QStringLiteral("Created with Tessaro ombrel %1, Copyright (c) Tessaro")
        .arg(QLatin1String(kApplicationVersion));
}
