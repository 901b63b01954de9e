#include "FrontTestSupport.h"

#include "TestSupport.h"
#include "app/k4_Settings.h"
#include "app/tSROFramework.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QStandardPaths>
#include <QWidget>

namespace fronttest {

ProgramFolder::ProgramFolder()
{
    QDir().mkpath(resources());
}

void ProgramFolder::write(const QString& relative, const QByteArray& content) const
{
    const QString file = path() + QLatin1Char('/') + relative;
    QDir().mkpath(QFileInfo(file).absolutePath());
    QFile f(file);
    if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        f.write(content);
}

void ProgramFolder::writeStyle(const QString& relative, const QString& elements) const
{
    write(relative, ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!DOCTYPE applicationstyle>\n<applicationstyle>\n"
                     + elements + "\n</applicationstyle>\n")
                        .toUtf8());
}

bool ProgramFolder::copyShippedResources() const
{
    const QString shipped = QStringLiteral(OMBREL_SOURCE_DIR "/app/Resources");
    for (const char* file : {"style.xml", "about.png", "splash.png", "libtSROFramework/background.png"}) {
        const QString target = resources() + QLatin1Char('/') + QLatin1String(file);
        QDir().mkpath(QFileInfo(target).absolutePath());
        if (!QFile::copy(shipped + QLatin1Char('/') + QLatin1String(file), target))
            return false;
    }
    return true;
}

bool makeCatalogue(const QString& lrelease, const QString& qmPath, const char* context, const QString& source,
                   const QString& translation, QString* message)
{
    QTemporaryDir dir;
    const QString ts = dir.path() + QStringLiteral("/catalogue.ts");
    QFile f(ts);
    if (!f.open(QIODevice::WriteOnly))
        return false;
    f.write(QStringLiteral("<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<!DOCTYPE TS>\n"
                           "<TS version=\"2.1\"><context><name>%1</name><message><source>%2</source>"
                           "<translation>%3</translation></message></context></TS>\n")
                .arg(QLatin1String(context), source.toHtmlEscaped(), translation.toHtmlEscaped())
                .toUtf8());
    f.close();
    QDir().mkpath(QFileInfo(qmPath).absolutePath());
    const testsupport::ToolResult r =
        testsupport::runTool(lrelease, {QStringLiteral("-silent"), ts, QStringLiteral("-qm"), qmPath});
    if (r.exitCode != 0 && message)
        *message = QString::fromStdString(r.transcript());
    return r.exitCode == 0;
}

QImage grabPanel(QWidget& widget, const QString& name)
{
    widget.show();
    QCoreApplication::processEvents();
    const QImage image = widget.grab().toImage();
    const QString folder = qEnvironmentVariable("OMBREL_KEEP_PANEL_PNG_DIR", QDir::tempPath());
    QDir().mkpath(folder);
    image.save(folder + QLatin1Char('/') + name + QStringLiteral(".png"));
    return image;
}

int colourCount(const QImage& image)
{
    QSet<QRgb> colours;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            colours.insert(image.pixel(x, y));
    return colours.size();
}

ProcessStateGuard::ProcessStateGuard()
    : m_application(QCoreApplication::applicationName())
    , m_organisation(QCoreApplication::organizationName())
    , m_domain(QCoreApplication::organizationDomain())
{
    clearSettings();
}

ProcessStateGuard::~ProcessStateGuard()
{
    tSROFramework::installInstance(nullptr);
    clearSettings();
    QCoreApplication::setApplicationName(m_application);
    QCoreApplication::setOrganizationName(m_organisation);
    QCoreApplication::setOrganizationDomain(m_domain);
    QLocale::setDefault(m_locale);
}

QString ProcessStateGuard::settingsFile()
{
    return QStandardPaths::writableLocation(QStandardPaths::ConfigLocation) + QStringLiteral("/Tessaro/ombrel6.conf");
}

void ProcessStateGuard::clearSettings()
{
    k4_Settings::release();
    QFile::remove(settingsFile());
}

} // namespace fronttest
