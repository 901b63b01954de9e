#pragma once
// Framework-internal: the ICC library's handle of a parsed profile, for the
// framework's transforms. No header outside framework/ includes this one.

#include "framework/tSRO_ColorProfile_MAX.h"

#include <lcms2.h>

struct tSRO_ColorProfileAccess {
    // The parsed profile, owned by `profile`; null when it did not parse.
    static cmsHPROFILE parsedProfile(const tSRO_ColorProfile_MAX& profile)
    {
        return static_cast<cmsHPROFILE>(profile.parsed_.get());
    }
};
