#include "app/FrameworkClient.h"

#include "app/tSROFrameworkExports.h"

void FrameworkClient::aboutPanel(const QString& version)
{
    tSRO_aboutPanel(version.toUtf8().constData());
}

void FrameworkClient::showHelp()
{
    tSRO_showHelp();
}

void FrameworkClient::showSupport(const QString& version)
{
    tSRO_showSupport(version.toUtf8().constData());
}

void FrameworkClient::searchUpdate()
{
    tSRO_searchUpdate();
}

void FrameworkClient::splashPanel()
{
    tSRO_splashPanel();
}
