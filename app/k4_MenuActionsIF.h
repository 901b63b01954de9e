#pragma once
// What the application's menu actions are handed on to: the framework front
// (About, help, Support, update check) and the preferences dialog. The
// application object calls these; the framework front installs the real
// implementation, and tests install a fake that records the calls.

#include <QString>

class k4_MenuActionsIF {
public:
    virtual ~k4_MenuActionsIF() = default;

    // Opens the About panel showing `version`.
    virtual void aboutPanel(const QString& version) = 0;
    // Opens the program's help.
    virtual void showHelp() = 0;
    // Runs the preferences dialog modal, without parent; returns when it closes.
    virtual void preferences() = 0;
    // Opens the Support panel showing `version`.
    virtual void showSupport(const QString& version) = 0;
    // Starts an update check; `forced` when the user asked for it.
    virtual void searchUpdate(bool forced) = 0;
};
