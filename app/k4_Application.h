#pragma once
// The program's application object: it fixes the names and version under
// which the settings and the framework see the program, installs the
// translators of the user's language, hands the application menu's actions on,
// reads the command-line options and composes the program's standard folders.
//
// Folders, as this desktop maps the Windows ones (nothing here creates one):
//   common data   <GenericDataLocation>/Tessaro            (machine-wide program data)
//   jobs root     <common data>/Tessaro Jobs
//   product data  <jobs root>/Jobs ombrel 6
//   jobs          <product data>/Jobs
//   templates     <product data>/Templates, with Film Curves, Illuminants, Sets
//   resources     <program folder>/Resources             (translations, style file)
//   PDF manuals   <program folder>/PDF Manuals
//   desktop       the first desktop location, or ""
//   temporary     the first temporary location, or ""
// The names "Tessaro" and "ombrel" are fixed, whatever the framework front
// later renames the application to. All paths use "/" and have no trailing "/".

#include <QApplication>
#include <QString>
#include <QStringList>

#include <memory>

class k4_MenuActionsIF;

class k4_Application : public QApplication {
    Q_OBJECT
public:
    static constexpr const char* kOrganizationName = "Tessaro";
    static constexpr const char* kOrganizationDomain = "tessaro.com";
    static constexpr const char* kApplicationName = "ombrel6";
    static constexpr const char* kApplicationDisplayName = "ombrel 6";
    static constexpr const char* kApplicationVersion = "6.4.3";

    // Constructs the QApplication, sets the names and version, puts numbers
    // in the C locale for the rest of the process, and installs the
    // translators for the setting "language" (storing the system's language
    // there when it is empty).
    k4_Application(int& argc, char** argv);
    // Releases the settings store.
    ~k4_Application() override;

    // Where the menu actions go; the application owns it. Until one is set the
    // actions only write a debug line.
    void setMenuActions(std::unique_ptr<k4_MenuActionsIF> actions);

    // The translation files installed at start-up, in installation order.
    QStringList installedTranslations() const { return m_installedTranslations; }

    // --- Command line ------------------------------------------------------
    // The argument after "-chartImage", "-jobName" or "-outputName" in
    // QCoreApplication::arguments(); "" when the option is missing or last.
    // A job or output name becomes part of a file path, so one that is not a
    // plain file name ("../x", "a/b") is refused and reads as "".
    static QString getCmdLineChartImage();
    static QString getCmdLineJobName();
    static QString getCmdLineOutputName();
    // Index of the first argument equal to `option` (exact and case-sensitive;
    // the program path at index 0 counts too), or -1.
    static int indexOfCmdLineArg(const QString& option);

    // The same over a given argument list.
    static int indexOfCmdLineArg(const QStringList& arguments, const QString& option);
    static QString cmdLineValue(const QStringList& arguments, const QString& option);
    static QString cmdLineName(const QStringList& arguments, const QString& option);

    // --- Folders (see the table above) -------------------------------------
    static QString getCommonDataPath();
    static QString getJobsRootPath();
    static QString getProductDataPath();
    static QString getJobsPath();
    static QString getTemplatesPath();
    static QString getFilmCurvesPath();
    static QString getIlluminantsPath();
    static QString getSetsPath();
    static QString getResourcesPath();
    static QString getPDFManualsPath();
    static QString getDesktopPath();
    static QString getTempPath();

    // --- Language ----------------------------------------------------------
    // A language code as the translation files are named ("de", "pt_BR").
    static bool isLanguageCode(const QString& language);
    // The first two letters of the system locale's name; the C and POSIX
    // locales name no language and count as English.
    static QString systemLanguage();

    // The version "6.4.3" cut to its first `parts` parts ("6" for 1 or less,
    // "6.4" for 2).
    static QString getVersionString(int parts);
    // The copyright line the program writes into its profiles (ASCII).
    static QString getCopyrightText();

signals:
    void setShowIntroMessage(bool show);

public slots:
    void catchActionAbout();
    void catchActionHelp();
    void catchActionPreferences();
    void catchActionSupport();
    void catchActionUpdate();
    void catchActionQuit();
    // Stores the checked state of the sending QAction as "showIntro" and
    // emits setShowIntroMessage with it; from any other sender, nothing.
    void catchActionSwitchIntro();

private:
    void setupTranslators();
    bool loadTranslator(const QString& path, const char* what);
    bool menuActionsReady(const char* action) const;

    std::unique_ptr<k4_MenuActionsIF> m_menuActions;
    QStringList m_installedTranslations;
};
