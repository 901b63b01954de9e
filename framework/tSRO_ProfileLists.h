#pragma once
// Lists of the installed ICC profiles (below the system colour folder) and of
// the DCP files in the user's camera-profile folder, as (name, path) pairs
// ordered by name. Names compare by UTF-16 code units, so upper-case letters
// sort before lower-case ones.

#include "framework/IccSignature.h"

#include <QList>
#include <QPair>
#include <QSet>
#include <QString>

using tSRO_ProfileList = QList<QPair<QString, QString>>;
// A set of ICC signatures; an empty set means any.
using tSRO_SignatureSet = QSet<tSRO_Signature>;

// Installed input ('scnr') profiles whose colour space is in the set.
tSRO_ProfileList tSRO_listInputProfiles(const tSRO_SignatureSet& colorSpaces);
// Installed profiles whose class and colour space are in the sets.
tSRO_ProfileList tSRO_listProfiles(const tSRO_SignatureSet& profileClasses, const tSRO_SignatureSet& colorSpaces);
// DCP files of the camera-profile folder whose colour space is in the set, named by file base name.
tSRO_ProfileList tSRO_listDcpProfiles(const tSRO_SignatureSet& colorSpaces);
