#include "QmlTestEnvironment.h"

#include "frontend/QmlResources.h"
#include "TestSupport.h"

#include <QFileInfo>
#include <QLibraryInfo>

bool prepareQmlTestProcess(QTemporaryDir& home)
{
    if (!testsupport::usePrivateHome(home))
        return false;
    ombrelInitQmlResources();
    return true;
}

bool qtQuickTestModuleInstalled()
{
    return QFileInfo::exists(QLibraryInfo::location(QLibraryInfo::Qml2ImportsPath) + QStringLiteral("/QtTest/qmldir"));
}
