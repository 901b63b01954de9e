#pragma once
// Transfer curves held by value. Every copy owns its own curves, so copying
// an image that carries them never shares (or frees twice) a curve.

#include "framework/TransferFunctionIF.h"

#include <array>
#include <vector>

class TransferFunction : public TransferFunctionIF {
public:
    // Copies the given curves of `length` values each. The channel count
    // follows the leading curves that are given: the first alone gives one,
    // the first two give two, all three give three (a third without a second
    // does not count). A length below 1 or no first curve gives an empty
    // function.
    explicit TransferFunction(int length = 0, const ushort* first = nullptr, const ushort* second = nullptr,
                              const ushort* third = nullptr);
    // Copies any transfer function through its interface.
    explicit TransferFunction(const TransferFunctionIF& other);
    TransferFunction(const TransferFunction& other) = default;
    // A moved-from function is empty.
    TransferFunction(TransferFunction&& other) noexcept;
    TransferFunction& operator=(const TransferFunction& other) = default;
    TransferFunction& operator=(TransferFunction&& other) noexcept;
    ~TransferFunction() override = default;

    // Assignment: this object takes `other`'s curves; `other` leaves with the
    // previous ones and frees them when it goes.
    void swap(TransferFunction other);

    void clear() override;
    int channelCount() const override { return m_channelCount; }
    int length() const override { return m_length; }
    const ushort* curve(int index) const override;

private:
    void assign(int length, const ushort* first, const ushort* second, const ushort* third);
    void exchange(TransferFunction& other) noexcept;

    int m_channelCount = 0;
    int m_length = 0;
    std::array<std::vector<ushort>, 3> m_curves;
};
