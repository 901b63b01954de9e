#pragma once
// Where colour files live on this desktop. These stand in for the Windows
// folders (system colour directory, ProgramData, the camera raw software's
// roaming data) and for the display profile of the Windows colour system.
// Every caller that needs one of these folders asks here, so the framework's
// profile lists and the engine's output folders always agree.
//
// All folders are absolute, use "/" separators and end in "/". Nothing here
// creates a folder; the disk is consulted only where a function says so.

#include <QString>

// The per-user ICC folder: <GenericDataLocation>/icc/ (writable by the user).
QString systemColourFolder();

// The machine-wide data folder of the program: <GenericDataLocation>/Tessaro/.
QString machineDataFolder();

// The user's camera-profile (DCP) folder: <GenericDataLocation>/Adobe/CameraRaw/CameraProfiles/;
// empty when there is no data location.
QString cameraProfileFolder();

// The ICC file assigned to a display, from the setting "displayProfile"
// (organisation "Tessaro", application "ombrel6"). Only display 0 has one; an
// unset setting means none. Empty when there is none.
QString displayProfileFile(int adapterIndex);

// Name of the setting that assigns an ICC file to display 0.
constexpr const char* kDisplayProfileSetting = "displayProfile";
