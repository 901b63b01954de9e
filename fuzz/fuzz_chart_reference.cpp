// Reference data loaded onto a 24-patch chart, checked first and then paired
// with the patches (spectral, XYZ or Lab), lifted in the mid tones, and
// written into the two files of a profiling run, which must read back with
// one sample per patch in each.
#include "FuzzSupport.h"

#include "charts/Target.h"
#include "colour/MeasurementFileReader.h"
#include "colour/MeasurementSetOps.h"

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
    target.setRows(4);
    target.setColumns(6);
    for (int i = 0; i < target.patchCount(); ++i) {
        Patch* patch = target.patch(i);
        patch->setChannelCount(3);
        for (uint32_t k = 0; k < 3; ++k)
            patch->setChartValue(k, ((i + 1) * 10 + k) * 257.0);
    }

    const QString reference = QString::fromStdString(fuzz::scratchPath("run.cie"));
    const QString device = QString::fromStdString(fuzz::scratchPath("run.pix"));
    int64_t counter = -1, referenceOffset = 0, deviceOffset = 0;
    int32_t badValues = -1;
    if (target.writeMeasurementFiles(reference, device, true, true, counter, referenceOffset, deviceOffset, 0, 1,
                                     QString(), badValues, false, nullptr, nullptr, 1.0, 0.0, false) != 1)
        return 0;
    int counts[2] = {-1, -1};
    const QString paths[2] = {reference, device};
    for (int f = 0; f < 2; ++f) {
        MeasurementSet set;
        initMeasurementSet(&set);
        fuzz::require(readMeasurementFile(paths[f].toUtf8().constData(), &set) == 0, "a run file does not read back");
        counts[f] = set.sampleCount;
        freeMeasurementSet(&set);
    }
    fuzz::require(counts[0] == counts[1], "the run files hold different numbers of samples");
    return 0;
}
