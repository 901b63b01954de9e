// A chart definition loaded into a target: normalised, parsed, one patch per set.
#include "FuzzSupport.h"

#include "charts/Target.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Target target;
    const QString text = QString::fromLatin1(reinterpret_cast<const char*>(data), int(size));
    if (target.loadDefFromISO12642(text) != Target::loadOk)
        return 0;
    // No more patches than the input has bytes: each set takes at least a value.
    fuzz::require(size_t(target.patchCount()) <= size, "more patches than input bytes");
    for (int i = 0; i < target.patchCount(); ++i)
        target.patch(i)->name();
    return 0;
}
