#include "app/k4_PreferencesDialog.h"

#include "app/DesktopServicesIF.h"
#include "app/k4_PreferencesListenerIF.h"
#include "app/k4_Settings.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSpacerItem>

#include <cmath>

// The form: one grid, labels in column 1 and fields in column 2.
struct k4_PreferencesDialog::Form {
    Q_DECLARE_TR_FUNCTIONS(k4_PreferencesDialog)

public:
    QGridLayout* gridLayout = nullptr;
    QLabel* lblMaxDeltaEThresh = nullptr;
    QLineEdit* ledMaxDeltaEThresh = nullptr;
    QLabel* lblNeutralDeltaEThresh = nullptr;
    QLineEdit* ledNeutralDeltaEThresh = nullptr;
    QLabel* lblNeutralLightThresh = nullptr;
    QLineEdit* ledNeutralLightThresh = nullptr;
    QLabel* lblNeutralChromaThresh = nullptr;
    QLineEdit* ledNeutralChromaThresh = nullptr;
    QLabel* lblOverallDeltaEThresh = nullptr;
    QLineEdit* ledOverallDeltaEThresh = nullptr;
    QLabel* lblQCMethod = nullptr;
    QComboBox* cbbQCMethod = nullptr;
    QLabel* cbbQCMethod1 = nullptr;
    QLabel* ledPickerRadius = nullptr; // the picker area's label
    QComboBox* cbbPickerRadius = nullptr;
    QLabel* lblPickerValues = nullptr;
    QComboBox* cbbPickerValues = nullptr;
    QLabel* lblICCversion = nullptr;
    QComboBox* cbbICCversion = nullptr;
    QLabel* lblLanguage = nullptr;
    QComboBox* cbbLanguage = nullptr;
    QDialogButtonBox* buttonBox = nullptr;

    void setupUi(QDialog* dialog)
    {
        dialog->setObjectName(QStringLiteral("k4_PreferencesDialog"));
        dialog->resize(460, 386);
        gridLayout = new QGridLayout(dialog);
        gridLayout->setObjectName(QStringLiteral("gridLayout"));

        int row = 0;
        lblMaxDeltaEThresh = label(dialog, "lblMaxDeltaEThresh", row);
        ledMaxDeltaEThresh = field<QLineEdit>(dialog, "ledMaxDeltaEThresh", row++);
        lblNeutralDeltaEThresh = label(dialog, "lblNeutralDeltaEThresh", row);
        ledNeutralDeltaEThresh = field<QLineEdit>(dialog, "ledNeutralDeltaEThresh", row++);
        lblNeutralLightThresh = label(dialog, "lblNeutralLightThresh", row);
        ledNeutralLightThresh = field<QLineEdit>(dialog, "ledNeutralLightThresh", row++);
        lblNeutralChromaThresh = label(dialog, "lblNeutralChromaThresh", row);
        ledNeutralChromaThresh = field<QLineEdit>(dialog, "ledNeutralChromaThresh", row++);
        lblOverallDeltaEThresh = label(dialog, "lblOverallDeltaEThresh", row);
        ledOverallDeltaEThresh = field<QLineEdit>(dialog, "ledOverallDeltaEThresh", row++);
        lblQCMethod = label(dialog, "lblQCMethod", row);
        cbbQCMethod = field<QComboBox>(dialog, "cbbQCMethod", row++);
        cbbQCMethod1 = field<QLabel>(dialog, "cbbQCMethod1", row++);
        ledPickerRadius = label(dialog, "ledPickerRadius", row);
        cbbPickerRadius = field<QComboBox>(dialog, "cbbPickerRadius", row++);
        lblPickerValues = label(dialog, "lblPickerValues", row);
        cbbPickerValues = field<QComboBox>(dialog, "cbbPickerValues", row++);
        lblICCversion = label(dialog, "lblICCversion", row);
        cbbICCversion = field<QComboBox>(dialog, "cbbICCversion", row++);
        lblLanguage = label(dialog, "lblLanguage", row);
        cbbLanguage = field<QComboBox>(dialog, "cbbLanguage", row++);
        gridLayout->addItem(new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding), row++, 1);
        buttonBox = field<QDialogButtonBox>(dialog, "buttonBox", row);
        buttonBox->setOrientation(Qt::Horizontal);
        buttonBox->setStandardButtons(QDialogButtonBox::Ok);

        retranslateUi(dialog);
    }

    void retranslateUi(QDialog* dialog)
    {
        dialog->setWindowTitle(tr("Preferences Dialog"));
        lblMaxDeltaEThresh->setText(tr("∆E in Color Patches: red starting from"));
        lblNeutralDeltaEThresh->setText(tr("∆E in Neutral Patches: red starting from"));
        lblNeutralLightThresh->setText(tr("∆Lightness in Neutral Patches: red starting from"));
        lblNeutralChromaThresh->setText(tr("∆Chroma in Neutral Patches: red starting from"));
        lblOverallDeltaEThresh->setText(tr("Overall ∆E Average: red starting from"));
        lblQCMethod->setText(tr("Quality Control Method"));
        ledPickerRadius->setText(tr("Picker Area"));
        lblPickerValues->setText(tr("Picker Values"));
        lblICCversion->setText(tr("ICC Version"));
        lblLanguage->setText(tr("Language"));
    }

private:
    QLabel* label(QDialog* dialog, const char* name, int row)
    {
        auto* l = new QLabel(dialog);
        l->setObjectName(QLatin1String(name));
        gridLayout->addWidget(l, row, 1);
        return l;
    }

    template <typename Widget>
    Widget* field(QDialog* dialog, const char* name, int row)
    {
        auto* w = new Widget(dialog);
        w->setObjectName(QLatin1String(name));
        gridLayout->addWidget(w, row, 2);
        return w;
    }
};

namespace {

QString oneDecimal(double value)
{
    return QString::number(value, 'f', 1);
}

// Selects the entry holding `stored`, else the one holding `fallback`; the
// selection stays as it was when neither is there. Returns which matched.
enum class Match { Stored, Fallback, None };
Match selectEntry(QComboBox* combo, const QVariant& stored, const QVariant& fallback)
{
    int index = combo->findData(stored);
    if (index >= 0) {
        combo->setCurrentIndex(index);
        return Match::Stored;
    }
    index = combo->findData(fallback);
    if (index >= 0) {
        combo->setCurrentIndex(index);
        return Match::Fallback;
    }
    return Match::None;
}

} // namespace

k4_PreferencesDialog::k4_PreferencesDialog(DesktopServicesIF& desktop, const QString& resourcesPath,
                                           k4_PreferencesListenerIF* listener, QWidget* parent,
                                           Qt::WindowFlags flags)
    : QDialog(parent, flags)
    , m_desktop(desktop)
    , m_form(std::make_unique<Form>())
{
    Form& f = *m_form;
    f.setupUi(this);
    k4_Settings* settings = k4_Settings::instance();
    m_languageAtStart = settings->getLanguage();

    connect(f.buttonBox, &QDialogButtonBox::accepted, this, &k4_PreferencesDialog::accept);
    connect(f.buttonBox, &QDialogButtonBox::rejected, this, &k4_PreferencesDialog::reject);
    connect(f.ledMaxDeltaEThresh, &QLineEdit::textEdited, this, &k4_PreferencesDialog::catchEditedMaxDeltaEThreshold);
    connect(f.ledNeutralDeltaEThresh, &QLineEdit::textEdited, this,
            &k4_PreferencesDialog::catchEditedNeutralDeltaEThreshold);
    connect(f.ledNeutralLightThresh, &QLineEdit::textEdited, this,
            &k4_PreferencesDialog::catchEditedNeutralLightThreshold);
    connect(f.ledNeutralChromaThresh, &QLineEdit::textEdited, this,
            &k4_PreferencesDialog::catchEditedNeutralChromaThreshold);
    connect(f.ledOverallDeltaEThresh, &QLineEdit::textEdited, this,
            &k4_PreferencesDialog::catchEditedOverallDeltaEThreshold);
    const auto activated = QOverload<int>::of(&QComboBox::activated);
    connect(f.cbbLanguage, activated, this, &k4_PreferencesDialog::catchActivatedLanguage);
    connect(f.cbbQCMethod, activated, this, &k4_PreferencesDialog::catchActivatedQCMethod);
    connect(f.cbbPickerRadius, activated, this, &k4_PreferencesDialog::catchActivatedPickerRadius);
    connect(f.cbbPickerValues, activated, this, &k4_PreferencesDialog::catchActivatedPickerValues);
    connect(f.cbbICCversion, activated, this, &k4_PreferencesDialog::catchActivatedICCVersion);

    fillThresholdEdits();

    fillLanguages(resourcesPath);
    selectEntry(f.cbbLanguage, m_languageAtStart, QStringLiteral("en"));
    const char* const methods[] = {QT_TR_NOOP("Metamorfoze V2 Extra Light"), QT_TR_NOOP("Metamorfoze V2 Light"),
                                   QT_TR_NOOP("Metamorfoze V2 Full"),        QT_TR_NOOP("ISO/TS 19264 Level A"),
                                   QT_TR_NOOP("ISO/TS 19264 Level B"),       QT_TR_NOOP("ISO/TS 19264 Level C"),
                                   QT_TR_NOOP("Metamorfoze Extra Light"),    QT_TR_NOOP("Metamorfoze Light"),
                                   QT_TR_NOOP("Metamorfoze Full"),           QT_TR_NOOP("FADGI"),
                                   QT_TR_NOOP("Custom")};
    for (int code = 0; code <= qcCustom; ++code)
        f.cbbQCMethod->addItem(tr(methods[code]), code);
    selectQCMethod();
    f.cbbQCMethod->setEnabled(false);

    f.cbbPickerRadius->addItem(tr("1 x 1"), 0);
    f.cbbPickerRadius->addItem(tr("3 x 3"), 1);
    f.cbbPickerRadius->addItem(tr("5 x 5"), 2);
    selectEntry(f.cbbPickerRadius, settings->getPickerRadius(), 2);
    f.cbbPickerValues->addItem(tr("Raw WB - Shading corrected"), 0);
    f.cbbPickerValues->addItem(tr("Raw WB"), 1);
    f.cbbPickerValues->addItem(tr("Raw - Shading corrected"), 2);
    f.cbbPickerValues->addItem(tr("Raw"), 3);
    selectEntry(f.cbbPickerValues, settings->getPickerValues(), 0);
    f.cbbICCversion->addItem(tr("2.0"), 0);
    f.cbbICCversion->addItem(tr("4.4"), 1);
    selectEntry(f.cbbICCversion, settings->getICCVersion(), 1);

    if (listener) {
        const auto limits = [listener] { listener->catchDeltaEThresholdsChanged(); };
        connect(this, &k4_PreferencesDialog::maxDeltaEThresholdEdited, this, limits);
        connect(this, &k4_PreferencesDialog::neutralDeltaEThresholdEdited, this, limits);
        connect(this, &k4_PreferencesDialog::neutralLightThresholdEdited, this, limits);
        connect(this, &k4_PreferencesDialog::neutralChromaThresholdEdited, this, limits);
        connect(this, &k4_PreferencesDialog::overallDeltaEThresholdEdited, this, limits);
        connect(this, &k4_PreferencesDialog::pickerValuesEdited, this,
                [listener] { listener->catchPickerValuesChanged(); });
    }
}

k4_PreferencesDialog::~k4_PreferencesDialog() = default;

void k4_PreferencesDialog::fillThresholdEdits()
{
    const k4_Settings* settings = k4_Settings::instance();
    m_form->ledMaxDeltaEThresh->setText(oneDecimal(settings->getMaxDeltaEThreshold()));
    m_form->ledNeutralDeltaEThresh->setText(oneDecimal(settings->getNeutralDeltaEThreshold()));
    m_form->ledNeutralLightThresh->setText(oneDecimal(settings->getNeutralLightThreshold()));
    m_form->ledNeutralChromaThresh->setText(oneDecimal(settings->getNeutralChromaThreshold()));
    m_form->ledOverallDeltaEThresh->setText(oneDecimal(settings->getOverallDeltaEThreshold()));
}

// One entry per program catalogue in the resources folder whose language the
// dialog can name; one entry per language however many files it has.
void k4_PreferencesDialog::fillLanguages(const QString& resourcesPath)
{
    const std::pair<const char*, const char*> names[] = {
        {"en", QT_TRANSLATE_NOOP("k4_PreferencesDialog", "english")},
        {"de", QT_TRANSLATE_NOOP("k4_PreferencesDialog", "german")},
        {"fr", QT_TRANSLATE_NOOP("k4_PreferencesDialog", "french")},
        {"it", QT_TRANSLATE_NOOP("k4_PreferencesDialog", "italian")},
        {"es", QT_TRANSLATE_NOOP("k4_PreferencesDialog", "spanish")},
        {"ja", QT_TRANSLATE_NOOP("k4_PreferencesDialog", "japanese")},
        {"ru", QT_TRANSLATE_NOOP("k4_PreferencesDialog", "russian")},
        {"zh", QT_TRANSLATE_NOOP("k4_PreferencesDialog", "chinese")},
    };
    const QString marker = QStringLiteral("ombrel_");
    const QStringList files =
        resourcesPath.isEmpty()
            ? QStringList()
            : QDir(resourcesPath).entryList({QStringLiteral("ombrel_*.qm")}, QDir::Files, QDir::Name);
    for (const QString& file : files) {
        const int at = file.indexOf(marker);
        if (at < 0)
            continue;
        const QString code = file.mid(at + marker.size(), 2);
        if (m_form->cbbLanguage->findData(code) >= 0)
            continue;
        for (const auto& [known, name] : names)
            if (code == QLatin1String(known))
                m_form->cbbLanguage->addItem(tr(name), code);
    }
}

void k4_PreferencesDialog::selectQCMethod()
{
    const k4_Settings* settings = k4_Settings::instance();
    // Only the stored method sets up the limit fields; the current method
    // standing in for an unknown stored code is merely shown.
    if (selectEntry(m_form->cbbQCMethod, settings->getQCMethod(), settings->getCurrentQCMethod()) == Match::Stored)
        setUpLimitFields(m_form->cbbQCMethod->currentIndex());
}

void k4_PreferencesDialog::setUpLimitFields(int methodIndex)
{
    Form& f = *m_form;
    const bool custom = methodIndex == qcCustom;
    const bool neutralDeltaE = custom || methodIndex == qcMetamorfozeExtraLight
                               || methodIndex == qcMetamorfozeLight || methodIndex == qcMetamorfozeFull;
    for (QLineEdit* edit : {f.ledMaxDeltaEThresh, f.ledNeutralDeltaEThresh, f.ledNeutralLightThresh,
                            f.ledNeutralChromaThresh, f.ledOverallDeltaEThresh})
        edit->setEnabled(custom);
    f.lblNeutralDeltaEThresh->setEnabled(neutralDeltaE);
    f.lblNeutralChromaThresh->setText(neutralDeltaE && !custom ? tr("∆ab in Neutral Patches: red starting from")
                                                               : tr("∆Chroma in Neutral Patches: red starting from"));
}

template <typename Setter, typename Getter, typename Signal>
void k4_PreferencesDialog::editLimit(QLineEdit* edit, const QString& text, Setter set, Getter get, Signal edited)
{
    k4_Settings* settings = k4_Settings::instance();
    bool ok = false;
    const double value = text.toDouble(&ok); // the C form, whatever the language
    // "inf" converts too, but a limit must be a finite number.
    if (ok && std::isfinite(value) && value > 0) {
        (settings->*set)(value);
        emit(this->*edited)();
        return;
    }
    edit->setText(oneDecimal((settings->*get)()));
}

void k4_PreferencesDialog::catchEditedMaxDeltaEThreshold(const QString& text)
{
    editLimit(m_form->ledMaxDeltaEThresh, text, &k4_Settings::setMaxDeltaEThreshold,
              &k4_Settings::getMaxDeltaEThreshold, &k4_PreferencesDialog::maxDeltaEThresholdEdited);
}

void k4_PreferencesDialog::catchEditedNeutralDeltaEThreshold(const QString& text)
{
    editLimit(m_form->ledNeutralDeltaEThresh, text, &k4_Settings::setNeutralDeltaEThreshold,
              &k4_Settings::getNeutralDeltaEThreshold, &k4_PreferencesDialog::neutralDeltaEThresholdEdited);
}

void k4_PreferencesDialog::catchEditedNeutralLightThreshold(const QString& text)
{
    editLimit(m_form->ledNeutralLightThresh, text, &k4_Settings::setNeutralLightThreshold,
              &k4_Settings::getNeutralLightThreshold, &k4_PreferencesDialog::neutralLightThresholdEdited);
}

void k4_PreferencesDialog::catchEditedNeutralChromaThreshold(const QString& text)
{
    editLimit(m_form->ledNeutralChromaThresh, text, &k4_Settings::setNeutralChromaThreshold,
              &k4_Settings::getNeutralChromaThreshold, &k4_PreferencesDialog::neutralChromaThresholdEdited);
}

void k4_PreferencesDialog::catchEditedOverallDeltaEThreshold(const QString& text)
{
    editLimit(m_form->ledOverallDeltaEThresh, text, &k4_Settings::setOverallDeltaEThreshold,
              &k4_Settings::getOverallDeltaEThreshold, &k4_PreferencesDialog::overallDeltaEThresholdEdited);
}

int k4_PreferencesDialog::chosenCode(const QComboBox* combo, int index)
{
    if (index < 0 || index >= combo->count())
        return -1;
    bool ok = false;
    const int code = combo->itemData(index).toInt(&ok);
    return ok && code >= 0 ? code : -1;
}

void k4_PreferencesDialog::catchActivatedLanguage(int index)
{
    if (index < 0 || index >= m_form->cbbLanguage->count())
        return;
    const QString language = m_form->cbbLanguage->itemData(index).toString();
    k4_Settings* settings = k4_Settings::instance();
    if (language != settings->getLanguage())
        settings->setLanguage(language);
}

void k4_PreferencesDialog::catchActivatedQCMethod(int index)
{
    const int method = chosenCode(m_form->cbbQCMethod, index);
    k4_Settings* settings = k4_Settings::instance();
    if (method < 0 || method == settings->getQCMethod())
        return;
    settings->setQCMethod(method);
    settings->applyQCMethodThresholds(method);
    emit QCMethodEdited();
}

void k4_PreferencesDialog::catchActivatedPickerRadius(int index)
{
    const int radius = chosenCode(m_form->cbbPickerRadius, index);
    k4_Settings* settings = k4_Settings::instance();
    if (radius >= 0 && radius != settings->getPickerRadius())
        settings->setPickerRadius(radius);
}

void k4_PreferencesDialog::catchActivatedPickerValues(int index)
{
    const int values = chosenCode(m_form->cbbPickerValues, index);
    k4_Settings* settings = k4_Settings::instance();
    if (values < 0 || values == settings->getPickerValues())
        return;
    settings->setPickerValues(values);
    emit pickerValuesEdited();
}

void k4_PreferencesDialog::catchActivatedICCVersion(int index)
{
    const int version = chosenCode(m_form->cbbICCversion, index);
    k4_Settings* settings = k4_Settings::instance();
    if (version >= 0 && version != settings->getICCVersion())
        settings->setICCVersion(version);
}

QString k4_PreferencesDialog::languageNotice(const QString& language)
{
    const std::pair<const char*, const char*> notices[] = {
        {"de", QT_TRANSLATE_NOOP("k4_PreferencesDialog",
                                 "GERMAN: Die Spracheinstellungen werden beim nächsten Programmstart übernommen.")},
        {"fr", QT_TRANSLATE_NOOP("k4_PreferencesDialog",
                                 "FRENCH: The changed language will take effect after the next start of the program.")},
        {"it", QT_TRANSLATE_NOOP("k4_PreferencesDialog",
                                 "ITALIAN: The changed language will take effect after the next start of the program.")},
        {"es", QT_TRANSLATE_NOOP("k4_PreferencesDialog",
                                 "SPANISH: The changed language will take effect after the next start of the program.")},
        {"ja", QT_TRANSLATE_NOOP("k4_PreferencesDialog",
                                 "JAPANESE: The changed language will take effect after the next start of the program.")},
        {"ru", QT_TRANSLATE_NOOP("k4_PreferencesDialog",
                                 "RUSSIAN: The changed language will take effect after the next start of the program.")},
        {"zh", QT_TRANSLATE_NOOP("k4_PreferencesDialog",
                                 "CHINESE: The changed language will take effect after the next start of the program.")},
    };
    for (const auto& [code, text] : notices)
        if (language == QLatin1String(code))
            return tr(text);
    return tr("ENGLISH: The changed language will take effect after the next start of the program.");
}

void k4_PreferencesDialog::accept()
{
    const QString language = k4_Settings::instance()->getLanguage();
    if (language != m_languageAtStart)
        m_desktop.showInformation(this, QStringLiteral("ombrel"), languageNotice(language));
    QDialog::accept();
}
