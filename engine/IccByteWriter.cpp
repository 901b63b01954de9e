#include "engine/IccByteWriter.h"

#include "engine/PcsEncoding.h"

#include <cstring>

uint8_t* IccByteWriter::reserve(size_t count)
{
    if (!fits(count)) {
        ok_ = false;
        return nullptr;
    }
    uint8_t* p = data_ + position_;
    position_ += count;
    return p;
}

void IccByteWriter::seek(size_t offset)
{
    if (!ok_ || offset > capacity_) {
        ok_ = false;
        return;
    }
    position_ = offset;
}

void IccByteWriter::u8(uint8_t v)
{
    if (uint8_t* p = reserve(1))
        p[0] = v;
}

void IccByteWriter::u16(uint16_t v)
{
    if (uint8_t* p = reserve(2)) {
        p[0] = uint8_t(v >> 8);
        p[1] = uint8_t(v);
    }
}

void IccByteWriter::u32(uint32_t v)
{
    if (uint8_t* p = reserve(4)) {
        p[0] = uint8_t(v >> 24);
        p[1] = uint8_t(v >> 16);
        p[2] = uint8_t(v >> 8);
        p[3] = uint8_t(v);
    }
}

void IccByteWriter::s15Fixed16(double v)
{
    u32(EncodeS15Fixed16(v));
}

void IccByteWriter::bytes(const void* source, size_t count)
{
    if (count == 0)
        return;
    if (uint8_t* p = reserve(count))
        std::memcpy(p, source, count);
}

void IccByteWriter::zeros(size_t count)
{
    if (uint8_t* p = reserve(count))
        std::memset(p, 0, count);
}

void IccByteWriter::padTo4()
{
    zeros(paddedTo4(position_) - position_);
}

void IccByteWriter::u16Array(const uint16_t* values, size_t count)
{
    if (count > (capacity_ - position_) / 2) {
        ok_ = false;
        return;
    }
    uint8_t* p = reserve(count * 2);
    if (!p)
        return;
    for (size_t i = 0; i < count; ++i) {
        p[2 * i] = uint8_t(values[i] >> 8);
        p[2 * i + 1] = uint8_t(values[i]);
    }
}

void IccByteWriter::putU32At(size_t offset, uint32_t v)
{
    if (!ok_ || offset > position_ || position_ - offset < 4) {
        ok_ = false;
        return;
    }
    uint8_t* p = data_ + offset;
    p[0] = uint8_t(v >> 24);
    p[1] = uint8_t(v >> 16);
    p[2] = uint8_t(v >> 8);
    p[3] = uint8_t(v);
}
