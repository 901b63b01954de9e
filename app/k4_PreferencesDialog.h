#pragma once
// The preferences dialog: the quality-control limits and method, the colour
// picker's area and values, the ICC version of new profiles and the language.
// Every change is stored in the settings store the moment it is made; closing
// the dialog undoes nothing and only decides whether the notice about the new
// language is shown (with OK).
//
// The limits are editable only under the Custom method; the method itself is
// shown but not chosen here. Numbers are read and shown in the C form
// whatever the user's language ("6.5").

#include <QDialog>
#include <QString>

#include <memory>

class DesktopServicesIF;
class k4_PreferencesListenerIF;
class QComboBox;
class QLabel;
class QLineEdit;

class k4_PreferencesDialog : public QDialog {
    Q_OBJECT
public:
    // Builds and fills the form from the settings store. The language entries
    // are the program catalogues "ombrel_<code>.qm" of `resourcesPath`.
    // `desktop` shows the language notice; `listener` (may be null) hears
    // the changes of limits and picker values. Both must outlive the dialog.
    k4_PreferencesDialog(DesktopServicesIF& desktop, const QString& resourcesPath,
                         k4_PreferencesListenerIF* listener, QWidget* parent = nullptr,
                         Qt::WindowFlags flags = Qt::WindowFlags());
    ~k4_PreferencesDialog() override;

    // The notice shown after a change of language, in the new language's words.
    static QString languageNotice(const QString& language);

signals:
    void maxDeltaEThresholdEdited();
    void neutralDeltaEThresholdEdited();
    void neutralLightThresholdEdited();
    void neutralChromaThresholdEdited();
    void overallDeltaEThresholdEdited();
    void QCMethodEdited();
    void pickerValuesEdited();

public slots:
    // Shows the language notice when the language changed, then closes.
    void accept() override;

    void catchEditedMaxDeltaEThreshold(const QString& text);
    void catchEditedNeutralDeltaEThreshold(const QString& text);
    void catchEditedNeutralLightThreshold(const QString& text);
    void catchEditedNeutralChromaThreshold(const QString& text);
    void catchEditedOverallDeltaEThreshold(const QString& text);

    void catchActivatedLanguage(int index);
    void catchActivatedQCMethod(int index);
    void catchActivatedPickerRadius(int index);
    void catchActivatedPickerValues(int index);
    void catchActivatedICCVersion(int index);

private:
    struct Form;

    void fillThresholdEdits();
    void fillLanguages(const QString& resourcesPath);
    void selectQCMethod();
    void setUpLimitFields(int methodIndex);
    // Stores a limit typed into `edit` when it is a number above 0 and tells
    // so; otherwise puts back the limit in force.
    template <typename Setter, typename Getter, typename Signal>
    void editLimit(QLineEdit* edit, const QString& text, Setter set, Getter get, Signal edited);
    // The entry's data as a number that is not negative, or -1.
    static int chosenCode(const QComboBox* combo, int index);

    DesktopServicesIF& m_desktop;
    std::unique_ptr<Form> m_form;
    QString m_languageAtStart;
};
