/*
 * Builds the folder and file paths that the profile code works with, taking the system, camera and
 * display locations from the platform layer. Sub-folder names are appended as plain text, so each
 * piece needs its own trailing separator. Only the lookup without a root asks the disk whether a
 * sub-folder exists.
 */
#include "framework/tSRO_ProfileFolders.h"

#include "framework/PlatformFolders.h"

#include <QDir>
#include <QFileInfo>

namespace {

const char* profileSubFolder(int kind)
{
    switch (kind) {
    case tSRO_profileKindAll: return "Tessaro Profiles/";
    case tSRO_profileKindMonitor: return "Tessaro Profiles/Monitor Profiles/";
    case tSRO_profileKindCamera: return "Tessaro Profiles/Camera Profiles/";
    case tSRO_profileKindScanner: return "Tessaro Profiles/Scanner Profiles/";
    case tSRO_profileKindPrinter: return "Tessaro Profiles/Printer Profiles/";
    case tSRO_profileKindColorSpace: return "Tessaro Profiles/ColorSpace Profiles/";
    case tSRO_profileKindVideo: return "Tessaro Profiles/Video Profiles/";
    default: return nullptr;
    }
}

} // namespace

QString tSRO_systemColorDirectory()
{
    return systemColourFolder();
}

QString tSRO_profileFolder(int kind, const QString& root)
{
    const char* sub = profileSubFolder(kind);
    QString folder;
    if (!root.isEmpty()) {
        // A caller's root must already end in a separator: "D:/P/" with kind 1 gives "D:/P/Tessaro
        // Profiles/Monitor Profiles/", before the separators are made native.
        folder = root;
        if (sub)
            folder += QLatin1String(sub);
    } else {
        folder = tSRO_systemColorDirectory();
        if (sub && QFileInfo(folder + QLatin1String(sub)).isDir())
            folder += QLatin1String(sub);
    }
    return QDir::toNativeSeparators(folder);
}

QString tSRO_dcpProfileFolder()
{
    return cameraProfileFolder();
}

QString tSRO_displayProfilePath(int adapterIndex)
{
    return displayProfileFile(adapterIndex);
}

QString tSRO_builtInProfilePath(int type)
{
    // The position is the type number, so the order must agree with the constants in
    // tSRO_ProfileCreators.cpp: 0 Lab, 1 XYZ, 3 sRGB.
    static const char* const names[] = {
        "Generic Lab Profile.icc", "Generic XYZ Profile.icc", "AdobeRGB1998.icc",
        "sRGB Profile.icc",        "OrvalRGB.icc",            "P3DCI.icc",
    };
    QString path = QLatin1String(kBuiltInProfileFolder);
    if (type >= 0 && type < int(sizeof names / sizeof names[0]))
        path += QLatin1String(names[type]);
    return path;
}
