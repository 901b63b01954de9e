// The framework front: style values with their fallback files, the names and
// preference stores it sets up, the language it takes from the one settings
// store, its translators, the manual, and the flat exported functions.
#include "app/tSROFramework.h"

#include "FrontTestSupport.h"
#include "TestSupport.h"
#include "app/FrameworkClient.h"
#include "app/XMLController.h"
#include "app/k4_Application.h"
#include "app/k4_MenuActions.h"
#include "app/k4_PreferencesDialog.h"
#include "app/k4_Settings.h"
#include "app/tSROFrameworkExports.h"
#include "app/tSROStyleFile.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QSettings>
#include <QStandardPaths>
#include <gtest/gtest.h>

#include <memory>

namespace {

using fronttest::ProcessStateGuard;
using fronttest::ProgramFolder;
using fronttest::RecordingDesktop;

QString configHome()
{
    return QStandardPaths::writableLocation(QStandardPaths::ConfigLocation);
}

class Framework : public ::testing::Test {
protected:
    std::unique_ptr<tSROFramework> front() { return std::make_unique<tSROFramework>(folder.path(), desktop); }

    ProcessStateGuard guard;
    ProgramFolder folder;
    RecordingDesktop desktop;
};

// A key's value is the first non-empty element of that name; what the style
// file leaves empty comes from the product's file in the language, then in English.
TEST_F(Framework, StyleValuesWithTheirFallbacks)
{
    folder.writeStyle(QStringLiteral("Resources/style.xml"),
                      "<product>Probe</product><vendor></vendor><vendor>Acme</vendor><unknown>x</unknown>"
                      "<group><version>9</version></group>");
    folder.writeStyle(QStringLiteral("Resources/Probe_de.xml"), "<version>2.0</version><copyright>(c) de</copyright>");
    folder.writeStyle(QStringLiteral("Resources/Probe_en.xml"),
                      "<version>1.0</version><copyright>(c) en</copyright><manual>en.pdf</manual>");
    const QDomDocument style = tSROStyleFile::readStyleDocument(folder.path());
    struct Case {
        const char* language;
        const char* tag;
        const char* value;
    };
    const Case cases[] = {
        {"de", "vendor", "Acme"},        // the first element is empty
        {"de", "version", "2.0"},        // nested elements are not keys
        {"de", "copyright", "(c) de"},
        {"de", "manual", "en.pdf"},      // the language's file has none: English
        {"fr", "copyright", "(c) en"},   // no French file
        {"de", "missing", ""},
        {"de", "Vendor", ""},            // tags are case-sensitive
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tag);
        const QString value = tSROStyleFile::findStyleElement(style, folder.path(), QStringLiteral("Probe"),
                                                              QLatin1String(c.language), QLatin1String(c.tag));
        EXPECT_EQ(value, QLatin1String(c.value));
    }
}

TEST_F(Framework, BrokenOrMissingStyleFilesFallBack)
{
    folder.writeStyle(QStringLiteral("Resources/_en.xml"), "<copyright>(c) nameless</copyright>");
    folder.writeStyle(QStringLiteral("Resources/Probe_en.xml"), "<copyright>(c) en</copyright>");
    struct Case {
        const char* name;
        const char* resourcesStyle; // null: no file
        const char* folderStyle;
        const char* product;
        const char* vendor;
        const char* copyright;
    };
    const char* const good = "<?xml version=\"1.0\"?><s><product>Probe</product><vendor>Acme</vendor></s>";
    const Case cases[] = {
        {"in Resources", good, nullptr, "Probe", "Acme", "(c) en"},
        {"beside the program", nullptr, good, "Probe", "Acme", "(c) en"},
        {"Resources first", "<s><product>Other</product></s>", good, "Other", "tSRO", ""},
        {"broken XML", "<s><product>Probe</product><vendor>Acme</s>", nullptr, "", "tSRO", "(c) nameless"},
        {"not XML at all", "\x01\x02 binary", good, "", "tSRO", "(c) nameless"},
        {"no style file", nullptr, nullptr, "", "tSRO", "(c) nameless"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QFile::remove(folder.resources() + QStringLiteral("/style.xml"));
        QFile::remove(folder.path() + QStringLiteral("/style.xml"));
        if (c.resourcesStyle)
            folder.write(QStringLiteral("Resources/style.xml"), c.resourcesStyle);
        if (c.folderStyle)
            folder.write(QStringLiteral("style.xml"), c.folderStyle);
        const auto f = front();
        EXPECT_EQ(f->product(), QLatin1String(c.product));
        EXPECT_EQ(f->vendor(), QLatin1String(c.vendor));
        EXPECT_EQ(f->findStyleElement(QStringLiteral("copyright")), QLatin1String(c.copyright));
    }
}

TEST_F(Framework, CustomElementsByNameOrPath)
{
    folder.writeStyle(QStringLiteral("Resources/extra.xml"), "<key>in resources</key>");
    folder.writeStyle(QStringLiteral("elsewhere/extra.xml"), "<key>by path</key>");
    folder.write(QStringLiteral("Resources/broken.xml"), "<a><key>x</key>");
    const auto f = front();
    EXPECT_EQ(f->findCustomElement(QStringLiteral("key"), QStringLiteral("extra.xml")), QStringLiteral("in resources"));
    EXPECT_EQ(f->findCustomElement(QStringLiteral("key"), folder.path() + QStringLiteral("/elsewhere/extra.xml")),
              QStringLiteral("by path"));
    EXPECT_TRUE(f->findCustomElement(QStringLiteral("key"), QStringLiteral("missing.xml")).isEmpty());
    EXPECT_TRUE(f->findCustomElement(QStringLiteral("key"), QStringLiteral("broken.xml")).isEmpty());
    EXPECT_TRUE(f->findCustomElement(QStringLiteral("key"), QStringLiteral("Resources")).isEmpty());
    EXPECT_TRUE(f->findCustomElement(QStringLiteral("key"), QString()).isEmpty());
}

// An empty vendor names the organisation "tSRO"; both preference stores live
// under vendor + "." + prefdomain.
TEST_F(Framework, NamesAndPreferenceStores)
{
    folder.writeStyle(QStringLiteral("Resources/style.xml"),
                      "<vendor></vendor><product>Probe</product><prefdomain>example</prefdomain>");
    const auto f = front();
    EXPECT_EQ(QCoreApplication::organizationName(), QStringLiteral("tSRO"));
    EXPECT_EQ(QCoreApplication::organizationDomain(), QStringLiteral("tSRO.example"));
    EXPECT_EQ(QCoreApplication::applicationName(), QStringLiteral("Probe"));
    EXPECT_EQ(f->prefsPath(), configHome());

    f->setPrefsValue(QStringLiteral("puseproxy"), QStringLiteral("true"), true);
    f->setPrefsValue(QStringLiteral("checkUpdate"), QStringLiteral("1"), false);
    f->setPrefsValue(QString(), QStringLiteral("ignored"), false);
    EXPECT_EQ(f->getPrefsValue(QStringLiteral("puseproxy"), true), QStringLiteral("true"));
    EXPECT_EQ(f->getPrefsValue(QStringLiteral("checkUpdate"), false), QStringLiteral("1"));
    EXPECT_TRUE(f->getPrefsValue(QStringLiteral("checkUpdate"), true).isEmpty());
    EXPECT_TRUE(f->getPrefsValue(QStringLiteral("never"), false).isEmpty());

    const QString organisation = configHome() + QStringLiteral("/tSRO.example/");
    EXPECT_EQ(QSettings(organisation + QStringLiteral("tSROFramework.conf"), QSettings::IniFormat)
                  .value(QStringLiteral("puseproxy")),
              QStringLiteral("true"));
    EXPECT_EQ(QSettings(organisation + QStringLiteral("Probe.conf"), QSettings::IniFormat)
                  .value(QStringLiteral("checkUpdate")),
              QStringLiteral("1"));
    // The program's own settings stay where they were.
    k4_Settings::instance()->setPickerValues(2);
    EXPECT_TRUE(QFileInfo::exists(ProcessStateGuard::settingsFile()));
}

// The language comes from the program's one settings store, for the front and
// for the style reader alike; the style file's language only serves the front.
TEST_F(Framework, LanguageComesFromTheOneSettingsStore)
{
    folder.writeStyle(QStringLiteral("Resources/style.xml"), "<product>Probe</product><language>es</language>");
    struct Case {
        const char* name;
        const char* language;     // null: not stored
        const char* languageCode; // null: not stored
        QString front;
        QString styleReader;
    };
    const QString system = k4_Application::systemLanguage();
    const Case cases[] = {
        {"the setting", "fr", "it", "fr", "fr"},
        {"the older key", nullptr, "it", "it", "it"},
        {"an empty setting", "", "it", "it", "it"},
        {"the style file", nullptr, nullptr, "es", system},
        {"no language code", "../../x", nullptr, "en", "en"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ProcessStateGuard::clearSettings();
        QSettings file(ProcessStateGuard::settingsFile(), QSettings::IniFormat);
        if (c.language)
            file.setValue(QStringLiteral("language"), QLatin1String(c.language));
        if (c.languageCode)
            file.setValue(QStringLiteral("languageCode"), QLatin1String(c.languageCode));
        file.sync();
        const auto f = front();
        EXPECT_EQ(f->language(), c.front);
        EXPECT_EQ(QLocale().name().left(2), c.front.left(2));
        EXPECT_EQ(XMLController(folder.path()).language(), c.styleReader);
    }
    // Without a style language either, the system's.
    folder.writeStyle(QStringLiteral("Resources/style.xml"), "<product>Probe</product>");
    ProcessStateGuard::clearSettings();
    EXPECT_EQ(front()->language(), system);
}

// Each catalogue falls back to its English file; one missing in both is skipped.
TEST_F(Framework, TranslatorsFallBackToEnglish)
{
    OMBREL_NEED_TOOL(lrelease, "lrelease", "qttools5-dev-tools");
    folder.writeStyle(QStringLiteral("Resources/style.xml"), "<product>Probe</product>");
    const QString r = folder.resources();
    QString message;
    ASSERT_TRUE(fronttest::makeCatalogue(lrelease, r + "/libtSROFramework/tSROFramework_en.qm", "AboutDialog",
                                         "About", "About (framework en)", &message))
        << message.toStdString();
    ASSERT_TRUE(fronttest::makeCatalogue(lrelease, r + "/Probe_de.qm", "SupportDialog", "Support", "Hilfe", &message))
        << message.toStdString();
    ASSERT_TRUE(fronttest::makeCatalogue(lrelease, r + "/Probe_en.qm", "SupportDialog", "Support", "Support (en)",
                                         &message));
    ASSERT_TRUE(fronttest::makeCatalogue(lrelease, r + "/custom_en.qm", "QObject", "manual", "Handbook", &message));
    k4_Settings::instance()->setLanguage(QStringLiteral("de"));
    {
        const auto f = front();
        QStringList names;
        for (const QString& file : f->installedTranslations())
            names << QFileInfo(file).fileName();
        EXPECT_EQ(names, QStringList({"tSROFramework_en.qm", "Probe_de.qm", "custom_en.qm"}));
        EXPECT_EQ(QCoreApplication::translate("AboutDialog", "About"), QStringLiteral("About (framework en)"));
        EXPECT_EQ(QCoreApplication::translate("SupportDialog", "Support"), QStringLiteral("Hilfe"));
        EXPECT_EQ(QCoreApplication::translate("QObject", "manual"), QStringLiteral("Handbook"));
    }
    // The translators go with the front.
    EXPECT_EQ(QCoreApplication::translate("AboutDialog", "About"), QStringLiteral("About"));
}

// The translated manual name first, then the style file's manual; nothing
// when neither file exists.
TEST_F(Framework, HelpOpensTheManual)
{
    folder.writeStyle(QStringLiteral("Resources/style.xml"),
                      "<vendor>Acme</vendor><product>Probe</product><manual>docs/guide.pdf</manual>");
    const QString translated = folder.resources() + QStringLiteral("/manual Acme Probe.pdf");
    const QString styled = folder.path() + QStringLiteral("/docs/guide.pdf");
    struct Case {
        const char* name;
        bool haveTranslated;
        bool haveStyled;
        QString opened;
    };
    const Case cases[] = {
        {"both", true, true, translated},
        {"the style file's", false, true, styled},
        {"none", false, false, QString()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QFile::remove(translated);
        QFile::remove(styled);
        if (c.haveTranslated)
            folder.write(QStringLiteral("Resources/manual Acme Probe.pdf"), "%PDF-1.4");
        if (c.haveStyled)
            folder.write(QStringLiteral("docs/guide.pdf"), "%PDF-1.4");
        desktop.opened.clear();
        front()->showHelp();
        if (c.opened.isEmpty()) {
            EXPECT_TRUE(desktop.opened.isEmpty());
        } else {
            ASSERT_EQ(desktop.opened.size(), 1);
            EXPECT_EQ(desktop.opened[0], QUrl::fromLocalFile(c.opened));
        }
    }
}

// The update check is asked with the installed version (pkgversion first) and
// the style file's identifiers.
TEST_F(Framework, UpdateCheckRequest)
{
    folder.writeStyle(QStringLiteral("Resources/style.xml"),
                      "<vendor>Acme</vendor><product>Probe</product><version>6.4.3</version>"
                      "<pkgversion>6.4.3.1</pkgversion><vendorid>V1</vendorid><productid>P9</productid>");
    const auto f = front();
    QList<UpdateCheckRequest> asked;
    f->setUpdateCheck([&](QWidget* parent, const UpdateCheckRequest& r) {
        EXPECT_EQ(parent, nullptr);
        asked << r;
    });
    f->searchUpdate(nullptr, true);
    ASSERT_EQ(asked.size(), 1);
    EXPECT_EQ(asked[0].vendor, QStringLiteral("Acme"));
    EXPECT_EQ(asked[0].product, QStringLiteral("Probe"));
    EXPECT_EQ(asked[0].installedVersion, QStringLiteral("6.4.3.1"));
    EXPECT_EQ(asked[0].vendorId, QStringLiteral("V1"));
    EXPECT_EQ(asked[0].productId, QStringLiteral("P9"));
    EXPECT_TRUE(asked[0].forced);

    folder.writeStyle(QStringLiteral("Resources/style.xml"), "<product>Probe</product><version>6.4.3</version>");
    EXPECT_EQ(front()->updateCheckRequest(false).installedVersion, QStringLiteral("6.4.3"));
}

// The exported functions reach the process-wide front; the texts they return
// stay valid while others are asked for.
TEST_F(Framework, ExportedFunctions)
{
    folder.writeStyle(QStringLiteral("Resources/style.xml"),
                      "<vendor>Acme</vendor><product>Probe</product><prefdomain>example</prefdomain>"
                      "<libversion>5.1</libversion><manual>guide.pdf</manual>");
    folder.writeStyle(QStringLiteral("Resources/extra.xml"), "<key>value</key>");
    folder.write(QStringLiteral("guide.pdf"), "%PDF-1.4");
    tSROFramework::installInstance(front());
    QList<UpdateCheckRequest> asked;
    tSROFramework::instance()->setUpdateCheck([&](QWidget*, const UpdateCheckRequest& r) { asked << r; });

    const char* vendor = tSRO_findStyleElement("vendor");
    const char* product = tSRO_findStyleElement("product");
    EXPECT_STREQ(tSRO_findCustomElement("extra.xml", "key"), "value");
    EXPECT_STREQ(tSRO_getAppContentPath(), QDir::toNativeSeparators(folder.path()).toUtf8().constData());
    EXPECT_STREQ(tSRO_getPrefsPath(), QDir::toNativeSeparators(configHome()).toUtf8().constData());
    tSRO_setPrefsValue("phost", "proxy.example", 1);
    tSRO_setPrefsValue("checkUpdate", "1", 0);
    EXPECT_STREQ(tSRO_getPrefsValue("phost", 1), "proxy.example");
    EXPECT_STREQ(tSRO_getPrefsValue("phost", 0), "");
    EXPECT_STREQ(tSRO_getPrefsValue("checkUpdate", 0), "1");
    EXPECT_STREQ(vendor, "Acme");
    EXPECT_STREQ(product, "Probe");
    // Null arguments count as empty texts.
    EXPECT_STREQ(tSRO_findStyleElement(nullptr), "");
    EXPECT_STREQ(tSRO_findCustomElement(nullptr, "key"), "");
    EXPECT_STREQ(tSRO_getPrefsValue(nullptr, 1), "");
    tSRO_setPrefsValue(nullptr, nullptr, 1);

    // The program reaches the panels, help and update check through them.
    QStringList shown;
    desktop.onDialog = [&](QDialog& dialog) {
        QStringList texts{dialog.objectName()};
        for (const QLabel* label : dialog.findChildren<QLabel*>())
            texts << label->text();
        shown << texts.join(QLatin1Char('|'));
        return int(QDialog::Accepted);
    };
    k4_MenuActions actions(desktop, nullptr);
    actions.aboutPanel(QStringLiteral("6.4.3"));
    actions.showSupport(QString());
    actions.showHelp();
    actions.searchUpdate(true);
    actions.preferences();
    ASSERT_EQ(shown.size(), 3);
    EXPECT_TRUE(shown[0].startsWith(QStringLiteral("AboutDialog|"))) << shown[0].toStdString();
    EXPECT_TRUE(shown[0].contains(QStringLiteral("Profiler version: 6.4.3"))) << shown[0].toStdString();
    EXPECT_TRUE(shown[1].startsWith(QStringLiteral("SupportDialog|"))) << shown[1].toStdString();
    EXPECT_TRUE(shown[1].contains(QStringLiteral("Profiler version: 5.1"))) << shown[1].toStdString();
    EXPECT_TRUE(shown[2].startsWith(QStringLiteral("k4_PreferencesDialog|"))) << shown[2].toStdString();
    ASSERT_EQ(desktop.opened.size(), 1);
    EXPECT_EQ(desktop.opened[0], QUrl::fromLocalFile(folder.path() + QStringLiteral("/guide.pdf")));
    ASSERT_EQ(asked.size(), 1);
    EXPECT_TRUE(asked[0].forced);
    FrameworkClient::searchUpdate();
    EXPECT_EQ(asked.size(), 2);
}

// The style file the program ships keeps the names under which the settings
// and the program's folders live.
TEST_F(Framework, ShippedStyleFile)
{
    OMBREL_NEED_TOOL(xmllint, "xmllint", "libxml2-utils");
    const QString shipped = QStringLiteral(OMBREL_SOURCE_DIR "/app/Resources");
    const testsupport::ToolResult lint =
        testsupport::runTool(xmllint, {QStringLiteral("--noout"), shipped + QStringLiteral("/style.xml")});
    EXPECT_EQ(lint.exitCode, 0) << lint.transcript();

    ASSERT_TRUE(folder.copyShippedResources());
    const auto f = front();
    EXPECT_EQ(f->vendor(), QLatin1String(k4_Application::kOrganizationName));
    EXPECT_EQ(f->product(), QLatin1String(k4_Application::kApplicationName));
    EXPECT_EQ(f->findStyleElement(QStringLiteral("version")), QLatin1String(k4_Application::kApplicationVersion));
    EXPECT_FALSE(f->findStyleElement(QStringLiteral("suppemail")).isEmpty());
    EXPECT_EQ(f->profilerVersionFor(QString()), QLatin1String(k4_Application::kApplicationVersion));
}

// The user's choice of language in the preferences reaches every reader.
TEST_F(Framework, ChosenLanguageReachesEveryReader)
{
    folder.writeStyle(QStringLiteral("Resources/style.xml"), "<product>Probe</product><language>es</language>");
    for (const char* file : {"ombrel_en.qm", "ombrel_de.qm"})
        folder.write(QStringLiteral("Resources/") + QLatin1String(file), "catalogue");
    k4_Settings::instance()->setLanguage(QStringLiteral("en"));
    {
        k4_PreferencesDialog dialog(desktop, folder.resources(), nullptr);
        dialog.catchActivatedLanguage(
            dialog.findChild<QComboBox*>(QStringLiteral("cbbLanguage"))->findData(QStringLiteral("de")));
        dialog.accept();
    }
    EXPECT_EQ(k4_Settings::instance()->getLanguage(), QStringLiteral("de"));
    k4_Settings::release(); // as at the next start
    EXPECT_EQ(k4_Settings::instance()->getLanguage(), QStringLiteral("de"));
    EXPECT_EQ(front()->language(), QStringLiteral("de"));
    EXPECT_EQ(XMLController(folder.path()).language(), QStringLiteral("de"));
    k4_PreferencesDialog again(desktop, folder.resources(), nullptr);
    EXPECT_EQ(again.findChild<QComboBox*>(QStringLiteral("cbbLanguage"))->currentData().toString(),
              QStringLiteral("de"));
}

} // namespace
