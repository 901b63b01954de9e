#pragma once
// Ordered lists of chart descriptions that own them: a job's targets, and the
// charts the user can choose from. Names and vendors compare exactly.

#include "jobs/TargetDescription.h"

#include <QString>

#include <memory>
#include <vector>

using TargetList = std::vector<std::unique_ptr<TargetDescription>>;

void deleteAllTargets(TargetList& list);
// First description named `name`, or null.
TargetDescription* findTargetByName(const TargetList& list, const QString& name);
// Every description named `name`, in list order (the list keeps them).
std::vector<TargetDescription*> filterTargetsByName(const TargetList& list, const QString& name);
// First description of `vendor`, or null.
TargetDescription* findTargetByVendor(const TargetList& list, const QString& vendor);
// Deletes every description named `name`.
void removeTargetsByName(TargetList& list, const QString& name);
// Replaces every description of the same name by `target`, which goes last;
// returns it.
TargetDescription* addTarget(TargetList& list, std::unique_ptr<TargetDescription> target);
// Deletes the per-shot copies; the others keep their order.
void dropClonedTargets(TargetList& list);
// Gives every shot of a chart a description of its own: a chart taken in n
// shots is followed by n - 1 copies (twice as many with `dual`, the
// dual-illuminant camera profile). The shot lists stay with their positions
// in the list, as the pages showed them.
void splitTargetsPerShot(TargetList& list, bool dual);
// A deep copy of every description.
TargetList copyTargets(const TargetList& list);

// The "<targets>" list of the pages; `current` is marked.
QString targetsXml(const TargetList& list, int current);
// The Targets block of a job file: every description that is not a copy.
QString targetsToJobXml(TargetList& list, const QString& name, const QString& vendor);
