#pragma once
// The framework front: it gives the program its product identity from the
// style file (names, version texts, support address, manual), installs the
// framework's, Qt's, the product's and a custom translation catalogue, keeps
// two string-preference stores, and shows the About, Support and Splash panels
// and the update check. One process-wide instance, created by the first call
// of an exported front function (tSROFrameworkExports.h) and kept until the
// process ends; everything runs on the GUI thread.
//
// The user's language is the program's one setting "language" of the
// settings store, so the framework, the program and the preferences dialog
// always agree on it.

#include <QDomDocument>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>

class DesktopServicesIF;
class QSettings;
class QTranslator;
class QWidget;

// What an update check is asked with.
struct UpdateCheckRequest {
    QString vendor;
    QString product;           // the style file's product
    QString installedVersion;  // the style file's pkgversion, else its version
    QString vendorId;
    QString productId;
    bool forced = false;       // asked for by the user, not the automatic check after the splash
};

class tSROFramework : public QObject {
    Q_OBJECT
public:
    // The process-wide front, created on first use over the program folder
    // and the real desktop; null only when it could not be created.
    static tSROFramework* instance();
    // Puts `framework` in place of the process-wide front (the old one is
    // deleted); null lets the next `instance` create the usual one. For hosts
    // and tests that need the front over another folder or desktop.
    static void installInstance(std::unique_ptr<tSROFramework> framework);

    // The language the user chose: the setting "language", else the older
    // "languageCode"; "" when neither holds one.
    static QString storedLanguage();

    // Reads the style file of `appDir` (the program folder when empty), names
    // the application after it, chooses the language and installs the
    // translators. `desktop` opens the manual and links and runs the panels;
    // it must outlive the front.
    tSROFramework(const QString& appDir, DesktopServicesIF& desktop);
    ~tSROFramework() override;

    QString vendor() const { return m_vendor; }
    QString product() const { return m_product; }
    QString appDir() const { return m_appDir; }
    QString prefsPath() const { return m_prefsPath; }
    QString language() const { return m_language; }
    // The version the About or Support panel showed last.
    QString profilerVersion() const { return m_profilerVersion; }
    // The translation files installed, in installation order.
    QStringList installedTranslations() const { return m_installedTranslations; }
    DesktopServicesIF& desktop() const { return m_desktop; }

    QString findCustomElement(const QString& tag, const QString& fileName) const;
    QString findStyleElement(const QString& tag) const;

    // String preferences: `framework` chooses the framework's store (proxy
    // settings), otherwise the product's (automatic update check). Both live
    // under the organisation vendor + "." + prefdomain.
    QString getPrefsValue(const QString& key, bool framework);
    void setPrefsValue(const QString& key, const QString& value, bool framework);

    // The version the panels show for `version` given by the caller: itself,
    // else the style file's libversion, else "N/A".
    QString profilerVersionFor(const QString& version) const;

    // The panels, modal over `parent`.
    void aboutPanel(QWidget* parent, const QString& version);
    void showSupport(QWidget* parent, const QString& version);
    // Opens the PDF manual; nothing when there is none.
    void showHelp();
    // Shows the splash screen (it closes itself) and starts the automatic update check.
    void splashPanel();
    void searchUpdate(QWidget* parent, bool forced);

    // What `searchUpdate` asks the update check with.
    UpdateCheckRequest updateCheckRequest(bool forced) const;
    // Where `searchUpdate` hands the check in place of the update dialog (tests, hosts).
    using UpdateCheck = std::function<void(QWidget* parent, const UpdateCheckRequest& request)>;
    void setUpdateCheck(UpdateCheck check) { m_updateCheck = std::move(check); }

private:
    QString chooseLanguage(const QString& systemLanguage) const;
    void installTranslator(const QString& path, const QString& fallback);
    QString picturePath(const QString& name) const;
    QSettings& prefsStore(bool framework);

    DesktopServicesIF& m_desktop;
    QString m_appDir;
    QString m_prefsPath;
    QString m_vendor;
    QString m_product;
    QString m_language;
    QString m_profilerVersion;
    QDomDocument m_styleDocument;
    QStringList m_installedTranslations;
    std::unique_ptr<QSettings> m_frameworkSettings;
    std::unique_ptr<QSettings> m_productSettings;
    UpdateCheck m_updateCheck;
};
