// The film curves of Capture One profiles: one curve file per camera in the
// film-curve folder, named after the camera without blanks, found whatever
// the case of its name; a curve the user extracts never replaces one that is
// there already.
#include "jobs/k4_Job.h"

#include "colour/SafePath.h"
#include "framework/tSRO_ColorCurve.h"

#include <QDir>
#include <QFile>

namespace {

QString curveFileName(QString cameraName)
{
    return cameraName.remove(QLatin1Char(' ')) + QStringLiteral(".xml");
}

} // namespace

bool k4_Job::filmCurveFolderReady() const
{
    return !m_filmCurveFolder.isEmpty() && QDir().mkpath(m_filmCurveFolder);
}

QString k4_Job::findFilmCurveFile(const QString& cameraName) const
{
    if (!filmCurveFolderReady())
        return QString();
    const QString wanted = curveFileName(cameraName);
    const QDir folder(m_filmCurveFolder);
    const QStringList files = folder.entryList({QStringLiteral("*.xml")}, QDir::Files | QDir::Readable, QDir::NoSort);
    for (const QString& file : files)
        if (file.compare(wanted, Qt::CaseInsensitive) == 0)
            return folder.filePath(file);
    return QString();
}

// The file maps the camera's output to the film look; the profile needs the
// way back, so channel 0 is inverted before it becomes table and spline.
bool k4_Job::loadFilmCurve(const QString& cameraName)
{
    const QString path = findFilmCurveFile(cameraName);
    if (path.isEmpty())
        return false;
    tSRO_ColorCurve curve(path);
    if (curve.isEmpty(0))
        return false;
    curve.invert(0);
    setFilmCurveLut(curve.getBezierLut(0));
    setFilmCurveSpline(curve.getSpline(0));
    return true;
}

bool k4_Job::hasFilmCurve(const QString& name)
{
    const QString path = findFilmCurveFile(name);
    return !path.isEmpty() && !tSRO_ColorCurve(path).isEmpty(0);
}

bool k4_Job::saveFilmCurve(const tSRO_ColorCurve& curve, const QString& name)
{
    if (!filmCurveFolderReady())
        return false;
    // The name becomes a file name: it must not lead out of the folder.
    const QString file =
        QString::fromStdString(sanitizeFileName(curveFileName(name.isEmpty() ? cameraName() : name).toStdString()));
    QString folder = m_filmCurveFolder;
    if (QFile::exists(folder + QLatin1Char('/') + file)) {
        folder += QStringLiteral("/Extracted");
        if (!QDir().mkpath(folder))
            return false;
    }
    const std::string inside =
        pathInsideFolder(QFile::encodeName(folder).toStdString(), QFile::encodeName(file).toStdString());
    if (inside.empty())
        return false;
    const QString path = QFile::decodeName(QByteArray::fromStdString(inside));
    return curve.save(path) && QFile::exists(path);
}
