#pragma once
// Bounded reads of binary input (ICC tags, DCP directories): every read checks
// the remaining length first, offsets and sizes are checked without overflow,
// and a failed read leaves the output untouched.

#include <cstddef>
#include <cstdint>
#include <cstring>

class ByteCursor {
public:
    ByteCursor(const void* data, size_t size, bool bigEndian)
        : data_(static_cast<const uint8_t*>(data)), size_(size), bigEndian_(bigEndian) {}

    size_t size() const { return size_; }
    const uint8_t* bytes() const { return data_; }
    bool bigEndian() const { return bigEndian_; }

    // True when [offset, offset + length) lies inside the data.
    bool contains(uint64_t offset, uint64_t length) const
    {
        return length <= size_ && offset <= size_ - length;
    }

    bool u8(size_t offset, uint8_t& out) const
    {
        if (!contains(offset, 1))
            return false;
        out = data_[offset];
        return true;
    }
    bool u16(size_t offset, uint16_t& out) const
    {
        if (!contains(offset, 2))
            return false;
        const uint8_t* p = data_ + offset;
        out = bigEndian_ ? uint16_t(p[0] << 8 | p[1]) : uint16_t(p[1] << 8 | p[0]);
        return true;
    }
    bool u32(size_t offset, uint32_t& out) const
    {
        if (!contains(offset, 4))
            return false;
        const uint8_t* p = data_ + offset;
        out = bigEndian_ ? (uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3])
                         : (uint32_t(p[3]) << 24 | uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | p[0]);
        return true;
    }
    bool i32(size_t offset, int32_t& out) const
    {
        uint32_t u;
        if (!u32(offset, u))
            return false;
        out = int32_t(u);
        return true;
    }
    bool f32(size_t offset, float& out) const
    {
        uint32_t u;
        if (!u32(offset, u))
            return false;
        std::memcpy(&out, &u, sizeof out);
        return true;
    }

private:
    const uint8_t* data_;
    size_t size_;
    bool bigEndian_;
};
