#include "engine/IccWriter.h"

#include "colour/IccSignature.h"
#include "colour/MemoryBlock.h"
#include "engine/IccByteWriter.h"
#include "engine/IccTagTypes.h"
#include "engine/PerceptualReferenceMedium.h"
#include "engine/ProfileOutputFile.h"
#include "framework/IccProfileId.h"

#include <cerrno>
#include <sys/stat.h>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <new>
#include <string_view>
#include <vector>

namespace {

constexpr float kDefaultBlackPoint[3] = {0.0014712829f, 0.0015258789f, 0.0012591706f};

// Inputs of an 'mft' A2B0 by device space; 0 keeps what the run set.
int lutInputsForSpace(uint32_t space)
{
    switch (space) {
    case sigRGB:
    case sigCMY:
    case sig3CLR: return 3;
    case sig4CLR: return 4;
    case sig5CLR: return 5;
    case sig6CLR: return 6;
    case sig7CLR: return 7;
    case sig8CLR: return 8;
    default: return 0;
    }
}

uint32_t nodeCount(uint16_t points, int inputs)
{
    uint32_t n = 1;
    for (int i = 0; i < inputs; ++i)
        n *= points;
    return n;
}

void setMabShape(MabRecord& mab, int inputs, uint16_t points)
{
    mab.inputs = uint16_t(inputs);
    mab.outputs = 3;
    mab.gridPoints = points;
    mab.aCurveBytes = 512;
    mab.bCurveBytes = 512;
    mab.gridBytes = nodeCount(points, inputs) * 6;
}

void* identityTable(size_t bytes)
{
    void* table = bytes <= UINT32_MAX ? allocBlock(uint32_t(bytes)) : nullptr;
    if (!table)
        return nullptr;
    if (bytes == 256) {
        auto* t = static_cast<uint8_t*>(table);
        for (size_t i = 0; i < 256; ++i)
            t[i] = uint8_t(i);
        return table;
    }
    auto* t = static_cast<uint16_t*>(table);
    const size_t n = bytes / 2;
    for (size_t i = 0; i < n; ++i) // i x 257 for 256 entries; the same line for other lengths
        t[i] = n == 256 ? uint16_t(i * 257) : uint16_t((i * 65535 + (n - 1) / 2) / (n - 1));
    return table;
}

EngineCode allocCurves(uint16_t** curves, size_t bytes, int count)
{
    for (int i = 0; i < count; ++i) {
        if (curves[i])
            continue;
        curves[i] = static_cast<uint16_t*>(identityTable(bytes));
        if (!curves[i])
            return kEngineOutOfMemory;
    }
    return kEngineOk;
}

EngineCode allocMabTables(MabRecord& mab)
{
    if (allocCurves(mab.aCurves, mab.aCurveBytes, mab.inputs) || allocCurves(mab.bCurves, mab.bCurveBytes, mab.outputs)
        || allocCurves(mab.mCurves, mab.bCurveBytes, mab.outputs))
        return kEngineOutOfMemory;
    if (!mab.grid && mab.gridBytes) {
        mab.grid = static_cast<uint16_t*>(allocBlock(mab.gridBytes));
        if (!mab.grid)
            return kEngineOutOfMemory;
    }
    return kEngineOk;
}

template <typename T>
void freeAndClear(T*& p)
{
    freeBlock(p);
    p = nullptr;
}

void freeLut(LutRecord& lut)
{
    for (int i = 0; i < kMaxLutChannels; ++i) {
        freeAndClear(lut.inputTables[i]);
        freeAndClear(lut.outputTables[i]);
    }
    freeAndClear(lut.grid);
}

void freeMab(MabRecord& mab)
{
    for (int i = 0; i < kMaxLutChannels; ++i) {
        freeAndClear(mab.aCurves[i]);
        freeAndClear(mab.bCurves[i]);
        freeAndClear(mab.mCurves[i]);
    }
    freeAndClear(mab.grid);
}

std::string_view boundedText(const char* text, size_t capacity)
{
    return std::string_view(text, strnlen(text, capacity));
}

} // namespace

void SetIccWriterDefaults(IccWriter* writer, bool keepXyzGrid)
{
    ProfileModel& m = *writer->profileModel;
    const float colorants[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    std::memcpy(m.colorants, colorants, sizeof colorants);
    std::memset(m.mediaBlack, 0, sizeof m.mediaBlack);
    std::memcpy(m.defaultBlackPoint, kDefaultBlackPoint, sizeof kDefaultBlackPoint);
    writer->manufacturer = writer->model = writer->serialNumber = writer->date = 0;
    if (m.connectionSpace == 0 || m.connectionSpace == sigNone)
        m.connectionSpace = sigLab;
    const uint16_t g = (m.connectionSpace == sigXYZ && !keepXyzGrid) ? 2 : 33;

    if (!m.a2b0IsMab) {
        LutRecord& lut = m.a2b0Lut;
        if (const int inputs = lutInputsForSpace(m.deviceSpace))
            lut.inputs = uint16_t(inputs);
        lut.gridPoints = g;
        lut.outputs = 3;
        const bool sixteenBit = lut.type == iccSignature("mft2");
        lut.inputTableBytes = lut.outputTableBytes = sixteenBit ? 512 : 256;
        lut.gridBytes = nodeCount(g, lut.inputs) * 3 * (sixteenBit ? 2 : 1);
    } else {
        switch (m.deviceSpace) {
        case sigRGB: setMabShape(m.a2b0Mab, 3, g); break;
        case sig4CLR: setMabShape(m.a2b0Mab, 4, 17); break;
        case sig5CLR: setMabShape(m.a2b0Mab, 5, 12); break;
        case sig6CLR: setMabShape(m.a2b0Mab, 6, 7); break;
        default: break;
        }
    }
    if (m.a2b1IsMab && m.deviceSpace == sigRGB)
        setMabShape(m.a2b1Mab, 3, g);

    freeAndClear(m.targetText);
    m.a2b1IsLut = 0;
    std::memset(m.extraLutFlags, 0, sizeof m.extraLutFlags);
}

EngineCode AllocIdentityTables(void** pointers, size_t bytes, int count)
{
    for (int i = 0; i < count; ++i) {
        if (pointers[i])
            continue;
        pointers[i] = identityTable(bytes);
        if (!pointers[i])
            return kEngineOutOfMemory;
    }
    return kEngineOk;
}

EngineCode AllocIccWriterTables(IccWriter* writer)
{
    ProfileModel& m = *writer->profileModel;
    for (int c = 0; c < 3; ++c) {
        if (!m.toneCurves[c]) {
            m.toneCurves[c] = static_cast<uint16_t*>(allocBlock(sizeof(uint16_t)));
            if (!m.toneCurves[c])
                return kEngineOutOfMemory;
        }
        m.toneCurves[c][0] = 1000;
        m.toneCurveCount[c] = 1;
    }
    if (!m.a2b0IsMab) {
        LutRecord& lut = m.a2b0Lut;
        if (m.a2b0AllocGrid && !lut.grid && lut.gridBytes) {
            lut.grid = allocBlock(lut.gridBytes);
            if (!lut.grid)
                return kEngineOutOfMemory;
        }
        const int inputs = lut.inputs > kMaxLutChannels ? kMaxLutChannels : lut.inputs;
        const int outputs = lut.outputs > kMaxLutChannels ? kMaxLutChannels : lut.outputs;
        if (AllocIdentityTables(lut.inputTables, lut.inputTableBytes, inputs)
            || AllocIdentityTables(lut.outputTables, lut.outputTableBytes, outputs))
            return kEngineOutOfMemory;
    } else if (allocMabTables(m.a2b0Mab)) {
        return kEngineOutOfMemory;
    }
    if (m.a2b1IsMab && allocMabTables(m.a2b1Mab))
        return kEngineOutOfMemory;
    return kEngineOk;
}

EngineCode InitIccWriter(IccWriter* writer, ProfileModel* profileModel, bool keepXyzGrid)
{
    if (!writer || !profileModel)
        return kEngineFailed;
    writer->profileModel = profileModel;
    SetIccWriterDefaults(writer, keepXyzGrid);
    return AllocIccWriterTables(writer);
}

void FreeIccWriterTables(ProfileModel* profileModel)
{
    if (!profileModel)
        return;
    ProfileModel& m = *profileModel;
    for (int c = 0; c < 3; ++c) {
        freeAndClear(m.toneCurves[c]);
        m.toneCurveCount[c] = 0;
    }
    freeLut(m.a2b0Lut);
    freeLut(m.a2b1Lut);
    for (LutRecord& lut : m.extraLuts)
        freeLut(lut);
    freeMab(m.a2b0Mab);
    freeMab(m.a2b1Mab);
    freeAndClear(m.targetText);
}

void FillMatrixMabRecord(IccWriter* writer, MabRecord* mabRecord, uint32_t deviceSpace)
{
    if (!writer || !writer->profileModel || !mabRecord || deviceSpace != sigRGB)
        return;
    const ProfileModel& m = *writer->profileModel;
    MabRecord& mab = *mabRecord;
    for (int i = 0; i < 9; ++i)
        mab.matrix[i] = m.p1mx[i] * 0.5f;
    mab.matrix[9] = mab.matrix[10] = mab.matrix[11] = 0.0f;

    const uint32_t points = mab.gridPoints;
    if (mab.grid && mab.inputs == 3 && mab.outputs == 3 && points >= 2
        && mab.gridBytes == nodeCount(uint16_t(points), 3) * 6) {
        auto node = [points](uint32_t i) {
            const uint32_t v = i * 65536u / (points - 1);
            return uint16_t(v > 65535 ? 65535 : v);
        };
        uint16_t* p = mab.grid;
        for (uint32_t r = 0; r < points; ++r)
            for (uint32_t g = 0; g < points; ++g)
                for (uint32_t b = 0; b < points; ++b) {
                    *p++ = node(r);
                    *p++ = node(g);
                    *p++ = node(b);
                }
    }
    const size_t n = mab.aCurveBytes / 2;
    for (int c = 0; c < 3 && c < mab.inputs; ++c) {
        if (!mab.aCurves[c] || n == 0)
            continue;
        const double gamma = m.toneCurves[c] ? m.toneCurves[c][0] / 1000.0 : 1.0;
        // j / n, not j / (n - 1): the last entry stays just below 65535.
        for (size_t j = 0; j < n; ++j)
            mab.aCurves[c][j] = uint16_t(std::trunc(std::pow(double(j) / double(n), gamma) * 65535.0));
    }
}

EngineCode ReadTargetText(ProfileModel* profileModel, const char* path)
{
    if (!profileModel || !path)
        return kEngineFailed;
    std::FILE* f = std::fopen(path, "rb");
    if (!f)
        return errno == ENOENT ? kEngineOk : kEngineFailed;
    std::unique_ptr<std::FILE, decltype(&std::fclose)> closer(f, &std::fclose);
    struct stat st {};
    if (fstat(fileno(f), &st) != 0 || !S_ISREG(st.st_mode))
        return kEngineFailed;
    if (std::fseek(f, 0, SEEK_END) != 0)
        return kEngineFailed;
    const long size = std::ftell(f);
    if (size < 0 || uint64_t(size) >= UINT32_MAX || std::fseek(f, 0, SEEK_SET) != 0)
        return kEngineFailed;
    char* text = static_cast<char*>(allocBlock(uint32_t(size) + 1));
    if (!text)
        return kEngineOutOfMemory;
    if (std::fread(text, 1, size_t(size), f) != size_t(size)) {
        freeBlock(text);
        return kEngineFailed;
    }
    freeBlock(profileModel->targetText);
    profileModel->targetText = text;
    return kEngineOk;
}

void WriteIccHeader(IccByteWriter& out, const ProfileModel& model, uint32_t creator, bool version4)
{
    out.u32(0); // size, filled in at the end
    out.signature(iccSignature("appl"));
    out.u32(version4 ? 0x04400000u : 0x02000000u);
    out.signature(iccSignature("scnr"));
    out.signature(model.deviceSpace);
    out.signature(model.connectionSpace);
    WriteIccDateTime(out, iccLocalTimeNow());
    out.signature(iccSignature("acsp"));
    out.signature(iccSignature("APPL"));
    out.zeros(12); // flags, manufacturer, model
    // Device attributes as one 64-bit number: transparency (bit 0) and
    // negative (bit 2) of the first word land in bytes 60-63.
    out.u32(model.deviceAttributes[1]);
    out.u32(model.deviceAttributes[0]);
    out.u32(0); // rendering intent
    const uint8_t d50[12] = {0x00, 0x00, 0xF6, 0xD6, 0x00, 0x01, 0x00, 0x00, 0x00, 0x00, 0xD3, 0x2D};
    out.bytes(d50, sizeof d50);
    out.signature(creator);
    out.zeros(16 + 28); // profile ID and reserved bytes
}

EngineCode WriteIccProfile(IccWriter* writer, const char* name, uint32_t creator, const char* copyright,
                        const char* exifText, const char* woflText, bool matrixOnly, bool withP1mx, bool version4,
                        uint8_t* outBuffer, uint32_t* outSize)
{
    if (outBuffer && !outSize)
        return kEngineFailed;
    if (!writer || !writer->profileModel) {
        if (outSize && outBuffer)
            *outSize = 0;
        return kEngineFailed;
    }
    ProfileModel& m = *writer->profileModel;
    if (matrixOnly)
        m.connectionSpace = sigXYZ;
    const uint32_t capacity = outBuffer ? *outSize : 0;
    if (outBuffer)
        *outSize = 0;

    ProfileOutputFile file;
    if (!outBuffer && OpenProfileFile(file, name, true, kProfileFolderCamera) != 0)
        return kEngineProfileFileError;

    std::unique_ptr<uint8_t, decltype(&freeBlock)> image(static_cast<uint8_t*>(allocBlock(kIccImageSize)), &freeBlock);
    if (!image)
        return kEngineOutOfMemory;

    const std::string_view description = boundedText(m.description, sizeof m.description);
    const std::string_view copyrightText = copyright ? std::string_view(copyright) : std::string_view();

    // The tags in the order they are written; in version 2 an A2B1 without
    // its own record shares A2B0's data.
    struct Tag {
        uint32_t signature;
        std::function<uint32_t(IccByteWriter&)> body; // empty: shares the previous tag's data
    };
    std::vector<Tag> tags;
    try {
        tags.push_back({iccSignature("desc"), [&](IccByteWriter& o) {
                            return version4 ? WriteMlucTag(o, description) : WriteDescTag(o, description);
                        }});
        if (writer->manufacturer)
            tags.push_back({iccSignature("mmod"), [&](IccByteWriter& o) {
                                const size_t start = o.position();
                                o.signature(iccSignature("mmod"));
                                o.u32(0);
                                o.u32(writer->manufacturer);
                                o.u32(writer->model);
                                o.u32(writer->serialNumber);
                                o.u32(writer->date);
                                o.zeros(16);
                                return o.ok() ? uint32_t(o.position() - start) : 0u;
                            }});
        if (m.targetText)
            tags.push_back({iccSignature("targ"), [&](IccByteWriter& o) { return WriteTextTag(o, m.targetText); }});
        tags.push_back({iccSignature("cprt"), [&](IccByteWriter& o) {
                            return version4 ? WriteMlucTag(o, copyrightText) : WriteTextTag(o, copyrightText);
                        }});
        if (exifText)
            tags.push_back({iccSignature("Exif"), [&](IccByteWriter& o) { return WriteTextTag(o, exifText); }});
        if (woflText)
            tags.push_back({iccSignature("wofl"), [&](IccByteWriter& o) { return WriteTextTag(o, woflText); }});
        tags.push_back({iccSignature("wtpt"), [&](IccByteWriter& o) { return WriteXyzTag(o, m.mediaWhite); }});
        tags.push_back({iccSignature("bkpt"), [&](IccByteWriter& o) { return WriteXyzTag(o, m.mediaBlack); }});
        if (!version4) {
            const uint32_t colorantTags[3] = {iccSignature("rXYZ"), iccSignature("gXYZ"), iccSignature("bXYZ")};
            for (int c = 0; c < 3; ++c)
                tags.push_back({colorantTags[c], [&m, c](IccByteWriter& o) { return WriteXyzTag(o, m.colorants + 3 * c); }});
            const uint32_t curveTags[3] = {iccSignature("rTRC"), iccSignature("gTRC"), iccSignature("bTRC")};
            for (int c = 0; c < 3; ++c)
                tags.push_back({curveTags[c], [&m, c](IccByteWriter& o) {
                                    return WriteCurvTag(o, m.toneCurves[c], m.toneCurveCount[c] > 0 ? uint32_t(m.toneCurveCount[c]) : 0u);
                                }});
        }
        if (!matrixOnly) {
            auto a2b0Record = [&m](IccByteWriter& o) {
                return m.a2b0IsMab ? WriteMabTag(o, m.a2b0Mab) : WriteLutTag(o, m.a2b0Lut);
            };
            // Version 4 refers the perceptual intent to the perceptual
            // reference medium: A2B0 is the table re-referred to it, and A2B1
            // the colorimetric table as it is. A table of a kind that cannot
            // be re-referred stays as it is in both. Version 2 keeps one table.
            tags.push_back({iccSignature("A2B0"), [&, a2b0Record](IccByteWriter& o) {
                                const size_t start = o.position();
                                const uint32_t size = a2b0Record(o);
                                if (version4 && size != 0 && o.ok())
                                    referTableToPerceptualMedium(o.at(start), size, m.connectionSpace);
                                return size;
                            }});
            if (m.a2b1IsMab)
                tags.push_back({iccSignature("A2B1"), [&](IccByteWriter& o) { return WriteMabTag(o, m.a2b1Mab); }});
            else if (version4)
                tags.push_back({iccSignature("A2B1"), a2b0Record});
            else
                tags.push_back({iccSignature("A2B1"), nullptr});
            if (withP1mx)
                tags.push_back({iccSignature("P1MX"), [&](IccByteWriter& o) { return WriteP1mxTag(o, m.p1mx); }});
        }
    } catch (const std::bad_alloc&) {
        return kEngineOutOfMemory;
    }

    const size_t reserved = 6 + (withP1mx ? 1 : 0) + (m.targetText ? 1 : 0) + (writer->manufacturer ? 1 : 0)
        + (exifText ? 1 : 0) + (woflText ? 1 : 0) + (version4 ? 0 : 6);
    if (tags.size() > reserved)
        return kEngineProfileTooLarge; // the opened file is discarded: the old one stays

    IccByteWriter out(image.get(), kIccImageSize);
    WriteIccHeader(out, m, creator, version4);
    out.u32(0); // tag count, filled in below
    out.zeros(12 * reserved);
    uint32_t previousOffset = 0, previousSize = 0;
    size_t entry = 132;
    for (const Tag& tag : tags) {
        uint32_t offset = previousOffset, size = previousSize;
        if (tag.body) {
            offset = uint32_t(out.position());
            size = tag.body(out);
            if (size == 0 || !out.ok())
                return kEngineProfileTooLarge;
        }
        out.putU32At(entry, tag.signature);
        out.putU32At(entry + 4, offset);
        out.putU32At(entry + 8, size);
        entry += 12;
        previousOffset = offset;
        previousSize = size;
    }
    const size_t total = out.position();
    out.putU32At(128, uint32_t(tags.size()));
    out.putU32At(0, uint32_t(total));
    if (!out.ok())
        return kEngineProfileTooLarge;
    if (version4)
        stampIccProfileId(image.get(), total);

    if (outBuffer) {
        if (total > capacity)
            return kEngineProfileTooLarge;
        std::memcpy(outBuffer, image.get(), total);
        *outSize = uint32_t(total);
        return kEngineOk;
    }
    if (!file.write(image.get(), total) || !file.close())
        return kEngineProfileFileError;
    return kEngineOk;
}
