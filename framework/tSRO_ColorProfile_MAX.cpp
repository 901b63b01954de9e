#include "framework/tSRO_ColorProfile_MAX.h"

#include "framework/ByteCursor.h"
#include "framework/IccProfileId.h"
#include "framework/tSRO_ColorSpaces.h"

#include <QFile>
#include <QSaveFile>

#include <lcms2.h>

#include <cmath>
#include <limits>

// Raw tag layouts decoded here (all big-endian; every tag starts with its
// type signature and four reserved bytes):
//   'XYZ '  s15Fixed16 X, Y, Z per number (value / 65536)
//   'sf32'  s15Fixed16 numbers
//   'text'  ASCII text up to the end of the tag (NUL-terminated)
//   'desc'  u32 ASCII count (NUL included), ASCII text, then Unicode and ScriptCode parts
//   'mluc'  u32 record count, u32 record size (12), records of language (2),
//           country (2), length in bytes (4), offset from the tag's start (4);
//           the texts are UTF-16BE

namespace {

constexpr size_t kTagHeader = 8;

QString latin1UpToNul(const char* text, size_t length)
{
    size_t n = 0;
    while (n < length && text[n] != '\0')
        ++n;
    return QString::fromLatin1(text, int(n));
}

QString decodeText(const QByteArray& raw)
{
    if (size_t(raw.size()) < kTagHeader)
        return QString();
    return latin1UpToNul(raw.constData() + kTagHeader, size_t(raw.size()) - kTagHeader);
}

QString decodeTextDescription(const QByteArray& raw)
{
    const ByteCursor cursor(raw.constData(), size_t(raw.size()), true);
    uint32_t count = 0;
    if (!cursor.u32(kTagHeader, count))
        return QString();
    const size_t available = cursor.size() - (kTagHeader + 4);
    return latin1UpToNul(raw.constData() + kTagHeader + 4, std::min<size_t>(count, available));
}

// The en-US record, else the first English one, else the first record.
QString decodeMultiLocalized(const QByteArray& raw)
{
    const ByteCursor cursor(raw.constData(), size_t(raw.size()), true);
    uint32_t records = 0, recordSize = 0;
    if (!cursor.u32(kTagHeader, records) || !cursor.u32(kTagHeader + 4, recordSize) || recordSize < 12)
        return QString();
    int best = -1, bestRank = 0;
    for (uint32_t i = 0; i < records; ++i) {
        const uint64_t at = kTagHeader + 8 + uint64_t(i) * recordSize;
        if (!cursor.contains(at, 12))
            break;
        uint16_t language = 0, country = 0;
        cursor.u16(size_t(at), language);
        cursor.u16(size_t(at + 2), country);
        const int rank = language == ('e' << 8 | 'n') ? (country == ('U' << 8 | 'S') ? 3 : 2) : 1;
        if (rank > bestRank) {
            best = int(i);
            bestRank = rank;
        }
    }
    if (best < 0)
        return QString();
    const size_t at = kTagHeader + 8 + size_t(best) * recordSize;
    uint32_t length = 0, offset = 0;
    cursor.u32(at + 4, length);
    cursor.u32(at + 8, offset);
    if (!cursor.contains(offset, length))
        return QString();
    QString text;
    text.reserve(int(length / 2));
    for (uint32_t k = 0; k + 1 < length; k += 2) {
        uint16_t unit = 0;
        cursor.u16(offset + k, unit);
        text.append(QChar(unit));
    }
    return text;
}

QByteArray readFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray();
    return file.readAll();
}

bool writeFileWhole(const QString& path, const QByteArray& bytes)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    if (file.write(bytes) != bytes.size()) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}

void putU32BigEndian(QByteArray& bytes, int offset, uint32_t value)
{
    bytes[offset] = char(value >> 24);
    bytes[offset + 1] = char(value >> 16);
    bytes[offset + 2] = char(value >> 8);
    bytes[offset + 3] = char(value);
}

int32_t toS15Fixed16(double value)
{
    const double scaled = std::floor(value * 65536.0 + 0.5);
    if (!(scaled >= double(std::numeric_limits<int32_t>::min())))
        return std::numeric_limits<int32_t>::min();
    if (scaled > double(std::numeric_limits<int32_t>::max()))
        return std::numeric_limits<int32_t>::max();
    return int32_t(scaled);
}

} // namespace

void tSRO_ColorProfile_MAX::ProfileCloser::operator()(void* profile) const
{
    if (profile)
        cmsCloseProfile(static_cast<cmsHPROFILE>(profile));
}

tSRO_ColorProfile_MAX::ParsedProfile tSRO_ColorProfile_MAX::parse(const QByteArray& bytes)
{
    if (bytes.isEmpty())
        return ParsedProfile();
    return ParsedProfile(cmsOpenProfileFromMem(bytes.constData(), cmsUInt32Number(bytes.size())));
}

tSRO_ColorProfile_MAX::tSRO_ColorProfile_MAX(const QByteArray& bytes) : bytes_(bytes)
{
    parsed_ = parse(bytes_);
    if (!parsed_)
        bytes_.clear();
}

tSRO_ColorProfile_MAX::tSRO_ColorProfile_MAX(const QString& path, bool stamp) : path_(path)
{
    QByteArray content = path.isEmpty() ? QByteArray() : readFile(path);
    parsed_ = parse(content);
    if (!parsed_) {
        path_.clear();
        return;
    }
    if (stamp && content.size() >= int(kIccHeaderSize)) {
        // The file keeps every tag as it was: only the version and the ID change.
        putU32BigEndian(content, 8, 0x04300000u);
        if (stampIccProfileId(content) && writeFileWhole(path, content)) {
            if (ParsedProfile stamped = parse(content))
                parsed_ = std::move(stamped);
        }
    }
}

tSRO_ColorProfile_MAX::tSRO_ColorProfile_MAX(const tSRO_ColorProfileIF& source)
{
    const auto* icc = dynamic_cast<const tSRO_ColorProfile_MAX*>(&source);
    if (!icc || !icc->isValid())
        return;
    if (!icc->bytes_.isEmpty()) {
        tSRO_ColorProfile_MAX copy(icc->bytes_);
        swap(copy);
    } else {
        tSRO_ColorProfile_MAX copy(icc->path_, false);
        swap(copy);
    }
}

tSRO_ColorProfile_MAX::~tSRO_ColorProfile_MAX() = default;

void tSRO_ColorProfile_MAX::swap(tSRO_ColorProfile_MAX& other)
{
    bytes_.swap(other.bytes_);
    path_.swap(other.path_);
    parsed_.swap(other.parsed_);
    changedXYZ_.swap(other.changedXYZ_);
}

bool tSRO_ColorProfile_MAX::isValid() const
{
    return !bytes_.isEmpty() || !path_.isEmpty();
}

tSRO_Signature tSRO_ColorProfile_MAX::colorSpace() const
{
    return parsed_ ? tSRO_Signature(cmsGetColorSpace(parsed_.get())) : kNoSignature;
}

tSRO_Signature tSRO_ColorProfile_MAX::pcs() const
{
    return parsed_ ? tSRO_Signature(cmsGetPCS(parsed_.get())) : kNoSignature;
}

tSRO_Signature tSRO_ColorProfile_MAX::deviceClass() const
{
    return parsed_ ? tSRO_Signature(cmsGetDeviceClass(parsed_.get())) : kNoSignature;
}

uint32_t tSRO_ColorProfile_MAX::version() const
{
    return parsed_ ? uint32_t(cmsGetEncodedICCversion(parsed_.get())) : 0u;
}

QByteArray tSRO_ColorProfile_MAX::data() const
{
    if (!bytes_.isEmpty())
        return bytes_;
    return path_.isEmpty() ? QByteArray() : readFile(path_);
}

QByteArray tSRO_ColorProfile_MAX::rawTag(tSRO_Signature tag) const
{
    if (!parsed_ || !cmsIsTag(parsed_.get(), cmsTagSignature(tag)))
        return QByteArray();
    const cmsUInt32Number size = cmsReadRawTag(parsed_.get(), cmsTagSignature(tag), nullptr, 0);
    if (size == 0 || size > cmsUInt32Number(std::numeric_limits<int>::max()))
        return QByteArray();
    QByteArray raw(int(size), '\0');
    if (cmsReadRawTag(parsed_.get(), cmsTagSignature(tag), raw.data(), size) != size)
        return QByteArray();
    return raw;
}

tSRO_Signature tSRO_ColorProfile_MAX::rawTagType(const QByteArray& raw) const
{
    uint32_t type = 0;
    ByteCursor(raw.constData(), size_t(raw.size()), true).u32(0, type);
    return type;
}

QString tSRO_ColorProfile_MAX::description() const
{
    const QByteArray raw = rawTag(iccSignature("desc"));
    switch (rawTagType(raw)) {
    case iccSignature("desc"): return decodeTextDescription(raw);
    case iccSignature("mluc"): return decodeMultiLocalized(raw);
    case iccSignature("text"): return decodeText(raw);
    default: return QString();
    }
}

bool tSRO_ColorProfile_MAX::getMatrixTag(tSRO_Signature tag, double values[9]) const
{
    const QByteArray raw = rawTag(mapTagSignature(tag));
    const ByteCursor cursor(raw.constData(), size_t(raw.size()), true);
    if (rawTagType(raw) != iccSignature("sf32") || !cursor.contains(kTagHeader, 9 * 4))
        return false;
    for (int i = 0; i < 9; ++i) {
        int32_t v = 0;
        cursor.i32(kTagHeader + 4 * size_t(i), v);
        values[i] = double(float(v / 65536.0));
    }
    return true;
}

bool tSRO_ColorProfile_MAX::getTextTag(tSRO_Signature tag, QString& text) const
{
    const QByteArray raw = rawTag(mapTagSignature(tag));
    if (rawTagType(raw) != iccSignature("text"))
        return false;
    text = decodeText(raw);
    return true;
}

bool tSRO_ColorProfile_MAX::getXYZTag(tSRO_Signature tag, double xyz[3], int*) const
{
    tag = mapTagSignature(tag);
    const QByteArray raw = rawTag(tag);
    const ByteCursor cursor(raw.constData(), size_t(raw.size()), true);
    if (rawTagType(raw) != iccSignature("XYZ ") || !cursor.contains(kTagHeader, 12))
        return false;
    int32_t v[3] = {0, 0, 0};
    const auto changed = changedXYZ_.find(tag);
    for (int i = 0; i < 3; ++i) {
        if (changed != changedXYZ_.end())
            v[i] = changed->second[size_t(i)];
        else
            cursor.i32(kTagHeader + 4 * size_t(i), v[i]);
        xyz[i] = v[i] / 65536.0;
    }
    return true;
}

bool tSRO_ColorProfile_MAX::setXYZTag(tSRO_Signature tag, const double xyz[3], int*)
{
    tag = mapTagSignature(tag);
    if (rawTagType(rawTag(tag)) != iccSignature("XYZ "))
        return false;
    const std::array<int32_t, 3> encoded = {toS15Fixed16(xyz[0]), toS15Fixed16(xyz[1]), toS15Fixed16(xyz[2])};
    changedXYZ_[tag] = encoded;
    // Transforms built from the parsed profile see the new value too, where
    // the library knows the tag as an XYZ tag.
    if (cmsReadTag(parsed_.get(), cmsTagSignature(tag))) {
        const cmsCIEXYZ value = {encoded[0] / 65536.0, encoded[1] / 65536.0, encoded[2] / 65536.0};
        cmsWriteTag(parsed_.get(), cmsTagSignature(tag), &value);
    }
    return true;
}

bool tSRO_ColorProfile_MAX::getTagData(tSRO_Signature tag, uint32_t& size, void* buffer, uint32_t) const
{
    const QByteArray raw = rawTag(mapTagSignature(tag));
    if (raw.isEmpty())
        return false;
    if (buffer) {
        if (size < uint32_t(raw.size()))
            return false;
        std::memcpy(buffer, raw.constData(), size_t(raw.size()));
    }
    size = uint32_t(raw.size());
    return true;
}

tSRO_ColorProfile_MAX* tSRO_ColorProfile_MAX::createFromData(const QByteArray& bytes)
{
    std::unique_ptr<tSRO_ColorProfile_MAX> profile(new tSRO_ColorProfile_MAX(bytes));
    return profile->isValid() ? profile.release() : nullptr;
}

tSRO_ColorProfile_MAX* tSRO_ColorProfile_MAX::createFromPath(const QString& path, bool stamp)
{
    std::unique_ptr<tSRO_ColorProfile_MAX> profile(new tSRO_ColorProfile_MAX(path, stamp));
    return profile->isValid() ? profile.release() : nullptr;
}

tSRO_ColorProfile_MAX* tSRO_ColorProfile_MAX::createCopy(const tSRO_ColorProfileIF& source)
{
    std::unique_ptr<tSRO_ColorProfile_MAX> profile(new tSRO_ColorProfile_MAX(source));
    return profile->isValid() ? profile.release() : nullptr;
}
