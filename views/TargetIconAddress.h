#pragma once
// The address of a job's target picture for the pages' images,
// "image://targets/<job name>.<target index>", and its reading back by the
// "targets" image provider. The job name goes in with "%", "#" and "?"
// written as %25, %23 and %3F (a URL would take them for an escape, the
// fragment and the query, and the provider would get a cut or altered
// name); any other character stays as it is, so plain names keep their
// familiar addresses. The pages' script builds the same form.

#include <QString>

struct TargetIconId {
    QString jobName;
    int targetIndex = 0;
};

// "image://targets/" followed by the id of the job's target `index`.
QString targetIconUrl(const QString& jobName, int index);

// The id as the provider receives it (the address after "image://targets/"):
// percent escapes are undone, the job name is what precedes the last ".",
// and the decimal index after it (0 when there is no "." or no number).
TargetIconId parseTargetIconId(const QString& id);
