#include "app/tSROFramework.h"

#include "app/AboutDialog.h"
#include "app/DesktopServices.h"
#include "app/SplashScreen.h"
#include "app/SupportDialog.h"
#include "app/UpdateDialog.h"
#include "app/k4_Application.h"
#include "app/k4_Settings.h"
#include "app/tSROStyleFile.h"

#include <QApplication>
#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QLocale>
#include <QPixmap>
#include <QSettings>
#include <QTranslator>
#include <QUrl>

#include <new>

namespace {

// Kept until the process ends: its translators stay installed and the
// texts the exported functions returned stay valid.
tSROFramework* g_framework = nullptr;

// A host program without an application object gets one. Qt keeps references
// to the argument count and vector, so both live as long as the process.
void ensureApplication()
{
    if (QCoreApplication::instance())
        return;
    static int argc = 1;
    static char name[] = "tSROFramework";
    static char* argv[] = {name, nullptr};
    QCoreApplication::setAttribute(Qt::AA_PluginApplication);
    new QApplication(argc, argv);
}

QString storedLanguageKey(const char* key)
{
    return k4_Settings::instance()->value(QLatin1Char('/') + QLatin1String(key)).toString();
}

} // namespace

tSROFramework* tSROFramework::instance()
{
    if (g_framework)
        return g_framework;
    try {
        ensureApplication();
        static DesktopServices desktop;
        g_framework = new tSROFramework(QString(), desktop);
    } catch (const std::bad_alloc&) {
        qDebug("the framework front could not be created");
        g_framework = nullptr;
    }
    return g_framework;
}

void tSROFramework::installInstance(std::unique_ptr<tSROFramework> framework)
{
    delete g_framework;
    g_framework = framework.release();
}

QString tSROFramework::storedLanguage()
{
    QString language = storedLanguageKey("language");
    if (language.isEmpty())
        language = storedLanguageKey("languageCode");
    return language;
}

tSROFramework::tSROFramework(const QString& appDir, DesktopServicesIF& desktop)
    : m_desktop(desktop)
{
    const QString systemLanguage = k4_Application::systemLanguage();
    m_language = systemLanguage;

    m_appDir = appDir.isEmpty() ? QCoreApplication::applicationDirPath() : appDir;
    const QSettings organisationIni(QSettings::IniFormat, QSettings::UserScope,
                                    QLatin1String(k4_Application::kOrganizationName));
    m_prefsPath = QFileInfo(organisationIni.fileName()).absolutePath();

    m_styleDocument = tSROStyleFile::readStyleDocument(m_appDir);

    m_product = findStyleElement(QStringLiteral("product"));
    qDebug("%s uses Qt version %s", qPrintable(m_product), qVersion());
    m_vendor = findStyleElement(QStringLiteral("vendor"));
    if (m_vendor.isEmpty())
        m_vendor = QStringLiteral("tSRO");
    QCoreApplication::setApplicationName(m_product);
    QCoreApplication::setOrganizationName(m_vendor);
    QCoreApplication::setOrganizationDomain(m_vendor + QLatin1Char('.') + findStyleElement(QStringLiteral("prefdomain")));

    m_language = chooseLanguage(systemLanguage);
    qDebug("Setting language to %s", qPrintable(m_language));
    QLocale::setDefault(QLocale(m_language));

    const QString resources = m_appDir + QStringLiteral("/Resources");
    const auto catalogue = [&](const QString& stem) {
        installTranslator(resources + stem + m_language + QStringLiteral(".qm"),
                          resources + stem + QStringLiteral("en.qm"));
    };
    catalogue(QStringLiteral("/libtSROFramework/tSROFramework_"));
    catalogue(QStringLiteral("/qt_"));
    catalogue(QLatin1Char('/') + m_product + QLatin1Char('_'));
    catalogue(QStringLiteral("/custom_"));
}

tSROFramework::~tSROFramework() = default;

// The program's one language setting comes first, then the style file's, then
// the system's. The language names files, so a stored text that is no
// language code gives English, as it does for the program's own catalogue.
QString tSROFramework::chooseLanguage(const QString& systemLanguage) const
{
    QString language = storedLanguage();
    if (language.isEmpty())
        language = findStyleElement(QStringLiteral("language"));
    if (language.isEmpty())
        language = systemLanguage;
    return k4_Application::isLanguageCode(language) ? language : QStringLiteral("en");
}

void tSROFramework::installTranslator(const QString& path, const QString& fallback)
{
    auto* translator = new QTranslator(this);
    if (!translator->load(path) && !translator->load(fallback)) {
        delete translator;
        return;
    }
    QCoreApplication::installTranslator(translator);
    m_installedTranslations << translator->filePath();
}

QString tSROFramework::findCustomElement(const QString& tag, const QString& fileName) const
{
    return tSROStyleFile::findCustomElement(m_appDir, tag, fileName);
}

QString tSROFramework::findStyleElement(const QString& tag) const
{
    return tSROStyleFile::findStyleElement(m_styleDocument, m_appDir, m_product, m_language, tag);
}

QSettings& tSROFramework::prefsStore(bool framework)
{
    std::unique_ptr<QSettings>& store = framework ? m_frameworkSettings : m_productSettings;
    if (!store) {
        const QString organisation = m_vendor + QLatin1Char('.') + findStyleElement(QStringLiteral("prefdomain"));
        store = std::make_unique<QSettings>(QSettings::NativeFormat, QSettings::UserScope, organisation,
                                            framework ? QStringLiteral("tSROFramework") : m_product);
    }
    return *store;
}

QString tSROFramework::getPrefsValue(const QString& key, bool framework)
{
    return key.isEmpty() ? QString() : prefsStore(framework).value(key).toString();
}

void tSROFramework::setPrefsValue(const QString& key, const QString& value, bool framework)
{
    if (key.isEmpty())
        return;
    QSettings& store = prefsStore(framework);
    store.setValue(key, value);
    store.sync();
}

QString tSROFramework::profilerVersionFor(const QString& version) const
{
    if (!version.isEmpty())
        return version;
    const QString library = findStyleElement(QStringLiteral("libversion"));
    return library.isEmpty() ? QStringLiteral("N/A") : library;
}

// The last candidate is used whether or not it exists.
QString tSROFramework::picturePath(const QString& name) const
{
    const QString resources = m_appDir + QStringLiteral("/Resources/");
    for (const char* folder : {"", "pics_oem/"}) {
        const QString path = resources + QLatin1String(folder) + name;
        if (QFileInfo::exists(path))
            return path;
    }
    return resources + QStringLiteral("Images/") + name;
}

void tSROFramework::aboutPanel(QWidget* parent, const QString& version)
{
    AboutDialog dialog(parent, picturePath(QStringLiteral("about.png")), m_appDir);
    dialog.setWindowFlag(Qt::Tool);
    m_profilerVersion = profilerVersionFor(version);
    dialog.setTexts(m_vendor, m_product, findStyleElement(QStringLiteral("version")),
                    findStyleElement(QStringLiteral("build")), m_profilerVersion,
                    findStyleElement(QStringLiteral("copyright")));
    m_desktop.runDialog(dialog);
}

void tSROFramework::showSupport(QWidget* parent, const QString& version)
{
    SupportDialog dialog(parent, m_appDir);
    dialog.setWindowFlag(Qt::Tool);
    m_profilerVersion = profilerVersionFor(version);
    dialog.setupSupportText(this);
    m_desktop.runDialog(dialog);
}

void tSROFramework::showHelp()
{
    const QString translated = m_appDir + QStringLiteral("/Resources/")
                               + QCoreApplication::translate("QObject", "manual") + QLatin1Char(' ') + m_vendor
                               + QLatin1Char(' ') + m_product + QStringLiteral(".pdf");
    if (QFileInfo(translated).isFile()) {
        m_desktop.openUrl(QUrl::fromLocalFile(translated));
        return;
    }
    const QString manual = findStyleElement(QStringLiteral("manual"));
    if (manual.isEmpty())
        return;
    const QString path = m_appDir + QLatin1Char('/') + manual;
    if (QFileInfo(path).isFile())
        m_desktop.openUrl(QUrl::fromLocalFile(path));
}

void tSROFramework::splashPanel()
{
    // The splash shows itself and closes (and deletes) itself after its time.
    auto* splash = new SplashScreen(QPixmap(picturePath(QStringLiteral("splash.png"))));
    splash->setAttribute(Qt::WA_DeleteOnClose);
    searchUpdate(nullptr, false);
}

UpdateCheckRequest tSROFramework::updateCheckRequest(bool forced) const
{
    UpdateCheckRequest request;
    request.vendor = m_vendor;
    request.product = findStyleElement(QStringLiteral("product"));
    request.installedVersion = findStyleElement(QStringLiteral("pkgversion"));
    if (request.installedVersion.isEmpty())
        request.installedVersion = findStyleElement(QStringLiteral("version"));
    request.vendorId = findStyleElement(QStringLiteral("vendorid"));
    request.productId = findStyleElement(QStringLiteral("productid"));
    request.forced = forced;
    return request;
}

void tSROFramework::searchUpdate(QWidget* parent, bool forced)
{
    const UpdateCheckRequest request = updateCheckRequest(forced);
    if (m_updateCheck) {
        m_updateCheck(parent, request);
        return;
    }
    // The dialog lives as long as its check: it deletes itself when the check
    // is over, or at once when an automatic check is switched off.
    auto* dialog = new UpdateDialog(parent, this);
    dialog->setWindowFlag(Qt::Tool);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->checkForUpdate(request.vendor, request.product, request.installedVersion, request.vendorId,
                           request.productId, request.forced);
}
