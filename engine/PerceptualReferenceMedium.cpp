#include "engine/PerceptualReferenceMedium.h"

#include "colour/IccSignature.h"
#include "colour/tSRO_ColorimetryIF.h"
#include "engine/IccTagTypes.h"
#include "engine/PcsEncoding.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// The connection space's white, as colour engines take it.
constexpr double kD50[3] = {0.9642, 1.0, 0.8249};
// An XYZ value v of a 16-bit table stands at v x 32768 / 65535 of the
// table's 0..1 range.
constexpr double kXyzPerUnit = 65535.0 / 32768.0;

constexpr size_t kMft2Tables = 52;
constexpr int kMaxInputs = 15;

void put16(uint8_t* at, uint16_t v)
{
    at[0] = uint8_t(v >> 8);
    at[1] = uint8_t(v & 0xFF);
}

void put32(uint8_t* at, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        at[i] = uint8_t(v >> (24 - 8 * i));
}

// One node of the connection space, 16-bit codes of the table's kind, re-referred.
void referNode(uint16_t code[3], uint32_t space, LabEncoding encoding)
{
    double xyz[3];
    if (space == sigLab) {
        double lab[3];
        decodeLab16(encoding, code, lab);
        tSRO_ColorimetryIF::labToXYZ(lab, kD50, xyz);
    } else {
        for (int c = 0; c < 3; ++c)
            xyz[c] = decodeXyz16(code[c]);
    }
    double moved[3];
    perceptualMediumXyz(xyz, moved);
    if (space == sigLab) {
        double lab[3];
        tSRO_ColorimetryIF::xyzToLab(moved, kD50, lab);
        encodeLab16(encoding, lab, code);
    } else {
        for (int c = 0; c < 3; ++c)
            code[c] = encodeXyz16(moved[c]);
    }
}

// points^inputs x 3 grid values, or 0 when they cannot lie within `limit`.
uint64_t gridValues(const uint8_t* points, int inputs, uint64_t limit)
{
    uint64_t n = 3;
    for (int i = 0; i < inputs; ++i) {
        if (points[i] < 2)
            return 0;
        n *= points[i];
        if (n > limit)
            return 0;
    }
    return n;
}

// Re-refers `values` 16-bit grid values from `at` on (already checked to lie within the table).
void referGrid(uint8_t* at, uint64_t values, uint32_t space, LabEncoding encoding)
{
    for (uint64_t i = 0; i < values; i += 3, at += 6) {
        uint16_t code[3];
        for (int c = 0; c < 3; ++c)
            code[c] = uint16_t(at[2 * c] << 8 | at[2 * c + 1]);
        referNode(code, space, encoding);
        for (int c = 0; c < 3; ++c)
            put16(at + 2 * c, code[c]);
    }
}

bool referMft2(uint8_t* table, size_t size, uint32_t space)
{
    const ByteCursor t(table, size, true);
    uint8_t inputs = 0, outputs = 0, points = 0;
    uint16_t n = 0, m = 0;
    if (!t.u8(8, inputs) || !t.u8(9, outputs) || !t.u8(10, points) || !t.u16(48, n) || !t.u16(50, m))
        return false;
    if (inputs < 1 || inputs > kMaxInputs || outputs != 3 || n < 2 || m < 2)
        return false;
    uint8_t perInput[kMaxInputs];
    std::fill(perInput, perInput + kMaxInputs, points);
    const uint64_t values = gridValues(perInput, inputs, size);
    const uint64_t gridStart = kMft2Tables + 2 * uint64_t(inputs) * n;
    const uint64_t outputStart = gridStart + 2 * values;
    if (values == 0 || !t.contains(outputStart, 2 * uint64_t(outputs) * m))
        return false;

    // The output tables as they read: linear between their entries.
    std::vector<std::vector<double>> curves(3, std::vector<double>(m));
    for (size_t c = 0; c < 3; ++c)
        for (size_t k = 0; k < m; ++k) {
            uint16_t v = 0;
            t.u16(size_t(outputStart) + 2 * (c * m + k), v);
            curves[c][k] = v;
        }
    auto throughCurve = [&](size_t c, uint16_t v) {
        const double position = v * double(m - 1) / 65535.0;
        const size_t k = std::min(size_t(position), size_t(m) - 2);
        const double out = curves[c][k] + (curves[c][k + 1] - curves[c][k]) * (position - double(k));
        return uint16_t(std::min(std::max(std::lround(out), 0L), 65535L));
    };

    // The nodes take the output tables in, which become the identity.
    uint8_t* at = table + gridStart;
    for (uint64_t i = 0; i < values; ++i, at += 2)
        put16(at, throughCurve(size_t(i % 3), uint16_t(at[0] << 8 | at[1])));
    referGrid(table + gridStart, values, space, LabEncoding::Legacy16);
    uint8_t* out = table + outputStart;
    for (int c = 0; c < 3; ++c)
        for (uint32_t k = 0; k < m; ++k, out += 2)
            put16(out, uint16_t((uint64_t(k) * 65535 + (m - 1) / 2) / (m - 1)));
    return true;
}

// Whether the curve element ('curv' or 'para') at `at` leaves its input as it is.
bool identityCurve(const ByteCursor& t, size_t at)
{
    uint32_t type = 0, count = 0;
    t.u32(at, type);
    if (type == iccSignature("para")) {
        uint16_t function = 0;
        uint32_t gamma = 0;
        t.u16(at + 8, function);
        t.u32(at + 12, gamma);
        return function == 0 && gamma == 0x00010000u;
    }
    t.u32(at + 8, count);
    if (count <= 1) {
        uint16_t gamma = 0x0100;
        if (count == 1)
            t.u16(at + 12, gamma);
        return gamma == 0x0100;
    }
    for (uint32_t k = 0; k < count; ++k) {
        uint16_t v = 0;
        t.u16(at + 12 + 2 * size_t(k), v);
        if (std::fabs(v - k * 65535.0 / (count - 1)) > 1.0)
            return false;
    }
    return true;
}

// True when the three curves from `offset` on each leave their input as it is.
bool identityCurves(const ByteCursor& t, uint32_t offset)
{
    size_t at = offset;
    for (int c = 0; c < 3; ++c) {
        const size_t bytes = curveElementSize(t, at);
        if (bytes == 0 || !identityCurve(t, at))
            return false;
        at += bytes;
    }
    return true;
}

bool identityMatrix(const ByteCursor& t, uint32_t offset)
{
    for (size_t i = 0; i < 12; ++i) {
        uint32_t v = 0;
        if (!t.u32(offset + 4 * i, v) || v != (i < 9 && i % 4 == 0 ? 0x00010000u : 0u))
            return false;
    }
    return true;
}

bool referMab(uint8_t* table, size_t size, uint32_t space)
{
    const ByteCursor t(table, size, true);
    uint8_t inputs = 0, outputs = 0;
    uint32_t bOffset = 0, matrixOffset = 0, mOffset = 0, gridOffset = 0;
    if (!t.u8(8, inputs) || !t.u8(9, outputs) || !t.u32(12, bOffset) || !t.u32(16, matrixOffset)
        || !t.u32(20, mOffset) || !t.u32(24, gridOffset))
        return false;
    if (inputs < 1 || inputs > kMaxInputs || outputs != 3 || bOffset == 0 || !identityCurves(t, bOffset))
        return false;

    if (space == sigXYZ && matrixOffset != 0) {
        if (!t.contains(matrixOffset, 48))
            return false;
        // The matrix gives the connection space in the table's 0..1 range:
        // each row and its offset take the move of their XYZ component.
        for (int row = 0; row < 3; ++row) {
            const double scale = 1.0 - kPerceptualBlackXyz[row] / kD50[row];
            for (int col = 0; col < 3; ++col) {
                uint32_t bits = 0;
                t.u32(matrixOffset + 4 * size_t(3 * row + col), bits);
                put32(table + matrixOffset + 4 * (3 * row + col), EncodeS15Fixed16(decodeS15Fixed16(bits) * scale));
            }
            uint32_t bits = 0;
            t.u32(matrixOffset + 36 + 4 * size_t(row), bits);
            const double offset = decodeS15Fixed16(bits) * scale + kPerceptualBlackXyz[row] / kXyzPerUnit;
            put32(table + matrixOffset + 36 + 4 * row, EncodeS15Fixed16(offset));
        }
        return true;
    }

    // Otherwise the grid must give the connection space itself.
    if (matrixOffset != 0 && !(identityMatrix(t, matrixOffset) && mOffset != 0 && identityCurves(t, mOffset)))
        return false;
    uint8_t points[kMaxInputs] = {};
    uint8_t precision = 0;
    if (gridOffset == 0 || !t.contains(gridOffset, 20) || !t.u8(gridOffset + 16, precision) || precision != 2)
        return false;
    for (int i = 0; i < inputs; ++i)
        t.u8(gridOffset + size_t(i), points[i]);
    const uint64_t values = gridValues(points, inputs, size);
    if (values == 0 || !t.contains(uint64_t(gridOffset) + 20, 2 * values))
        return false;
    referGrid(table + gridOffset + 20, values, space, LabEncoding::Version4);
    return true;
}

} // namespace

void perceptualMediumXyz(const double colorimetric[3], double perceptual[3])
{
    // The inverse of the black-point scaling colour engines apply: the
    // medium's black goes to 0 and the white stays.
    for (int c = 0; c < 3; ++c)
        perceptual[c] = kPerceptualBlackXyz[c] + colorimetric[c] * (1.0 - kPerceptualBlackXyz[c] / kD50[c]);
}

bool referTableToPerceptualMedium(uint8_t* table, size_t size, uint32_t connectionSpace)
{
    if (!table || (connectionSpace != sigLab && connectionSpace != sigXYZ))
        return false;
    const ByteCursor t(table, size, true);
    uint32_t type = 0;
    if (!t.u32(0, type))
        return false;
    if (type == iccSignature("mft2"))
        return referMft2(table, size, connectionSpace);
    if (type == iccSignature("mAB "))
        return referMab(table, size, connectionSpace);
    return false;
}
