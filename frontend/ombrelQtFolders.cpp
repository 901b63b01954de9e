#include "frontend/ombrelQtFolders.h"

#include "app/k4_Application.h"
#include "colour/PrivateWorkingFolder.h"

#include <QFile>

ombrelQtFolders ombrelQtFolders::standard()
{
    // The same names as the application's folder helpers compose.
    return below(k4_Application::getProductDataPath(), k4_Application::getPDFManualsPath(),
                 QFile::decodeName(QByteArray::fromStdString(privateWorkingFolder())));
}

ombrelQtFolders ombrelQtFolders::below(const QString& productData, const QString& manuals, const QString& temporary)
{
    ombrelQtFolders folders;
    folders.productData = productData;
    if (!productData.isEmpty()) {
        folders.jobs = productData + QStringLiteral("/Jobs");
        folders.templates = productData + QStringLiteral("/Templates");
        folders.targets = folders.templates + QStringLiteral("/Targets");
        folders.images = folders.templates + QStringLiteral("/Images");
        folders.sets = folders.templates + QStringLiteral("/Sets");
        folders.filmCurves = folders.templates + QStringLiteral("/Film Curves");
    }
    folders.manuals = manuals;
    folders.temporary = temporary;
    return folders;
}
