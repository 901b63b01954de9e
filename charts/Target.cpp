#include "charts/Target.h"

#include "charts/ParsedCgatsText.h"
#include "charts/ReferenceCheck.h"
#include "charts/ReferencePairing.h"
#include "charts/TessaroFile_Parser.h"
#include "colour/CNumbers.h"
#include "colour/Spline.h"

#include <QBuffer>
#include <QDebug>

#include <algorithm>
#include <cmath>
#include <utility>

namespace {

// A number as the C library reads it: the longest number at the start of the
// text (blanks skipped), 0 when there is none.
double cgatsNumber(const QString& text)
{
    const QByteArray bytes = text.trimmed().toLatin1();
    double value = 0.0;
    if (parseDoublePrefix(std::string_view(bytes.constData(), size_t(bytes.size())), value) == 0)
        return 0.0;
    return value;
}

// The type and primary a CONTROL code gives a patch; false for a code that
// is not one of ours.
bool controlRole(const QString& code, int32_t& type, int32_t& primary)
{
    static const struct {
        const char* code;
        int32_t type;
        int32_t primary;
    } roles[] = {
        {"I", patchIgnored, 0}, {"N", patchNormal, 0}, {"LC", patchWhite, 0}, {"BK", patchBlack, 0},
        {"GB", patchGrayStep, 0}, {"GBW", patchGrayStep, 17}, {"GBL", patchGrayStep, 18},
        {"PC", patchNormal, 1}, {"PM", patchNormal, 2}, {"PY", patchNormal, 3}, {"PK", patchNormal, 4},
        {"PR", patchNormal, 5}, {"PG", patchNormal, 6}, {"PB", patchNormal, 7}, {"SX", patchNormal, 8},
        {"S1", patchNormal, 9}, {"S2", patchNormal, 10}, {"S3", patchNormal, 11}, {"S4", patchNormal, 12},
        {"S5", patchNormal, 13}, {"S6", patchNormal, 14}, {"S7", patchNormal, 15}, {"S8", patchNormal, 16},
    };
    for (const auto& r : roles) {
        if (code == QLatin1String(r.code)) {
            type = r.type;
            primary = r.primary;
            return true;
        }
    }
    return false;
}

// A device value of a definition: rounded half up and kept within 0..255.
int32_t deviceByte(double x)
{
    const double rounded = std::floor(x + 0.5);
    if (!(rounded > 0.0))
        return 0;
    return rounded > 254.0 ? 255 : int32_t(rounded);
}

} // namespace

Target::Target() = default;
Target::~Target() = default;

int Target::isCgatsText(const QString& text) const
{
    return text.contains(QLatin1String("BEGIN_DATA")) ? 1 : 0;
}

Patch* Target::patch(int32_t index) const
{
    return index >= 0 && size_t(index) < patches_.size() ? patches_[size_t(index)].get() : nullptr;
}

Patch* Target::patchAt(int32_t column, int32_t row) const
{
    const int64_t index = int64_t(column) + int64_t(row) * columns_;
    return index >= 0 && index < int64_t(patches_.size()) ? patches_[size_t(index)].get() : nullptr;
}

int Target::loadDefFromISO12642(const QString& text)
{
    int result = loadOk;
    if (text.isEmpty()) {
        qDebug("Target::loadDefFromISO12642: empty TargetData");
        result = loadEmptyDefinition;
    } else {
        errorText_.clear();
        ParsedCgatsText parsed(normalizedCgats(text.toLatin1()));
        if (parsed.rc != 0) {
            errorText_ = parsed.parser.errorText();
            referenceSetCount_ = 0;
            result = loadParseError;
        } else {
            TessaroFile_Parser& p = parsed.parser;
            patches_.clear();
            codedPatchCount_ = 0;
            static const char* const rgb[] = {"RGB_R", "RGB_G", "RGB_B"};
            bool hasRgb = true;
            for (const char* field : rgb)
                hasRgb = hasRgb && p.columnIndex(QLatin1String(field)) >= 0 &&
                         !p.namedValue(0, QLatin1String(field)).isEmpty();
            noDeviceValues_ = hasRgb ? 0 : 1;

            for (int row = 0; row < p.numberOfSets(); ++row) {
                auto patch = std::make_shared<Patch>();
                if (hasRgb)
                    patch->setDeviceChannelCount(3);
                const QString control = p.namedValue(row, QStringLiteral("CONTROL"));
                patch->setControl(control);
                int32_t type = 0;
                int32_t primary = 0;
                if (controlRole(control, type, primary)) {
                    patch->setType(type);
                    patch->setPrimary(primary);
                    if (type != patchIgnored)
                        ++codedPatchCount_;
                }
                if (hasRgb) {
                    for (int c = 0; c < 3; ++c)
                        patch->setDeviceValue(c, deviceByte(cgatsNumber(p.namedValue(row, QLatin1String(rgb[c])))));
                }
                QString name = p.namedValue(row, QStringLiteral("SAMPLE_LOC"));
                if (name.isEmpty())
                    name = p.namedValue(row, QStringLiteral("SAMPLE_ID"));
                patch->setName(name);
                patches_.push_back(std::move(patch));
            }
        }
    }
    if (result != loadOk) {
        qDebug("loadDef not ok.");
        rows_ = 0;
        columns_ = 0;
    }
    return result;
}

int Target::loadReferenceFromISO12642(const QString& text, int mode)
{
    referenceProblem_ = ReferenceProblem();
    if (text.isEmpty()) {
        qDebug("Target::loadReferenceFromISO12642: refData empty");
        return loadEmptyReference;
    }
    errorText_.clear();
    auto cached = normalizedCache_.texts.constFind(text);
    QByteArray normalizedText;
    if (cached != normalizedCache_.texts.constEnd()) {
        normalizedText = *cached;
    } else {
        normalizedText = normalizedCgats(text.toLatin1());
        normalizedCache_.texts.insert(text, normalizedText);
    }
    // Spectral colours of this load share one calculator; each patch keeps it
    // alive for as long as its colour uses it.
    const SharedColorimetry calculator = std::make_shared<const CIEColorimetry>(1, CIEColorimetry::observerTwoDegree);

    ParsedCgatsText parsed(normalizedText, TessaroFile_Parser::isOwnReferenceText(text));
    TessaroFile_Parser& p = parsed.parser;
    if (parsed.rc != 0) {
        errorText_ = p.errorText();
        referenceSetCount_ = 0;
        referenceProblem_ = unreadableReference(p);
        return loadParseError;
    }
    const ReferenceColumns columns = referenceColumns(p);
    const ReferenceKind kind = columns.kind;
    const SpectralRange& range = columns.range;
    const QString& prefix = columns.spectralPrefix;
    const QString& spectraNote = columns.spectraNote;
    if (!spectraNote.isEmpty())
        qWarning("%s", qPrintable(spectraNote));
    if (mode == referenceCheck) {
        referenceMessages_ = p.errorText();
        if (!spectraNote.isEmpty())
            referenceMessages_ += (referenceMessages_.isEmpty() ? QString() : QStringLiteral("\n")) + spectraNote;
        referenceSetCount_ = p.numberOfSets();
    } else if (mode != referenceLoad) {
        return loadUnsupported;
    } else {
        if (!spectraNote.isEmpty() && !referenceMessages_.contains(spectraNote))
            referenceMessages_ += (referenceMessages_.isEmpty() ? QString() : QStringLiteral("\n")) + spectraNote;
        // Spectra of no usable grid give no colours (the check refuses them).
        if (kind == ReferenceKind::none)
            return columns.problem.kind == ReferenceProblem::spectraOffGrid ? loadOk : loadUnsupported;
    }

    // The check and the load pair the rows with the patches alike, and the
    // load takes no colour before every row it reads has passed.
    const ReferencePairing pairing = pairReferenceRows(p, chartPatches());
    referenceProblem_ = referenceLayoutProblem(p, columns);
    if (!referenceProblem_.found())
        referenceProblem_ = pairing.problem;
    if (!referenceProblem_.found())
        referenceProblem_ = checkReferenceSamples(p, columns, pairing.pairedRows);
    if (!referenceProblem_.field.isEmpty())
        referenceProblem_.field = fieldAsWritten(p, text.toLatin1(), referenceProblem_.field);
    if (mode == referenceCheck || referenceProblem_.found())
        return referenceProblem_.found() ? loadRefused : loadOk;

    if (kind == ReferenceKind::spectral)
        spectralPrefix_ = prefix;
    double largestSpectral = 0.0;
    std::vector<double> samples;
    for (size_t index = 0; index < patches_.size(); ++index) {
        Patch& patch = *patches_[index];
        if (pairing.ignoredByRow[index] && patch.type() != patchIgnored) {
            patch.setType(patchIgnored);
            patch.setPrimary(0);
            patch.setControl(QStringLiteral("I"));
        }
        const int row = pairing.rowOfPatch[index];
        if (row < 0)
            continue;
        auto number = [&](const char* field) { return cgatsNumber(p.namedValue(row, QLatin1String(field))); };
        switch (kind) {
        case ReferenceKind::lab:
            patch.setLabReference(number("LAB_L"), number("LAB_A"), number("LAB_B"));
            break;
        case ReferenceKind::xyz:
            patch.setXYZReference(number("XYZ_X"), number("XYZ_Y"), number("XYZ_Z"));
            break;
        case ReferenceKind::spectral:
            samples.clear();
            for (int nm = range.start; nm <= range.end; nm += range.step) {
                const double v = cgatsNumber(p.namedValue(row, prefix + QString::number(nm)));
                largestSpectral = std::max(largestSpectral, v);
                samples.push_back(v);
            }
            patch.setSpectralReference(samples.data(), uint32_t(samples.size()), range.start, range.step,
                                       calculator);
            break;
        case ReferenceKind::none:
            break;
        }
    }

    if (kind == ReferenceKind::spectral) {
        // Reflectances given in percent.
        if (largestSpectral > kPercentReflectanceAbove) {
            for (const auto& patch : patches_) {
                if (patch->hasSpectrum())
                    patch->scaleSpectrum(0.01);
            }
        }
        for (const auto& patch : patches_)
            patch->resampleSpectrum(31, 400, 10);
    }
    return loadOk;
}

std::vector<PairingPatch> Target::chartPatches() const
{
    std::vector<PairingPatch> chart;
    chart.reserve(patches_.size());
    for (const auto& patch : patches_)
        chart.push_back({patch->name(), patch->type() == patchIgnored});
    return chart;
}

void Target::adjustReferenceLightness()
{
    const CIEColorimetry calculator;
    const std::vector<std::pair<float, float>> points = {
        {0.0f, 0.0f}, {float(127 / 2.55), float(150 / 2.55)}, {float(255 / 2.55), float(255 / 2.55)}};

    for (const auto& patch : patches_) {
        if (patch->type() == patchIgnored)
            continue;
        const bool spectral = patch->hasSpectrum();
        if (spectral)
            patch->scaleSpectrum(1.0);
        float lab[3] = {float(patch->referenceLab(0)), float(patch->referenceLab(1)), float(patch->referenceLab(2))};
        float xyz[3] = {float(patch->referenceXYZ(0)), float(patch->referenceXYZ(1)), float(patch->referenceXYZ(2))};
        const bool labGiven = lab[0] != 0 || lab[1] != 0 || lab[2] != 0;
        const bool xyzGiven = xyz[0] != 0 || xyz[1] != 0 || xyz[2] != 0;
        if (!labGiven && xyzGiven)
            calculator.xyzToLab(xyz, lab);
        if (lab[0] == 0 && lab[1] == 0 && lab[2] == 0)
            continue;
        if (xyz[1] == 0)
            calculator.labToXYZ(lab, xyz);
        const float oldY = xyz[1];
        lab[0] = rescaleCurveBySpline(points, 1.0f, lab[0]);
        calculator.labToXYZ(lab, xyz);
        if (!spectral || !(oldY > 0)) {
            if (labGiven)
                patch->setLabReference(lab[0], lab[1], lab[2]);
            else
                patch->setXYZReference(xyz[0], xyz[1], xyz[2]);
        } else {
            patch->scaleSpectrum(double(xyz[1]) / double(oldY));
        }
    }
}

void Target::setChannelFactorCount(uint32_t n)
{
    if (n > channelFactors_.size())
        channelFactors_.resize(n, 0.0);
    channelFactorCount_ = n;
}

void Target::setChannelFactor(uint32_t index, double value)
{
    if (index < channelFactorCount_ && index < channelFactors_.size())
        channelFactors_[index] = value;
}

void Target::clearChannelFactors()
{
    std::fill(channelFactors_.begin(), channelFactors_.end(), 0.0);
}

bool Target::hasValidChannelFactors(uint32_t n) const
{
    if (channelFactors_.empty() || channelFactorCount_ < n || channelFactors_.size() < n)
        return false;
    for (uint32_t i = 0; i < n; ++i) {
        if (!(channelFactors_[i] > 0))
            return false;
    }
    return true;
}

double Target::channelFactor(uint32_t index) const
{
    return index < channelFactorCount_ && index < channelFactors_.size() ? channelFactors_[index] : 0.0;
}
