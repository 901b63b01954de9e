// An expert-setting set file applied to the working job by the controller, as
// the sets page applies it; the settings it gave then saved as a set and
// applied again to default settings, which must give the same settings.
#include "FuzzSupport.h"

#include "app/DesktopServicesIF.h"
#include "frontend/ombrelQt.h"
#include "frontend/ombrelQtFolders.h"
#include "jobs/k4_Job.h"

#include <QCoreApplication>
#include <QDialog>
#include <QDir>
#include <QFile>

namespace {

// Nothing is opened or shown; every dialog is cancelled.
class QuietDesktop : public DesktopServicesIF {
public:
    bool openUrl(const QUrl&) override { return false; }
    bool showInFileManager(const QString&) override { return false; }
    QString saveFileName(const QString&, const QString&, const QString&) override { return QString(); }
    void showInformation(QWidget*, const QString&, const QString&) override {}
    int runDialog(QDialog&) override { return QDialog::Rejected; }
    QDateTime currentDateTime() const override { return QDateTime::fromSecsSinceEpoch(1700000000); }
};

ombrelQt& controller()
{
    static QuietDesktop desktop;
    static ombrelQt* made = [] {
        const QString root = QString::fromStdString(fuzz::scratchPath("controller"));
        const ombrelQtFolders folders = ombrelQtFolders::below(root + QStringLiteral("/data"),
                                                               root + QStringLiteral("/manuals"),
                                                               root + QStringLiteral("/tmp"));
        for (const QString& path : {folders.temporary, folders.targets, folders.sets})
            fuzz::require(QDir().mkpath(path), "no folder for the controller");
        auto* c = new ombrelQt(folders);
        c->setDesktopServices(&desktop);
        c->setClock([] { return qint64(1000000); });
        c->setDpiSource([] { return 96.0; });
        c->setCommandLine({QStringLiteral("ombrel")});
        c->initColorCorrections();
        c->init(QCoreApplication::applicationFilePath());
        return c;
    }();
    return *made;
}

QString setPath(const ombrelQt& c, const char* name)
{
    return c.folders().sets + QLatin1Char('/') + QLatin1String(name) + QStringLiteral(".xml");
}

} // namespace

bool fuzz::needsGuiApplication()
{
    return true;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    ombrelQt& c = controller();
    k4_Job* job = c.workingJob();
    fuzz::require(job != nullptr, "the controller has no job to work on");
    // Every input starts from the same job.
    job->expertSettings()->setDefaults();
    job->jobInfo() = JobInfo();

    QFile file(setPath(c, "Fuzz"));
    fuzz::require(file.open(QIODevice::WriteOnly | QIODevice::Truncate)
                      && file.write(reinterpret_cast<const char*>(data), qint64(size)) == qint64(size),
                  "the set file could not be written");
    file.close();
    c.applySet(QStringLiteral("Fuzz"));
    const QString applied = job->expertSettings()->toJobXml(false);
    job->jobInfo().toUiXml();

    QFile::remove(setPath(c, "Fuzz Copy"));
    c.saveSet(QStringLiteral("Fuzz Copy"));
    fuzz::require(QFile::exists(setPath(c, "Fuzz Copy")), "a set was not saved");
    job->expertSettings()->setDefaults();
    c.applySet(QStringLiteral("Fuzz Copy"));
    fuzz::require(job->expertSettings()->toJobXml(false) == applied, "a saved set applies differently");
    return 0;
}
