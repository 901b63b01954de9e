#include "app/AboutDialog.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QPixmap>
#include <QVBoxLayout>

// The form: a fixed 280 x 200 panel, the background under everything and a
// column of logo, product line, version lines and copyright.
class Ui_AboutDialog {
public:
    QLabel* back = nullptr;
    QWidget* layoutWidget = nullptr;
    QVBoxLayout* verticalLayout = nullptr;
    QHBoxLayout* horizontalLayout = nullptr;
    QLabel* label = nullptr;   // logo
    QLabel* label_2 = nullptr; // product line
    QLabel* label_3 = nullptr; // version lines
    QLabel* label_4 = nullptr; // copyright

    void setupUi(QDialog* dialog)
    {
        dialog->setObjectName(QStringLiteral("AboutDialog"));
        dialog->setFixedSize(280, 200);
        dialog->setStyleSheet(QStringLiteral("#AboutDialog{\nbackground-color: rgb(220, 220, 220);\n}"));

        back = new QLabel(dialog);
        back->setObjectName(QStringLiteral("back"));
        back->setGeometry(0, 0, 280, 200);

        layoutWidget = new QWidget(dialog);
        layoutWidget->setObjectName(QStringLiteral("layoutWidget"));
        layoutWidget->setGeometry(12, 12, 256, 176);
        verticalLayout = new QVBoxLayout(layoutWidget);
        verticalLayout->setObjectName(QStringLiteral("verticalLayout"));
        verticalLayout->setContentsMargins(0, 0, 0, 0);

        horizontalLayout = new QHBoxLayout();
        horizontalLayout->setObjectName(QStringLiteral("horizontalLayout"));
        label = new QLabel(layoutWidget);
        label->setObjectName(QStringLiteral("label"));
        label->setFixedSize(64, 64);
        label->setScaledContents(true);
        label->setAlignment(Qt::AlignCenter);
        horizontalLayout->addWidget(label, 0, Qt::AlignCenter);
        verticalLayout->addLayout(horizontalLayout);

        label_2 = centredLabel(QStringLiteral("label_2"), 13);
        label_3 = centredLabel(QStringLiteral("label_3"), 10);
        label_4 = centredLabel(QStringLiteral("label_4"), -1);
        label_4->setWordWrap(true);

        back->lower();
        retranslateUi(dialog);
    }

    void retranslateUi(QDialog* dialog)
    {
        dialog->setWindowTitle(QCoreApplication::translate("AboutDialog", "About"));
    }

private:
    QLabel* centredLabel(const QString& name, int pointSize)
    {
        auto* l = new QLabel(layoutWidget);
        l->setObjectName(name);
        if (pointSize > 0) {
            QFont font = l->font();
            font.setPointSize(pointSize);
            l->setFont(font);
        }
        l->setAlignment(Qt::AlignCenter);
        verticalLayout->addWidget(l);
        return l;
    }
};

namespace {

QFont pixelFont(const QLabel* label, int pixels)
{
    QFont font = label->font();
    font.setPixelSize(pixels);
    return font;
}

} // namespace

AboutDialog::AboutDialog(QWidget* parent, const QString& logoPath, const QString& appDir)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowCloseButtonHint)
    , m_ui(std::make_unique<Ui_AboutDialog>())
{
    m_ui->setupUi(this);
    m_ui->back->setPixmap(QPixmap(appDir + QStringLiteral("/Resources/libtSROFramework/background.png")));
    const QPixmap logo(logoPath);
    m_ui->label->setPixmap(logo);
    setWindowIcon(QIcon(logo));
}

AboutDialog::~AboutDialog() = default;

void AboutDialog::setTexts(const QString& vendor, const QString& product, const QString& version,
                           const QString& build, const QString& profilerVersion, const QString& copyright)
{
    m_ui->label_2->setFont(pixelFont(m_ui->label_2, 16));
    m_ui->label_2->setTextFormat(Qt::PlainText);
    m_ui->label_2->setText(vendor + QLatin1Char(' ') + product);

    QString versions = tr("Version") + QStringLiteral(": ") + version + QStringLiteral(", build ") + build
                       + QLatin1Char('\n');
    if (!profilerVersion.isEmpty())
        versions += tr("Profiler version: ") + profilerVersion;
    m_ui->label_3->setFont(pixelFont(m_ui->label_3, 12));
    m_ui->label_3->setTextFormat(Qt::PlainText);
    m_ui->label_3->setText(versions);

    m_ui->label_4->setFont(pixelFont(m_ui->label_4, 12));
    m_ui->label_4->setTextFormat(Qt::RichText);
    m_ui->label_4->setText(copyright);
}
