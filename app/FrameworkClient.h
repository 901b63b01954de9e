#pragma once
// The program's side of the framework front: thin forwards to the exported
// functions, so that the program uses the front exactly as any host would.

#include <QString>

class FrameworkClient {
public:
    static void aboutPanel(const QString& version);
    static void showHelp();
    static void showSupport(const QString& version);
    // An update check the user asked for.
    static void searchUpdate();
    // The splash screen, then the automatic update check.
    static void splashPanel();
};
