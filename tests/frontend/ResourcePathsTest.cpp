// Every picture, page, font and profile that the code or the QML names by a
// resource path is in the program's resources.
#include "framework/tSRO_ProfileCreators.h"
#include "framework/tSRO_ProfileFolders.h"
#include "frontend/QmlResources.h"
#include "jobs/JobPictures.h"
#include "views/ChartViewResources.h"

#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <gtest/gtest.h>

TEST(ResourcePaths, EveryPathTheCodeAndThePagesNameResolves)
{
    // Each static library's resource, registered as the program registers it.
    ombrelInitQmlResources();
    initChartViewResources();
    initJobPictures();
    tSRO_readBuiltInProfile(QLatin1String(kBuiltInProfileFolder)); // reading registers the built-in profiles

    // A quoted ":/..." or "qrc:/..." naming a file (with an extension) or a
    // folder (ending in "/"); the beginnings of paths completed at run time
    // ("qrc:/images/icon_" + name + ".svg") name neither and are left out.
    const QRegularExpression quoted(QStringLiteral(R"re("(?:qrc)?:/([^"<>\n]*)")re"));
    const QRegularExpression complete(QStringLiteral(R"re((\.[A-Za-z0-9]+|/)$)re"));
    int named = 0;
    QStringList missing;
    for (const char* folder : {"colour", "framework", "charts", "engine", "app", "jobs", "views", "frontend", "qml"}) {
        QDirIterator files(QStringLiteral(OMBREL_SOURCE_DIR "/") + QLatin1String(folder),
                           {QStringLiteral("*.cpp"), QStringLiteral("*.h"), QStringLiteral("*.qml"), QStringLiteral("*.js")},
                           QDir::Files, QDirIterator::Subdirectories);
        while (files.hasNext()) {
            const QString file = files.next();
            QFile source(file);
            ASSERT_TRUE(source.open(QIODevice::ReadOnly)) << file.toStdString();
            const QString text = QString::fromUtf8(source.readAll());
            for (auto it = quoted.globalMatch(text); it.hasNext();) {
                const QString path = it.next().captured(1);
                if (!complete.match(path).hasMatch())
                    continue;
                ++named;
                if (!QFileInfo::exists(QStringLiteral(":/") + path))
                    missing << QStringLiteral(":/%1 (%2)").arg(path, QFileInfo(file).fileName());
            }
        }
    }
    EXPECT_GT(named, 40) << "the paths are found where the code names them";
    EXPECT_TRUE(missing.isEmpty()) << "not in any resource:\n" << missing.join(QLatin1Char('\n')).toStdString();
}
