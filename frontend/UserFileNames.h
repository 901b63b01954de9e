#pragma once
// Names the user types for jobs and expert-setting sets become file names in
// the Jobs and Sets folders, and they are stored in "|"-joined lists. A name
// that could leave its folder, hide its file or split a stored list is
// refused; everything else a file system takes is allowed, so names such as
// "R&D" or "Outdoor.v2" keep working.

#include <QString>

// True for a name that can name a job or set file: a plain file name (no
// separator, not "." or "..", no control character) that does not begin with
// a dot (the file would be hidden and never listed) and holds no "|".
bool isUsableUserFileName(const QString& name);

// <folder>/<name><suffix> when the name is usable and the path, with links
// resolved, lies inside `folder`; "" otherwise.
QString userFilePath(const QString& folder, const QString& name, const QString& suffix);
