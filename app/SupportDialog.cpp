#include "app/SupportDialog.h"

#include "app/DesktopServicesIF.h"
#include "app/tSROFramework.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QIcon>
#include <QLabel>
#include <QPixmap>
#include <QSysInfo>
#include <QUrl>

// The form: a fixed 400 x 300 panel, the background and one text label over it.
class Ui_SupportDialog {
public:
    QLabel* back = nullptr;
    QLabel* label = nullptr;

    void setupUi(QDialog* dialog)
    {
        dialog->setObjectName(QStringLiteral("SupportDialog"));
        dialog->setFixedSize(400, 300);
        dialog->setStyleSheet(QStringLiteral("#SupportDialog{\nbackground-color: rgb(220, 220, 220);\n}"));

        back = new QLabel(dialog);
        back->setObjectName(QStringLiteral("back"));
        back->setGeometry(0, 0, 400, 300);

        label = new QLabel(dialog);
        label->setObjectName(QStringLiteral("label"));
        label->setGeometry(10, 10, 380, 280);
        label->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        QFont font = label->font();
        font.setPointSize(10);
        label->setFont(font);
        label->setScaledContents(true);
        label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        label->setIndent(5);
        label->raise();
        retranslateUi(dialog);
    }

    void retranslateUi(QDialog* dialog)
    {
        dialog->setWindowTitle(QCoreApplication::translate("SupportDialog", "Support"));
    }
};

namespace {

QString escaped(const QString& text)
{
    return text.toHtmlEscaped();
}

// Each part percent-encoded on its own, so that "&", "?" or "#" in a style
// value cannot break the link; the mail program decodes them back.
QString mailtoLink(const QString& address, const QString& subject, const QString& body)
{
    const QByteArray link = "mailto:" + QUrl::toPercentEncoding(address, "@") + "?subject="
                            + QUrl::toPercentEncoding(subject) + "&body=" + QUrl::toPercentEncoding(body);
    return QString::fromLatin1(link);
}

} // namespace

SupportDialog::SupportDialog(QWidget* parent, const QString& appDir)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowCloseButtonHint)
    , m_ui(std::make_unique<Ui_SupportDialog>())
{
    m_ui->setupUi(this);
    QString icon = appDir + QStringLiteral("/Resources/about.png");
    if (!QFileInfo::exists(icon))
        icon = appDir + QStringLiteral("/Resources/pics_oem/about.png");
    setWindowIcon(QIcon(icon));
    m_ui->back->setPixmap(QPixmap(appDir + QStringLiteral("/Resources/libtSROFramework/background.png")));
    connect(m_ui->label, &QLabel::linkActivated, this, &SupportDialog::linkClicked);
}

SupportDialog::~SupportDialog() = default;

void SupportDialog::setupSupportText(tSROFramework* framework)
{
    m_framework = framework;
    if (!framework)
        return;
    const QString address = framework->findStyleElement(QStringLiteral("suppemail"));
    const QString vendor = framework->findStyleElement(QStringLiteral("vendor"));
    const QString product = framework->findStyleElement(QStringLiteral("product"));
    const QString version = framework->findStyleElement(QStringLiteral("version"));
    const QString build = framework->findStyleElement(QStringLiteral("build"));
    // The version the framework settled on for this panel: the caller's, else
    // the library's, else "N/A".
    const QString profilerVersion = framework->profilerVersion();
    const QString platform = QStringLiteral("%1bit").arg(QSysInfo::WordSize);
    const QString system = QSysInfo::prettyProductName();

    QLabel* label = m_ui->label;
    label->setTextFormat(Qt::RichText);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::LinksAccessibleByMouse);
    QFont font = label->font();
    font.setPixelSize(12);
    label->setFont(font);

    const QString br = QStringLiteral("<br>");
    const QString lf = QStringLiteral("\n");
    QString subject = QStringLiteral("Support-Request %1 %2 %3").arg(vendor, product, version);
    QString body = QStringLiteral("<br><br>Product: %1 %2<br>Version: %3, build %4 %5<br>Profiler version: %6<br>")
                       .arg(vendor, product, version, build, platform, profilerVersion)
                   + QStringLiteral("OS Version: ") + system;
    subject.replace(br, lf);
    body.replace(br, lf);
    m_mailLink = mailtoLink(address, subject, body);

    label->setText(tr("For Support-Requests please contact %1<br><br>"
                      "by E-Mail: <a href=\"%2\">%3</a><br><br>"
                      "providing the following information:<br><br>"
                      "Product: %1 %4<br>"
                      "Version: %5, build %6 %7<br>"
                      "Profiler version: %8<br>"
                      "OS Version: %9")
                       .arg(escaped(vendor), escaped(m_mailLink), escaped(address), escaped(product),
                            escaped(version), escaped(build), escaped(platform), escaped(profilerVersion),
                            escaped(system)));
}

void SupportDialog::linkClicked(const QString& link)
{
    if (m_framework)
        m_framework->desktop().openUrl(QUrl(link));
}
