#pragma once
// Names the user types for jobs and expert-setting sets become file names in
// the Jobs and Sets folders, and they are stored in "|"-joined lists. A name
// that could leave its folder, hide its file or split a stored list is
// refused; everything else a file system takes is allowed, so names such as
// "R&D" or "Outdoor.v2" keep working. A name the file system cannot take for
// its length is refused as such, with the limit.

#include "colour/AtomicFile.h"

#include <QString>

// True for a name that can name a job or set file: a plain file name (no
// separator, not "." or "..", no control character) that does not begin with
// a dot (the file would be hidden and never listed) and holds no "|".
bool isUsableUserFileName(const QString& name);

// The most bytes a file name can have in `folder`, as the file system that
// holds it (or the nearest existing folder above it) says: 255 on the usual
// ones, fewer on some (an encrypted home folder takes 143).
int fileNameLimit(const QString& folder);

// What a save adds to a name in the ".xml" file it keeps it in: the suffix,
// and the name of the file written beside first (AtomicFile.h).
constexpr int kXmlFileDecoration = 4 + int(kAtomicWriteNameExtra);

// Empty when `name` is unusable or fits a file name in `folder` with the
// `decoration` characters the program adds around it (its suffix, a number
// in front); otherwise `message`, with %1 the name as a message shows it (a
// long one by its beginning and "…"), %2 the most characters it can have and
// %3 its length, both counted as the file system counts them (bytes of
// UTF-8: accented letters count two, other characters up to four).
QString userFileNameTooLong(const QString& folder, const QString& name, int decoration, const QString& message);

// <folder>/<name><suffix> when the name is usable and the path, with links
// resolved, lies inside `folder`; "" otherwise.
QString userFilePath(const QString& folder, const QString& name, const QString& suffix);
