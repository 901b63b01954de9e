// The application object in a process of its own: a copy of the probe program
// with its own Resources folder and its own home, started with a command line
// and a locale, reports its names, language, translators and actions.
#include "TestSupport.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

struct ProbeRun {
    bool finished = false;
    int exitCode = -1;
    QList<QPair<QString, QString>> lines;
    QString err;

    // Texts as std::string, so that a failure prints them readably.
    std::string value(const char* key) const
    {
        for (const auto& l : lines)
            if (l.first == QLatin1String(key))
                return l.second.toStdString();
        return "<missing>";
    }
    QStringList values(const QString& key) const
    {
        QStringList all;
        for (const auto& l : lines)
            if (l.first == key)
                all << l.second;
        return all;
    }
    QStringList translatorFiles() const
    {
        QStringList names;
        for (const QString& path : values(QStringLiteral("translator")))
            names << QFileInfo(path).fileName();
        return names;
    }
};

class ApplicationProcess : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        ASSERT_TRUE(QDir().mkpath(resources()));
        ASSERT_TRUE(QDir().mkpath(home()));
        // A copy, so that the program folder (and its Resources) belongs to this test alone.
        ASSERT_TRUE(QFile::copy(QStringLiteral(OMBREL_APP_PROBE), program()));
    }

    QString program() const { return m_dir.path() + QStringLiteral("/bin/app_probe"); }
    QString resources() const { return m_dir.path() + QStringLiteral("/bin/Resources"); }
    QString home() const { return m_dir.path() + QStringLiteral("/home"); }
    QString settingsFile() const { return home() + QStringLiteral("/.config/Tessaro/ombrel6.conf"); }

    void storeLanguage(const QString& language)
    {
        QDir().mkpath(QFileInfo(settingsFile()).absolutePath());
        QFile f(settingsFile());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("[General]\nlanguage=" + language.toUtf8() + "\n");
    }

    QString settingsText() const
    {
        QFile f(settingsFile());
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }

    // A program catalogue translating "Welcome" (context "ombrel"), built by lrelease.
    void addProgramCatalogue(const QString& tool, const QString& language, const QString& welcome)
    {
        const QString ts = m_dir.path() + QStringLiteral("/ombrel_%1.ts").arg(language);
        QFile f(ts);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QStringLiteral("<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<!DOCTYPE TS>\n"
                               "<TS version=\"2.1\" language=\"%1\"><context><name>ombrel</name><message>"
                               "<source>Welcome</source><translation>%2</translation></message></context></TS>\n")
                    .arg(language, welcome)
                    .toUtf8());
        f.close();
        const auto r = testsupport::runTool(tool, {QStringLiteral("-silent"), ts, QStringLiteral("-qm"),
                                                   resources() + QStringLiteral("/ombrel_%1.qm").arg(language)});
        ASSERT_EQ(r.exitCode, 0) << r.transcript();
    }

    ProbeRun run(const QStringList& args, const QString& locale)
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        for (const char* name : {"LANG", "LANGUAGE", "LC_MESSAGES", "LC_NUMERIC", "LC_CTYPE"})
            env.remove(QLatin1String(name));
        env.insert(QStringLiteral("LC_ALL"), locale);
        env.insert(QStringLiteral("HOME"), home());
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), home() + QStringLiteral("/.config"));
        env.insert(QStringLiteral("XDG_DATA_HOME"), home() + QStringLiteral("/.local/share"));
        env.insert(QStringLiteral("XDG_CACHE_HOME"), home() + QStringLiteral("/.cache"));
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        if (!m_dialogPictures.isEmpty())
            env.insert(QStringLiteral("OMBREL_PROBE_DIALOGS"), m_dialogPictures);
        QProcess p;
        p.setProcessEnvironment(env);
        p.start(program(), args);
        ProbeRun r;
        r.finished = p.waitForFinished(60000);
        r.exitCode = p.exitCode();
        r.err = QString::fromUtf8(p.readAllStandardError());
        for (const QString& line : QString::fromUtf8(p.readAllStandardOutput()).split(QLatin1Char('\n'))) {
            const int eq = line.indexOf(QLatin1Char('='));
            if (eq > 0)
                r.lines << qMakePair(line.left(eq), line.mid(eq + 1));
        }
        return r;
    }

    // The program's Resources as the build makes them: the style file and
    // pictures of app/Resources and the catalogues compiled from app/translations.
    void addShippedResources()
    {
        for (const QString& from : {QStringLiteral(OMBREL_APP_RESOURCES_DIR), QStringLiteral(OMBREL_CATALOGUE_DIR)}) {
            QDirIterator files(from, QDir::Files, QDirIterator::Subdirectories);
            while (files.hasNext()) {
                const QString file = files.next();
                const QString to = resources() + file.mid(from.size());
                ASSERT_TRUE(QDir().mkpath(QFileInfo(to).path()));
                ASSERT_TRUE(QFile::copy(file, to)) << to.toStdString();
            }
        }
    }

    QTemporaryDir m_dir;
    // Set: the probe opens the dialogs and puts their pictures here.
    QString m_dialogPictures;
};

// Qt's own German catalogue from the system's Qt translations.
bool haveQtGerman()
{
    return QFileInfo::exists(QLibraryInfo::location(QLibraryInfo::TranslationsPath) + QStringLiteral("/qtbase_de.qm"));
}

TEST_F(ApplicationProcess, GermanSystemWithAnEmptyStore)
{
    OMBREL_NEED_TOOL(lrelease, "lrelease", "qttools5-dev-tools");
    OMBREL_COMMA_LOCALE(german); // only to learn that the locale is installed
    if (!haveQtGerman()) {
        if (testsupport::checkersRequired())
            FAIL() << "Qt's German catalogue missing (Debian package qttranslations5-l10n)";
        GTEST_SKIP() << "Qt's German catalogue missing (Debian package qttranslations5-l10n)";
    }
    addProgramCatalogue(lrelease, QStringLiteral("de"), QStringLiteral("Willkommen"));
    addProgramCatalogue(lrelease, QStringLiteral("en"), QStringLiteral("Welcome (en)"));

    const ProbeRun r = run({QStringLiteral("-jobName"), QStringLiteral("../x"), QStringLiteral("-outputName"),
                            QStringLiteral("Cam A"), QStringLiteral("-chartImage"), QStringLiteral("/s/c 1.tif")},
                           QStringLiteral("de_DE.UTF-8"));
    ASSERT_TRUE(r.finished);
    ASSERT_EQ(r.value("done"), "") << r.err.toStdString();
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.value("names"), "Tessaro|tessaro.com|ombrel6|ombrel 6|6.4.3");

    EXPECT_EQ(r.value("language"), "de");
    EXPECT_TRUE(settingsText().contains(QStringLiteral("language=de\n"))) << settingsText().toStdString();
    EXPECT_TRUE(r.err.contains(QStringLiteral("main::actual locale: <de>"))) << r.err.toStdString();
    EXPECT_EQ(r.value("defaultLocale"), "de_DE");
    const QStringList files = r.translatorFiles();
    EXPECT_TRUE(files.contains(QStringLiteral("qtbase_de.qm"))) << files.join(' ').toStdString();
    EXPECT_EQ(files.last().toStdString(), "ombrel_de.qm");
    EXPECT_EQ(r.value("qtCancel"), "Abbrechen");
    EXPECT_EQ(r.value("programText"), "Willkommen");

    // German texts, C numbers: the C library's conversions included.
    EXPECT_EQ(r.value("printf"), "2.5");
    EXPECT_EQ(r.value("strtod"), "2.5");

    EXPECT_EQ(r.value("jobName"), "") << "a name with ../ is refused";
    EXPECT_TRUE(r.err.contains(QStringLiteral("-jobName <../x> refused"))) << r.err.toStdString();
    EXPECT_EQ(r.value("outputName"), "Cam A");
    EXPECT_EQ(r.value("chartImage"), "/s/c 1.tif");
}

TEST_F(ApplicationProcess, StoredLanguageChoosesTheCatalogues)
{
    OMBREL_NEED_TOOL(lrelease, "lrelease", "qttools5-dev-tools");
    addProgramCatalogue(lrelease, QStringLiteral("de"), QStringLiteral("Willkommen"));
    addProgramCatalogue(lrelease, QStringLiteral("en"), QStringLiteral("Welcome (en)"));
    // A Qt catalogue the program brings itself, for a language the system's Qt may lack.
    ASSERT_TRUE(QFile::copy(resources() + QStringLiteral("/ombrel_de.qm"), resources() + QStringLiteral("/qt_xx.qm")));

    struct Case {
        const char* name;
        const char* stored; // nullptr: nothing stored
        const char* locale;
        const char* language;
        const char* translators; // those of the program folder, in order
        bool systemQt;           // Qt's catalogues of the system loaded too
        const char* programText;
    };
    const Case cases[] = {
        {"English loads no Qt catalogue", "en", "de_DE.UTF-8", "en", "ombrel_en.qm", false, "Welcome (en)"},
        {"no program catalogue: English", "xx", "C", "xx", "qt_xx.qm ombrel_en.qm", false, "Welcome (en)"},
        {"stored language wins over the system's", "de", "C", "de", "ombrel_de.qm", haveQtGerman(), "Willkommen"},
        {"the C locale names no language", nullptr, "C", "en", "ombrel_en.qm", false, "Welcome (en)"},
        // The setting is pasted into file names: one that is no language code names no file.
        {"no language code", "../Resources/ombrel_de", "C", "../Resources/ombrel_de", "ombrel_en.qm", false,
         "Welcome (en)"},
    };
    const QString systemQt = QLibraryInfo::location(QLibraryInfo::TranslationsPath) + QLatin1Char('/');
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QFile::remove(settingsFile());
        if (c.stored)
            storeLanguage(QString::fromUtf8(c.stored));
        const ProbeRun r = run({}, QString::fromLatin1(c.locale));
        ASSERT_TRUE(r.finished);
        EXPECT_EQ(r.value("language"), c.language) << r.err.toStdString();
        QStringList own;
        bool anySystemQt = false;
        for (const QString& path : r.values(QStringLiteral("translator"))) {
            if (path.startsWith(systemQt))
                anySystemQt = true;
            else
                own << QFileInfo(path).fileName();
        }
        EXPECT_EQ(own.join(QLatin1Char(' ')).toStdString(), c.translators) << r.err.toStdString();
        EXPECT_EQ(anySystemQt, c.systemQt);
        EXPECT_EQ(r.value("programText"), c.programText);
    }
}

TEST_F(ApplicationProcess, ShippedCataloguesSpeakTheLanguageChosen)
{
    addShippedResources();
    // The German source texts of the update and proxy dialogs and the German
    // catalogue's words: none may show under English.
    const QRegularExpression german(QStringLiteral(
        "[äöüÄÖÜß]|\\b(Nach|Suche|suchen|Automatisch|Konfiguration|Adresse|Typ|Kennwort|Benutzername|Sprache|"
        "Deutsch|Englisch|Einstellungen|Dienst)\\b"));
    struct Case {
        const char* language;
        QStringList translators; // the program's, then the framework front's
        QStringList shown;       // "<dialog>|<text>"
    };
    const Case cases[] = {
        {"en",
         {QStringLiteral("ombrel_en.qm"), QStringLiteral("tSROFramework_en.qm")},
         {QStringLiteral("UpdateDialog|Check for Updates..."), QStringLiteral("UpdateDialog|Check for updates automatically"),
          QStringLiteral("UpdateDialog|The update service did not answer in time."),
          QStringLiteral("ProxyDialog|Proxy Server Configuration"), QStringLiteral("ProxyDialog|Address:"),
          QStringLiteral("ProxyDialog|Password:"), QStringLiteral("k4_PreferencesDialog|Language"),
          QStringLiteral("k4_PreferencesDialog|English"), QStringLiteral("k4_PreferencesDialog|German")}},
        {"de",
         {QStringLiteral("ombrel_de.qm"), QStringLiteral("tSROFramework_de.qm")},
         {QStringLiteral("UpdateDialog|Nach Updates suchen..."),
          QStringLiteral("UpdateDialog|Der Update-Dienst hat nicht rechtzeitig geantwortet."),
          QStringLiteral("ProxyDialog|Kennwort:"), QStringLiteral("ProxyDialog|Proxy-Server-Konfiguration"),
          QStringLiteral("UpdateDialog|Proxy-Server-Konfiguration"), QStringLiteral("k4_PreferencesDialog|Sprache"),
          QStringLiteral("k4_PreferencesDialog|Englisch"), QStringLiteral("k4_PreferencesDialog|Deutsch")}},
    };
    for (const Case& c : cases) {
        const QString language = QString::fromLatin1(c.language);
        SCOPED_TRACE(c.language);
        storeLanguage(language);
        m_dialogPictures = QStringLiteral(OMBREL_DIALOG_PICTURES_DIR "/") + language;
        const ProbeRun r = run({}, QStringLiteral("C"));
        ASSERT_TRUE(r.finished);
        ASSERT_EQ(r.value("done"), "") << r.err.toStdString();

        QStringList installed;
        for (const QString& path : r.values(QStringLiteral("translator")) + r.values(QStringLiteral("frameworkTranslator")))
            if (path.startsWith(resources()))
                installed << QFileInfo(path).fileName();
        EXPECT_EQ(installed, c.translators);

        const QStringList texts = r.values(QStringLiteral("dialogText"));
        for (const QString& text : c.shown)
            EXPECT_TRUE(texts.contains(text)) << text.toStdString() << " in\n" << texts.join('\n').toStdString();
        if (language == QLatin1String("en")) {
            for (const QString& text : texts)
                EXPECT_FALSE(german.match(text).hasMatch()) << text.toStdString();
        }
    }
}

TEST_F(ApplicationProcess, MenuActionsAreHandedOn)
{
    const ProbeRun r = run({}, QStringLiteral("C"));
    ASSERT_TRUE(r.finished);
    EXPECT_EQ(r.value("done"), "") << r.err.toStdString();
    EXPECT_TRUE(r.err.contains(QStringLiteral("menu action About: nothing to hand it to"))) << r.err.toStdString();
    EXPECT_EQ(r.values(QStringLiteral("action")).join(QLatin1Char('|')).toStdString(),
              "about 6.4.3|help|preferences|support 6.4.3|update forced");
    // Switching the intro off from its menu entry stores it and tells the pages, once.
    EXPECT_EQ(r.values(QStringLiteral("introMessage")).join(QLatin1Char('|')).toStdString(), "false");
    EXPECT_EQ(r.value("showIntro"), "false");
    EXPECT_EQ(r.value("showIntroAfterDirectCall"), "false");
    EXPECT_TRUE(settingsText().contains(QStringLiteral("showIntro=false"))) << settingsText().toStdString();
    // Quit ends the event loop.
    EXPECT_EQ(r.value("exec"), "0");
    EXPECT_EQ(r.exitCode, 0);
}

} // namespace
