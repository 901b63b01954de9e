#pragma once
// What the correction tests and the rebuild benchmark stand on: the made-up
// ColorChecker shot of the engine tests as a 4 x 6 chart target, camera
// profiles computed from it by the engine (an ICC profile of version 2 with
// 'mft2' tables, the same grid in a version-4 'mAB ' profile, single- and
// dual-illuminant DCPs with every tag a camera profile carries), a chart
// item that answers with given patch information, and a host whose dialogs
// answer from a script. Header-only.

#include "charts/Patch.h"
#include "charts/PatchGrid.h"
#include "charts/Target.h"
#include "colour/IccSignature.h"
#include "engine/ColourCorrections.h"
#include "engine/DcpWriter.h"
#include "engine/IccWriter.h"
#include "engine/PcsEncoding.h"
#include "engine/ProfileEntries.h"
#include "engine/ScanPrefs.h"
#include "tests/engine/SyntheticChart.h"
#include "views/ProfileRebuildIcc.h"
#include "views/k4_QaColorCorrectionChartIF.h"
#include "views/k4_QaColorCorrectionHostIF.h"

#include <QByteArray>
#include <QColor>
#include <QFile>
#include <QString>
#include <QStringList>

#include <array>
#include <cmath>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace corrections {

constexpr int kChartRows = 4;
constexpr int kChartColumns = 6;
constexpr int kChartPatches = kChartRows * kChartColumns;

inline QByteArray readBytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

inline bool writeBytes(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size() && f.flush();
}

// The entries of a DCP in directory order: tag -> the entry's type and count
// (6 bytes as in the file) followed by the value bytes; empty for no DCP.
inline std::vector<std::pair<int, QByteArray>> dcpEntryList(const QByteArray& file)
{
    std::vector<std::pair<int, QByteArray>> out;
    const bool big = file.startsWith("MMCR");
    if (file.size() < 8 || (!big && !file.startsWith("IIRC")))
        return out;
    auto u16 = [&](int at) {
        const int a = uint8_t(file[at]), b = uint8_t(file[at + 1]);
        return big ? a << 8 | b : b << 8 | a;
    };
    auto u32 = [&](int at) { return big ? uint32_t(u16(at)) << 16 | uint32_t(u16(at + 2)) : uint32_t(u16(at + 2)) << 16 | uint32_t(u16(at)); };
    const int directory = int(u32(4));
    const int count = u16(directory);
    static const int kSizes[] = {0, 1, 1, 2, 4, 8, 1, 1, 2, 4, 8, 4, 8};
    for (int i = 0; i < count; ++i) {
        const int at = directory + 2 + 12 * i;
        const int type = u16(at + 2);
        const int length = kSizes[type < 13 ? type : 0] * int(u32(at + 4));
        out.emplace_back(u16(at), file.mid(at + 2, 6)
                                      + (length <= 4 ? file.mid(at + 8, length) : file.mid(int(u32(at + 8)), length)));
    }
    return out;
}

inline std::map<int, QByteArray> dcpEntries(const QByteArray& file)
{
    const auto list = dcpEntryList(file);
    return std::map<int, QByteArray>(list.begin(), list.end());
}

// The 24 patches of the synthetic chart in rows A to D of six, with their
// CONTROL codes (white, four grays, black, the six primaries) and reference Lab.
inline std::unique_ptr<Target> makeChartTarget(const SyntheticChart& chart)
{
    QString text = "IS12642\nORIGINATOR \"test\"\nDESCRIPTOR \"ColorChecker 24\"\nCREATED \"2024-01-01\"\nNUMBER_OF_FIELDS 3\n"
                   "BEGIN_DATA_FORMAT\nSAMPLE_ID SAMPLE_LOC CONTROL\nEND_DATA_FORMAT\nNUMBER_OF_SETS 24\nBEGIN_DATA\n";
    for (int i = 0; i < kChartPatches; ++i) {
        const QString name = QString("%1%2").arg(QChar('A' + i / kChartColumns)).arg(i % kChartColumns + 1, 2, 10,
                                                                                       QChar('0'));
        text += QString("%1 %2 %3\n").arg(i + 1).arg(name).arg(QString::fromStdString(chart.controls[size_t(i)]));
    }
    text += "END_DATA\n";
    auto target = std::make_unique<Target>();
    target->setRows(kChartRows);
    target->setColumns(kChartColumns);
    if (target->loadDefFromISO12642(text) != Target::loadOk)
        return nullptr;
    for (int i = 0; i < kChartPatches; ++i)
        target->patch(i)->setLabReference(chart.lab[size_t(3 * i)], chart.lab[size_t(3 * i + 1)],
                                          chart.lab[size_t(3 * i + 2)]);
    return target;
}

// The patch grid placed over the chart: its rows and columns.
inline const PatchGrid& chartGrid()
{
    static const PatchGrid grid = [] {
        PatchGrid g;
        g.setLayout(kChartRows, kChartColumns, 1.0);
        return g;
    }();
    return grid;
}

// The chart item as the corrections see it: each patch of the target gets
// its reference and the Lab given for it (`rendered`, which a test may change
// as a rewritten profile would); patches in `failing` have no information.
class FakeChartItem : public k4_QaColorCorrectionChartIF {
public:
    FakeChartItem(const Target& target, std::vector<std::array<double, 3>> rendered)
        : rendered(std::move(rendered)), target_(target) {}

    bool patchInfoAt(const TargetIF& target, int column, int row, k4_QaCorrectionPatchInfo& info) const override
    {
        if (&target != &target_)
            return false;
        const Patch* patch = target_.patchAt(column, row);
        for (int i = 0; patch && i < kChartPatches && size_t(i) < rendered.size(); ++i) {
            if (target_.patch(i) != patch)
                continue;
            if (failing.count(i))
                return false;
            info.isGrey = patch->type() == patchGrayStep;
            for (int c = 0; c < 3; ++c) {
                info.referenceLab[c] = patch->referenceLab(c);
                info.renderedLab[c] = rendered[size_t(i)][size_t(c)];
            }
            info.displayColor = QColor::fromRgb(i * 10, 255 - i * 10, 128);
            return true;
        }
        return false;
    }

    std::vector<std::array<double, 3>> rendered;
    std::set<int> failing;

private:
    const Target& target_;
};

// Dialogs that answer from a script, a setting kept in memory.
class FakeHost : public k4_QaColorCorrectionHostIF {
public:
    QString genericProfilesFolder() const override { return folder; }
    QString genericProfilePath() const override { return setting; }
    void setGenericProfilePath(const QString& path) override { setting = path; }
    bool askYesNo(const QString& title, const QString& text) override
    {
        questions << title + ": " + text;
        if (duringQuestion) // what the event loop of a modal dialog may deliver
            duringQuestion();
        return answerYes;
    }
    QString chooseFileToOpen(const QString& caption, const QString&, const QString& filter) override
    {
        fileDialogs << caption + " " + filter;
        return chosenFile;
    }

    QString folder;
    QString setting;
    bool answerYes = false;
    std::function<void()> duringQuestion;
    QString chosenFile;
    QStringList questions;
    QStringList fileDialogs;
};

// A camera ICC profile ('mft2' tables of 33 points, Lab PCS; version 2
// unless asked) of the chart, computed by the engine's camera run in `folder`.
inline QByteArray runCameraIcc(const SyntheticChart& chart, const std::string& folder, const char* wofl,
                               bool version4 = false)
{
    const std::string pix = folder + "/chart.pix", cie = folder + "/chart.cie", icc = folder + "/run.icc";
    if (!writeChartFiles(chart, pix, cie))
        return QByteArray();
    ScanPrefs prefs{};
    setRunScanPrefs(prefs);
    ProfileOptions options{};
    options.profileType = kProfilePhotography;
    options.formula = 2;
    options.connectionSpace = sigLab;
    options.skipLutWriter = 1;
    options.cameraModel = "Test Camera";
    options.workFolder = folder.c_str();
    options.woflText = wofl;
    options.iccVersion4 = version4 ? 1 : 0;
    FitStatistics stats{};
    const ProfileRequest request{pix.c_str(), cie.c_str(), nullptr, icc.c_str(), iccSignature("tSRO"),
                                 "Copyright test", &prefs, &options, &stats, nullptr};
    if (RunProfileRequest(&request) != kEngineOk)
        return QByteArray();
    return readBytes(QString::fromStdString(icc));
}

// The grid of a camera profile's 'mft2' table (legacy Lab encoding) written
// by the engine's ICC writer as a version-4 profile with an 'mAB ' table
// (version-4 Lab encoding): identity curves and matrix around the grid, the
// perceptual table in A2B0 and the colorimetric one in A2B1 as the engine
// writes them.
inline QByteArray mabProfileFromMft2(const QByteArray& mft2Profile)
{
    IccA2BPlaces places;
    IccClutLayout layout;
    if (!locateA2BTags(mft2Profile, places))
        return QByteArray();
    const QByteArray table = mft2Profile.mid(int(places.a2b1Offset), int(places.a2b1Size));
    if (!readClutLayout(table, layout) || layout.mab)
        return QByteArray();
    const std::vector<uint16_t> legacy = readClutGrid(table, layout);

    ProfileModel model;
    std::memset(&model, 0, sizeof model);
    struct Release {
        ProfileModel* m;
        ~Release() { FreeIccWriterTables(m); }
    } release{&model};
    std::strcpy(model.description, "camera v4");
    model.profileClass = iccSignature("scnr");
    model.deviceSpace = sigRGB;
    model.connectionSpace = sigLab;
    model.a2b0IsMab = 1;
    const float d50[3] = {0.9642f, 1.0f, 0.8249f};
    std::memcpy(model.mediaWhite, d50, sizeof d50);
    IccWriter writer{};
    if (InitIccWriter(&writer, &model, false) != kEngineOk || model.a2b0Mab.gridPoints != layout.gridPoints
        || model.a2b0Mab.gridBytes != legacy.size() * 2)
        return QByteArray();
    const float identity[12] = {1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0};
    std::memcpy(model.a2b0Mab.matrix, identity, sizeof identity);
    // The input tables the grid is sampled behind become the A curves.
    const auto* bytes = reinterpret_cast<const uint8_t*>(table.constData());
    const size_t entries = table.size() > 52 ? size_t(bytes[48]) << 8 | bytes[49] : 0;
    if (entries != model.a2b0Mab.aCurveBytes / 2u || size_t(table.size()) < 52 + 2 * entries * layout.inputs)
        return QByteArray();
    for (int c = 0; c < layout.inputs; ++c)
        for (size_t k = 0; k < entries; ++k) {
            const uint8_t* v = bytes + 52 + 2 * (c * entries + k);
            model.a2b0Mab.aCurves[c][k] = uint16_t(v[0] << 8 | v[1]);
        }
    for (size_t i = 0; i + 2 < legacy.size(); i += 3) {
        double lab[3];
        decodeLab16(LabEncoding::Legacy16, &legacy[i], lab);
        encodeLab16(LabEncoding::Version4, lab, &model.a2b0Mab.grid[i]);
    }
    std::vector<uint8_t> buffer(kIccImageSize);
    uint32_t size = uint32_t(buffer.size());
    if (WriteIccProfile(&writer, nullptr, iccSignature("tSRO"), "Copyright test", nullptr, nullptr, false, false, true,
                        buffer.data(), &size)
        != kEngineOk)
        return QByteArray();
    return QByteArray(reinterpret_cast<const char*>(buffer.data()), int(size));
}

// A DCP written by the engine's DCP writer with forward matrices, a tone
// curve, a baseline exposure offset, the default black render, private data
// and hue/saturation maps of 60 x 21 x 1 (both calibrations in a dual file).
inline QByteArray engineDcp(bool dual, bool maps = true)
{
    LChCorrectionTable table;
    std::vector<CorrectionRecord> primaries(3);
    const double hues[3] = {30.0, 150.0, 260.0};
    for (size_t i = 0; i < primaries.size(); ++i)
        primaries[i] = CorrectionRecord{{0, 0}, 50.0, 0.0, 0.0, 40.0, hues[i], 1.0, 2.0, 4.0};
    std::vector<PatchPair> pairs;
    if (BuildPrimaryCorrectionTable(primaries, {}, pairs, false, table) != kEngineOk)
        return QByteArray();

    DcpCalibration first{{0.70f, 0.20f, 0.06f, 0.28f, 0.70f, 0.02f, 0.03f, 0.10f, 0.70f},
                         {0.95f, -0.25f, -0.05f, -0.40f, 1.30f, 0.10f, -0.05f, 0.20f, 0.60f},
                         &table,
                         nullptr};
    DcpCalibration second = first;
    second.colourMatrix[0] = 1.05f;
    second.forwardMatrix[1] = 0.21f;
    DcpOptions options{};
    options.writeToneCurve = 1;
    options.exposureFactor = 1.0f;
    options.dualIlluminant = dual ? 1 : 0;
    options.calibrationIlluminant1 = kDcpStandardLightA;
    options.calibrationIlluminant2 = kDcpD65;
    options.defaultBlackRender = 1;
    options.autoExposure = 1;
    options.baselineExposureOffset = 0.25f;
    options.hueSatMap = maps ? 1 : 0;
    options.hueDivisions = 60;
    options.saturationDivisions = 21;
    options.valueDivisions = 1;
    std::vector<float> curve(kDcpToneCurvePoints);
    for (size_t i = 0; i < curve.size(); ++i)
        curve[i] = std::pow(float(i) / float(curve.size() - 1), 0.8f);
    const DcpTexts texts{"Test Camera", "camera", "Copyright test", nullptr, "job text", nullptr};
    std::vector<uint8_t> image(kDcpImageSize);
    size_t length = 0;
    const EngineCode code = dual ? BuildDualIlluminantDcp(image.data(), image.size(), &length, texts, first, second,
                                                          curve.data(), int(curve.size()), options)
                                 : BuildSingleIlluminantDcp(image.data(), image.size(), &length, texts, first,
                                                            curve.data(), int(curve.size()), options);
    return code == kEngineOk ? QByteArray(reinterpret_cast<const char*>(image.data()), int(length)) : QByteArray();
}

} // namespace corrections
