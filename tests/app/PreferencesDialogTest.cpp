// The preferences dialog: its form, the limit fields per quality-control
// method, limits stored as they are typed, combo choices stored only when they
// change, the languages offered, and the language notice on OK only.
#include "app/k4_PreferencesDialog.h"

#include "FrontTestSupport.h"
#include "app/k4_PreferencesListenerIF.h"
#include "app/k4_Settings.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <gtest/gtest.h>

#include <memory>

namespace {

using fronttest::ProcessStateGuard;
using fronttest::ProgramFolder;
using fronttest::RecordingDesktop;

const QString kChroma = QStringLiteral("∆Chroma in Neutral Patches: red starting from");
const QString kAb = QStringLiteral("∆ab in Neutral Patches: red starting from");

const char* const kLimitEdits[] = {"ledMaxDeltaEThresh", "ledNeutralDeltaEThresh", "ledNeutralLightThresh",
                                   "ledNeutralChromaThresh", "ledOverallDeltaEThresh"};

struct CountingListener : k4_PreferencesListenerIF {
    int limits = 0;
    int pickerValues = 0;
    void catchDeltaEThresholdsChanged() override { ++limits; }
    void catchPickerValuesChanged() override { ++pickerValues; }
};

class PreferencesDialog : public ::testing::Test {
protected:
    std::unique_ptr<k4_PreferencesDialog> open()
    {
        return std::make_unique<k4_PreferencesDialog>(desktop, folder.resources(), &listener);
    }
    template <typename W>
    static W* child(const QWidget& dialog, const char* name)
    {
        W* w = dialog.findChild<W*>(QLatin1String(name));
        EXPECT_NE(w, nullptr) << name;
        return w;
    }
    static bool stored(const char* key)
    {
        return QSettings(ProcessStateGuard::settingsFile(), QSettings::IniFormat).contains(QLatin1String(key));
    }
    // What the user's typing does: one key event per character.
    static void type(QLineEdit* edit, const QString& text)
    {
        for (const QChar c : text) {
            QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
            QCoreApplication::sendEvent(edit, &press);
        }
    }

    ProcessStateGuard guard;
    ProgramFolder folder;
    RecordingDesktop desktop;
    CountingListener listener;
};

TEST_F(PreferencesDialog, FormAsLaidOut)
{
    const auto dialog = open();
    EXPECT_EQ(dialog->objectName(), QStringLiteral("k4_PreferencesDialog"));
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Preferences Dialog"));
    EXPECT_EQ(dialog->size(), QSize(460, 386));

    // Labels in column 1 and fields in column 2, row by row.
    struct Row {
        const char* label;
        const char* text;
        const char* field;
    };
    const Row rows[] = {
        {"lblMaxDeltaEThresh", "∆E in Color Patches: red starting from", "ledMaxDeltaEThresh"},
        {"lblNeutralDeltaEThresh", "∆E in Neutral Patches: red starting from", "ledNeutralDeltaEThresh"},
        {"lblNeutralLightThresh", "∆Lightness in Neutral Patches: red starting from", "ledNeutralLightThresh"},
        {"lblNeutralChromaThresh", "∆Chroma in Neutral Patches: red starting from", "ledNeutralChromaThresh"},
        {"lblOverallDeltaEThresh", "Overall ∆E Average: red starting from", "ledOverallDeltaEThresh"},
        {"lblQCMethod", "Quality Control Method", "cbbQCMethod"},
        {nullptr, nullptr, "cbbQCMethod1"},
        {"ledPickerRadius", "Picker Area", "cbbPickerRadius"},
        {"lblPickerValues", "Picker Values", "cbbPickerValues"},
        {"lblICCversion", "ICC Version", "cbbICCversion"},
        {"lblLanguage", "Language", "cbbLanguage"},
    };
    const auto* grid = dialog->findChild<QGridLayout*>(QStringLiteral("gridLayout"));
    ASSERT_NE(grid, nullptr);
    const auto cellOf = [grid](QWidget* w) {
        int row = -1, column = -1, rowSpan = 0, columnSpan = 0;
        grid->getItemPosition(grid->indexOf(w), &row, &column, &rowSpan, &columnSpan);
        return std::make_pair(row, column);
    };
    for (int r = 0; r < int(std::size(rows)); ++r) {
        SCOPED_TRACE(rows[r].field);
        if (rows[r].label) {
            auto* label = child<QLabel>(*dialog, rows[r].label);
            ASSERT_NE(label, nullptr);
            EXPECT_EQ(label->text(), QString::fromUtf8(rows[r].text));
            EXPECT_EQ(cellOf(label), std::make_pair(r, 1));
        }
        auto* field = child<QWidget>(*dialog, rows[r].field);
        ASSERT_NE(field, nullptr);
        EXPECT_EQ(cellOf(field), std::make_pair(r, 2));
    }
    EXPECT_TRUE(child<QLabel>(*dialog, "cbbQCMethod1")->text().isEmpty());
    auto* buttons = child<QDialogButtonBox>(*dialog, "buttonBox");
    EXPECT_EQ(cellOf(buttons), std::make_pair(12, 2));
    EXPECT_EQ(buttons->standardButtons(), QDialogButtonBox::Ok);

    // The combos' entries and their data.
    const auto entries = [&](const char* name) {
        QStringList all;
        auto* combo = child<QComboBox>(*dialog, name);
        for (int i = 0; combo && i < combo->count(); ++i)
            all << combo->itemText(i) + QLatin1String("=") + combo->itemData(i).toString();
        return all.join(QLatin1Char('|'));
    };
    EXPECT_EQ(entries("cbbQCMethod"),
              QStringLiteral("Metamorfoze V2 Extra Light=0|Metamorfoze V2 Light=1|Metamorfoze V2 Full=2|"
                             "ISO/TS 19264 Level A=3|ISO/TS 19264 Level B=4|ISO/TS 19264 Level C=5|"
                             "Metamorfoze Extra Light=6|Metamorfoze Light=7|Metamorfoze Full=8|FADGI=9|Custom=10"));
    EXPECT_EQ(entries("cbbPickerRadius"), QStringLiteral("1 x 1=0|3 x 3=1|5 x 5=2"));
    EXPECT_EQ(entries("cbbPickerValues"),
              QStringLiteral("Raw WB - Shading corrected=0|Raw WB=1|Raw - Shading corrected=2|Raw=3"));
    EXPECT_EQ(entries("cbbICCversion"), QStringLiteral("2.0=0|4.4=1"));
}

// The method in force decides which limits can be edited; the edits show the
// limits in force with one decimal.
TEST_F(PreferencesDialog, LimitFieldsFollowTheMethod)
{
    struct Case {
        int method;
        bool editsEnabled;
        bool neutralDeltaELabelEnabled;
        QString chromaLabel;
        QStringList texts; // max, neutral delta-E, lightness, chroma, overall
    };
    const Case cases[] = {
        {3, false, false, kChroma, {"10.0", "2.8", "2.0", "2.0", "4.0"}},
        {7, false, true, kAb, {"18.0", "2.8", "2.0", "3.0", "5.0"}},
        {10, true, true, kChroma, {"6.5", "1.3", "2.0", "0.8", "3.0"}},
    };
    folder.write(QStringLiteral("Resources/ombrel_en.qm"), "catalogue");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.method);
        ProcessStateGuard::clearSettings();
        k4_Settings* settings = k4_Settings::instance();
        settings->setQCMethod(c.method);
        if (c.method == 10) {
            settings->setMaxDeltaEThreshold(6.5);
            settings->setNeutralDeltaEThreshold(1.26);
            settings->setNeutralChromaThreshold(0.76);
        }
        const auto dialog = open();
        auto* method = child<QComboBox>(*dialog, "cbbQCMethod");
        EXPECT_FALSE(method->isEnabled());
        EXPECT_EQ(method->currentData().toInt(), c.method);
        QStringList texts;
        for (const char* name : kLimitEdits) {
            auto* edit = child<QLineEdit>(*dialog, name);
            EXPECT_EQ(edit->isEnabled(), c.editsEnabled) << name;
            texts << edit->text();
        }
        EXPECT_EQ(texts, c.texts);
        EXPECT_EQ(child<QLabel>(*dialog, "lblNeutralDeltaEThresh")->isEnabled(), c.neutralDeltaELabelEnabled);
        EXPECT_EQ(child<QLabel>(*dialog, "lblNeutralChromaThresh")->text(), c.chromaLabel);

        const QImage shot = fronttest::grabPanel(*dialog, QStringLiteral("preferences-method-%1").arg(c.method));
        EXPECT_EQ(shot.size(), dialog->size());
        EXPECT_GT(fronttest::colourCount(shot), 10);
    }
}

TEST_F(PreferencesDialog, TypedLimitsAreStoredAtOnce)
{
    k4_Settings* settings = k4_Settings::instance();
    settings->setQCMethod(10);
    settings->setMaxDeltaEThreshold(4.0);
    const auto dialog = open();
    int edited = 0;
    QObject::connect(dialog.get(), &k4_PreferencesDialog::maxDeltaEThresholdEdited, [&] { ++edited; });
    auto* edit = child<QLineEdit>(*dialog, "ledMaxDeltaEThresh");

    edit->clear(); // the user selected the text; clearing alone emits nothing
    type(edit, QStringLiteral("6.5")); // "6", "6.", "6.5": each keystroke is stored and told
    EXPECT_EQ(edit->text(), QStringLiteral("6.5"));
    EXPECT_DOUBLE_EQ(settings->getMaxDeltaEThreshold(), 6.5);
    EXPECT_EQ(edited, 3);
    EXPECT_EQ(listener.limits, 3);

    // What is no limit puts back the limit in force and tells nobody.
    for (const char* text : {"0", "-1", "x", "", "inf", "nan", "6,5"}) {
        SCOPED_TRACE(text);
        dialog->catchEditedMaxDeltaEThreshold(QString::fromLatin1(text));
        EXPECT_EQ(edit->text(), QStringLiteral("6.5"));
        EXPECT_DOUBLE_EQ(settings->getMaxDeltaEThreshold(), 6.5);
    }
    EXPECT_EQ(edited, 3);
    EXPECT_EQ(listener.limits, 3);

    // Each edit stores its own limit.
    struct Edit {
        void (k4_PreferencesDialog::*slot)(const QString&);
        double (k4_Settings::*getter)() const;
    };
    const Edit edits[] = {
        {&k4_PreferencesDialog::catchEditedNeutralDeltaEThreshold, &k4_Settings::getNeutralDeltaEThreshold},
        {&k4_PreferencesDialog::catchEditedNeutralLightThreshold, &k4_Settings::getNeutralLightThreshold},
        {&k4_PreferencesDialog::catchEditedNeutralChromaThreshold, &k4_Settings::getNeutralChromaThreshold},
        {&k4_PreferencesDialog::catchEditedOverallDeltaEThreshold, &k4_Settings::getOverallDeltaEThreshold},
    };
    double value = 1.5;
    for (const Edit& e : edits) {
        ((*dialog).*e.slot)(QString::number(value));
        EXPECT_DOUBLE_EQ((settings->*e.getter)(), value);
        value += 1.0;
    }
    EXPECT_EQ(listener.limits, 7);
    // Nothing waits for OK, and closing undoes nothing.
    dialog->reject();
    EXPECT_DOUBLE_EQ(settings->getOverallDeltaEThreshold(), 4.5);
}

// A choice is stored, and the picker values told, only when it changes the
// setting; the quality-control method also brings its limits.
TEST_F(PreferencesDialog, ChoicesAreStoredWhenTheyChangeTheSetting)
{
    k4_Settings* settings = k4_Settings::instance();
    const auto dialog = open();
    int methodEdited = 0, pickerEdited = 0;
    QObject::connect(dialog.get(), &k4_PreferencesDialog::QCMethodEdited, [&] { ++methodEdited; });
    QObject::connect(dialog.get(), &k4_PreferencesDialog::pickerValuesEdited, [&] { ++pickerEdited; });

    // The defaults are selected and choosing them writes nothing.
    dialog->catchActivatedPickerValues(0);
    dialog->catchActivatedPickerRadius(2);
    dialog->catchActivatedICCVersion(1);
    EXPECT_FALSE(stored("pickerValues"));
    EXPECT_FALSE(stored("pickerRadius"));
    EXPECT_FALSE(stored("ICCVersion"));
    EXPECT_EQ(pickerEdited, 0);

    dialog->catchActivatedPickerValues(3);
    dialog->catchActivatedPickerRadius(0);
    dialog->catchActivatedICCVersion(0);
    EXPECT_EQ(settings->getPickerValues(), 3);
    EXPECT_EQ(settings->getPickerRadius(), 0);
    EXPECT_EQ(settings->getICCVersion(), 0);
    EXPECT_EQ(pickerEdited, 1);
    EXPECT_EQ(listener.pickerValues, 1);

    // Indexes outside the combo are ignored.
    for (int index : {-1, 4, 99})
        dialog->catchActivatedPickerValues(index);
    dialog->catchActivatedICCVersion(2);
    EXPECT_EQ(settings->getPickerValues(), 3);
    EXPECT_EQ(settings->getICCVersion(), 0);
    EXPECT_EQ(pickerEdited, 1);

    // The method combo is shown disabled; called directly, the slot stores
    // the method and puts its limits in force.
    dialog->catchActivatedQCMethod(3);
    EXPECT_EQ(settings->getQCMethod(), 3);
    EXPECT_EQ(settings->getCurrentQCMethod(), 3);
    EXPECT_DOUBLE_EQ(settings->getMaxDeltaEThreshold(), 10.0);
    dialog->catchActivatedQCMethod(3);
    EXPECT_EQ(methodEdited, 1);
    EXPECT_EQ(listener.limits, 0);
}

TEST_F(PreferencesDialog, StoredValuesWithoutAnEntrySelectTheDefault)
{
    QSettings file(ProcessStateGuard::settingsFile(), QSettings::IniFormat);
    file.setValue(QStringLiteral("ICCVersion"), 7);
    file.setValue(QStringLiteral("pickerRadius"), -1);
    file.setValue(QStringLiteral("pickerValues"), QStringLiteral("two"));
    file.setValue(QStringLiteral("QCMethod"), 42);
    file.sync();
    const auto dialog = open();
    EXPECT_EQ(child<QComboBox>(*dialog, "cbbICCversion")->currentText(), QStringLiteral("4.4"));
    EXPECT_EQ(child<QComboBox>(*dialog, "cbbPickerRadius")->currentText(), QStringLiteral("5 x 5"));
    EXPECT_EQ(child<QComboBox>(*dialog, "cbbPickerValues")->currentText(), QStringLiteral("Raw WB - Shading corrected"));
    // The unknown method shows the current one (method 0 until a method is set).
    EXPECT_EQ(child<QComboBox>(*dialog, "cbbQCMethod")->currentData().toInt(), 0);
}

// One entry per program catalogue whose language the dialog can name.
TEST_F(PreferencesDialog, LanguagesAreTheCataloguesPresent)
{
    for (const char* file : {"ombrel_fr.qm", "ombrel_de.qm", "ombrel_en.qm", "ombrel_xx.qm", "ombrel_de_CH.qm",
                             "ombrel_ru.ts", "qt_ja.qm"})
        folder.write(QStringLiteral("Resources/") + QLatin1String(file), "catalogue");
    QDir().mkpath(folder.resources() + QStringLiteral("/ombrel_it.qm")); // a folder, not a catalogue

    struct Case {
        const char* storedLanguage;
        const char* selected;
    };
    const Case cases[] = {{"fr", "french"}, {"ja", "english"}, {"", "english"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.storedLanguage);
        k4_Settings::instance()->setLanguage(QLatin1String(c.storedLanguage));
        const auto dialog = open();
        auto* combo = child<QComboBox>(*dialog, "cbbLanguage");
        QStringList entries;
        for (int i = 0; i < combo->count(); ++i)
            entries << combo->itemText(i) + QLatin1Char('=') + combo->itemData(i).toString();
        EXPECT_EQ(entries, QStringList({"german=de", "english=en", "french=fr"}));
        EXPECT_EQ(combo->currentText(), QLatin1String(c.selected));
    }
}

TEST_F(PreferencesDialog, LanguageNoticeOnlyWhenClosedWithOK)
{
    for (const char* file : {"ombrel_de.qm", "ombrel_en.qm", "ombrel_ja.qm"})
        folder.write(QStringLiteral("Resources/") + QLatin1String(file), "catalogue");
    k4_Settings* settings = k4_Settings::instance();
    settings->setLanguage(QStringLiteral("en"));

    {
        const auto dialog = open();
        dialog->catchActivatedLanguage(child<QComboBox>(*dialog, "cbbLanguage")->findData(QStringLiteral("de")));
        EXPECT_EQ(settings->getLanguage(), QStringLiteral("de"));
        child<QDialogButtonBox>(*dialog, "buttonBox")->button(QDialogButtonBox::Ok)->click();
        EXPECT_EQ(dialog->result(), QDialog::Accepted);
        ASSERT_EQ(desktop.informations.size(), 1);
        EXPECT_EQ(desktop.informations[0].parent, dialog.get());
        EXPECT_EQ(desktop.informations[0].title, QStringLiteral("ombrel"));
        EXPECT_EQ(desktop.informations[0].text,
                  QStringLiteral("GERMAN: Die Spracheinstellungen werden beim nächsten Programmstart übernommen."));
    }
    {
        // The window's close button: the choice stays stored, no notice.
        const auto dialog = open();
        dialog->catchActivatedLanguage(child<QComboBox>(*dialog, "cbbLanguage")->findData(QStringLiteral("ja")));
        dialog->reject();
        EXPECT_EQ(settings->getLanguage(), QStringLiteral("ja"));
        EXPECT_EQ(desktop.informations.size(), 1);
    }
    {
        // OK without a change of language: no notice.
        const auto dialog = open();
        dialog->accept();
        EXPECT_EQ(desktop.informations.size(), 1);
    }
    const std::pair<const char*, const char*> notices[] = {
        {"ja", "JAPANESE: The changed language will take effect after the next start of the program."},
        {"zh", "CHINESE: The changed language will take effect after the next start of the program."},
        {"en", "ENGLISH: The changed language will take effect after the next start of the program."},
        {"pt", "ENGLISH: The changed language will take effect after the next start of the program."},
    };
    for (const auto& [code, text] : notices)
        EXPECT_EQ(k4_PreferencesDialog::languageNotice(QLatin1String(code)), QLatin1String(text)) << code;
}

} // namespace
