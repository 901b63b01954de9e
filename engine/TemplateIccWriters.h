#pragma once
// Profiles written from fixed byte layouts instead of tag by tag: the
// lookup-table profile of the scanner run (version 4.4 header, 'mft2' A2B0
// with 4096-entry tables, description and copyright as 'mluc') and the
// single-channel gray profile (version 2.0, 'kTRC', description and
// copyright as 'desc' and 'text'). A write fills a copy of the layout with
// the run's fields and emits it followed by the variable parts: the A2B0
// tables and grid, padded so that every tag after them starts on a multiple
// of 4, then the text area (the copyright, then the Exif, wofl and target
// texts as 'text' tags), and for a device other than RGB the A2B1 tag.
//
// The lookup-table layout carries the colorants and tone curves of three
// channels. Colour engines read an RGB profile with them as a matrix profile
// when they look for its black, so its perceptual black is its colorimetric
// one and its one table serves both intents. A profile of any other device
// is a version-4 lookup profile like any other: its A2B0 is the table
// referred to the perceptual reference medium and an A2B1 at the end of the
// file carries the colorimetric table (engine/PerceptualReferenceMedium.h).
//
// Descriptions longer than the layout's description area are cut to fit
// (177 UTF-16 code units in the lookup-table layout, 65 bytes in the gray one).

#include "engine/ProfileOutputFile.h"
#include "engine/EngineResultCodes.h"
#include "engine/ProfileModel.h"

#include <cstddef>
#include <cstdint>
#include <vector>

constexpr size_t kLutTemplateSize = 2560;
constexpr size_t kGrayTemplateSize = 1064;
constexpr size_t kLutTemplateDescriptionMax = 177;
constexpr size_t kGrayTemplateDescriptionMax = 65;

// One lookup-table profile being written: the filled layout and its text
// area; for a device other than RGB also the perceptual table that A2B0
// holds and the colorimetric one that A2B1 holds after the text area (both
// whole tags; empty for RGB, whose A2B0 serves both intents).
struct TemplateProfile {
    uint8_t fixed[kLutTemplateSize];
    std::vector<uint8_t> textArea;
    std::vector<uint8_t> perceptualTable;
    std::vector<uint8_t> colorimetricTable;
    size_t profileSize;
};

// Bytes of the text area: the copyright as 'mluc' (28 bytes when absent), then
// each of Exif, wofl and the model's target text present as length + 9, each
// padded to 4.
size_t TemplateTextSize(const ProfileModel& model, const char* copyright, const char* exifText, const char* woflText);
// Bytes of the whole profile (with the A2B1 table of a device other than RGB).
size_t TemplateProfileSize(const ProfileModel& model, const char* copyright, const char* exifText,
                           const char* woflText);

// Fills `out`. 0; kEngineBadDeviceSpace for a device space other than
// 'RGB ', 'CMYK' and 'Lab '; kEngineProfileTooLarge when the A2B0 record does not
// match the layout of its space or the profile would pass 4 GB; -108.
EngineCode BuildTemplateProfile(TemplateProfile& out, const ProfileModel& model, const char* copyright,
                             const char* exifText, const char* woflText);

// The three colorant 'XYZ ' tags of a lookup-table layout.
void SetTemplateColorants(uint8_t* layout, const float red[3], const float green[3], const float blue[3]);

// Builds and writes the profile into an opened file: 0, 1 when a write fails,
// or a code of BuildTemplateProfile. The caller closes the file.
EngineCode WriteTemplateProfileToFile(ProfileOutputFile& file, const ProfileModel& model, const char* copyright,
                                   const char* exifText, const char* woflText);
// The same into memory: kEngineProfileTooLarge, and nothing written, when the
// profile is larger than `capacity`.
EngineCode WriteTemplateProfileToMemory(uint8_t* buffer, size_t capacity, const ProfileModel& model,
                                     const char* copyright, const char* exifText, const char* woflText);

// The gray profile of tone curve 1: 0, or 1 when a write fails.
EngineCode WriteGrayIccProfile(ProfileOutputFile& file, const ProfileModel& model, const char* copyright);
