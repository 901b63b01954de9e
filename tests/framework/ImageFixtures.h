/*
 * Reads and writes single image samples as double, so one test can cover 8-bit, 16-bit and float
 * images alike. samplePtr finds the address, and an image that is neither 8-bit nor 16-bit is
 * taken to hold 4-byte floats.
 */
#pragma once
// Sample access for the image-conversion tests, whatever the image's steps.

#include "framework/tSRO_ColorImage.h"

#include <cstdint>
#include <cstring>
#include <memory>

using ImagePtr = std::unique_ptr<tSRO_ColorImageIF>;

inline double sampleAt(const tSRO_ColorImageIF& image, int row, int pixel, int channel)
{
    const uint8_t* at = image.samplePtr(row, pixel, channel);
    if (image.is8Bit())
        return *at;
    if (image.is16Bit()) {
        uint16_t w;
        // memcpy works at addresses that are not aligned for the type.
        std::memcpy(&w, at, 2);
        return w;
    }
    float f;
    std::memcpy(&f, at, 4);
    return f;
}

inline void setSample(tSRO_ColorImageIF& image, int row, int pixel, int channel, double value)
{
    uint8_t* at = image.samplePtr(row, pixel, channel);
    if (image.is8Bit()) {
        *at = uint8_t(value);
    } else if (image.is16Bit()) {
        // The conversion cuts off the fraction, so 127.9 is stored as 127; the value must fit the
        // sample type.
        const uint16_t w = uint16_t(value);
        std::memcpy(at, &w, 2);
    } else {
        const float f = float(value);
        std::memcpy(at, &f, 4);
    }
}
