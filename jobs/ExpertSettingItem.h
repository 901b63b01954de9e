#pragma once
// One expert setting of a job: its stored text, an optional temporary text
// that overrides it while set, and the flags that say whether the user may
// lock it or change it. Items can be shared by several settings objects (a
// new job takes over the items of the job being edited), so they are held
// through shared pointers and outlive any one holder.

#include <QString>

struct ExpertSettingItem {
    QString value;
    QString temporaryValue;
    bool locked = false;
    bool lockFixed = false;  // `locked` cannot change
    bool valueFixed = false; // the value is imposed by another setting
    QString key;             // element name in job and set files ("ExpertShading")
    QString uiKey;           // name the pages use ("shading")
    QString scope;           // itemAll, itemCamera, itemC1, itemIcc or itemC1Icc
    int index = 0;           // display order

    // The temporary text while one is set, else the stored one.
    const QString& effectiveValue() const { return temporaryValue.isEmpty() ? value : temporaryValue; }
};
