/*
 * Chooses between the DCP and the ICC class for given bytes, a path, an existing profile or a
 * display adapter, and hands the work to that class's static creators. Bytes are told apart by
 * their first four characters, a path by its prefix or suffix, a copy by the kind of its source.
 * Built-in profiles go from type number to resource path to bytes to createFromData, and the
 * resource is registered before it is read.
 */
#include "framework/tSRO_ProfileCreators.h"

#include "framework/tSRO_ColorProfileDCP.h"
#include "framework/tSRO_ColorProfile_MAX.h"
#include "framework/tSRO_ProfileFolders.h"

#include <QFile>

#include <mutex>

namespace {

// Built-in profile types.
enum { kGenericLab = 0, kGenericXYZ = 1, kSRGB = 3, kLastBuiltIn = 5 };

} // namespace

// Stays outside the unnamed namespace because Q_INIT_RESOURCE declares an external function, which
// must not be declared inside a namespace.
static void registerBuiltInProfiles()
{
    // The resources live in a static library: register them once, whichever thread asks first.
    static std::once_flag once;
    std::call_once(once, [] { Q_INIT_RESOURCE(tSRO_ColorMAX); });
}

QByteArray tSRO_readBuiltInProfile(const QString& path)
{
    if (!path.startsWith(QLatin1String(kBuiltInProfileFolder)))
        return QByteArray();
    registerBuiltInProfiles();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray();
    return file.readAll();
}

tSRO_ColorProfileIF* tSRO_createProfileFromData(const QByteArray& bytes)
{
    if (bytes.startsWith("IIRC") || bytes.startsWith("MMRC") || bytes.startsWith("MMCR"))
        return tSRO_ColorProfileDCP::createFromData(bytes);
    return tSRO_ColorProfile_MAX::createFromData(bytes);
}

tSRO_ColorProfileIF* tSRO_createProfileFromPath(const QString& path, bool stamp)
{
    if (path.isEmpty())
        return nullptr;
    // Tested before the suffix, so a resource path is read through the function that registers the
    // resource first; `stamp` has no effect on this route.
    if (path.startsWith(QLatin1String(kBuiltInProfileFolder)))
        return tSRO_ColorProfile_MAX::createFromData(tSRO_readBuiltInProfile(path));
    if (path.endsWith(QLatin1String(".dcp")))
        return tSRO_ColorProfileDCP::createFromPath(path);
    return tSRO_ColorProfile_MAX::createFromPath(path, stamp);
}

tSRO_ColorProfileIF* tSRO_cloneProfile(const tSRO_ColorProfileIF* profile)
{
    if (!profile)
        return nullptr;
    if (profile->isDCP())
        return tSRO_ColorProfileDCP::createCopy(*profile);
    return tSRO_ColorProfile_MAX::createCopy(*profile);
}

tSRO_ColorProfileIF* tSRO_createGenericLabProfile()
{
    return tSRO_ColorProfile_MAX::createBuiltIn(kGenericLab);
}

tSRO_ColorProfileIF* tSRO_createGenericXYZProfile()
{
    return tSRO_ColorProfile_MAX::createBuiltIn(kGenericXYZ);
}

tSRO_ColorProfileIF* tSRO_createSRGBProfile()
{
    return tSRO_ColorProfile_MAX::createBuiltIn(kSRGB);
}

tSRO_ColorProfileIF* tSRO_createDisplayProfile(int adapterIndex)
{
    return tSRO_ColorProfile_MAX::createForDisplay(adapterIndex);
}

tSRO_ColorProfileIF* tSRO_createDefaultDisplayProfile()
{
    return tSRO_ColorProfile_MAX::createDefaultDisplay();
}

tSRO_ColorProfile_MAX* tSRO_ColorProfile_MAX::createBuiltIn(int type)
{
    // Types 0 to 5 match the name table in tSRO_builtInProfilePath; 6 would yield the bare folder,
    // so it ends here as null.
    if (type < 0 || type > kLastBuiltIn)
        return nullptr;
    return createFromData(tSRO_readBuiltInProfile(tSRO_builtInProfilePath(type)));
}

tSRO_ColorProfile_MAX* tSRO_ColorProfile_MAX::createForDisplay(int adapterIndex)
{
    const QString path = tSRO_displayProfilePath(adapterIndex);
    return path.isEmpty() ? nullptr : createFromPath(path, false);
}

tSRO_ColorProfile_MAX* tSRO_ColorProfile_MAX::createDefaultDisplay()
{
    return createForDisplay(0);
}
