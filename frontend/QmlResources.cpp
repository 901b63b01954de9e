#include "frontend/QmlResources.h"

#include <QtGlobal>

void ombrelInitQmlResources()
{
    Q_INIT_RESOURCE(ombrel_qml);
}
