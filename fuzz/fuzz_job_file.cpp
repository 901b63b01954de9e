// A job file read into a job as the job list reads it: settings, information
// texts and charts, split per shot; the texts the pages show; the job saved
// as the controller saves it, which must read back to the same file; then the
// current chart prepared from its definition and reference data. The same
// bytes are also read as a chart's target-definition file.
#include "FuzzSupport.h"

#include "jobs/JobFile.h"
#include "jobs/JobTargetSummary.h"
#include "jobs/TargetDescription.h"
#include "jobs/k4_Job.h"

#include <QDir>
#include <QFile>

namespace {

const QString& folder(const char* name)
{
    static QString film, temporary, copies;
    QString& path = name[0] == 'f' ? film : name[0] == 't' ? temporary : copies;
    if (path.isEmpty()) {
        path = QString::fromStdString(fuzz::scratchPath(name));
        fuzz::require(QDir().mkpath(path), "no folder for the job's files");
    }
    return path;
}

void showOnPages(k4_Job& job)
{
    job.jobListXml();
    job.imageInfosXml();
    job.shotsXml(0);
    job.hasSpectralReferenceData();
    job.currentTargetSummary();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString path = fuzz::inputPath(data, size, "Fuzz Job.xml");
    {
        k4_Job job(folder("film curves"), folder("temporary"));
        job.readFromXML(path);
        showOnPages(job);
        if (job.wasReadFromFile()) {
            // Saved under the same file name elsewhere, so it reads back with the same name.
            const QString text = job.toXml(false, job.name(), QString()) + QLatin1Char('\n');
            const QString copy = folder("copies") + QStringLiteral("/Fuzz Job.xml");
            QFile::remove(copy);
            QString error;
            fuzz::require(writeJobFile(copy, text, &error), "a job's own file could not be written");
            k4_Job again(folder("film curves"), folder("temporary"));
            again.readFromXML(copy);
            fuzz::require(again.wasReadFromFile(), "a written job file does not read back");
            fuzz::require(again.toXml(false, again.name(), QString()) + QLatin1Char('\n') == text,
                          "a written job file reads back differently");
            job.prepareCurrentTarget();
            showOnPages(job);
        }
    }

    TargetDescription definition;
    if (definition.readFromFile(path)) {
        definition.uiXml(true, true, 0, true);
        definition.shotsXml(0);
        definition.referenceIsSpectral();
        definition.toJobXml(true, definition.name, QString());
    }
    return 0;
}
