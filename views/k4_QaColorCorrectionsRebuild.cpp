// The rebuild of the profile under edit: the pristine bytes plus the
// corrections enabled now, handed to the engine, written over the profile
// file whole or not at all. Each rebuild starts from the pristine bytes, so
// corrections never pile up.

#include "views/k4_QaColorCorrections.h"

#include "app/DialogStartFolder.h"
#include "colour/AtomicFile.h"
#include "engine/ColourCorrections.h"
#include "engine/CorrectionRecords.h"
#include "colour/IccSignature.h"
#include "framework/tSRO_ColorMatch.h"
#include "framework/tSRO_ColorProfileDCP.h"
#include "framework/tSRO_ColorProfileDCPIF.h"
#include "framework/tSRO_ProfileCreators.h"
#include "views/ProfileRebuildDcp.h"
#include "views/k4_QaColorCorrectionHost.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>

namespace {

constexpr int kDcpHueDivisions = 60;
constexpr int kDcpSaturationDivisions = 21;
constexpr int kDcpGraySaturationDivisions = 33;
constexpr int kDcpGrayValueDivisions = 51;
// The shortest A2B table the layouts allow.
constexpr int kMinimumTableSize = 56;
constexpr int kLightnessMatchEntries = 256;
// The ramps whose lightness order the corrections keep, in steps of one
// 8-bit level: from device black to white, and to each primary and secondary.
constexpr int kRampSteps = 256;
constexpr std::array<std::array<double, 3>, 7> kKeptRamps = {{
    {1, 1, 1}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {0, 1, 1}, {1, 0, 1}, {1, 1, 0}}};

using ItemList = QList<k4_QaColorCorrectionItem*>;

// A map of `points` nodes that changes no colour.
std::vector<float> identityHueSatMap(size_t points)
{
    std::vector<float> map(3 * points, 1.0f);
    for (size_t i = 0; i < points; ++i)
        map[3 * i] = 0.0f;
    return map;
}

// One record per entry; entries edited as a*/b* reach the engine as the
// chroma and hue changes those edits make.
std::vector<CorrectionRecord> correctionRecords(const ItemList& items)
{
    std::vector<CorrectionRecord> records;
    records.reserve(size_t(items.size()));
    for (const k4_QaColorCorrectionItem* item : items) {
        CorrectionRecord r{};
        r.callerData[0] = int16_t(item->patchCol());
        r.callerData[1] = int16_t(item->patchRow());
        // The engine corrects the pristine profile: the patch where that
        // profile put it, not where the profile on show puts it.
        r.L = item->baseLab_L();
        r.a = item->baseLab_a();
        r.b = item->baseLab_b();
        r.C = std::hypot(r.a, r.b);
        r.h = k4_QaColorCorrectionItem::hueAngle(r.a, r.b);
        r.dL = item->deltaLab_L();
        if (item->deltaIsLab()) {
            const double a = r.a + item->deltaLab_a(), b = r.b + item->deltaLab_b();
            r.dC = std::hypot(a, b) - std::hypot(r.a, r.b);
            r.dh = k4_QaColorCorrectionItem::normalizeHueDifference(k4_QaColorCorrectionItem::hueAngle(a, b)
                                                                    - k4_QaColorCorrectionItem::hueAngle(r.a, r.b));
        } else {
            r.dC = item->deltaLab_C();
            r.dh = item->deltaLab_h();
        }
        records.push_back(r);
    }
    return records;
}

bool isIccSuffix(const QString& suffix)
{
    return suffix == QLatin1String("ICC") || suffix == QLatin1String("ICM");
}

uint32_t bigEndian32(const QByteArray& bytes, int at)
{
    if (at < 0 || at + 4 > bytes.size())
        return 0;
    const auto* p = reinterpret_cast<const uint8_t*>(bytes.constData()) + at;
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
}

} // namespace

void k4_QaColorCorrections::loadProfileBytes()
{
    pristineBytes_.clear();
    a2bPlaces_ = IccA2BPlaces();
    a2b1Table_.clear();
    QFile file(pristinePath_);
    if (file.open(QIODevice::ReadOnly))
        pristineBytes_ = file.readAll();
    if (isIccSuffix(QFileInfo(pristinePath_).suffix().toUpper()))
        readA2BTables();
}

void k4_QaColorCorrections::readA2BTables()
{
    IccA2BPlaces places;
    if (pristineBytes_.isEmpty() || !locateA2BTags(pristineBytes_, places))
        return;
    const QByteArray table = pristineBytes_.mid(int(places.a2b1Offset), int(places.a2b1Size));
    // Only a table whose grid the corrections can edit is kept; any other
    // kind is never rewritten.
    IccClutLayout layout;
    if (table.size() < kMinimumTableSize || !readClutLayout(table, layout))
        return;
    a2bPlaces_ = places;
    a2b1Table_ = table;
}

bool k4_QaColorCorrections::grayOn(int key) const
{
    return enabledGrayKeys_.contains(key) && !grayItemsByKey_.value(key).isEmpty();
}

bool k4_QaColorCorrections::primaryOn(int key) const
{
    return enabledPrimKeys_.contains(key) && !primItemsByKey_.value(key).isEmpty();
}

std::vector<PatchRecord> k4_QaColorCorrections::patchRecords(int key) const
{
    std::vector<PatchRecord> records;
    const QList<ReferencePatch> patches = referencePatchesByKey_.value(key);
    records.reserve(size_t(patches.size()));
    for (const ReferencePatch& p : patches) {
        PatchRecord r{};
        r.row = int16_t(p.row);
        r.column = int16_t(p.column);
        const QByteArray control = p.control.toLatin1().left(kPatchControlChars);
        std::memcpy(r.control, control.constData(), size_t(control.size()));
        r.referenceL = p.refLab[0];
        r.referenceA = p.refLab[1];
        r.referenceB = p.refLab[2];
        r.profileL = p.renderedLab[0];
        r.profileA = p.renderedLab[1];
        r.profileB = p.renderedLab[2];
        r.difference = p.deltaE;
        records.push_back(r);
    }
    return records;
}

std::vector<PatchPair> k4_QaColorCorrections::primaryPairs(int key) const
{
    std::vector<PatchPair> pairs;
    if (!primaryOn(key))
        return pairs;
    for (const QPoint& p : primCoordsByKey_.value(key))
        pairs.push_back({int16_t(p.y()), int16_t(p.x())});
    return pairs;
}

bool k4_QaColorCorrections::updatePrimCoords(int key, const std::vector<PatchPair>& pairs)
{
    QList<QPoint> points;
    for (const PatchPair& pair : pairs) {
        const QPoint p(pair.column, pair.row);
        if (!points.contains(p))
            points.append(p);
    }
    if (primCoordsByKey_.value(key) == points)
        return false;
    primCoordsByKey_[key] = points;
    return true;
}

void k4_QaColorCorrections::catchChangedCorrection()
{
    if (rebuilding_) {
        rebuildAgain_ = true;
        return;
    }
    rebuilding_ = true;
    do {
        rebuildAgain_ = false;
        rebuild();
    } while (rebuildAgain_);
    rebuilding_ = false;
}

void k4_QaColorCorrections::rebuild()
{
    workingBytes_ = pristineBytes_;
    editedTable_.clear();
    hueSatDims_.clear();
    hueSatMap1_.clear();
    hueSatMap2_.clear();
    const QString suffix = QFileInfo(profilePath_).suffix().toUpper();
    if (suffix == QLatin1String("DCP"))
        rebuildDcp();
    else if (isIccSuffix(suffix))
        rebuildIcc();
}

void k4_QaColorCorrections::rebuildDcp()
{
    const std::vector<int> keys = grayOn(1) || primaryOn(1) ? std::vector<int>{1} : std::vector<int>{2, 3};
    const bool anyOn = std::any_of(keys.begin(), keys.end(), [this](int k) { return grayOn(k) || primaryOn(k); });
    if (anyOn) {
        const bool gray = std::any_of(keys.begin(), keys.end(), [this](int k) { return grayOn(k); });
        hueSatDims_ = gray ? std::vector<int>{kDcpHueDivisions, kDcpGraySaturationDivisions, kDcpGrayValueDivisions}
                           : std::vector<int>{kDcpHueDivisions, kDcpSaturationDivisions, 1};
        const size_t points = size_t(hueSatDims_[0]) * size_t(hueSatDims_[1]) * size_t(hueSatDims_[2]);
        for (size_t k = 0; k < keys.size(); ++k) {
            const int key = keys[k];
            if (!grayOn(key) && !primaryOn(key))
                continue;
            std::vector<float>& map = k == 0 ? hueSatMap1_ : hueSatMap2_;
            map = identityHueSatMap(points);
            // A map takes the gray correction's a* and b* (no chroma
            // reduction, which would leave them out), the same for either
            // light: each map depends on its own shot's corrections only, so
            // editing one shot never changes the other's map.
            constexpr double reduction = 0.0;
            std::vector<PatchPair> pairs = primaryPairs(key);
            const EngineCode code = BuildCorrectedHueSatMap(
                map, uint8_t(hueSatDims_[0]), uint8_t(hueSatDims_[1]), uint8_t(hueSatDims_[2]), grayChromaRange_,
                reduction, grayOn(key) ? correctionRecords(grayItemsByKey_.value(key)) : std::vector<CorrectionRecord>(),
                primaryOn(key) ? correctionRecords(primItemsByKey_.value(key)) : std::vector<CorrectionRecord>(),
                patchRecords(key), pairs);
            if (code != kEngineOk) {
                workingBytes_.clear();
                hueSatDims_.clear();
                hueSatMap1_.clear();
                hueSatMap2_.clear();
                return;
            }
            if (primaryOn(key) && updatePrimCoords(key, pairs))
                emit signalChangedPrimCorrectCoords(tSRO_ColorimetryIF::eIlluminant(key));
        }
        // A raw developer applies no second map without a first, and a dual
        // profile with one map applies it at every temperature: the
        // illuminant without corrections keeps its own map, or gets one that
        // changes nothing.
        if (keys.size() == 2) {
            std::unique_ptr<tSRO_ColorProfileDCP> original(tSRO_ColorProfileDCP::createFromData(pristineBytes_));
            if (original && original->hasDualCalibration()) {
                if (hueSatMap1_.empty() && original->hueSatMap1().empty())
                    hueSatMap1_ = identityHueSatMap(points);
                if (hueSatMap2_.empty() && original->hueSatMap2().empty())
                    hueSatMap2_ = identityHueSatMap(points);
            }
        }
    }
    if (writeDcp())
        emit signalEditedProfilePath(profilePath_);
}

bool k4_QaColorCorrections::writeDcp()
{
    if (workingBytes_.isEmpty())
        return false;
    std::unique_ptr<tSRO_ColorProfileIF> profile(tSRO_createProfileFromData(workingBytes_));
    if (!profile || !profile->isDCP() || !dynamic_cast<tSRO_ColorProfileDCPIF*>(profile.get()))
        return false;
    // Only the map entries change; the framework's writer would drop the
    // tags it does not write (forward matrices, exposure offset, look table).
    QByteArray patched;
    if (!patchDcpHueSatMaps(workingBytes_, hueSatDims_, hueSatMap1_, hueSatMap2_, patched))
        return false;
    workingBytes_ = patched;
    return writeProfileFile(workingBytes_);
}

void k4_QaColorCorrections::rebuildIcc()
{
    editedTable_ = a2b1Table_;
    IccClutLayout layout;
    if (editedTable_.isEmpty() || !readClutLayout(editedTable_, layout))
        return;
    constexpr int key = 1;
    matchLightness(layout);
    if (grayOn(key) || primaryOn(key)) {
        std::vector<uint16_t> grid = readClutGrid(editedTable_, layout);
        std::vector<PatchPair> pairs = primaryPairs(key);
        const bool xyzGrid = bigEndian32(workingBytes_, 20) == iccSignature("XYZ ");
        const EngineCode code = ApplyCorrectionsToClut(
            grid, uint8_t(layout.gridPoints), grayChromaRange_,
            grayOn(key) ? correctionRecords(grayItemsByKey_.value(key)) : std::vector<CorrectionRecord>(),
            primaryOn(key) ? correctionRecords(primItemsByKey_.value(key)) : std::vector<CorrectionRecord>(),
            patchRecords(key), pairs, xyzGrid, layout.mab ? LabEncoding::Version4 : LabEncoding::Legacy16);
        if (code != kEngineOk) {
            workingBytes_.clear();
            editedTable_.clear();
            return;
        }
        // Whatever the corrections ask, the device's grays, and its colours
        // along the rays from black to its primaries and secondaries, keep
        // the order of lightness the profile gave them: the primaries'
        // corrections change with a colour's chroma and hue, which along a
        // ray change from step to step.
        std::vector<GridRamp> ramps;
        for (const auto& toward : kKeptRamps) {
            GridRamp ramp;
            if (deviceRampInGrid(editedTable_, layout, kRampSteps, toward.data(), ramp))
                ramps.push_back(std::move(ramp));
        }
        if (KeepRampLightnessOrder(grid, readClutGrid(a2b1Table_, layout), uint8_t(layout.gridPoints), ramps, xyzGrid,
                                   layout.mab ? LabEncoding::Version4 : LabEncoding::Legacy16)
            != kEngineOk) {
            workingBytes_.clear();
            editedTable_.clear();
            return;
        }
        // And as a reader reads the table written, to the bit: the ramps
        // above are kept in the grid's own terms, which round differently.
        GridInputLevels inputs;
        if (mft2GridInputs(editedTable_, layout, inputs)) {
            const size_t last = size_t(layout.gridPoints) * size_t(layout.gridPoints) * size_t(layout.gridPoints) - 1;
            KeepGridRaysRising(grid.data(), layout.gridPoints, inputs,
                               xyzGrid ? GridColours::Xyz : GridColours::LabLegacy, {}, {0, last});
        }
        writeClutGrid(editedTable_, layout, grid);
        if (primaryOn(key) && updatePrimCoords(key, pairs))
            emit signalChangedPrimCorrectCoords(tSRO_ColorimetryIF::eIlluminant(key));
    }
    if (writeIcc())
        emit signalEditedProfilePath(profilePath_);
}

bool k4_QaColorCorrections::writeIcc()
{
    if (workingBytes_.isEmpty() || editedTable_.size() < kMinimumTableSize)
        return false;
    if (!placeA2BTable(workingBytes_, a2bPlaces_, editedTable_))
        return false;
    renewProfileId(workingBytes_);
    return writeProfileFile(workingBytes_);
}

k4_QaColorCorrectionHostIF& k4_QaColorCorrections::host()
{
    if (host_)
        return *host_;
    if (!ownHost_)
        ownHost_ = std::make_unique<k4_QaColorCorrectionHost>();
    return *ownHost_;
}

bool k4_QaColorCorrections::writeProfileFile(const QByteArray& bytes) const
{
    return !profilePath_.isEmpty()
        && writeFileAtomically(QFile::encodeName(profilePath_).toStdString(), bytes.constData(), size_t(bytes.size()));
}

// A profile computed to be matched to a generic camera profile (its 'wofl'
// text says so) gets the lightness of that profile along the neutral axis,
// through the first output table of an 'mft2' table. 'mAB ' tables have no
// such table and are left as they are.
void k4_QaColorCorrections::matchLightness(const IccClutLayout& layout)
{
    if (layout.mab || layout.outputEntries != kLightnessMatchEntries)
        return;
    k4_QaColorCorrectionHostIF& host = this->host();
    const QString candidate = genericProfileCandidate(host.genericProfilesFolder(), QFileInfo(pristinePath_).fileName());
    if (candidate.isEmpty())
        return;
    std::unique_ptr<tSRO_ColorProfileIF> pristine(tSRO_createProfileFromPath(pristinePath_));
    if (!pristine)
        return;
    uint32_t size = 0;
    if (!pristine->getTagData(iccSignature("wofl"), size, nullptr) || size <= 8)
        return;
    QByteArray wofl(int(size), '\0');
    if (!pristine->getTagData(iccSignature("wofl"), size, wofl.data()) || !wofl.mid(8).contains("match Generic"))
        return;

    QString genericPath = host.genericProfilePath();
    if (genericPath.isEmpty())
        genericPath = candidate;
    // A bare file name (no folder of generic profiles on this system) is
    // never opened relative to whatever the current folder is.
    std::unique_ptr<tSRO_ColorProfileIF> generic(
        QFileInfo(genericPath).isAbsolute() ? tSRO_createProfileFromPath(genericPath) : nullptr);
    if (!generic) {
        if (genericDeclined_)
            return;
        if (host.askYesNo(QObject::tr("Error"),
                            genericPath + tr(" not found! Do you want to select another profile?"))) {
            const QString chosen = host.chooseFileToOpen(tr("Select Camera Profile"), dialogStartFolder(host.genericProfilesFolder()),
                                                           tr("Profiles") + QStringLiteral(" (*.icm *.icc *.ICM *.ICC)"));
            if (!chosen.isEmpty())
                generic.reset(tSRO_createProfileFromPath(chosen));
            if (generic)
                host.setGenericProfilePath(chosen);
        }
        if (!generic) {
            genericDeclined_ = true;
            return;
        }
    }
    std::unique_ptr<tSRO_ColorProfileIF> xyz(tSRO_createGenericXYZProfile());
    // Rendering intent 1 (relative colorimetric), both black points measured.
    std::unique_ptr<tSRO_ColorMatchIF> fromGeneric(tSRO_createColorMatch(generic.get(), xyz.get(), 1, -2, -2));
    std::unique_ptr<tSRO_ColorMatchIF> fromPristine(tSRO_createColorMatch(pristine.get(), xyz.get(), 1, -2, -2));
    if (!fromGeneric || !fromPristine)
        return;

    static int lastPrinted = -1;
    const double white[3] = {0.96422, 1.0, 0.82521};
    std::vector<uint16_t> curve(kLightnessMatchEntries);
    for (int i = 0; i < kLightnessMatchEntries; ++i) {
        const double rgb[3] = {i / 255.0, i / 255.0, i / 255.0};
        double xyzGeneric[3] = {0, 0, 0}, xyzPristine[3] = {0, 0, 0};
        fromGeneric->rgbToXYZ(rgb, xyzGeneric, 1, false, false);
        fromPristine->rgbToXYZ(rgb, xyzPristine, 1, false, false);
        double labGeneric[3], labPristine[3];
        for (int c = 0; c < 3; ++c) {
            xyzGeneric[c] /= 100.0;
            xyzPristine[c] /= 100.0;
        }
        tSRO_ColorimetryIF::xyzToLab(xyzGeneric, white, labGeneric);
        tSRO_ColorimetryIF::xyzToLab(xyzPristine, white, labPristine);
        // The table's own identity is 257 x i (0..65535).
        const double value = double(float(labGeneric[0] - labPristine[0])) * 655.35 + 257.0 * i;
        const double clamped = std::isfinite(value) ? std::min(std::max(std::trunc(value), 0.0), 65535.0) : 257.0 * i;
        curve[size_t(i)] = uint16_t(clamped);
        const int percent = int(i / 2.55);
        if (percent % 5 == 0 && percent != lastPrinted) {
            std::fprintf(stderr, "RGB, L C1, L Cam, Lut = \t%d\t%3.0f\t%3.0f\t%3.0f\n", i, labGeneric[0],
                         labPristine[0], clamped / 257.0);
            lastPrinted = percent;
        }
    }
    writeFirstOutputTable(editedTable_, layout, curve);
}
