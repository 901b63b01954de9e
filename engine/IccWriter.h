#pragma once
// The engine's ICC writer: serialises a computed profile (`ProfileModel`) as
// an input profile of class 'scnr', version 2.0 with matrix and tone curves or
// version 4.4 with 'mAB ' or 'mft2' lookup tags, carrying the private tags
// 'Exif', 'wofl', 'targ' and optionally 'P1MX'. The profile is assembled
// big-endian in one image of kIccImageSize bytes, then written to a file or
// copied into the caller's buffer. Nothing is written past the image or the
// buffer: a profile that does not fit is refused with kEngineProfileTooLarge.
// A version-4 lookup profile carries two tables: A2B1 the colorimetric one,
// A2B0 the same referred to the perceptual reference medium
// (engine/PerceptualReferenceMedium.h); a version-2 profile's A2B1 shares
// A2B0's data.
//
// Tables, grids, tone curves and the target text hang on the model as
// memory blocks (allocBlock); FreeIccWriterTables releases them.

#include "engine/EngineResultCodes.h"
#include "engine/ProfileModel.h"

#include <cstddef>
#include <cstdint>

constexpr size_t kIccImageSize = 4000000;

struct IccWriter {
    ProfileModel* profileModel;
    // The 'mmod' tag is written only when a caller sets the manufacturer word.
    uint32_t manufacturer;
    uint32_t model;
    uint32_t serialNumber;
    uint32_t date;
};

// Binds the model, sets the defaults and allocates the tables: 0 or -108.
EngineCode InitIccWriter(IccWriter* writer, ProfileModel* profileModel, bool keepXyzGrid);
void SetIccWriterDefaults(IccWriter* writer, bool keepXyzGrid);
EngineCode AllocIccWriterTables(IccWriter* writer);
// `count` identity tables of `bytes` each: 256 bytes hold 8-bit entries i,
// other sizes 16-bit entries spanning 0..65535 (i x 257 for 256 entries).
// Pointers already set are kept.
EngineCode AllocIdentityTables(void** pointers, size_t bytes, int count);
// Releases every block the writer set-up, the runs or ReadTargetText hung on the model.
void FreeIccWriterTables(ProfileModel* profileModel);

// A matrix 'mAB ' record for 'RGB ': the model's P1MX matrix x 0.5 without
// offsets, an identity grid, and A curves of the model's gammas.
void FillMatrixMabRecord(IccWriter* writer, MabRecord* mabRecord, uint32_t deviceSpace);

// Reads a whole file as the model's target text: 0 (also when the file does
// not exist: no text), -108, or -1 when reading fails.
EngineCode ReadTargetText(ProfileModel* profileModel, const char* path);

// Writes the profile. Without `outBuffer` it goes to `name` (a bare name into
// the camera profile folder). With it, `*outSize` holds the buffer's capacity
// on entry and the profile's size on return (0 when it fails). `exifText` and
// `woflText` may be null. Returns 0, -108, 1 (file) or kEngineProfileTooLarge.
EngineCode WriteIccProfile(IccWriter* writer, const char* name, uint32_t creator, const char* copyright,
                        const char* exifText, const char* woflText, bool matrixOnly, bool withP1mx, bool version4,
                        uint8_t* outBuffer, uint32_t* outSize);

class IccByteWriter;
// The 128-byte header; the size (offset 0) and profile ID are filled in later.
void WriteIccHeader(IccByteWriter& out, const ProfileModel& model, uint32_t creator, bool version4);
