#pragma once
// The one place where the program creates colour profiles. Every creator
// returns a new object that the caller owns (and deletes through the
// interface), or null; an invalid profile never reaches the caller.

#include "framework/tSRO_ColorProfileIF.h"

#include <QByteArray>
#include <QString>

// Bytes starting with "IIRC", "MMRC" or "MMCR" make a DCP, other bytes an ICC profile.
tSRO_ColorProfileIF* tSRO_createProfileFromData(const QByteArray& bytes);
// A built-in resource path opens the built-in ICC profile (bytes, no path); a
// path ending in ".dcp" a DCP file; any other path an ICC file, stamped to
// version 4.3 with `stamp`.
tSRO_ColorProfileIF* tSRO_createProfileFromPath(const QString& path, bool stamp = false);
// A copy of the same kind that re-reads the profile's bytes or file.
tSRO_ColorProfileIF* tSRO_cloneProfile(const tSRO_ColorProfileIF* profile);

tSRO_ColorProfileIF* tSRO_createGenericLabProfile();
tSRO_ColorProfileIF* tSRO_createGenericXYZProfile();
tSRO_ColorProfileIF* tSRO_createSRGBProfile();

// The ICC profile assigned to a display adapter, or null.
tSRO_ColorProfileIF* tSRO_createDisplayProfile(int adapterIndex);
tSRO_ColorProfileIF* tSRO_createDefaultDisplayProfile();

// The bytes of a built-in profile resource; empty for a path outside the built-in folder.
QByteArray tSRO_readBuiltInProfile(const QString& path);
