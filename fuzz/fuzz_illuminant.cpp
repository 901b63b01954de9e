// An illuminant spectrum loaded from a CGATS file.
#include "FuzzSupport.h"

#include "charts/Illuminant.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString path = fuzz::inputPath(data, size, "illuminant.sp");
    Illuminant illuminant;
    QString message;
    if (illuminant.loadFromFile(path, message) != Illuminant::loadOk)
        return 0;
    fuzz::require(illuminant.step() > 0 && illuminant.end() >= illuminant.start(), "a spectrum without a grid");
    fuzz::require(illuminant.values().size() == size_t((int64_t(illuminant.end()) - illuminant.start()) / illuminant.step() + 1),
                  "values and range disagree");
    for (int32_t i = 0; i < int32_t(illuminant.values().size()); ++i)
        illuminant.value(i);
    return 0;
}
