#include "engine/DcpWriter.h"

#include <QDir>
#include <QFile>
#include <QString>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "colour/MemoryBlock.h"
#include "colour/SafePath.h"
#include "engine/ProfileOutputFile.h"
#include "framework/PlatformFolders.h"

namespace {

// The tags of a camera profile.
enum DcpTag : uint16_t {
    kTagUniqueCameraModel = 50708,
    kTagColorMatrix1 = 50721,
    kTagColorMatrix2 = 50722,
    kTagDngPrivateData = 50740,
    kTagCalibrationIlluminant1 = 50778,
    kTagCalibrationIlluminant2 = 50779,
    kTagProfileName = 50936,
    kTagHueSatMapDims = 50937,
    kTagHueSatMapData1 = 50938,
    kTagHueSatMapData2 = 50939,
    kTagProfileToneCurve = 50940,
    kTagProfileCopyright = 50942,
    kTagForwardMatrix1 = 50964,
    kTagForwardMatrix2 = 50965,
    kTagHueSatMapEncoding = 51107,
    kTagBaselineExposureOffset = 51109,
    kTagDefaultBlackRender = 51110,
};

enum DcpType : uint16_t {
    kTypeByte = 1,
    kTypeAscii = 2,
    kTypeShort = 3,
    kTypeLong = 4,
    kTypeSRational = 10,
    kTypeFloat = 11,
};

constexpr double kRationalDenominator = 10000.0;
constexpr size_t kHeaderBytes = 8;
constexpr size_t kEntryBytes = 12;

using Bytes = std::vector<uint8_t>;

void putU16(Bytes& out, uint16_t v)
{
    out.push_back(uint8_t(v & 0xFF));
    out.push_back(uint8_t(v >> 8));
}

void putU32(Bytes& out, uint32_t v)
{
    for (int shift = 0; shift < 32; shift += 8)
        out.push_back(uint8_t((v >> shift) & 0xFF));
}

void putFloat(Bytes& out, float v)
{
    uint32_t u;
    std::memcpy(&u, &v, sizeof u);
    putU32(out, u);
}

int32_t rationalNumerator(double v)
{
    const double n = std::trunc(v * kRationalDenominator);
    if (std::isnan(n))
        return 0;
    if (n >= double(std::numeric_limits<int32_t>::max()))
        return std::numeric_limits<int32_t>::max();
    if (n <= double(std::numeric_limits<int32_t>::min()))
        return std::numeric_limits<int32_t>::min();
    return int32_t(n);
}

void putRational(Bytes& out, double v)
{
    putU32(out, uint32_t(rationalNumerator(v)));
    putU32(out, uint32_t(int32_t(kRationalDenominator)));
}

bool given(const char* text)
{
    return text && text[0] != '\0';
}

// One directory in the making: entries sorted by tag when written, data in
// the order the items were added.
class DcpDirectory {
public:
    void add(uint16_t tag, uint16_t type, uint32_t count, Bytes bytes)
    {
        items_.push_back({tag, type, count, std::move(bytes)});
    }
    void addText(uint16_t tag, const char* text)
    {
        Bytes b;
        if (text)
            b.assign(text, text + std::strlen(text));
        b.push_back(0);
        const uint32_t count = uint32_t(b.size());
        add(tag, kTypeAscii, count, std::move(b));
    }
    void addMatrix(uint16_t tag, const float m[9])
    {
        Bytes b;
        for (int k = 0; k < 9; ++k)
            putRational(b, m[k]);
        add(tag, kTypeSRational, 9, std::move(b));
    }
    void addShort(uint16_t tag, uint16_t v)
    {
        Bytes b;
        putU16(b, v);
        add(tag, kTypeShort, 1, std::move(b));
    }
    void addLongs(uint16_t tag, std::initializer_list<uint32_t> values)
    {
        Bytes b;
        for (uint32_t v : values)
            putU32(b, v);
        add(tag, kTypeLong, uint32_t(values.size()), std::move(b));
    }
    void addFloats(uint16_t tag, const std::vector<float>& values)
    {
        Bytes b;
        b.reserve(4 * values.size());
        for (float v : values)
            putFloat(b, v);
        add(tag, kTypeFloat, uint32_t(values.size()), std::move(b));
    }

    EngineCode write(uint8_t* image, size_t capacity, size_t* outLength) const
    {
        const size_t entries = items_.size();
        const size_t dataStart = kHeaderBytes + 2 + kEntryBytes * entries + 4;
        std::vector<uint32_t> offsets(entries, 0);
        size_t end = dataStart;
        for (size_t k = 0; k < entries; ++k) {
            if (items_[k].bytes.size() <= 4)
                continue;
            offsets[k] = uint32_t(end);
            end += (items_[k].bytes.size() + 3) / 4 * 4;
            if (end > std::numeric_limits<uint32_t>::max())
                return kEngineProfileTooLarge;
        }
        end += 4; // the final zero word
        if (!image || end > capacity)
            return kEngineProfileTooLarge;

        std::vector<size_t> order(entries);
        for (size_t k = 0; k < entries; ++k)
            order[k] = k;
        std::stable_sort(order.begin(), order.end(),
                         [this](size_t a, size_t b) { return items_[a].tag < items_[b].tag; });
        Bytes head;
        head.insert(head.end(), {'I', 'I', 'R', 'C'});
        putU32(head, uint32_t(kHeaderBytes));
        putU16(head, uint16_t(entries));
        for (size_t k : order) {
            const Item& it = items_[k];
            putU16(head, it.tag);
            putU16(head, it.type);
            putU32(head, it.count);
            if (it.bytes.size() <= 4) {
                head.insert(head.end(), it.bytes.begin(), it.bytes.end());
                head.insert(head.end(), 4 - it.bytes.size(), 0);
            } else {
                putU32(head, offsets[k]);
            }
        }
        putU32(head, 0); // no next directory
        std::memset(image, 0, end);
        std::memcpy(image, head.data(), head.size());
        for (size_t k = 0; k < entries; ++k)
            if (items_[k].bytes.size() > 4)
                std::memcpy(image + offsets[k], items_[k].bytes.data(), items_[k].bytes.size());
        *outLength = end;
        return kEngineOk;
    }

private:
    struct Item {
        uint16_t tag;
        uint16_t type;
        uint32_t count;
        Bytes bytes;
    };
    std::vector<Item> items_;
};

Bytes privateData(const DcpTexts& t)
{
    Bytes b;
    const char brand[] = "Tessaro";
    b.insert(b.end(), brand, brand + sizeof brand); // with its zero byte
    const struct { const char* name; const char* text; } parts[] = {
        {"Exif", t.exifText}, {"wofl", t.woflText}, {"targ", t.targetText}};
    for (const auto& p : parts) {
        if (!given(p.text))
            continue;
        b.insert(b.end(), p.name, p.name + 5);
        b.insert(b.end(), p.text, p.text + std::strlen(p.text) + 1);
    }
    return b;
}

std::vector<float> toneCurvePairs(const float* curve, int points, const DcpOptions* options)
{
    std::vector<float> pairs;
    pairs.reserve(2 * size_t(points));
    for (int i = 0; i < points; ++i) {
        float y;
        if (i == 0)
            y = 0.0f;
        else if (i == points - 1)
            y = 1.0f;
        else if (!options)
            y = curve[i];
        else if (options->linearToneCurve)
            y = std::min(float(i) * options->exposureFactor / float(points - 1), 1.0f);
        else
            y = std::min(curve[i] * options->exposureFactor, 1.0f);
        pairs.push_back(float(i) / float(points - 1));
        pairs.push_back(y);
    }
    return pairs;
}

bool hasCorrections(const DcpCalibration& c)
{
    return c.corrections && c.corrections->primaryCount > 0;
}

bool hasCurves(const DcpCalibration& c)
{
    return c.outputCurves && c.outputCurves[0].count > 0;
}

bool wantsMap(const DcpCalibration& c, const DcpOptions& o)
{
    return (o.hueSatMap && hasCorrections(c)) || o.monochrome || hasCurves(c);
}

bool validDivisions(const DcpOptions& o)
{
    return o.hueDivisions >= 1 && o.saturationDivisions >= 2 && o.valueDivisions >= 1 &&
           int64_t(o.hueDivisions) * o.saturationDivisions * o.valueDivisions <= int64_t(kDcpImageSize);
}

size_t mapValueCount(const DcpOptions& o)
{
    return 3 * size_t(o.hueDivisions) * size_t(o.saturationDivisions) * size_t(o.valueDivisions);
}

double wrapHue(double d)
{
    while (d > 180.0)
        d -= 360.0;
    while (d <= -180.0)
        d += 360.0;
    return d;
}

EngineCode buildCameraDcp(uint8_t* image, size_t capacity, size_t* outLength, const DcpTexts& texts,
                          const DcpCalibration& first, const DcpCalibration* second, const float* toneCurve,
                          int points, const DcpOptions& options)
{
    const bool dual = second != nullptr;
    DcpDirectory dir;
    dir.addText(kTagUniqueCameraModel, texts.cameraModel);
    dir.addText(kTagProfileName, texts.profileName);
    if (given(texts.copyright))
        dir.addText(kTagProfileCopyright, texts.copyright);
    if (given(texts.exifText) || given(texts.woflText) || given(texts.targetText)) {
        Bytes blob = privateData(texts);
        const uint32_t count = uint32_t(blob.size());
        dir.add(kTagDngPrivateData, kTypeByte, count, std::move(blob));
    }
    dir.addMatrix(kTagColorMatrix1, first.colourMatrix);
    if (dual)
        dir.addMatrix(kTagColorMatrix2, second->colourMatrix);
    dir.addShort(kTagCalibrationIlluminant1, uint16_t(options.calibrationIlluminant1));
    if (dual)
        dir.addShort(kTagCalibrationIlluminant2, uint16_t(options.calibrationIlluminant2));
    if (options.writeToneCurve && (toneCurve || options.linearToneCurve) && points >= 2)
        dir.addFloats(kTagProfileToneCurve, toneCurvePairs(toneCurve, points, &options));
    if (options.autoExposure) {
        dir.addMatrix(kTagForwardMatrix1, first.forwardMatrix);
        if (dual)
            dir.addMatrix(kTagForwardMatrix2, second->forwardMatrix);
    }
    const bool map = wantsMap(first, options) || (dual && wantsMap(*second, options));
    if (map && !validDivisions(options)) {
        std::fprintf(stderr, "hue/sat map skipped: divisions %d x %d x %d\n", options.hueDivisions,
                     options.saturationDivisions, options.valueDivisions);
    } else if (map) {
        dir.addLongs(kTagHueSatMapDims, {uint32_t(options.hueDivisions), uint32_t(options.saturationDivisions),
                                         uint32_t(options.valueDivisions)});
        std::vector<float> values(mapValueCount(options));
        BuildDcpHueSatMap(first, options, values.data(), values.size());
        dir.addFloats(kTagHueSatMapData1, values);
        if (dual) {
            BuildDcpHueSatMap(*second, options, values.data(), values.size());
            dir.addFloats(kTagHueSatMapData2, values);
        }
        dir.addLongs(kTagHueSatMapEncoding, {options.linearHueSatMapEncoding ? 0u : 1u});
    }
    if (options.baselineExposureOffset > 0.0f) {
        Bytes b;
        putRational(b, options.baselineExposureOffset);
        dir.add(kTagBaselineExposureOffset, kTypeSRational, 1, std::move(b));
    }
    if (options.defaultBlackRender)
        dir.addLongs(kTagDefaultBlackRender, {1u});
    return dir.write(image, capacity, outLength);
}

// The part after the last separator.
const char* baseName(const char* path)
{
    const char* base = path;
    for (const char* p = path; *p; ++p)
        if (*p == '\\' || *p == '/')
            base = p + 1;
    return base;
}

} // namespace

void DcpProfileName(const char* path, char* name, size_t nameSize)
{
    if (!name || nameSize == 0)
        return;
    std::string base = path ? baseName(path) : "";
    if (base.size() > 4)
        base.resize(base.size() - 4);
    base.resize(std::min<size_t>(base.size(), std::min<size_t>(kDcpMaxProfileName, nameSize - 1)));
    std::memcpy(name, base.c_str(), base.size() + 1);
}

bool BuildDcpHueSatMap(const DcpCalibration& c, const DcpOptions& o, float* out, size_t outCount)
{
    if (!validDivisions(o) || outCount < mapValueCount(o))
        return false;
    const int H = o.hueDivisions, S = o.saturationDivisions, V = o.valueDivisions;
    const bool encoded = !o.linearHueSatMapEncoding;
    const bool corrected = hasCorrections(c);
    const bool curved = hasCurves(c);
    float* e = out;
    for (int v = 0; v < V; ++v)
        for (int h = 0; h < H; ++h)
            for (int s = 0; s < S; ++s, e += 3) {
                const float hue = float(h) * 360.0f / float(H);
                const float sat = float(s) / float(S - 1);
                const float val = V == 1 ? 0.5f : float(v) / float(V - 1);
                const float hsv[3] = {hue, sat, val};
                float xyz[3], back[3];
                if (o.monochrome) {
                    hsvToXYZ(hsv, xyz, encoded);
                    xyzToHSV(xyz, back, encoded);
                    const float valOut = V == 1 ? 0.5f : back[2];
                    e[0] = 0.0f;
                    e[1] = 0.0f;
                    e[2] = val == 0.0f ? 1.0f : valOut / val;
                    continue;
                }
                hsvToXYZ(hsv, xyz, true);
                bool neutral = false;
                if (curved) {
                    float xyzc[3], labc[3], chroma, hc;
                    for (int k = 0; k < 3; ++k)
                        xyzc[k] = interpolateTable(xyz[k], c.outputCurves[k]);
                    xyzToLabUnclamped(xyzc, labc);
                    labToLCh(labc[1], labc[2], chroma, hc);
                    const float w = std::max(0.0f, std::pow(std::min(1.15f - chroma / 128.0f, 1.0f), 5.0f));
                    for (int k = 0; k < 3; ++k)
                        xyz[k] = std::min(std::max(xyz[k] + (xyzc[k] - xyz[k]) * w, 0.0f), 100.0f);
                    neutral = s == 1;
                }
                float lab[3];
                xyzToLabUnclamped(xyz, lab);
                if (neutral)
                    lab[1] = lab[2] = 0.0f;
                if (corrected)
                    ApplyDcpLChCorrections(lab, *c.corrections);
                labToXYZ(lab, xyz);
                xyzToHSV(xyz, back, true);
                const float valOut = V == 1 ? 0.5f : back[2];
                if (sat > 0.0f && val > 0.0f) {
                    const float scale = back[1] / sat;
                    e[0] = float(wrapHue(double(back[0]) - hue));
                    e[1] = std::isfinite(scale) ? scale : 1.0f;
                } else {
                    e[0] = 0.0f;
                    e[1] = 1.0f;
                }
                const float valueScale = val == 0.0f ? 1.0f : valOut / val;
                e[2] = std::isfinite(valueScale) ? valueScale : 1.0f;
            }
    return true;
}

EngineCode BuildSingleIlluminantDcp(uint8_t* image, size_t capacity, size_t* outLength, const DcpTexts& texts,
                                    const DcpCalibration& calibration, const float* toneCurve, int points,
                                    const DcpOptions& options)
{
    return buildCameraDcp(image, capacity, outLength, texts, calibration, nullptr, toneCurve, points, options);
}

EngineCode BuildDualIlluminantDcp(uint8_t* image, size_t capacity, size_t* outLength, const DcpTexts& texts,
                                  const DcpCalibration& illuminant1, const DcpCalibration& illuminant2,
                                  const float* toneCurve, int points, const DcpOptions& options)
{
    return buildCameraDcp(image, capacity, outLength, texts, illuminant1, &illuminant2, toneCurve, points,
                          options);
}

EngineCode BuildGrayDcp(uint8_t* image, size_t capacity, size_t* outLength, const char* cameraModel,
                        const char* profileName, const char* copyright, const float* toneCurve, int points)
{
    DcpDirectory dir;
    dir.addText(kTagUniqueCameraModel, cameraModel);
    dir.addText(kTagProfileName, profileName);
    if (given(copyright))
        dir.addText(kTagProfileCopyright, copyright);
    if (toneCurve && points >= 2)
        dir.addFloats(kTagProfileToneCurve, toneCurvePairs(toneCurve, points, nullptr));
    return dir.write(image, capacity, outLength);
}

EngineCode WriteDcpProfile(const IccWriter* writer, const char* path, const char* cameraModel,
                           const char* copyright, const char* exifText, const char* woflText,
                           CameraOptimizer* optimizer1, CameraOptimizer* optimizer2, DcpOptions* options)
{
    if (!path || !optimizer1 || !options)
        return kEngineDcpOpenFailed;
    char name[kDcpMaxProfileName + 1];
    DcpProfileName(path, name, sizeof name);
    std::string file;
    if (std::strstr(path, "dcp")) {
        file = path;
    } else {
        // A name only: the camera-profile folder, and the name cannot leave it.
        const QString qfolder = cameraProfileFolder();
        if (qfolder.isEmpty() || !QDir().mkpath(qfolder))
            return kEngineDcpOpenFailed;
        const std::string folder = QFile::encodeName(qfolder).toStdString();
        file = folder + sanitizeFileName(name) + ".dcp";
    }
    ProfileOutputFile out;
    if (OpenProfileFile(out, file.c_str(), false, kProfileFolderCamera) != 0)
        return kEngineDcpOpenFailed;
    auto* image = static_cast<uint8_t*>(allocBlock(kDcpImageSize));
    if (!image) {
        out.discard();
        return kEngineOutOfMemory;
    }
    const bool dual = options->dualIlluminant && optimizer2;
    DcpCalibration fit1{}, fit2{};
    float tone[kDcpToneCurvePoints], inverse[kDcpToneCurvePoints];
    EngineCode code = kEngineOk;
    if (dual)
        code = BuildDcpToneCurve(optimizer2, fit2.forwardMatrix, fit2.colourMatrix, tone, inverse,
                                 kDcpToneCurvePoints, &options->exposureFactor, options->autoExposure != 0);
    if (code == kEngineOk)
        code = BuildDcpToneCurve(optimizer1, fit1.forwardMatrix, fit1.colourMatrix, tone, inverse,
                                 kDcpToneCurvePoints, &options->exposureFactor, options->autoExposure != 0);
    size_t length = 0;
    if (code == kEngineOk) {
        fit1.corrections = &optimizer1->corrections;
        fit1.outputCurves = optimizer1->outputCurves;
        const ProfileModel* model = writer ? writer->profileModel : nullptr;
        const DcpTexts texts{cameraModel, name, copyright, exifText, woflText,
                             model ? model->targetText : nullptr};
        if (dual) {
            fit2.corrections = &optimizer2->corrections;
            fit2.outputCurves = optimizer2->outputCurves;
            // Every tag of index 1 describes CalibrationIlluminant1, the
            // illuminant of the second fit (standard light A).
            code = BuildDualIlluminantDcp(image, kDcpImageSize, &length, texts, fit2, fit1, tone,
                                          kDcpToneCurvePoints, *options);
        } else {
            code = BuildSingleIlluminantDcp(image, kDcpImageSize, &length, texts, fit1, tone, kDcpToneCurvePoints,
                                            *options);
        }
    }
    if (code == kEngineOk && !(out.write(image, length) && out.close()))
        code = kEngineDcpWriteFailed;
    if (code != kEngineOk)
        out.discard();
    freeBlock(image);
    return code;
}
