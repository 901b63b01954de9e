#include "views/ProfileRebuildIcc.h"

#include "colour/IccSignature.h"
#include "engine/IccTagTypes.h"
#include "engine/PerceptualReferenceMedium.h"
#include "framework/ByteCursor.h"
#include "framework/IccProfileId.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

constexpr size_t kTagCountOffset = 128;
constexpr size_t kTagEntrySize = 12;
// A count no real profile reaches; it bounds the walk of a damaged table.
constexpr uint32_t kMaxTagCount = 1000;

constexpr size_t kMft2TablesStart = 52;
constexpr size_t kMabGridHeader = 20;
constexpr size_t kMabPrecisionByte = 16;

ByteCursor cursorOf(const QByteArray& bytes)
{
    return ByteCursor(bytes.constData(), size_t(bytes.size()), true);
}

void putBigEndian16(char* at, uint16_t v)
{
    at[0] = char(v >> 8);
    at[1] = char(v & 0xFF);
}

// points^inputs x outputs, or 0 when it does not fit a size.
size_t gridValues(int points, int inputs, int outputs)
{
    size_t n = size_t(outputs);
    for (int i = 0; i < inputs; ++i) {
        if (n > SIZE_MAX / size_t(points))
            return 0;
        n *= size_t(points);
    }
    return n;
}

bool readMft2Layout(const ByteCursor& t, IccClutLayout& out)
{
    uint8_t inputs = 0, outputs = 0, points = 0;
    uint16_t n = 0, m = 0;
    if (!t.u8(8, inputs) || !t.u8(9, outputs) || !t.u8(10, points) || !t.u16(48, n) || !t.u16(50, m))
        return false;
    if (inputs != 3 || outputs != 3 || points < 2)
        return false;
    const size_t values = gridValues(points, inputs, outputs);
    const uint64_t gridStart = kMft2TablesStart + 2 * uint64_t(inputs) * n;
    const uint64_t outputStart = gridStart + 2 * uint64_t(values);
    if (values == 0 || !t.contains(outputStart, 2 * uint64_t(outputs) * m))
        return false;
    out = IccClutLayout{false, inputs, outputs, points, size_t(gridStart), values, size_t(outputStart), m};
    return true;
}

bool readMabLayout(const ByteCursor& t, IccClutLayout& out)
{
    uint8_t inputs = 0, outputs = 0, points = 0, precision = 0;
    uint32_t gridOffset = 0, aOffset = 0;
    if (!t.u8(8, inputs) || !t.u8(9, outputs) || !t.u32(24, gridOffset) || !t.u32(28, aOffset))
        return false;
    if (inputs != 3 || outputs != 3 || gridOffset == 0 || !t.contains(gridOffset, kMabGridHeader))
        return false;
    t.u8(gridOffset, points);
    t.u8(gridOffset + kMabPrecisionByte, precision);
    if (points < 2 || precision != 2)
        return false;
    for (int i = 1; i < inputs; ++i) {
        uint8_t other = 0;
        t.u8(gridOffset + size_t(i), other);
        if (other != points)
            return false;
    }
    const size_t values = gridValues(points, inputs, outputs);
    const uint64_t gridStart = uint64_t(gridOffset) + kMabGridHeader;
    if (values == 0 || !t.contains(gridStart, 2 * uint64_t(values)))
        return false;
    // The A curves, one per input, must lie whole inside the table.
    if (aOffset != 0) {
        size_t at = aOffset;
        for (int i = 0; i < inputs; ++i) {
            const size_t size = curveElementSize(t, at);
            if (size == 0)
                return false;
            at += size;
        }
    }
    out = IccClutLayout{true, inputs, outputs, points, size_t(gridStart), values, 0, 0};
    return true;
}

// One input curve: a table of 16-bit steps over 0..1, or a power (an empty
// table).
struct InputCurve {
    std::vector<double> steps;
    double power = 1.0;

    double at(double x) const
    {
        x = std::min(std::max(x, 0.0), 1.0);
        if (steps.size() < 2)
            return std::pow(x, power);
        const double position = x * double(steps.size() - 1);
        const size_t i = std::min(size_t(position), steps.size() - 2);
        return steps[i] + (steps[i + 1] - steps[i]) * (position - double(i));
    }
};

bool readTableCurve(const ByteCursor& t, size_t at, size_t count, InputCurve& curve)
{
    curve.steps.resize(count);
    for (size_t k = 0; k < count; ++k) {
        uint16_t v = 0;
        if (!t.u16(at + 2 * k, v))
            return false;
        curve.steps[k] = v / 65535.0;
    }
    return true;
}

// The input curves of the table, one per input; false when one cannot be
// read here (a 'para' curve).
bool readInputCurves(const ByteCursor& t, const IccClutLayout& layout, std::vector<InputCurve>& curves)
{
    curves.assign(size_t(layout.inputs), InputCurve());
    if (!layout.mab) {
        uint16_t n = 0;
        if (!t.u16(48, n) || n < 2)
            return false;
        for (size_t c = 0; c < curves.size(); ++c)
            if (!readTableCurve(t, kMft2TablesStart + 2 * n * c, n, curves[c]))
                return false;
        return true;
    }
    uint32_t aOffset = 0;
    if (!t.u32(28, aOffset))
        return false;
    if (aOffset == 0) // no A curves: the grid takes the device values as they are
        return true;
    size_t at = aOffset;
    for (InputCurve& curve : curves) {
        uint32_t type = 0, count = 0;
        if (!t.u32(at, type) || type != iccSignature("curv") || !t.u32(at + 8, count))
            return false;
        if (count == 1) {
            uint16_t power = 0;
            if (!t.u16(at + 12, power))
                return false;
            curve.power = power / 256.0;
        } else if (count > 1 && !readTableCurve(t, at + 12, count, curve)) {
            return false;
        }
        at += curveElementSize(t, at);
    }
    return true;
}

bool inside(const QByteArray& bytes, uint32_t offset, uint64_t size)
{
    return cursorOf(bytes).contains(offset, size);
}

} // namespace

bool locateA2BTags(const QByteArray& profile, IccA2BPlaces& places)
{
    const ByteCursor p = cursorOf(profile);
    uint32_t count = 0;
    if (!p.u32(kTagCountOffset, count) || count > kMaxTagCount)
        return false;
    IccA2BPlaces found;
    bool a2b0 = false, a2b1 = false;
    for (uint32_t i = 0; i < count; ++i) {
        const size_t entry = kTagCountOffset + 4 + kTagEntrySize * i;
        uint32_t tag = 0, offset = 0, size = 0;
        if (!p.u32(entry, tag) || !p.u32(entry + 4, offset) || !p.u32(entry + 8, size))
            return false;
        if (tag == iccSignature("A2B0") && !a2b0) {
            found.a2b0Offset = offset;
            found.a2b0Size = size;
            a2b0 = true;
        } else if (tag == iccSignature("A2B1") && !a2b1) {
            found.a2b1Offset = offset;
            found.a2b1Size = size;
            a2b1 = true;
        }
    }
    if (!a2b0 || !a2b1 || !p.contains(found.a2b1Offset, found.a2b1Size))
        return false;
    places = found;
    return true;
}

bool readClutLayout(const QByteArray& table, IccClutLayout& layout)
{
    const ByteCursor t = cursorOf(table);
    uint32_t type = 0;
    if (!t.u32(0, type))
        return false;
    IccClutLayout found;
    const bool ok = type == iccSignature("mft2")  ? readMft2Layout(t, found)
                    : type == iccSignature("mAB ") ? readMabLayout(t, found)
                                               : false;
    if (ok)
        layout = found;
    return ok;
}

std::vector<uint16_t> readClutGrid(const QByteArray& table, const IccClutLayout& layout)
{
    std::vector<uint16_t> grid(layout.gridValueCount);
    const ByteCursor t = cursorOf(table);
    for (size_t i = 0; i < grid.size(); ++i)
        t.u16(layout.gridStart + 2 * i, grid[i]);
    return grid;
}

void writeClutGrid(QByteArray& table, const IccClutLayout& layout, const std::vector<uint16_t>& grid)
{
    const size_t count = std::min(grid.size(), layout.gridValueCount);
    if (!inside(table, uint32_t(layout.gridStart), 2 * uint64_t(count)))
        return;
    char* at = table.data() + layout.gridStart;
    for (size_t i = 0; i < count; ++i, at += 2)
        putBigEndian16(at, grid[i]);
}

bool writeFirstOutputTable(QByteArray& table, const IccClutLayout& layout, const std::vector<uint16_t>& values)
{
    if (layout.mab || values.size() != size_t(layout.outputEntries)
        || !inside(table, uint32_t(layout.outputTableStart), 2 * uint64_t(values.size())))
        return false;
    char* at = table.data() + layout.outputTableStart;
    for (uint16_t v : values) {
        putBigEndian16(at, v);
        at += 2;
    }
    return true;
}

bool placeA2BTable(QByteArray& profile, const IccA2BPlaces& places, const QByteArray& table)
{
    const uint64_t length = uint64_t(table.size());
    if (places.a2b1Offset == 0 || places.a2b1Size != length || !inside(profile, places.a2b1Offset, length))
        return false;
    // The perceptual table becomes the corrected colorimetric one; in a
    // version-4 profile whose perceptual table has a place of its own,
    // referred to the perceptual reference medium as the engine writes it.
    if (places.a2b0Offset != 0 && places.a2b0Size >= length && inside(profile, places.a2b0Offset, places.a2b0Size)) {
        QByteArray perceptual = table;
        const ByteCursor p = cursorOf(profile);
        uint8_t version = 0;
        uint32_t connectionSpace = 0;
        if (p.u8(8, version) && version >= 4 && places.a2b0Offset != places.a2b1Offset && p.u32(20, connectionSpace))
            referTableToPerceptualMedium(reinterpret_cast<uint8_t*>(perceptual.data()), size_t(length),
                                         connectionSpace);
        char* a2b0 = profile.data() + places.a2b0Offset;
        std::memcpy(a2b0, perceptual.constData(), size_t(length));
        std::memset(a2b0 + length, 0, size_t(places.a2b0Size - length));
    }
    std::memcpy(profile.data() + places.a2b1Offset, table.constData(), size_t(length));
    return true;
}

void renewProfileId(QByteArray& profile)
{
    if (size_t(profile.size()) < kIccHeaderSize)
        return;
    const bool version4 = uint8_t(profile[8]) >= 4;
    const bool hadId = std::any_of(profile.constBegin() + kIccProfileIdOffset,
                                   profile.constBegin() + kIccProfileIdOffset + kIccProfileIdSize,
                                   [](char c) { return c != 0; });
    if (version4 || hadId)
        stampIccProfileId(profile);
}

bool deviceRampInGrid(const QByteArray& table, const IccClutLayout& layout, int steps, const double toward[3],
                      std::vector<std::array<double, 3>>& ramp)
{
    std::vector<InputCurve> curves;
    if (layout.inputs != 3 || layout.gridPoints < 2 || steps < 2 || !readInputCurves(cursorOf(table), layout, curves))
        return false;
    ramp.resize(size_t(steps));
    for (int v = 0; v < steps; ++v)
        for (size_t c = 0; c < 3; ++c)
            ramp[size_t(v)][c] = curves[c].at(toward[c] * v / (steps - 1)) * (layout.gridPoints - 1);
    return true;
}

bool mft2GridInputs(const QByteArray& table, const IccClutLayout& layout, GridInputLevels& inputs)
{
    const ByteCursor t = cursorOf(table);
    uint16_t n = 0;
    if (layout.mab || layout.inputs != 3 || !t.u16(48, n) || n < 2)
        return false;
    std::vector<uint16_t> curves(3 * size_t(n));
    for (size_t k = 0; k < curves.size(); ++k)
        if (!t.u16(kMft2TablesStart + 2 * k, curves[k]))
            return false;
    const uint16_t* const tables[3] = {curves.data(), curves.data() + n, curves.data() + 2 * n};
    inputs = GridInputsThroughTables(tables, n);
    return true;
}
