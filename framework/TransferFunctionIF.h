#pragma once
// The transfer curves of an image: one to three curves of equal length of
// 16-bit values, as a TIFF shot carries them or as a film curve gives them.

#include <QtGlobal>

class TransferFunctionIF {
public:
    virtual ~TransferFunctionIF() = default;
    // Frees the curves: no channels, length 0.
    virtual void clear() = 0;
    virtual int channelCount() const = 0;
    // Values per curve; 0 when there is none.
    virtual int length() const = 0;
    // The index-th curve, or null when there is no such curve.
    virtual const ushort* curve(int index) const = 0;
};
