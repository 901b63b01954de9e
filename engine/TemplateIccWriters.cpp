#include "engine/TemplateIccWriters.h"

#include "colour/IccSignature.h"
#include "engine/IccByteWriter.h"
#include "engine/IccTagTypes.h"
#include "engine/IccWriter.h"
#include "engine/EngineResultCodes.h"
#include "engine/PcsEncoding.h"
#include "engine/PerceptualReferenceMedium.h"

#include <cstring>
#include <new>
#include <string_view>

namespace {

// Offsets of the lookup-table layout.
constexpr size_t kRedXyz = 384, kGreenXyz = 404, kBlueXyz = 424;
constexpr size_t kTrcOffsets[3] = {444, 968, 1492};
constexpr size_t kTrcSize = 524;
constexpr size_t kWhiteXyz = 2016;
constexpr size_t kLutDesc = 2124;
// The description area holds the longest 'mluc' description the layout takes.
constexpr size_t kLutDescArea = paddedTo4(28 + 2 * kLutTemplateDescriptionMax);
constexpr size_t kA2b0 = kLutDesc + kLutDescArea;
static_assert(kA2b0 + 52 == kLutTemplateSize, "the layout ends with the A2B0 tag's header");
constexpr size_t kTableBytes = 8192;

// Offsets of the gray layout.
constexpr size_t kGrayWhite = 364, kGrayTrc = 384, kGrayDesc = 908;

struct SpaceLayout {
    uint32_t space;
    uint16_t inputs;
    uint16_t gridPoints;
};

const SpaceLayout* layoutFor(uint32_t deviceSpace)
{
    static const SpaceLayout layouts[] = {{sigRGB, 3, 33}, {sigLab, 3, 33}, {sigCMYK, 4, 17}};
    for (const SpaceLayout& l : layouts)
        if (l.space == deviceSpace)
            return &l;
    return nullptr;
}

size_t gridNodes(const SpaceLayout& l)
{
    size_t n = 1;
    for (int i = 0; i < l.inputs; ++i)
        n *= l.gridPoints;
    return n;
}

// A = 52 + inputs x 8192 + points^inputs x 6 + 3 x 8192.
size_t a2b0Size(const SpaceLayout& l)
{
    return 52 + l.inputs * kTableBytes + gridNodes(l) * 6 + 3 * kTableBytes;
}

// Whether the profile carries its perceptual table apart (see the header).
bool perceptualTableApart(const ProfileModel& model, const SpaceLayout& l)
{
    return l.space != sigRGB && (model.connectionSpace == sigLab || model.connectionSpace == sigXYZ);
}

size_t textTagSize(const char* text)
{
    return paddedTo4((text ? std::strlen(text) : 0) + 9);
}

bool recordFitsLayout(const LutRecord& lut, const SpaceLayout& l)
{
    if (lut.type != iccSignature("mft2") || lut.inputs != l.inputs || lut.outputs != 3 || lut.gridPoints != l.gridPoints
        || lut.inputTableBytes != kTableBytes || lut.outputTableBytes != kTableBytes
        || lut.gridBytes != gridNodes(l) * 6 || !lut.grid)
        return false;
    for (int i = 0; i < lut.inputs; ++i)
        if (!lut.inputTables[i])
            return false;
    for (int i = 0; i < lut.outputs; ++i)
        if (!lut.outputTables[i])
            return false;
    return true;
}

std::string_view descriptionOf(const ProfileModel& model, size_t max)
{
    return std::string_view(model.description, strnlen(model.description, max));
}

void writeHeader(IccByteWriter& out, const ProfileModel& model, uint32_t version, uint32_t colourSpace,
                 uint32_t creator, bool withAttributes)
{
    out.u32(0); // size
    out.signature(iccSignature("appl"));
    out.u32(version);
    out.signature(model.profileClass);
    out.signature(colourSpace);
    out.signature(model.connectionSpace);
    WriteIccDateTime(out, iccLocalTimeNow());
    out.signature(iccSignature("acsp"));
    out.signature(iccSignature("APPL"));
    out.zeros(12);
    out.u32(withAttributes ? model.deviceAttributes[1] : 0);
    out.u32(withAttributes ? model.deviceAttributes[0] : 0);
    out.u32(0);
    out.s15Fixed16(0.9642);
    out.s15Fixed16(1.0);
    out.s15Fixed16(0.8249);
    out.signature(creator);
    out.zeros(44);
}

void writeEntry(IccByteWriter& out, size_t index, uint32_t signature, size_t offset, size_t size)
{
    const size_t at = 132 + 12 * index;
    out.putU32At(at, signature);
    out.putU32At(at + 4, uint32_t(offset));
    out.putU32At(at + 8, uint32_t(size));
}

// Entry i of a 256-entry curve: (value i modulo 256) x 256, the index kept
// inside a shorter curve.
uint16_t grayCurveEntry(const ProfileModel& model, int curve, size_t i)
{
    const uint32_t count = model.toneCurveCount[curve] > 0 ? uint32_t(model.toneCurveCount[curve]) : 0;
    const uint16_t* values = model.toneCurves[curve];
    if (!values || count == 0)
        return 0;
    return uint16_t((values[i < count ? i : count - 1] % 256) * 256);
}

void write256EntryCurve(IccByteWriter& out, const ProfileModel& model, int curve)
{
    out.signature(iccSignature("curv"));
    out.u32(0);
    out.u32(256);
    for (size_t i = 0; i < 256; ++i)
        out.u16(grayCurveEntry(model, curve, i));
}

// A 16-bit table or grid written big-endian in pieces through a small buffer.
template <typename Sink>
bool emitBigEndian16(const void* data, size_t bytes, Sink&& sink)
{
    uint8_t chunk[8192];
    const auto* p = static_cast<const uint8_t*>(data);
    while (bytes > 0) {
        const size_t n = bytes < sizeof chunk ? bytes : sizeof chunk;
        std::memcpy(chunk, p, n);
        SwapByteOrder(chunk, n, 2);
        if (!sink(chunk, n))
            return false;
        p += n;
        bytes -= n;
    }
    return true;
}

// Emits a built profile piece by piece: layout, input tables, grid, output
// tables, the padding to a multiple of 4, text area, then any A2B1 table.
template <typename Sink>
bool emitTemplateProfile(const TemplateProfile& profile, const ProfileModel& model, Sink&& sink)
{
    const LutRecord& lut = model.a2b0Lut;
    const SpaceLayout* layout = layoutFor(model.deviceSpace);
    if (!layout || !sink(profile.fixed, kLutTemplateSize))
        return false;
    const size_t a = a2b0Size(*layout);
    const std::vector<uint8_t>& perceptual = profile.perceptualTable;
    if (!perceptual.empty()) {
        // The layout holds the table's header; its tables and grid follow.
        const size_t headerBytes = kLutTemplateSize - kA2b0;
        if (perceptual.size() < a || !sink(perceptual.data() + headerBytes, a - headerBytes))
            return false;
    } else {
        for (int i = 0; i < lut.inputs; ++i)
            if (!emitBigEndian16(lut.inputTables[i], lut.inputTableBytes, sink))
                return false;
        if (!emitBigEndian16(lut.grid, lut.gridBytes, sink))
            return false;
        for (int i = 0; i < lut.outputs; ++i)
            if (!emitBigEndian16(lut.outputTables[i], lut.outputTableBytes, sink))
                return false;
    }
    // Every tag starts on a multiple of 4; the text tags keep that for A2B1.
    const uint8_t zeros[4] = {};
    const size_t padding = paddedTo4(a) - a;
    if (padding != 0 && !sink(zeros, padding))
        return false;
    if (!profile.textArea.empty() && !sink(profile.textArea.data(), profile.textArea.size()))
        return false;
    return profile.colorimetricTable.empty()
        || sink(profile.colorimetricTable.data(), profile.colorimetricTable.size());
}

} // namespace

size_t TemplateTextSize(const ProfileModel& model, const char* copyright, const char* exifText, const char* woflText)
{
    size_t size = mlucTagSize(copyright ? copyright : "");
    if (exifText)
        size += textTagSize(exifText);
    if (woflText)
        size += textTagSize(woflText);
    if (model.targetText)
        size += textTagSize(model.targetText);
    return size;
}

size_t TemplateProfileSize(const ProfileModel& model, const char* copyright, const char* exifText,
                           const char* woflText)
{
    const LutRecord& lut = model.a2b0Lut;
    const size_t withoutA2b1 = paddedTo4(kLutTemplateSize + size_t(lut.inputs) * lut.inputTableBytes + lut.gridBytes
                                         + size_t(lut.outputs) * lut.outputTableBytes)
        + TemplateTextSize(model, copyright, exifText, woflText);
    const SpaceLayout* layout = layoutFor(model.deviceSpace);
    if (!layout || !perceptualTableApart(model, *layout))
        return withoutA2b1;
    return withoutA2b1 + paddedTo4(a2b0Size(*layout));
}

void SetTemplateColorants(uint8_t* layout, const float red[3], const float green[3], const float blue[3])
{
    IccByteWriter out(layout, kLutTemplateSize);
    const float* colorants[3] = {red, green, blue};
    const size_t offsets[3] = {kRedXyz, kGreenXyz, kBlueXyz};
    for (int c = 0; c < 3; ++c) {
        out.seek(offsets[c]);
        WriteXyzTag(out, colorants[c]);
    }
}

EngineCode BuildTemplateProfile(TemplateProfile& profile, const ProfileModel& model, const char* copyright,
                             const char* exifText, const char* woflText)
{
    const SpaceLayout* layout = layoutFor(model.deviceSpace);
    if (!layout)
        return kEngineBadDeviceSpace;
    if (!recordFitsLayout(model.a2b0Lut, *layout))
        return kEngineProfileTooLarge;
    const size_t a = a2b0Size(*layout);
    const size_t s = kA2b0 + paddedTo4(a); // the text area, on a multiple of 4
    const size_t textSize = TemplateTextSize(model, copyright, exifText, woflText);
    if (textSize > UINT32_MAX - s)
        return kEngineProfileTooLarge;
    const bool apart = perceptualTableApart(model, *layout);
    const size_t a2b1Offset = s + textSize;
    const size_t tableBytes = paddedTo4(a);
    if (apart && tableBytes > UINT32_MAX - a2b1Offset)
        return kEngineProfileTooLarge;
    try {
        profile.textArea.assign(textSize, 0);
        profile.colorimetricTable.assign(apart ? tableBytes : 0, 0);
        profile.perceptualTable.clear();
    } catch (const std::bad_alloc&) {
        return kEngineOutOfMemory;
    }
    profile.profileSize = apart ? a2b1Offset + tableBytes : s + textSize;
    if (apart) {
        IccByteWriter table(profile.colorimetricTable.data(), tableBytes);
        if (WriteLutTag(table, model.a2b0Lut) != tableBytes || !table.ok())
            return kEngineProfileTooLarge;
        try {
            profile.perceptualTable = profile.colorimetricTable;
        } catch (const std::bad_alloc&) {
            return kEngineOutOfMemory;
        }
        if (!referTableToPerceptualMedium(profile.perceptualTable.data(), a, model.connectionSpace))
            return kEngineProfileTooLarge;
    }

    std::memset(profile.fixed, 0, sizeof profile.fixed);
    IccByteWriter out(profile.fixed, kLutTemplateSize);
    writeHeader(out, model, 0x04400000u, layout->space, iccSignature("tSRO"), true);
    out.putU32At(0, uint32_t(profile.profileSize));
    out.u32(0); // tag count
    out.zeros(kRedXyz - out.position());

    // Text area: the copyright first, then Exif, wofl and the target text.
    IccByteWriter text(profile.textArea.data(), profile.textArea.size());
    const size_t copyrightSize = WriteMlucTag(text, copyright ? copyright : "");
    struct Extra {
        uint32_t signature;
        const char* text;
    };
    const Extra extras[3] = {{iccSignature("Exif"), exifText}, {iccSignature("wofl"), woflText},
                             {iccSignature("targ"), model.targetText}};
    size_t extraOffsets[3] = {}, extraSizes[3] = {};
    for (int i = 0; i < 3; ++i) {
        if (!extras[i].text)
            continue;
        extraOffsets[i] = s + text.position();
        extraSizes[i] = WriteTextTag(text, extras[i].text);
    }
    if (!text.ok())
        return kEngineProfileTooLarge;

    SetTemplateColorants(profile.fixed, model.colorants, model.colorants + 3, model.colorants + 6);

    // Tone curves: one gamma each when the first curve is a gamma, else 256 entries.
    const bool gammaCurves = model.toneCurveCount[0] == 1;
    for (int c = 0; c < 3; ++c) {
        out.seek(kTrcOffsets[c]);
        if (gammaCurves)
            WriteCurvTag(out, model.toneCurves[c], 1);
        else
            write256EntryCurve(out, model, c);
    }
    const size_t trcSize = gammaCurves ? 14 : kTrcSize;

    out.seek(kWhiteXyz);
    WriteXyzTag(out, model.mediaWhite);

    out.seek(kLutDesc);
    const uint32_t descriptionSize =
        WriteMlucTag(out, descriptionOf(model, sizeof model.description), kLutTemplateDescriptionMax);

    out.seek(kA2b0);
    out.signature(iccSignature("mft2"));
    out.u32(0);
    out.u8(uint8_t(layout->inputs));
    out.u8(3);
    out.u8(uint8_t(layout->gridPoints));
    out.u8(0);
    for (int i = 0; i < 9; ++i)
        out.s15Fixed16(i % 4 == 0 ? 1.0 : 0.0);
    out.u16(uint16_t(kTableBytes / 2));
    out.u16(uint16_t(kTableBytes / 2));

    const uint32_t fixedTags[10][3] = {
        {iccSignature("desc"), uint32_t(kLutDesc), descriptionSize},
        {iccSignature("rXYZ"), uint32_t(kRedXyz), 20},
        {iccSignature("gXYZ"), uint32_t(kGreenXyz), 20},
        {iccSignature("bXYZ"), uint32_t(kBlueXyz), 20},
        {iccSignature("rTRC"), uint32_t(kTrcOffsets[0]), uint32_t(trcSize)},
        {iccSignature("gTRC"), uint32_t(kTrcOffsets[1]), uint32_t(trcSize)},
        {iccSignature("bTRC"), uint32_t(kTrcOffsets[2]), uint32_t(trcSize)},
        {iccSignature("wtpt"), uint32_t(kWhiteXyz), 20},
        {iccSignature("cprt"), uint32_t(s), uint32_t(copyrightSize)},
        {iccSignature("A2B0"), uint32_t(kA2b0), uint32_t(a)},
    };
    size_t count = 0;
    for (const auto& t : fixedTags)
        writeEntry(out, count++, t[0], t[1], t[2]);
    for (int i = 0; i < 3; ++i)
        if (extras[i].text)
            writeEntry(out, count++, extras[i].signature, extraOffsets[i], extraSizes[i]);
    if (apart)
        writeEntry(out, count++, iccSignature("A2B1"), a2b1Offset, a);
    out.putU32At(128, uint32_t(count));
    return out.ok() ? kEngineOk : kEngineProfileTooLarge;
}

EngineCode WriteTemplateProfileToFile(ProfileOutputFile& file, const ProfileModel& model, const char* copyright,
                                   const char* exifText, const char* woflText)
{
    auto profile = std::make_unique<TemplateProfile>();
    if (const EngineCode rc = BuildTemplateProfile(*profile, model, copyright, exifText, woflText))
        return rc;
    const bool written = emitTemplateProfile(*profile, model, [&file](const void* data, size_t size) {
        return file.write(data, size);
    });
    return written ? kEngineOk : kEngineProfileFileError;
}

EngineCode WriteTemplateProfileToMemory(uint8_t* buffer, size_t capacity, const ProfileModel& model,
                                     const char* copyright, const char* exifText, const char* woflText)
{
    auto profile = std::make_unique<TemplateProfile>();
    if (const EngineCode rc = BuildTemplateProfile(*profile, model, copyright, exifText, woflText))
        return rc;
    if (!buffer || profile->profileSize > capacity)
        return kEngineProfileTooLarge;
    size_t position = 0;
    emitTemplateProfile(*profile, model, [&](const void* data, size_t size) {
        std::memcpy(buffer + position, data, size);
        position += size;
        return true;
    });
    return kEngineOk;
}

EngineCode WriteGrayIccProfile(ProfileOutputFile& file, const ProfileModel& model, const char* copyright)
{
    const std::string_view copyrightText = copyright ? copyright : "";
    std::vector<uint8_t> bytes;
    try {
        bytes.assign(kGrayTemplateSize + paddedTo4(copyrightText.size() + 9), 0);
    } catch (const std::bad_alloc&) {
        return kEngineOutOfMemory;
    }
    IccByteWriter out(bytes.data(), bytes.size());
    writeHeader(out, model, 0x02000000u, model.deviceSpace, 0, false);
    out.putU32At(0, uint32_t(bytes.size()));
    out.u32(4);
    out.zeros(kGrayWhite - out.position());
    WriteXyzTag(out, model.mediaWhite);
    write256EntryCurve(out, model, 0);
    const std::string_view description = descriptionOf(model, kGrayTemplateDescriptionMax);
    out.seek(kGrayDesc);
    WriteDescTag(out, description);
    out.seek(kGrayTemplateSize);
    const uint32_t copyrightSize = WriteTextTag(out, copyrightText);

    writeEntry(out, 0, iccSignature("desc"), kGrayDesc, description.size() + 91);
    writeEntry(out, 1, iccSignature("kTRC"), kGrayTrc, kTrcSize);
    writeEntry(out, 2, iccSignature("wtpt"), kGrayWhite, 20);
    writeEntry(out, 3, iccSignature("cprt"), kGrayTemplateSize, copyrightSize);
    if (!out.ok())
        return kEngineProfileFileError;
    return file.write(bytes.data(), bytes.size()) ? kEngineOk : kEngineProfileFileError;
}
