#include "framework/TransferFunction.h"

#include <cstddef>
#include <utility>

TransferFunction::TransferFunction(int length, const ushort* first, const ushort* second, const ushort* third)
{
    assign(length, first, second, third);
}

TransferFunction::TransferFunction(const TransferFunctionIF& other)
{
    assign(other.length(), other.curve(0), other.curve(1), other.curve(2));
}

void TransferFunction::assign(int length, const ushort* first, const ushort* second, const ushort* third)
{
    const ushort* given[3] = {first, second, third};
    int count = 0;
    while (count < 3 && given[count] != nullptr)
        ++count;
    if (count == 0 || length <= 0)
        return;
    m_channelCount = count;
    m_length = length;
    for (int c = 0; c < count; ++c)
        m_curves[static_cast<size_t>(c)].assign(given[c], given[c] + length);
}

TransferFunction::TransferFunction(TransferFunction&& other) noexcept
{
    exchange(other);
}

TransferFunction& TransferFunction::operator=(TransferFunction&& other) noexcept
{
    if (this != &other) {
        clear();
        exchange(other);
    }
    return *this;
}

void TransferFunction::exchange(TransferFunction& other) noexcept
{
    std::swap(m_channelCount, other.m_channelCount);
    std::swap(m_length, other.m_length);
    m_curves.swap(other.m_curves);
}

void TransferFunction::swap(TransferFunction other)
{
    exchange(other);
}

void TransferFunction::clear()
{
    m_channelCount = 0;
    m_length = 0;
    for (auto& c : m_curves)
        std::vector<ushort>().swap(c);
}

const ushort* TransferFunction::curve(int index) const
{
    if (index < 0 || index >= m_channelCount)
        return nullptr;
    return m_curves[static_cast<size_t>(index)].data();
}
