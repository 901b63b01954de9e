#include "jobs/ImageMetadata.h"

#include "framework/ByteCursor.h"

#include <QFile>

#include <algorithm>
#include <array>
#include <cstring>
#include <vector>

namespace {

constexpr uint16_t kTagMake = 271;
constexpr uint16_t kTagModel = 272;
constexpr uint16_t kTagExifIfd = 34665;
constexpr uint16_t kTagExposureTime = 33434;
constexpr uint16_t kTagFNumber = 33437;
constexpr uint16_t kTagIsoSpeed = 34855;
constexpr uint16_t kTagShutterSpeed = 37377;
constexpr uint16_t kTagAperture = 37378;
constexpr uint16_t kTagFocalLength = 37386;
constexpr uint16_t kTypeAscii = 2;

// The rationals of the EXIF directory and where ExifInfo keeps them.
struct RationalTag {
    uint16_t tag;
    int32_t ExifInfo::*numerator;
    int32_t ExifInfo::*denominator;
};
constexpr RationalTag kRationalTags[] = {
    {kTagExposureTime, &ExifInfo::exposureTimeNum, &ExifInfo::exposureTimeDen},
    {kTagFNumber, &ExifInfo::fNumberNum, &ExifInfo::fNumberDen},
    {kTagShutterSpeed, &ExifInfo::shutterSpeedNum, &ExifInfo::shutterSpeedDen},
    {kTagAperture, &ExifInfo::apertureNum, &ExifInfo::apertureDen},
    {kTagFocalLength, &ExifInfo::focalLengthNum, &ExifInfo::focalLengthDen},
};
constexpr uint16_t kTypeLong = 4;
constexpr size_t kEntrySize = 12;

// Bytes at an offset of a file or of memory; false when they are not all there.
class ByteSource {
public:
    virtual ~ByteSource() = default;
    virtual bool read(uint64_t offset, void* out, size_t length) const = 0;
};

class MemorySource : public ByteSource {
public:
    explicit MemorySource(const QByteArray& data) : data_(data) {}
    bool read(uint64_t offset, void* out, size_t length) const override
    {
        const ByteCursor cursor(data_.constData(), size_t(data_.size()), true);
        if (!cursor.contains(offset, length))
            return false;
        std::memcpy(out, data_.constData() + offset, length);
        return true;
    }

private:
    const QByteArray& data_;
};

class FileSource : public ByteSource {
public:
    explicit FileSource(QFile& file) : file_(file) {}
    bool read(uint64_t offset, void* out, size_t length) const override
    {
        const uint64_t size = uint64_t(file_.size());
        if (length > size || offset > size - length || !file_.seek(qint64(offset)))
            return false;
        return file_.read(static_cast<char*>(out), qint64(length)) == qint64(length);
    }

private:
    QFile& file_;
};

struct Entry {
    uint16_t tag = 0;
    uint16_t type = 0;
    uint32_t count = 0;
    uint32_t value = 0; // the value field as a 32-bit number (or offset)
};

// The directory entry at byte `e` of a block of whole entries.
Entry entryAt(const ByteCursor& c, size_t e)
{
    Entry entry;
    c.u16(e, entry.tag);
    c.u16(e + 2, entry.type);
    c.u32(e + 4, entry.count);
    c.u32(e + 8, entry.value);
    return entry;
}

// The entries of one TIFF directory, read whole; empty when they are not all there.
std::vector<uint8_t> readDirectory(const ByteSource& source, uint64_t offset, bool bigEndian)
{
    uint8_t countBytes[2];
    if (!source.read(offset, countBytes, 2))
        return {};
    const ByteCursor c(countBytes, 2, bigEndian);
    uint16_t count = 0;
    c.u16(0, count);
    std::vector<uint8_t> entries(size_t(count) * kEntrySize);
    if (count == 0 || !source.read(offset + 2, entries.data(), entries.size()))
        return {};
    return entries;
}

bool readRational(const ByteSource& source, uint64_t offset, bool bigEndian, int32_t& numerator,
                  int32_t& denominator)
{
    uint8_t bytes[8];
    if (!source.read(offset, bytes, 8))
        return false;
    const ByteCursor c(bytes, 8, bigEndian);
    return c.i32(0, numerator) && c.i32(4, denominator);
}

bool readExifDirectory(const ByteSource& source, uint64_t offset, bool bigEndian, ExifInfo& info)
{
    const std::vector<uint8_t> entries = readDirectory(source, offset, bigEndian);
    if (entries.empty())
        return false;
    const ByteCursor c(entries.data(), entries.size(), bigEndian);
    ExifInfo out = info;
    for (size_t e = 0; e + kEntrySize <= entries.size(); e += kEntrySize) {
        const Entry entry = entryAt(c, e);
        if (entry.count != 1)
            continue;
        if (entry.tag == kTagIsoSpeed) {
            // A SHORT sits in the first two bytes of the value field, in the
            // file's byte order; a LONG fills it.
            if (entry.type == kTypeLong) {
                out.isoSpeed = int32_t(entry.value);
            } else {
                uint16_t iso = 0;
                c.u16(e + 8, iso);
                out.isoSpeed = iso;
            }
            continue;
        }
        for (const RationalTag& r : kRationalTags)
            if (r.tag == entry.tag)
                readRational(source, entry.value, bigEndian, out.*r.numerator, out.*r.denominator);
    }
    info = out;
    return true;
}

// An ASCII entry's text, up to its first zero; inline when it fits the value field.
QString asciiValue(const QByteArray& tiff, const ByteCursor& c, size_t entry)
{
    uint32_t count = 0, offset = 0;
    c.u32(entry + 4, count);
    c.u32(entry + 8, offset);
    const uint8_t* text = nullptr;
    if (count <= 4) {
        text = c.bytes() + entry + 8;
    } else {
        const ByteCursor whole(tiff.constData(), size_t(tiff.size()), c.bigEndian());
        if (!whole.contains(offset, count))
            return QString();
        text = whole.bytes() + offset;
    }
    const size_t length = size_t(std::find(text, text + count, uint8_t(0)) - text);
    return QString::fromUtf8(reinterpret_cast<const char*>(text), int(length));
}

// Reads up to `length` bytes; false on a short read.
bool readExactly(QFile& file, void* out, qint64 length)
{
    return file.read(static_cast<char*>(out), length) == length;
}

} // namespace

bool readExifIfd(ExifInfo& info, QFile& file, uint64_t offset, bool bigEndian)
{
    return readExifDirectory(FileSource(file), offset, bigEndian, info);
}

bool readExifTiffStructure(const QByteArray& tiff, ExifInfo& info, QString& make, QString& model)
{
    if (tiff.size() < 8)
        return false;
    bool bigEndian;
    if (tiff.startsWith("MM"))
        bigEndian = true;
    else if (tiff.startsWith("II"))
        bigEndian = false;
    else
        return false;
    const ByteCursor header(tiff.constData(), size_t(tiff.size()), bigEndian);
    uint16_t magic = 0;
    uint32_t first = 0;
    header.u16(2, magic);
    header.u32(4, first);
    if (magic != 42)
        return false;
    const MemorySource source(tiff);
    const std::vector<uint8_t> entries = readDirectory(source, first, bigEndian);
    const ByteCursor c(entries.data(), entries.size(), bigEndian);
    for (size_t e = 0; e + kEntrySize <= entries.size(); e += kEntrySize) {
        const Entry entry = entryAt(c, e);
        if ((entry.tag == kTagMake || entry.tag == kTagModel) && entry.type == kTypeAscii && entry.count > 0)
            (entry.tag == kTagMake ? make : model) = asciiValue(tiff, c, e);
        else if (entry.tag == kTagExifIfd)
            readExifDirectory(source, entry.value, bigEndian, info);
    }
    return true;
}

bool readJpegMetadata(const QString& path, QByteArray& icc, ExifInfo& info, QString& make, QString& model)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    uint8_t soi[2];
    if (!readExactly(file, soi, 2) || soi[0] != 0xFF || soi[1] != 0xD8)
        return false;

    static const char kExif[6] = {'E', 'x', 'i', 'f', 0, 0};
    static const char kIcc[12] = {'I', 'C', 'C', '_', 'P', 'R', 'O', 'F', 'I', 'L', 'E', 0};
    std::vector<QByteArray> chunks; // one place per chunk, in sequence order
    std::vector<bool> filled;
    bool sized = false;
    bool broken = false;
    bool exifSeen = false;
    for (;;) {
        uint8_t marker[2];
        if (!readExactly(file, marker, 2) || marker[0] != 0xFF)
            break;
        bool truncated = false;
        while (marker[1] == 0xFF && !truncated) // fill bytes before a marker
            truncated = !readExactly(file, marker + 1, 1);
        if (truncated)
            break;
        const uint8_t m = marker[1];
        if (m == 0xD9 || m == 0xDA)
            break;
        if ((m >= 0xD0 && m <= 0xD7) || m == 0x01) // markers without a segment
            continue;
        uint8_t lengthBytes[2];
        if (!readExactly(file, lengthBytes, 2))
            break;
        const int length = (lengthBytes[0] << 8) | lengthBytes[1];
        if (length < 2)
            break;
        const QByteArray segment = file.read(length - 2);
        if (segment.size() != length - 2)
            break;

        if (m == 0xE1 && !exifSeen && segment.size() >= 6 && std::memcmp(segment.constData(), kExif, 5) == 0) {
            exifSeen = true;
            readExifTiffStructure(segment.mid(6), info, make, model);
        } else if (m == 0xE2 && length > 15 && std::memcmp(segment.constData(), kIcc, 12) == 0) {
            const int sequence = uint8_t(segment[12]);
            const int count = uint8_t(segment[13]);
            if (!sized) { // the first chunk says how many there are
                sized = true;
                chunks.resize(size_t(count));
                filled.assign(size_t(count), false);
            }
            if (sequence >= 1 && sequence <= int(chunks.size())) {
                // A repeated sequence number leaves it open which chunk is
                // right: the profile is not trusted.
                if (filled[size_t(sequence - 1)])
                    broken = true;
                chunks[size_t(sequence - 1)] = segment.mid(14);
                filled[size_t(sequence - 1)] = true;
            }
            if (!chunks.empty() && std::all_of(filled.begin(), filled.end(), [](bool f) { return f; }))
                break;
        }
    }

    QByteArray profile;
    if (!broken && !chunks.empty() && std::all_of(filled.begin(), filled.end(), [](bool f) { return f; })) {
        for (const QByteArray& chunk : chunks)
            profile += chunk;
    }
    if (profile.isEmpty())
        return false;
    icc = profile;
    return true;
}

bool isCaptureOneProfile(const QByteArray& icc)
{
    const ByteCursor c(icc.constData(), size_t(icc.size()), true);
    uint32_t count = 0;
    if (!c.u32(128, count))
        return false;
    static const char kName[] = "Tessaro";
    static const char kWide[] = {'T', 0, 'e', 0, 's', 0, 's', 0, 'a', 0, 'r', 0, 'o', 0};
    const auto contains = [](const char* data, size_t size, const char* what, size_t whatSize) {
        return std::search(data, data + size, what, what + whatSize) != data + size;
    };
    bool copyright = false, p1mx = false;
    // A table that does not fit the profile is not read at all.
    if (!c.contains(132, uint64_t(count) * kEntrySize))
        return false;
    for (uint64_t i = 0; i < count; ++i) {
        const size_t e = size_t(132 + i * kEntrySize);
        uint32_t signature = 0, offset = 0, size = 0;
        c.u32(e, signature);
        c.u32(e + 4, offset);
        c.u32(e + 8, size);
        if (signature == 0x50314D58u) { // 'P1MX'
            p1mx = true;
        } else if (signature == 0x63707274u && c.contains(offset, size)) { // 'cprt'
            const char* data = icc.constData() + offset;
            if (contains(data, size, kName, sizeof kName - 1) || contains(data, size, kWide, sizeof kWide))
                copyright = true;
        }
    }
    return copyright && p1mx;
}
