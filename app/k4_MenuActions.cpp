#include "app/k4_MenuActions.h"

#include "app/DesktopServicesIF.h"
#include "app/FrameworkClient.h"
#include "app/k4_Application.h"
#include "app/k4_PreferencesDialog.h"

k4_MenuActions::k4_MenuActions(DesktopServicesIF& desktop, k4_PreferencesListenerIF* listener)
    : m_desktop(desktop)
    , m_listener(listener)
{
}

void k4_MenuActions::aboutPanel(const QString& version)
{
    FrameworkClient::aboutPanel(version);
}

void k4_MenuActions::showHelp()
{
    FrameworkClient::showHelp();
}

void k4_MenuActions::preferences()
{
    k4_PreferencesDialog dialog(m_desktop, k4_Application::getResourcesPath(), m_listener);
    m_desktop.runDialog(dialog);
}

void k4_MenuActions::showSupport(const QString& version)
{
    FrameworkClient::showSupport(version);
}

void k4_MenuActions::searchUpdate(bool)
{
    FrameworkClient::searchUpdate();
}
