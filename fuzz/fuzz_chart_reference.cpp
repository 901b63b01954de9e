// Reference data loaded onto a 24-patch chart, checked first and then paired
// with the patches (spectral, XYZ or Lab), and lifted in the mid tones.
#include "FuzzSupport.h"

#include "charts/Target.h"

namespace {

QString definition()
{
    QString text = QStringLiteral("IS12642\nORIGINATOR \"fuzz\"\nDESCRIPTOR \"chart\"\nCREATED \"today\"\n"
                                  "NUMBER_OF_FIELDS 5\nBEGIN_DATA_FORMAT\nSAMPLE_ID RGB_R RGB_G RGB_B CONTROL\n"
                                  "END_DATA_FORMAT\nNUMBER_OF_SETS 24\nBEGIN_DATA\n");
    for (int i = 0; i < 24; ++i)
        text += QStringLiteral("%1 %2 %3 %4 \"%5\"\n").arg(i + 1).arg(i * 10).arg(255 - i * 10).arg(i * 5).arg(
            i == 3 ? QStringLiteral("I") : i == 18 ? QStringLiteral("W") : QString());
    return text + QStringLiteral("END_DATA\n");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const QString chart = definition();
    Target target;
    fuzz::require(target.loadDefFromISO12642(chart) == Target::loadOk, "the fixed chart does not load");
    const QString text = QString::fromLatin1(reinterpret_cast<const char*>(data), int(size));
    if (target.loadReferenceFromISO12642(text, Target::referenceCheck) != Target::loadOk)
        return 0;
    if (target.loadReferenceFromISO12642(text, Target::referenceLoad) != Target::loadOk)
        return 0;
    target.adjustReferenceLightness();
    for (int i = 0; i < target.patchCount(); ++i) {
        const Patch* patch = target.patch(i);
        for (int c = 0; c < 3; ++c) {
            patch->referenceLab(c);
            patch->referenceXYZ(c);
        }
    }
    return 0;
}
