#include "engine/IccTagTypes.h"

#include "colour/IccSignature.h"
#include "engine/PcsEncoding.h"

#include <QString>

#include <cstring>

namespace {

constexpr size_t kScriptCodeBytes = 67;

// Starts a tag: type signature and the four reserved bytes.
size_t beginTag(IccByteWriter& out, uint32_t type)
{
    const size_t start = out.position();
    out.signature(type);
    out.u32(0);
    return start;
}

// Pads the tag and gives its size, or 0 when the writer failed.
uint32_t endTag(IccByteWriter& out, size_t start)
{
    out.padTo4();
    if (!out.ok() || out.position() - start > UINT32_MAX)
        return 0;
    return uint32_t(out.position() - start);
}

void writeIdentityMatrix(IccByteWriter& out)
{
    for (int i = 0; i < 9; ++i)
        out.s15Fixed16(i % 4 == 0 ? 1.0 : 0.0);
}

// 8-bit or 16-bit table values, big-endian.
void writeTable(IccByteWriter& out, const void* table, size_t bytes, bool sixteenBit)
{
    if (!table) {
        out.zeros(bytes);
        return;
    }
    if (sixteenBit)
        out.u16Array(static_cast<const uint16_t*>(table), bytes / 2);
    else
        out.bytes(table, bytes);
}

bool lutGridMatches(uint16_t points, uint16_t inputs, uint16_t outputs, size_t bytesPerValue, size_t gridBytes)
{
    size_t nodes = 1;
    for (int i = 0; i < inputs; ++i) {
        nodes *= points;
        if (nodes > (size_t(1) << 32))
            return false;
    }
    return nodes * outputs * bytesPerValue == gridBytes;
}

size_t curvSize(size_t entries)
{
    return paddedTo4(12 + 2 * entries);
}

} // namespace

void WriteXyzNumber(IccByteWriter& out, const float xyz[3])
{
    for (int i = 0; i < 3; ++i)
        out.s15Fixed16(xyz[i]);
}

void WriteIccDateTime(IccByteWriter& out, const std::tm& time)
{
    out.u16(uint16_t(time.tm_year + 1900));
    out.u16(uint16_t(time.tm_mon + 1));
    out.u16(uint16_t(time.tm_mday));
    out.u16(uint16_t(time.tm_hour));
    out.u16(uint16_t(time.tm_min));
    out.u16(uint16_t(time.tm_sec));
}

std::tm iccLocalTimeNow()
{
    const std::time_t now = std::time(nullptr);
    std::tm local {};
    localtime_r(&now, &local);
    return local;
}

uint32_t WriteTextTag(IccByteWriter& out, std::string_view text)
{
    const size_t start = beginTag(out, iccSignature("text"));
    out.bytes(text.data(), text.size());
    out.u8(0);
    return endTag(out, start);
}

uint32_t WriteXyzTag(IccByteWriter& out, const float xyz[3])
{
    const size_t start = beginTag(out, iccSignature("XYZ "));
    WriteXyzNumber(out, xyz);
    return endTag(out, start);
}

uint32_t WriteCurvTag(IccByteWriter& out, const uint16_t* entries, uint32_t count)
{
    const size_t start = beginTag(out, iccSignature("curv"));
    out.u32(count);
    if (count == 1)
        out.u16(encodeU8Fixed8Gamma(entries ? entries[0] : 1000));
    else if (entries)
        out.u16Array(entries, count);
    else
        out.zeros(size_t(count) * 2);
    return endTag(out, start);
}

uint32_t WriteDescTag(IccByteWriter& out, std::string_view text)
{
    const size_t length = text.size();
    const size_t start = beginTag(out, iccSignature("desc"));
    out.u32(uint32_t(length + 1));
    out.bytes(text.data(), length);
    out.u8(0);
    out.u32(0); // Unicode language code
    out.u32(0); // Unicode count
    out.u16(0); // ScriptCode code
    const size_t scriptCount = length + 1 < kScriptCodeBytes ? length + 1 : kScriptCodeBytes;
    out.u8(uint8_t(scriptCount));
    uint8_t script[kScriptCodeBytes] = {};
    std::memcpy(script, text.data(), scriptCount - 1);
    out.bytes(script, kScriptCodeBytes);
    return endTag(out, start);
}

uint32_t WriteMlucTag(IccByteWriter& out, std::string_view text, size_t maxUnits)
{
    const std::u16string wide = ToWideText(text);
    size_t units = wide.size() < maxUnits ? wide.size() : maxUnits;
    if (units < wide.size() && units > 0 && QChar::isHighSurrogate(wide[units - 1]))
        --units;
    const size_t start = beginTag(out, iccSignature("mluc"));
    out.u32(1);  // records
    out.u32(12); // record size
    out.u16(uint16_t('e' << 8 | 'n'));
    out.u16(uint16_t('U' << 8 | 'S'));
    out.u32(uint32_t(units * 2));
    out.u32(28);
    out.u16Array(reinterpret_cast<const uint16_t*>(wide.data()), units);
    return endTag(out, start);
}

size_t mlucTagSize(std::string_view text)
{
    return paddedTo4(28 + 2 * ToWideText(text).size());
}

size_t lutTagSize(const LutRecord& lut)
{
    const bool sixteenBit = lut.type == iccSignature("mft2");
    if ((!sixteenBit && lut.type != iccSignature("mft1")) || lut.inputs < 1 || lut.inputs > kMaxLutChannels || lut.outputs < 1
        || lut.outputs > kMaxLutChannels || lut.gridPoints < 2 || lut.gridPoints > 255)
        return 0;
    if (!lutGridMatches(lut.gridPoints, lut.inputs, lut.outputs, sixteenBit ? 2 : 1, lut.gridBytes))
        return 0;
    size_t inBytes = 256, outBytes = 256;
    if (sixteenBit) {
        inBytes = lut.inputTableBytes;
        outBytes = lut.outputTableBytes;
        if (inBytes < 4 || outBytes < 4 || inBytes > 8192 || outBytes > 8192 || inBytes % 2 || outBytes % 2)
            return 0;
    }
    return paddedTo4((sixteenBit ? 52 : 48) + lut.inputs * inBytes + size_t(lut.gridBytes) + lut.outputs * outBytes);
}

uint32_t WriteLutTag(IccByteWriter& out, const LutRecord& lut)
{
    const size_t size = lutTagSize(lut);
    if (size == 0 || !out.fits(size)) {
        out.fail();
        return 0;
    }
    const bool sixteenBit = lut.type == iccSignature("mft2");
    const size_t start = beginTag(out, lut.type);
    out.u8(uint8_t(lut.inputs));
    out.u8(uint8_t(lut.outputs));
    out.u8(uint8_t(lut.gridPoints));
    out.u8(0);
    writeIdentityMatrix(out);
    const size_t inBytes = sixteenBit ? lut.inputTableBytes : 256;
    const size_t outBytes = sixteenBit ? lut.outputTableBytes : 256;
    if (sixteenBit) {
        out.u16(uint16_t(inBytes / 2));
        out.u16(uint16_t(outBytes / 2));
    }
    for (int i = 0; i < lut.inputs; ++i)
        writeTable(out, lut.inputTables[i], inBytes, sixteenBit);
    writeTable(out, lut.grid, lut.gridBytes, sixteenBit);
    for (int i = 0; i < lut.outputs; ++i)
        writeTable(out, lut.outputTables[i], outBytes, sixteenBit);
    return endTag(out, start);
}

size_t mabTagSize(const MabRecord& mab)
{
    if (mab.inputs < 1 || mab.inputs > kMaxLutChannels || mab.outputs < 1 || mab.outputs > kMaxLutChannels
        || mab.gridPoints < 2 || mab.gridPoints > 255 || mab.aCurveBytes < 4 || mab.bCurveBytes < 4
        || mab.aCurveBytes % 2 || mab.bCurveBytes % 2)
        return 0;
    if (!lutGridMatches(mab.gridPoints, mab.inputs, mab.outputs, 2, mab.gridBytes))
        return 0;
    const size_t b = mab.outputs * curvSize(mab.bCurveBytes / 2);
    const size_t a = mab.inputs * curvSize(mab.aCurveBytes / 2);
    return 32 + b + 48 + b + paddedTo4(20 + size_t(mab.gridBytes)) + a;
}

uint32_t WriteMabTag(IccByteWriter& out, const MabRecord& mab)
{
    const size_t size = mabTagSize(mab);
    if (size == 0 || !out.fits(size)) {
        out.fail();
        return 0;
    }
    const size_t bSize = mab.outputs * curvSize(mab.bCurveBytes / 2);
    const uint32_t bOffset = 32;
    const uint32_t matrixOffset = uint32_t(bOffset + bSize);
    const uint32_t mOffset = matrixOffset + 48;
    const uint32_t gridOffset = uint32_t(mOffset + bSize);
    const uint32_t aOffset = uint32_t(gridOffset + paddedTo4(20 + size_t(mab.gridBytes)));

    const size_t start = beginTag(out, iccSignature("mAB "));
    out.u8(uint8_t(mab.inputs));
    out.u8(uint8_t(mab.outputs));
    out.u16(0);
    out.u32(bOffset);
    out.u32(matrixOffset);
    out.u32(mOffset);
    out.u32(gridOffset);
    out.u32(aOffset);
    for (int c = 0; c < mab.outputs; ++c)
        WriteCurvTag(out, mab.bCurves[c], mab.bCurveBytes / 2u);
    for (int i = 0; i < 12; ++i)
        out.s15Fixed16(mab.matrix[i]);
    for (int c = 0; c < mab.outputs; ++c)
        WriteCurvTag(out, mab.mCurves[c], mab.bCurveBytes / 2u);
    for (int i = 0; i < 16; ++i)
        out.u8(i < mab.inputs ? uint8_t(mab.gridPoints) : 0);
    out.u8(2); // precision: 16-bit grid
    out.zeros(3);
    writeTable(out, mab.grid, mab.gridBytes, true);
    out.padTo4();
    for (int c = 0; c < mab.inputs; ++c)
        WriteCurvTag(out, mab.aCurves[c], mab.aCurveBytes / 2u);
    return endTag(out, start);
}

uint32_t WriteP1mxTag(IccByteWriter& out, const float matrix[9])
{
    const size_t start = beginTag(out, iccSignature("data"));
    // The flag word of the private matrix, kept as readers of this tag expect it.
    out.u32(0x00010000);
    for (int i = 0; i < 9; ++i) {
        uint32_t bits;
        std::memcpy(&bits, &matrix[i], 4);
        out.u32(bits);
    }
    return endTag(out, start);
}

size_t curveElementSize(const ByteCursor& data, size_t at)
{
    uint32_t type = 0;
    if (!data.u32(at, type))
        return 0;
    uint64_t size = 0;
    if (type == iccSignature("curv")) {
        uint32_t count = 0;
        if (!data.u32(at + 8, count))
            return 0;
        size = 12 + 2 * uint64_t(count);
    } else if (type == iccSignature("para")) {
        static const int kParameters[] = {1, 3, 4, 5, 7};
        uint16_t function = 0;
        if (!data.u16(at + 8, function) || function > 4)
            return 0;
        size = 12 + 4 * uint64_t(kParameters[function]);
    } else {
        return 0;
    }
    size = (size + 3) & ~uint64_t(3);
    return data.contains(at, size) ? size_t(size) : 0;
}

std::u16string ToWideText(std::string_view text)
{
    const QString wide = QString::fromUtf8(text.data(), int(text.size() > INT32_MAX ? INT32_MAX : text.size()));
    return std::u16string(reinterpret_cast<const char16_t*>(wide.utf16()), size_t(wide.size()));
}

void SwapByteOrder(void* buffer, size_t bytes, int elementSize)
{
    auto* p = static_cast<uint8_t*>(buffer);
    if (elementSize == 2) {
        for (size_t i = 0; i + 1 < bytes; i += 2) {
            uint16_t v;
            std::memcpy(&v, p + i, 2);
            p[i] = uint8_t(v >> 8);
            p[i + 1] = uint8_t(v);
        }
    } else if (elementSize == 4) {
        for (size_t i = 0; i + 3 < bytes; i += 4) {
            uint32_t v;
            std::memcpy(&v, p + i, 4);
            p[i] = uint8_t(v >> 24);
            p[i + 1] = uint8_t(v >> 16);
            p[i + 2] = uint8_t(v >> 8);
            p[i + 3] = uint8_t(v);
        }
    }
}
