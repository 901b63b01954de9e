#pragma once
// The folders the controller reads and writes. The program takes the standard
// ones of the application object; tests give temporary folders.

#include <QString>

struct ombrelQtFolders {
    QString productData; // <product data>
    QString jobs;        // <product data>/Jobs: one job file per job
    QString templates;   // <product data>/Templates
    QString targets;     // <templates>/Targets: chart definitions and custom targets
    QString images;      // <templates>/Images: chart pictures
    QString sets;        // <templates>/Sets: expert-setting sets
    QString filmCurves;  // <templates>/Film Curves
    QString manuals;     // <program folder>/PDF Manuals
    QString temporary;   // the process's private working folder

    // The application's folders.
    static ombrelQtFolders standard();
    // The same layout below `productData`, with the given manuals and
    // temporary folders.
    static ombrelQtFolders below(const QString& productData, const QString& manuals, const QString& temporary);
};
