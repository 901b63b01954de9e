#pragma once
// DCP images built entry by entry, for fixtures our writer would never make.

#include <QByteArray>

#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <utility>
#include <vector>

// A DCP image built entry by entry, for fixtures the writer would never make.
struct RawEntry {
    uint16_t tag;
    uint16_t type;
    uint32_t count;
    QByteArray data;          // encoded values (inline when 4 bytes or fewer)
    int64_t offset = -1;      // forced data offset, or -1 to lay the data out
};

class DcpBuilder {
public:
    explicit DcpBuilder(bool bigEndian = false) : big_(bigEndian) {}
    QByteArray u16(uint16_t v) const
    {
        QByteArray out;
        out += char(big_ ? v >> 8 : v & 0xFF);
        out += char(big_ ? v & 0xFF : v >> 8);
        return out;
    }
    QByteArray u32(uint32_t v) const
    {
        QByteArray out;
        for (int i = 0; i < 4; ++i)
            out += char(v >> (big_ ? 24 - 8 * i : 8 * i));
        return out;
    }
    QByteArray f32(float f) const
    {
        uint32_t u;
        std::memcpy(&u, &f, 4);
        return u32(u);
    }
    QByteArray floats(std::initializer_list<float> values) const
    {
        QByteArray out;
        for (float v : values)
            out += f32(v);
        return out;
    }
    QByteArray rationals(std::initializer_list<std::pair<int32_t, int32_t>> values) const
    {
        QByteArray out;
        for (const auto& v : values)
            out += u32(uint32_t(v.first)) + u32(uint32_t(v.second));
        return out;
    }
    QByteArray build(const std::vector<RawEntry>& entries) const
    {
        const uint32_t start = 8 + 2 + 12 * uint32_t(entries.size()) + 4;
        QByteArray head = big_ ? QByteArray("MMCR") : QByteArray("IIRC");
        head += u32(8) + u16(uint16_t(entries.size()));
        QByteArray data;
        for (const RawEntry& e : entries) {
            head += u16(e.tag) + u16(e.type) + u32(e.count);
            if (e.offset >= 0) {
                head += u32(uint32_t(e.offset));
            } else if (e.data.size() <= 4) {
                head += e.data + QByteArray(4 - e.data.size(), '\0');
            } else {
                head += u32(start + uint32_t(data.size()));
                data += e.data;
                if (data.size() % 2)
                    data += '\0';
            }
        }
        return head + u32(0) + data;
    }

private:
    bool big_;
};

