// Reference data loaded onto a 24-patch chart (patches named A01 ... D06,
// one ignored), checked first and then paired with the patches (spectral,
// XYZ or Lab), lifted in the mid tones, and written into the two files of a
// profiling run, which must read back with one sample per patch in each.
//
// A reference the check passes loads, and only with finite colours within
// the check's limits, each patch the chart does not ignore with one; where
// the rows name the chart's patches, each patch's colour is the one of the
// row naming it.
#include "FuzzSupport.h"

#include "charts/ParsedCgatsText.h"
#include "charts/ReferenceCheck.h"
#include "charts/Target.h"
#include "colour/CNumbers.h"
#include "colour/MeasurementFileReader.h"
#include "colour/MeasurementSetOps.h"

#include <QHash>
#include <QRegularExpression>

#include <cmath>

namespace {

constexpr int kIgnoredPatch = 3;

QString patchName(int i)
{
    return QStringLiteral("%1%2").arg(QChar('A' + i / 6)).arg(i % 6 + 1, 2, 10, QChar('0'));
}

QString definition()
{
    QString text = QStringLiteral("IS12642\nORIGINATOR \"fuzz\"\nDESCRIPTOR \"chart\"\nCREATED \"today\"\n"
                                  "NUMBER_OF_FIELDS 6\nBEGIN_DATA_FORMAT\nSAMPLE_ID SAMPLE_LOC RGB_R RGB_G RGB_B CONTROL\n"
                                  "END_DATA_FORMAT\nNUMBER_OF_SETS 24\nBEGIN_DATA\n");
    for (int i = 0; i < 24; ++i)
        text += QStringLiteral("%1 %2 %3 %4 %5 \"%6\"\n")
                    .arg(i + 1)
                    .arg(patchName(i))
                    .arg(i * 10)
                    .arg(255 - i * 10)
                    .arg(i * 5)
                    .arg(i == kIgnoredPatch ? QStringLiteral("I") : i == 18 ? QStringLiteral("W") : QString());
    return text + QStringLiteral("END_DATA\n");
}

// A sample name as a patch name, written out here on its own: a location's
// letters upper-cased and its number without leading zeros; numbers name
// no patch.
QString nameKey(const QString& name)
{
    static const QRegularExpression location(QStringLiteral("^([A-Za-z]{1,2})0*(\\d{1,4})$"));
    static const QRegularExpression number(QStringLiteral("^\\d+$"));
    const QString trimmed = name.trimmed();
    if (trimmed.isEmpty() || number.match(trimmed).hasMatch())
        return QString();
    const QRegularExpressionMatch m = location.match(trimmed);
    return m.hasMatch() ? m.captured(1).toUpper() + QString::number(m.captured(2).toInt()) : trimmed;
}

bool within(double v, double low, double high)
{
    return std::isfinite(v) && v >= low && v <= high;
}

// The colours a passed reference gave the chart: finite, within the check's
// limits, one for each patch the chart does not ignore.
void requireSoundColours(const Target& target)
{
    for (int i = 0; i < target.patchCount(); ++i) {
        const Patch* patch = target.patch(i);
        const CIEColor* colour = patch->color();
        if (patch->type() == patchIgnored)
            continue;
        fuzz::require(colour != nullptr, "a patch the chart does not ignore has no colour");
        for (int k = 0; k < 3; ++k)
            fuzz::require(std::isfinite(patch->referenceLab(k)) && std::isfinite(patch->referenceXYZ(k)),
                          "a colour that is no finite number");
        if (colour->kind == CIEColor::kindLab) {
            fuzz::require(within(colour->L, -2, 102) && within(colour->a, -200, 200) && within(colour->b, -200, 200),
                          "a Lab colour beyond the check's limits");
        } else if (colour->kind == CIEColor::kindXYZ) {
            fuzz::require(within(colour->X, -0.5, 1000) && within(colour->Y, -0.5, 1000) &&
                              within(colour->Z, -0.5, 1000),
                          "an XYZ colour beyond the check's limits");
        } else if (const Spectrum* spectrum = colour->spectrum()) {
            for (uint32_t s = 0; s < spectrum->count(); ++s)
                fuzz::require(within(spectrum->samples()[s], -0.05 - 1e-6, 2.0 + 1e-6),
                              "a reflectance beyond the check's limits");
        }
    }
}

// Where every row names a patch of the chart, once, each patch's Lab or XYZ
// colour is the one of the row naming it.
void requireColoursOfTheNamingRows(const Target& target, const QString& text)
{
    ParsedCgatsText parsed(normalizedCgats(text.toLatin1()), TessaroFile_Parser::isOwnReferenceText(text));
    fuzz::require(parsed.rc == 0, "a reference the check passed does not parse again");
    const TessaroFile_Parser& p = parsed.parser;
    QHash<QString, int> patchOfKey;
    for (int i = 0; i < target.patchCount(); ++i)
        patchOfKey.insert(nameKey(target.patch(i)->name()), i);
    QHash<int, int> rowOfPatch;
    for (int row = 0; row < p.numberOfSets(); ++row) {
        const QString key = nameKey(referenceSampleName(p, row));
        if (!patchOfKey.contains(key) || rowOfPatch.contains(patchOfKey.value(key)))
            return; // not every row names a patch of its own: paired by position
        rowOfPatch.insert(patchOfKey.value(key), row);
    }
    const auto value = [&](int row, const char* field) {
        const QByteArray bytes = p.namedValue(row, QLatin1String(field)).trimmed().toLatin1();
        double v = 0.0;
        parseDouble(std::string_view(bytes.constData(), size_t(bytes.size())), v);
        return float(v);
    };
    for (auto it = rowOfPatch.constBegin(); it != rowOfPatch.constEnd(); ++it) {
        const Patch* patch = target.patch(it.key());
        const CIEColor* colour = patch->color();
        if (patch->type() == patchIgnored || !colour)
            continue;
        fuzz::require(p.namedValue(it.value(), QStringLiteral("CONTROL")) != QLatin1String("I"),
                      "a patch took its colour from a row marked I");
        if (colour->kind == CIEColor::kindLab)
            fuzz::require(colour->L == value(it.value(), "LAB_L") && colour->a == value(it.value(), "LAB_A") &&
                              colour->b == value(it.value(), "LAB_B"),
                          "a patch took the Lab colour of a row that does not name it");
        else if (colour->kind == CIEColor::kindXYZ)
            fuzz::require(colour->X == value(it.value(), "XYZ_X") && colour->Y == value(it.value(), "XYZ_Y") &&
                              colour->Z == value(it.value(), "XYZ_Z"),
                          "a patch took the XYZ colour of a row that does not name it");
    }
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
    fuzz::require(target.loadReferenceFromISO12642(text, Target::referenceLoad) == Target::loadOk,
                  "a reference the check passed does not load");
    requireSoundColours(target);
    requireColoursOfTheNamingRows(target, text);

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
