#include "framework/tSRO_ColorProfileDCP.h"

#include "framework/ByteCursor.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>

// The DCP file: a TIFF-style header ("IIRC" little-endian, "MMCR"
// big-endian), the offset of one tag directory, the directory (u16 count,
// 12-byte entries of tag u16, type u16, count u32, value or offset u32), a
// next-directory offset of 0, then the data. Values of four bytes or fewer sit
// in the entry's value field.
//
// Field types: 1 BYTE, 2 ASCII, 3 SHORT, 4 LONG, 10 SRATIONAL (i32 numerator,
// i32 denominator), 11 FLOAT (IEEE single). Matrices are written as nine
// SRATIONALs with denominator 10000.

namespace {

enum DcpTag : uint16_t {
    kUniqueCameraModel = 50708,
    kColorMatrix1 = 50721,
    kColorMatrix2 = 50722,
    kDngPrivateData = 50740,
    kCalibrationIlluminant1 = 50778,
    kCalibrationIlluminant2 = 50779,
    kProfileName = 50936,
    kHueSatMapDims = 50937,
    kHueSatMapData1 = 50938,
    kHueSatMapData2 = 50939,
    kProfileToneCurve = 50940,
    kProfileEmbedPolicy = 50941,
    kProfileCopyright = 50942,
    kForwardMatrix1 = 50964,
    kForwardMatrix2 = 50965,
    kLookTableDims = 50981,
    kLookTableData = 50982,
    kHueSatMapEncoding = 51107,
    kDefaultBlackRender = 51110,
};

enum FieldType : uint16_t { kByte = 1, kAscii = 2, kShort = 3, kLong = 4, kSRational = 10, kFloat = 11 };

constexpr double kMatrixDenominator = 10000.0;

uint32_t typeSize(uint16_t type)
{
    switch (type) {
    case kByte:
    case kAscii: return 1;
    case kShort: return 2;
    case kLong:
    case kFloat: return 4;
    case kSRational: return 8;
    default: return 0;
    }
}

bool isValidMapDims(const std::vector<uint32_t>& dims)
{
    return dims.size() == 3 && dims[0] >= 1 && dims[1] >= 2 && dims[2] >= 1;
}

// hue x saturation x value x 3 without overflow; 0 when it does not fit.
uint64_t mapValueCount(const std::vector<uint32_t>& dims)
{
    if (dims.size() != 3)
        return 0;
    const uint64_t count = uint64_t(dims[0]) * dims[1];
    if (dims[2] != 0 && count > std::numeric_limits<uint64_t>::max() / 3 / dims[2])
        return 0;
    return count * dims[2] * 3;
}

// One directory entry with its data located in the file.
struct Entry {
    uint16_t tag = 0;
    uint16_t type = 0;
    uint32_t count = 0;
    size_t dataOffset = 0;  // where the values are: the value field itself, or the offset it holds
};

QString latin1Text(const ByteCursor& file, const Entry& e)
{
    const char* text = reinterpret_cast<const char*>(file.bytes() + e.dataOffset);
    const size_t length = std::find(text, text + e.count, '\0') - text;
    return QString::fromLatin1(text, int(length));
}

bool readMatrix(const ByteCursor& file, const Entry& e, tSRO_ColorProfileDCP::Matrix& out)
{
    if (e.type != kSRational || e.count != 9)
        return false;
    tSRO_ColorProfileDCP::Matrix m;
    for (size_t i = 0; i < 9; ++i) {
        int32_t numerator = 0, denominator = 0;
        file.i32(e.dataOffset + 8 * i, numerator);
        file.i32(e.dataOffset + 8 * i + 4, denominator);
        // A zero denominator would carry inf or NaN into every conversion.
        if (denominator == 0)
            return false;
        m[i] = double(numerator) / double(denominator);
    }
    out = m;
    return true;
}

bool readSingleValue(const ByteCursor& file, const Entry& e, uint16_t type, uint32_t& out)
{
    if (e.type != type || e.count != 1)
        return false;
    if (type == kShort) {
        uint16_t v = 0;
        file.u16(e.dataOffset, v);
        out = v;
    } else {
        file.u32(e.dataOffset, out);
    }
    return true;
}

bool readDims(const ByteCursor& file, const Entry& e, std::vector<uint32_t>& dims)
{
    if (e.type != kLong || e.count != 3)
        return false;
    dims.assign(3, 0);
    for (size_t i = 0; i < 3; ++i)
        file.u32(e.dataOffset + 4 * i, dims[i]);
    return true;
}

bool readFloats(const ByteCursor& file, const Entry& e, std::vector<double>& out)
{
    if (e.type != kFloat)
        return false;
    out.resize(e.count);
    for (uint32_t i = 0; i < e.count; ++i) {
        float v = 0.0f;
        file.f32(e.dataOffset + 4 * size_t(i), v);
        out[i] = v;
    }
    return true;
}

bool readMap(const ByteCursor& file, const Entry& e, const std::vector<uint32_t>& dims, std::vector<double>& map)
{
    if (e.type != kFloat || e.count == 0 || dims.size() != 3 || mapValueCount(dims) != e.count)
        return false;
    return readFloats(file, e, map);
}

// Little-endian output with the file's layout rules.
class DcpWriter {
public:
    struct Field {
        uint16_t tag;
        uint16_t type;
        uint32_t count;
        QByteArray bytes;  // the values, already encoded
    };

    void add(uint16_t tag, uint16_t type, uint32_t count, QByteArray bytes)
    {
        fields_.push_back({tag, type, count, std::move(bytes)});
    }

    QByteArray image()
    {
        std::sort(fields_.begin(), fields_.end(), [](const Field& a, const Field& b) { return a.tag < b.tag; });
        const uint32_t entries = uint32_t(fields_.size());
        const uint32_t dataStart = 8 + 2 + 12 * entries + 4;
        QByteArray head, data;
        head += "IIRC";
        appendU32(head, 8);
        appendU16(head, uint16_t(entries));
        for (const Field& f : fields_) {
            appendU16(head, f.tag);
            appendU16(head, f.type);
            appendU32(head, f.count);
            if (f.bytes.size() <= 4) {
                head += f.bytes;
                head += QByteArray(4 - f.bytes.size(), '\0');
            } else {
                appendU32(head, dataStart + uint32_t(data.size()));
                data += f.bytes;
                if (data.size() % 2)
                    data += '\0';
            }
        }
        appendU32(head, 0);  // no next directory
        return head + data;
    }

    static void appendU16(QByteArray& out, uint16_t v)
    {
        out += char(v & 0xFF);
        out += char(v >> 8);
    }
    static void appendU32(QByteArray& out, uint32_t v)
    {
        for (int shift = 0; shift < 32; shift += 8)
            out += char((v >> shift) & 0xFF);
    }
    static void appendFloat(QByteArray& out, double v)
    {
        const float f = float(v);
        uint32_t u;
        std::memcpy(&u, &f, sizeof u);
        appendU32(out, u);
    }

private:
    std::vector<Field> fields_;
};

QByteArray asciiValue(const QString& text)
{
    return text.toLatin1() + QByteArray(1, '\0');
}

QByteArray matrixValue(const tSRO_ColorProfileDCP::Matrix& m)
{
    QByteArray out;
    for (double v : m) {
        double numerator = std::floor(v * kMatrixDenominator + 0.5);
        if (!(numerator >= double(std::numeric_limits<int32_t>::min())))
            numerator = std::isnan(numerator) ? 0.0 : double(std::numeric_limits<int32_t>::min());
        numerator = std::min(numerator, double(std::numeric_limits<int32_t>::max()));
        DcpWriter::appendU32(out, uint32_t(int32_t(numerator)));
        DcpWriter::appendU32(out, uint32_t(int32_t(kMatrixDenominator)));
    }
    return out;
}

bool isZero(const tSRO_ColorProfileDCP::Matrix& m)
{
    return std::all_of(m.begin(), m.end(), [](double v) { return v == 0.0; });
}

} // namespace

tSRO_ColorProfileDCP::tSRO_ColorProfileDCP() = default;

tSRO_ColorProfileDCP::tSRO_ColorProfileDCP(const QByteArray& bytes) : bytes_(bytes)
{
    read(bytes_);
}

tSRO_ColorProfileDCP::tSRO_ColorProfileDCP(const QString& path) : path_(path)
{
    profileName_ = QFileInfo(path).completeBaseName();
    QFile file(path);
    if (file.open(QIODevice::ReadOnly))
        read(file.readAll());
}

tSRO_ColorProfileDCP::tSRO_ColorProfileDCP(const tSRO_ColorProfileIF& source)
{
    const auto* dcp = dynamic_cast<const tSRO_ColorProfileDCP*>(&source);
    if (!dcp || !dcp->isValid())
        return;
    if (!dcp->path_.isEmpty()) {
        tSRO_ColorProfileDCP copy(dcp->path_);
        swap(copy);
    } else {
        tSRO_ColorProfileDCP copy(dcp->bytes_);
        swap(copy);
    }
    targetTemperature_ = dcp->targetTemperature_;
    xzScaling_ = dcp->xzScaling_;
}

void tSRO_ColorProfileDCP::read(const QByteArray& bytes)
{
    if (bytes.size() < 8)
        return;
    const bool bigEndian = bytes.startsWith("MMCR");
    if (!bigEndian && !bytes.startsWith("IIRC") && !bytes.startsWith("MMRC"))
        return;
    const ByteCursor file(bytes.constData(), size_t(bytes.size()), bigEndian);
    uint32_t directory = 0;
    file.u32(4, directory);
    if (!file.contains(directory, 14))
        return;
    uint16_t entries = 0;
    file.u16(directory, entries);
    for (uint32_t i = 0; i < entries; ++i) {
        const uint64_t at = uint64_t(directory) + 2 + 12 * uint64_t(i);
        if (!file.contains(at, 12))
            break;
        Entry e;
        file.u16(size_t(at), e.tag);
        file.u16(size_t(at + 2), e.type);
        file.u32(size_t(at + 4), e.count);
        const uint64_t length = uint64_t(typeSize(e.type)) * e.count;
        if (length <= 4) {
            e.dataOffset = size_t(at + 8);
        } else {
            uint32_t offset = 0;
            file.u32(size_t(at + 8), offset);
            if (!file.contains(offset, length))
                continue;
            e.dataOffset = offset;
        }
        uint32_t value = 0;
        switch (e.tag) {
        case kUniqueCameraModel:
            if (e.type == kAscii)
                cameraModel_ = latin1Text(file, e);
            break;
        case kProfileName:
            if (e.type == kAscii || e.type == kByte)
                profileName_ = latin1Text(file, e);
            break;
        case kProfileCopyright:
            if (e.type == kAscii || e.type == kByte)
                copyright_ = latin1Text(file, e);
            break;
        case kColorMatrix1: readMatrix(file, e, colorMatrix1_); break;
        case kColorMatrix2: readMatrix(file, e, colorMatrix2_); break;
        case kForwardMatrix1: readMatrix(file, e, forwardMatrix1_); break;
        case kForwardMatrix2: readMatrix(file, e, forwardMatrix2_); break;
        case kDngPrivateData:
            privateData_.clear();
            if (e.type == kByte)
                privateData_ = QByteArray(reinterpret_cast<const char*>(file.bytes() + e.dataOffset), int(e.count));
            break;
        case kCalibrationIlluminant1:
            if (readSingleValue(file, e, kShort, value))
                illuminant1_ = value;
            break;
        case kCalibrationIlluminant2:
            if (readSingleValue(file, e, kShort, value))
                illuminant2_ = value;
            break;
        case kHueSatMapDims:
            clearMaps();
            if (!readDims(file, e, mapDims_))
                mapDims_.clear();
            break;
        case kHueSatMapData1:
            map1_.clear();
            if (!readMap(file, e, mapDims_, map1_))
                map1_.clear();
            break;
        case kHueSatMapData2:
            map2_.clear();
            if (!readMap(file, e, mapDims_, map2_))
                map2_.clear();
            break;
        case kLookTableDims:
            lookDims_.clear();
            lookTable_.clear();
            if (!readDims(file, e, lookDims_))
                lookDims_.clear();
            break;
        case kLookTableData:
            lookTable_.clear();
            if (!readMap(file, e, lookDims_, lookTable_))
                lookTable_.clear();
            break;
        case kProfileToneCurve: {
            std::vector<double> values;
            if (!readFloats(file, e, values))
                break;
            for (size_t k = 0; k + 1 < values.size(); k += 2) {
                // Points that are not numbers have no place on the curve.
                if (std::isfinite(values[k]) && std::isfinite(values[k + 1]))
                    toneCurve_[values[k]] = values[k + 1];
            }
            break;
        }
        case kProfileEmbedPolicy:
            if (readSingleValue(file, e, kLong, value))
                embedPolicy_ = value < 4 ? value : 0;
            break;
        case kHueSatMapEncoding:
            if (readSingleValue(file, e, kLong, value))
                mapEncoding_ = value < 2 ? value : 0;
            break;
        case kDefaultBlackRender:
            if (readSingleValue(file, e, kLong, value))
                blackRender_ = value < 2 ? value : 0;
            break;
        default: break;
        }
    }
}

bool tSRO_ColorProfileDCP::serialize()
{
    DcpWriter out;
    if (!cameraModel_.isEmpty())
        out.add(kUniqueCameraModel, kAscii, uint32_t(cameraModel_.toLatin1().size() + 1), asciiValue(cameraModel_));
    if (!profileName_.isEmpty())
        out.add(kProfileName, kAscii, uint32_t(profileName_.toLatin1().size() + 1), asciiValue(profileName_));
    if (!copyright_.isEmpty())
        out.add(kProfileCopyright, kAscii, uint32_t(copyright_.toLatin1().size() + 1), asciiValue(copyright_));
    const struct { uint16_t matrixTag; const Matrix& matrix; uint16_t illuminantTag; uint32_t illuminant; } calibrations[] = {
        {kColorMatrix1, colorMatrix1_, kCalibrationIlluminant1, illuminant1_},
        {kColorMatrix2, colorMatrix2_, kCalibrationIlluminant2, illuminant2_},
    };
    for (const auto& c : calibrations) {
        if (isZero(c.matrix))
            continue;
        out.add(c.matrixTag, kSRational, 9, matrixValue(c.matrix));
        QByteArray code;
        DcpWriter::appendU16(code, uint16_t(c.illuminant));
        out.add(c.illuminantTag, kShort, 1, code);
    }
    if (!privateData_.isEmpty())
        out.add(kDngPrivateData, kByte, uint32_t(privateData_.size()), privateData_);
    if (blackRender_ <= 1) {
        QByteArray value;
        DcpWriter::appendU32(value, blackRender_);
        out.add(kDefaultBlackRender, kLong, 1, value);
    }
    if (toneCurve_.size() >= 2) {
        QByteArray points;
        for (const auto& p : toneCurve_) {
            DcpWriter::appendFloat(points, p.first);
            DcpWriter::appendFloat(points, p.second);
        }
        out.add(kProfileToneCurve, kFloat, uint32_t(2 * toneCurve_.size()), points);
    }
    if (isValidMapDims(mapDims_) && (!map1_.empty() || !map2_.empty())) {
        QByteArray dims;
        for (uint32_t d : mapDims_)
            DcpWriter::appendU32(dims, d);
        out.add(kHueSatMapDims, kLong, 3, dims);
        const struct { uint16_t tag; const std::vector<double>& values; } maps[] = {
            {kHueSatMapData1, map1_}, {kHueSatMapData2, map2_}};
        for (const auto& m : maps) {
            if (m.values.empty())
                continue;
            QByteArray values;
            values.reserve(int(4 * m.values.size()));
            for (double v : m.values)
                DcpWriter::appendFloat(values, v);
            out.add(m.tag, kFloat, uint32_t(m.values.size()), values);
        }
    }
    bytes_ = out.image();
    return true;
}

bool tSRO_ColorProfileDCP::hasDualCalibration() const
{
    return !isZero(colorMatrix1_) && illuminant1_ != 0 && !isZero(colorMatrix2_) && illuminant2_ != 0;
}

bool tSRO_ColorProfileDCP::isValid() const
{
    if (!path_.isEmpty())
        return QFileInfo::exists(path_);
    return !bytes_.isEmpty();
}

tSRO_Signature tSRO_ColorProfileDCP::colorSpace() const
{
    return isZero(colorMatrix1_) ? iccSignature("1CLR") : iccSignature("RGB ");
}

bool tSRO_ColorProfileDCP::getXYZTag(tSRO_Signature, double[3], int* error) const
{
    if (error)
        *error = -1;
    return false;
}

bool tSRO_ColorProfileDCP::setXYZTag(tSRO_Signature, const double[3], int* error)
{
    if (error)
        *error = -1;
    return false;
}

bool tSRO_ColorProfileDCP::storeMaps(const std::vector<int>& dims, const std::vector<float>* map1,
                                     const std::vector<float>* map2)
{
    clearMaps();
    if (dims.size() != 3 || std::any_of(dims.begin(), dims.end(), [](int d) { return d < 0; }))
        return false;
    const std::vector<uint32_t> newDims = {uint32_t(dims[0]), uint32_t(dims[1]), uint32_t(dims[2])};
    const uint64_t count = mapValueCount(newDims);
    if (!isValidMapDims(newDims) || (map1 && map1->size() != count) || (map2 && map2->size() != count))
        return false;
    mapDims_ = newDims;
    if (map1)
        map1_.assign(map1->begin(), map1->end());
    if (map2)
        map2_.assign(map2->begin(), map2->end());
    return true;
}

bool tSRO_ColorProfileDCP::setHueSatMap1(const std::vector<int>& dims, const std::vector<float>& values)
{
    return storeMaps(dims, &values, nullptr);
}

bool tSRO_ColorProfileDCP::setHueSatMap2(const std::vector<int>& dims, const std::vector<float>& values)
{
    return storeMaps(dims, nullptr, &values);
}

bool tSRO_ColorProfileDCP::setHueSatMaps(const std::vector<int>& dims, const std::vector<float>& map1,
                                         const std::vector<float>& map2)
{
    return storeMaps(dims, &map1, &map2);
}

void tSRO_ColorProfileDCP::swap(tSRO_ColorProfileDCP& other)
{
    using std::swap;
    swap(bytes_, other.bytes_);
    swap(path_, other.path_);
    swap(copyright_, other.copyright_);
    swap(profileName_, other.profileName_);
    swap(cameraModel_, other.cameraModel_);
    swap(toneCurve_, other.toneCurve_);
    swap(blackRender_, other.blackRender_);
    swap(embedPolicy_, other.embedPolicy_);
    swap(mapEncoding_, other.mapEncoding_);
    swap(mapDims_, other.mapDims_);
    swap(map1_, other.map1_);
    swap(map2_, other.map2_);
    swap(lookDims_, other.lookDims_);
    swap(lookTable_, other.lookTable_);
    swap(colorMatrix1_, other.colorMatrix1_);
    swap(colorMatrix2_, other.colorMatrix2_);
    swap(forwardMatrix1_, other.forwardMatrix1_);
    swap(forwardMatrix2_, other.forwardMatrix2_);
    swap(illuminant1_, other.illuminant1_);
    swap(illuminant2_, other.illuminant2_);
    swap(targetTemperature_, other.targetTemperature_);
    swap(xzScaling_, other.xzScaling_);
    swap(privateData_, other.privateData_);
}

tSRO_ColorProfileDCP* tSRO_ColorProfileDCP::createFromData(const QByteArray& bytes)
{
    std::unique_ptr<tSRO_ColorProfileDCP> profile(new tSRO_ColorProfileDCP(bytes));
    return profile->isValid() ? profile.release() : nullptr;
}

tSRO_ColorProfileDCP* tSRO_ColorProfileDCP::createFromPath(const QString& path)
{
    std::unique_ptr<tSRO_ColorProfileDCP> profile(new tSRO_ColorProfileDCP(path));
    return profile->isValid() ? profile.release() : nullptr;
}

tSRO_ColorProfileDCP* tSRO_ColorProfileDCP::createCopy(const tSRO_ColorProfileIF& source)
{
    std::unique_ptr<tSRO_ColorProfileDCP> profile(new tSRO_ColorProfileDCP(source));
    return profile->isValid() ? profile.release() : nullptr;
}
