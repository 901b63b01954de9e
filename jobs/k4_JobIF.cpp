#include "jobs/k4_JobIF.h"

#include "colour/SafePath.h"
#include "jobs/CameraName.h"

// The profile name comes from the user, the job file or the command line:
// whatever it holds, the file stays in the profile folder.
QString k4_JobIF::profileFileName(const QString& name, const QString& extension, int index, bool numbered)
{
    QString file = withFileNameCharacters(name);
    if (numbered)
        file += QLatin1Char('_') + QString::number(index + 1);
    file += QLatin1Char('.') + withFileNameCharacters(extension);
    return QString::fromStdString(sanitizeFileName(file.toStdString()));
}
