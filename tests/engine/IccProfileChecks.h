#pragma once
// Shared checks of the engine's ICC tests: a model that frees its blocks, the
// tag table as a reader sees it, and the outside readers (lcms2, iccdump,
// exiftool).

#include "engine/IccWriter.h"

#include <QByteArray>
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

// A zeroed model whose writer blocks are released at the end of the test.
struct ModelOwner {
    ModelOwner();
    ~ModelOwner();
    ModelOwner(const ModelOwner&) = delete;
    ModelOwner& operator=(const ModelOwner&) = delete;
    ProfileModel model;
};

uint32_t be32(const QByteArray& bytes, size_t offset);
uint16_t be16(const QByteArray& bytes, size_t offset);
std::string fourCC(uint32_t signature);

struct TagEntry {
    std::string signature;
    uint32_t offset;
    uint32_t size;
};
std::vector<TagEntry> tagTable(const QByteArray& profile);
std::vector<std::string> tagOrder(const QByteArray& profile);
const TagEntry* findTag(const std::vector<TagEntry>& tags, const char* signature);

// Opens in lcms2 and maps one device value (0..1 per channel) to the PCS of
// the profile (XYZ 0..1 or Lab); false when lcms2 refuses the profile.
bool lcmsEvaluate(const QByteArray& profile, const double device[3], double pcs[3], bool* pcsIsLab = nullptr);

// Device values of up to four channels, each 0..1.
using DeviceValue = std::array<double, 4>;

// L*a*b* of each device value through lcms2 into its Lab profile, with
// lcms2's rendering intent (INTENT_PERCEPTUAL, INTENT_RELATIVE_COLORIMETRIC,
// ...); empty when lcms2 refuses the profile or the transform.
std::vector<std::array<double, 3>> lcmsLab(const QByteArray& profile, const std::vector<DeviceValue>& device,
                                           uint32_t intent);

// The perceptual intent reads every device value as the relative
// colorimetric one does, within `tolerance` in each of L*, a* and b*; the
// failure names the device value and both readings.
testing::AssertionResult perceptualReadsAsColorimetric(const QByteArray& profile,
                                                       const std::vector<DeviceValue>& device, double tolerance);

// lcms2's own profile ID of the profile (re-serialised by lcms2).
QByteArray lcmsProfileId(const QByteArray& profile);

// Runs `iccdump -v 3` on the profile; success when it exits 0 and reports no
// error or warning. The full output goes into the failure message.
testing::AssertionResult iccdumpAccepts(const QString& iccdump, const QByteArray& profile);

// A version-4 profile as strict readers take it: every tag starts on a
// multiple of 4 and carries a type version 4 gives it (description,
// copyright and the other texts shown to people as 'mluc', the target text
// as 'text'; no type or tag only version 2 has, private tags included); lcms2 opens the whole profile and reads every
// tag, raw at its size in the tag table and as its type where lcms2 knows
// the tag; and exiftool validates it without a warning. The failure names
// the tag and what was wrong.
testing::AssertionResult readsAsVersion4(const QByteArray& profile, const QString& exiftool);

// The MD5 of the profile with flags, rendering intent and ID zeroed, computed
// by the system's md5sum, not by our code.
QByteArray md5sumProfileId(const QByteArray& profile);
