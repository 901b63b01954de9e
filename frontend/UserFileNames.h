#pragma once
// Names the user types for jobs and expert-setting sets become file names in
// the Jobs and Sets folders, and they are stored in "|"-joined lists. A name
// that could leave its folder, hide its file or split a stored list is
// refused; everything else a file system takes is allowed, so names such as
// "R&D" or "Outdoor.v2" keep working. A name the file system cannot take for
// its length is refused as such, with the limit.

#include <QString>

// True for a name that can name a job or set file: a plain file name (no
// separator, not "." or "..", no control character) that does not begin with
// a dot (the file would be hidden and never listed) and holds no "|".
bool isUsableUserFileName(const QString& name);

// The most bytes a file name can have in `folder`, as the file system that
// holds it (or the nearest existing folder above it) says: 255 on the usual
// ones, fewer on some (an encrypted home folder takes 143).
int fileNameLimit(const QString& folder);

// The length of `name` as the file system counts it: bytes of UTF-8, so
// plain letters, digits and punctuation count one, accented letters two and
// other characters up to four.
int fileNameLength(const QString& name);

// The longest name that still names a file in `folder` when the program adds
// `decoration` characters (its suffix, a number in front) around it.
int userFileNameLimit(const QString& folder, int decoration);

// True when the name is usable but too long for `folder` with `decoration`.
bool isTooLongUserFileName(const QString& folder, const QString& name, int decoration);

// The name as a message shows it: a long one by its beginning and "…".
QString shownUserFileName(const QString& name);

// <folder>/<name><suffix> when the name is usable and the path, with links
// resolved, lies inside `folder`; "" otherwise.
QString userFilePath(const QString& folder, const QString& name, const QString& suffix);
