#pragma once
// Writes the bytes of the framework's built-in ICC profiles. The profiles are
// compiled into the program as resources; BuiltInProfilesTest regenerates them
// here and fails when a committed file differs (set
// OMBREL_REGENERATE_BUILTIN_PROFILES=1 to rewrite the committed files).

#include <QByteArray>
#include <QString>

// Bytes of built-in type 0 to 5; empty for another type.
QByteArray generateBuiltInProfile(int type);

// File name of built-in type 0 to 5 in the resource folder.
QString builtInProfileFileName(int type);
