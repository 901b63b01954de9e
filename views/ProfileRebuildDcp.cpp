#include "views/ProfileRebuildDcp.h"

#include "colour/tSRO_ColorimetryIF.h"
#include "framework/ByteCursor.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <map>

namespace {

enum : uint16_t {
    kTagHueSatMapDims = 50937,
    kTagHueSatMapData1 = 50938,
    kTagHueSatMapData2 = 50939,
    kTagHueSatMapEncoding = 51107,
};

enum : uint16_t { kTypeShort = 3, kTypeLong = 4, kTypeFloat = 11 };

// A count no camera profile reaches; it bounds the walk of a damaged file.
constexpr uint32_t kMaxEntries = 1000;
constexpr uint32_t kMaxDivisions = 1000;

// Bytes of one value of each TIFF field type; 0 for a type we cannot size.
uint32_t typeSize(uint16_t type)
{
    switch (type) {
    case 1: case 2: case 6: case 7: return 1;   // BYTE, ASCII, SBYTE, UNDEFINED
    case 3: case 8: return 2;                   // SHORT, SSHORT
    case 4: case 9: case 11: case 13: return 4; // LONG, SLONG, FLOAT, IFD
    case 5: case 10: case 12: return 8;         // RATIONAL, SRATIONAL, DOUBLE
    default: return 0;
    }
}

// One directory entry with its value bytes as they stand in the file (for a
// value of four bytes or fewer: the whole four-byte value field).
struct Entry {
    uint16_t type = 0;
    uint32_t count = 0;
    QByteArray value;
};

class FileOrder {
public:
    explicit FileOrder(bool bigEndian) : bigEndian_(bigEndian) {}

    void u16(QByteArray& out, uint16_t v) const
    {
        const char b[2] = {char(v & 0xFF), char(v >> 8)};
        bigEndian_ ? (out += b[1], out += b[0]) : (out += b[0], out += b[1]);
    }
    void u32(QByteArray& out, uint32_t v) const
    {
        for (int i = 0; i < 4; ++i) {
            const int shift = bigEndian_ ? 24 - 8 * i : 8 * i;
            out += char((v >> shift) & 0xFF);
        }
    }
    QByteArray floats(const std::vector<float>& values) const
    {
        QByteArray out;
        out.reserve(int(values.size() * 4));
        for (float f : values) {
            uint32_t bits;
            std::memcpy(&bits, &f, sizeof bits);
            u32(out, bits);
        }
        return out;
    }

private:
    bool bigEndian_;
};

bool readDirectory(const ByteCursor& file, std::map<uint16_t, Entry>& entries)
{
    uint32_t directory = 0;
    uint16_t count = 0;
    if (!file.u32(4, directory) || !file.u16(directory, count) || count > kMaxEntries)
        return false;
    for (uint32_t i = 0; i < count; ++i) {
        const uint64_t at = uint64_t(directory) + 2 + 12 * uint64_t(i);
        uint16_t tag = 0;
        Entry e;
        if (!file.contains(at, 12) || !file.u16(size_t(at), tag) || !file.u16(size_t(at + 2), e.type)
            || !file.u32(size_t(at + 4), e.count))
            return false;
        const uint32_t unit = typeSize(e.type);
        if (unit == 0)
            return false;
        const uint64_t length = uint64_t(unit) * e.count;
        const char* bytes = reinterpret_cast<const char*>(file.bytes());
        if (length <= 4) {
            e.value = QByteArray(bytes + at + 8, 4);
        } else {
            uint32_t offset = 0;
            file.u32(size_t(at + 8), offset);
            if (!file.contains(offset, length) || length > uint64_t(INT32_MAX))
                return false;
            e.value = QByteArray(bytes + offset, int(length));
        }
        entries[tag] = std::move(e);
    }
    return true;
}

bool readDims(const ByteCursor& order, const Entry& e, std::vector<int>& dims)
{
    if (e.count != 3 || (e.type != kTypeLong && e.type != kTypeShort))
        return false;
    const ByteCursor value(e.value.constData(), size_t(e.value.size()), order.bigEndian());
    dims.clear();
    for (int i = 0; i < 3; ++i) {
        uint32_t d = 0;
        if (e.type == kTypeLong) {
            value.u32(size_t(4 * i), d);
        } else {
            uint16_t s = 0;
            value.u16(size_t(2 * i), s);
            d = s;
        }
        dims.push_back(int(d));
    }
    return true;
}

bool validDims(const std::vector<int>& dims)
{
    return dims.size() == 3 && dims[0] >= 1 && dims[1] >= 2 && dims[2] >= 1
        && std::all_of(dims.begin(), dims.end(), [](int d) { return uint32_t(d) <= kMaxDivisions; });
}

size_t mapValueCount(const std::vector<int>& dims)
{
    return 3 * size_t(dims[0]) * size_t(dims[1]) * size_t(dims[2]);
}

// A map of `from` dimensions read at (value, hue, saturation) positions in
// its own index units, hue wrapping around.
struct MapSampler {
    const std::vector<float>& map;
    int hues, sats, vals;

    const float* node(int v, int h, int s) const
    {
        return map.data() + 3 * ((size_t(v) * size_t(hues) + size_t(h)) * size_t(sats) + size_t(s));
    }

    void sample(double v, double h, double s, float out[3]) const
    {
        const int v0 = std::min(int(std::floor(v)), vals - 1), v1 = std::min(v0 + 1, vals - 1);
        const int h0 = int(std::floor(h)) % hues, h1 = (h0 + 1) % hues;
        const int s0 = std::min(int(std::floor(s)), sats - 1), s1 = std::min(s0 + 1, sats - 1);
        const double fv = v - std::floor(v), fh = h - std::floor(h), fs = s - std::floor(s);
        for (int c = 0; c < 3; ++c) {
            auto lerp = [](double a, double b, double t) { return a + (b - a) * t; };
            auto atValue = [&](int vi) {
                return lerp(lerp(node(vi, h0, s0)[c], node(vi, h0, s1)[c], fs),
                            lerp(node(vi, h1, s0)[c], node(vi, h1, s1)[c], fs), fh);
            };
            out[c] = float(lerp(atValue(v0), atValue(v1), fv));
        }
    }
};

// A map of `from` dimensions as one of `to` dimensions whose value axis is
// linear; a map whose value axis is sRGB-encoded (`fromSrgb`) is read at the
// encoded value, and its value scales, which scaled the encoded value, are
// turned into scales of the linear value.
std::vector<float> resampleMap(const std::vector<float>& map, const std::vector<int>& from,
                               const std::vector<int>& to, bool fromSrgb)
{
    const MapSampler sampler{map, from[0], from[1], from[2]};
    std::vector<float> out(mapValueCount(to));
    float* e = out.data();
    for (int v = 0; v < to[2]; ++v) {
        // A single value division stands for the middle of the value range.
        const double value = to[2] == 1 ? 0.5 : double(v) / (to[2] - 1);
        const double encoded = fromSrgb ? tSRO_ColorimetryIF::sRGBEncode(value) : value;
        const double vi = from[2] == 1 ? 0.0 : encoded * (from[2] - 1);
        for (int h = 0; h < to[0]; ++h)
            for (int s = 0; s < to[1]; ++s, e += 3) {
                sampler.sample(vi, double(h) * from[0] / to[0], double(s) * (from[1] - 1) / (to[1] - 1), e);
                // A scale of 1 leaves the value alone in either encoding.
                if (fromSrgb && value > 0.0 && e[2] != 1.0f) {
                    const double scaled = std::min(std::max(encoded * e[2], 0.0), 1.0);
                    e[2] = float(tSRO_ColorimetryIF::sRGBDecode(scaled) / value);
                }
            }
    }
    return out;
}

// The map encoding the file declares: 1 sRGB, else linear (also without the entry).
bool declaresSrgbEncoding(const ByteCursor& file, const std::map<uint16_t, Entry>& entries)
{
    const auto it = entries.find(kTagHueSatMapEncoding);
    if (it == entries.end() || it->second.count != 1 || it->second.value.size() < 4)
        return false;
    const ByteCursor value(it->second.value.constData(), 4, file.bigEndian());
    uint32_t encoding = 0;
    if (it->second.type == kTypeLong) {
        value.u32(0, encoding);
    } else if (it->second.type == kTypeShort) {
        uint16_t s = 0;
        value.u16(0, s);
        encoding = s;
    }
    return encoding == 1;
}

bool decodeFloats(const Entry& e, bool bigEndian, std::vector<float>& out)
{
    if (e.type != kTypeFloat)
        return false;
    const ByteCursor value(e.value.constData(), size_t(e.value.size()), bigEndian);
    out.resize(e.count);
    for (uint32_t i = 0; i < e.count; ++i)
        value.f32(4 * size_t(i), out[i]);
    return true;
}

} // namespace

bool patchDcpHueSatMaps(const QByteArray& original, const std::vector<int>& dims, const std::vector<float>& map1,
                        const std::vector<float>& map2, QByteArray& out)
{
    if (original.size() < 8)
        return false;
    const bool bigEndian = original.startsWith("MMCR");
    if (!bigEndian && !original.startsWith("IIRC") && !original.startsWith("MMRC"))
        return false;
    if (map1.empty() && map2.empty()) {
        out = original;
        return true;
    }
    if (!validDims(dims))
        return false;
    const size_t count = mapValueCount(dims);
    if ((!map1.empty() && map1.size() != count) || (!map2.empty() && map2.size() != count))
        return false;

    const ByteCursor file(original.constData(), size_t(original.size()), bigEndian);
    std::map<uint16_t, Entry> entries;
    if (!readDirectory(file, entries))
        return false;
    const FileOrder order(bigEndian);

    std::vector<int> oldDims;
    const auto oldDimsEntry = entries.find(kTagHueSatMapDims);
    const bool haveOldDims = oldDimsEntry != entries.end() && readDims(file, oldDimsEntry->second, oldDims);
    // The new maps have a linear value axis; a file that declared sRGB
    // encoding declares linear from now on, and a map kept is turned over.
    const bool oldSrgb = declaresSrgbEncoding(file, entries);

    const struct {
        uint16_t tag;
        const std::vector<float>& given;
    } maps[] = {{kTagHueSatMapData1, map1}, {kTagHueSatMapData2, map2}};
    for (const auto& m : maps) {
        const auto kept = entries.find(m.tag);
        if (!m.given.empty()) {
            entries[m.tag] = Entry{kTypeFloat, uint32_t(m.given.size()), order.floats(m.given)};
        } else if (kept != entries.end() && (!haveOldDims || oldDims != dims || oldSrgb)) {
            std::vector<float> values;
            if (!haveOldDims || !validDims(oldDims) || !decodeFloats(kept->second, bigEndian, values)
                || values.size() != mapValueCount(oldDims))
                return false;
            kept->second =
                Entry{kTypeFloat, uint32_t(count), order.floats(resampleMap(values, oldDims, dims, oldSrgb))};
        }
    }
    if (oldSrgb) {
        QByteArray linear;
        order.u32(linear, 0);
        entries[kTagHueSatMapEncoding] = Entry{kTypeLong, 1, linear};
    }
    QByteArray dimsValue;
    for (int d : dims)
        order.u32(dimsValue, uint32_t(d));
    entries[kTagHueSatMapDims] = Entry{kTypeLong, 3, dimsValue};

    // Header, directory, then the values in tag order.
    const uint32_t dataStart = (8 + 2 + 12 * uint32_t(entries.size()) + 4 + 3) & ~3u;
    QByteArray image = original.left(4);
    order.u32(image, 8);
    order.u16(image, uint16_t(entries.size()));
    QByteArray data;
    for (const auto& [tag, e] : entries) {
        order.u16(image, tag);
        order.u16(image, e.type);
        order.u32(image, e.count);
        if (uint64_t(typeSize(e.type)) * e.count <= 4) {
            image += e.value.left(4).leftJustified(4, '\0');
        } else {
            order.u32(image, dataStart + uint32_t(data.size()));
            data += e.value;
            while (data.size() % 4)
                data += '\0';
        }
    }
    order.u32(image, 0);
    while (uint32_t(image.size()) < dataStart)
        image += '\0';
    out = image + data;
    return true;
}
