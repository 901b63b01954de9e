#include "framework/tSRO_ProfileLists.h"

#include "framework/tSRO_ColorProfile_MAX.h"
#include "framework/tSRO_ColorSpaces.h"
#include "framework/tSRO_ProfileCreators.h"
#include "framework/tSRO_ProfileFolders.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <memory>

namespace {

// Profile files below `folder`: first each sub-folder (recursively, in the
// order the file system gives them), then the folder's own "*.icc" and
// "*.icm" files, matched case-insensitively. Linked folders are not entered,
// so a link loop cannot trap the walk.
void collectProfileFiles(const QString& folder, QStringList& files)
{
    const QDir dir(folder);
    for (const QFileInfo& sub : dir.entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Unsorted)) {
        if (!sub.isSymLink())
            collectProfileFiles(sub.absoluteFilePath(), files);
    }
    for (const QFileInfo& file :
         dir.entryInfoList({QStringLiteral("*.icc"), QStringLiteral("*.icm")}, QDir::Files, QDir::Unsorted))
        files << file.absoluteFilePath();
}

tSRO_SignatureSet normalised(const tSRO_SignatureSet& set, tSRO_Signature (*map)(tSRO_Signature))
{
    tSRO_SignatureSet out;
    for (tSRO_Signature s : set)
        out.insert(map(s));
    return out;
}

bool passes(const tSRO_SignatureSet& set, tSRO_Signature value)
{
    return set.isEmpty() || set.contains(value);
}

// Inserts before the first pair whose name is not less, so pairs of equal
// names come out in the reverse order of their insertion.
void insertByName(tSRO_ProfileList& list, const QString& name, const QString& path)
{
    const auto at = std::find_if(list.begin(), list.end(),
                                 [&](const QPair<QString, QString>& p) { return !(p.first < name); });
    list.insert(at, qMakePair(name, path));
}

} // namespace

tSRO_ProfileList tSRO_listProfiles(const tSRO_SignatureSet& profileClasses, const tSRO_SignatureSet& colorSpaces)
{
    const tSRO_SignatureSet classes = normalised(profileClasses, mapProfileClassSignature);
    const tSRO_SignatureSet spaces = normalised(colorSpaces, mapColorSpaceSignature);
    const QString root = tSRO_systemColorDirectory();
    QStringList files;
    if (!root.isEmpty())
        collectProfileFiles(root, files);
    std::sort(files.begin(), files.end());

    tSRO_ProfileList list;
    for (const QString& path : files) {
        const tSRO_ColorProfile_MAX profile(path, false);
        if (!profile.isValid() || !passes(classes, profile.deviceClass()) || !passes(spaces, profile.colorSpace()))
            continue;
        QString name = profile.description();
        if (name.isEmpty())
            name = QFileInfo(path).baseName();
        insertByName(list, name, path);
    }
    return list;
}

tSRO_ProfileList tSRO_listInputProfiles(const tSRO_SignatureSet& colorSpaces)
{
    return tSRO_listProfiles({iccSignature("scnr")}, colorSpaces);
}

tSRO_ProfileList tSRO_listDcpProfiles(const tSRO_SignatureSet& colorSpaces)
{
    tSRO_ProfileList list;
    const QString folder = tSRO_dcpProfileFolder();
    if (folder.isEmpty())
        return list;
    const QDir dir(folder);
    for (const QFileInfo& file :
         dir.entryInfoList({QStringLiteral("*.dcp")}, QDir::Files | QDir::Readable, QDir::Unsorted)) {
        const QString path = file.absoluteFilePath();
        const std::unique_ptr<tSRO_ColorProfileIF> profile(tSRO_createProfileFromPath(path, false));
        if (!profile || !profile->isDCP() || !passes(colorSpaces, profile->colorSpace()))
            continue;
        insertByName(list, file.completeBaseName(), path);
    }
    return list;
}
