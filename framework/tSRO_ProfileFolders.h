#pragma once
// The framework's profile folders: where installed ICC and DCP profiles are
// found and where the program files its own profiles, by kind.

#include <QString>

// Kinds of profile folder below the system colour folder.
enum tSRO_ProfileKind {
    tSRO_profileKindAll = 0,
    tSRO_profileKindMonitor = 1,
    tSRO_profileKindCamera = 2,
    tSRO_profileKindScanner = 3,
    tSRO_profileKindPrinter = 4,
    tSRO_profileKindColorSpace = 5,
    tSRO_profileKindVideo = 6,
};

// The system colour folder, with "/" separators and a trailing "/".
QString tSRO_systemColorDirectory();

// The folder of a profile kind (0 to 6) below `root`, or below the system
// colour folder when `root` is empty. With a root the disk is not consulted;
// without one, a missing sub-folder falls back to the system colour folder
// itself. Another kind gives the root (or the system colour folder) alone.
// Native separators; ends in a separator.
QString tSRO_profileFolder(int kind, const QString& root = QString());

// The user's camera-profile folder of the camera raw software, ending in "/";
// empty when there is no data location.
QString tSRO_dcpProfileFolder();

// Full path of the ICC profile assigned to a display adapter; empty when there is none.
QString tSRO_displayProfilePath(int adapterIndex);

// Resource folder of the built-in profiles and the path of one built-in
// profile (types 0 to 5); another type gives the bare folder.
constexpr const char* kBuiltInProfileFolder = ":/tSRO_ColorMAX/Resources/ICC Profiles/";
QString tSRO_builtInProfilePath(int type);
