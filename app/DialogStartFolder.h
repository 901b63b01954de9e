#pragma once
// Where a file dialog starts. The program's current folder is the
// executable's (the build tree, or the installation), which is no place to
// browse from or to save into; a dialog given a folder that does not exist
// would start there. So: the folder asked for when it exists, else the
// user's home folder.

#include <QString>

// `wanted` (an absolute path, or a local-file URL) when it names an existing
// folder, else the home folder; a path, without a trailing separator.
QString dialogStartFolder(const QString& wanted);
