#pragma once
// The one way the ICC writers put bytes into a profile image: a cursor over a
// buffer of fixed capacity that writes big-endian numbers and refuses, once
// and for good, anything that would pass the end. A writer checks `ok()` at
// the end instead of after every field; nothing is ever written out of bounds.

#include <cstddef>
#include <cstdint>

class IccByteWriter {
public:
    IccByteWriter(uint8_t* data, size_t capacity) : data_(data), capacity_(capacity) {}

    bool ok() const { return ok_; }
    // Fails the writer (a part that cannot be written at all).
    void fail() { ok_ = false; }
    size_t position() const { return position_; }
    size_t capacity() const { return capacity_; }
    // The bytes from `offset` on; only valid for offsets below position().
    uint8_t* at(size_t offset) { return data_ + offset; }

    // Moves the cursor; a place beyond the capacity fails the writer.
    void seek(size_t offset);
    // True when `bytes` more fit from the cursor on (without failing the writer).
    bool fits(size_t bytes) const { return ok_ && bytes <= capacity_ - position_; }

    void u8(uint8_t v);
    void u16(uint16_t v);
    void u32(uint32_t v);
    void signature(uint32_t v) { u32(v); }
    void s15Fixed16(double v);
    void bytes(const void* source, size_t count);
    void zeros(size_t count);
    // Zero bytes up to the next multiple of 4 of the position.
    void padTo4();
    // 16-bit values of native order, written big-endian.
    void u16Array(const uint16_t* values, size_t count);

    // Stores a big-endian value at an earlier place, leaving the cursor.
    void putU32At(size_t offset, uint32_t v);

private:
    uint8_t* reserve(size_t count);

    uint8_t* data_;
    size_t capacity_;
    size_t position_ = 0;
    bool ok_ = true;
};

// Size of a tag padded to a multiple of 4.
constexpr size_t paddedTo4(size_t size)
{
    return (size + 3) & ~size_t(3);
}
