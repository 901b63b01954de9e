#pragma once
// The application menu's actions as the program answers them: About, help,
// Support and the update check through the framework front, and the
// preferences dialog, run modal without parent. `main` installs one with
// k4_Application::setMenuActions.

#include "app/k4_MenuActionsIF.h"

class DesktopServicesIF;
class k4_PreferencesListenerIF;

class k4_MenuActions : public k4_MenuActionsIF {
public:
    // `desktop` runs the preferences dialog; `listener` (may be null) hears
    // its changes of limits and picker values. Both must outlive this object.
    k4_MenuActions(DesktopServicesIF& desktop, k4_PreferencesListenerIF* listener);

    void aboutPanel(const QString& version) override;
    void showHelp() override;
    void preferences() override;
    void showSupport(const QString& version) override;
    // The front has only the check the user asks for; `forced` is always meant.
    void searchUpdate(bool forced) override;

private:
    DesktopServicesIF& m_desktop;
    k4_PreferencesListenerIF* m_listener;
};
