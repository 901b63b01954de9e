#pragma once
// Scan preferences: the defaults each caller supplies, the options file
// "ScanPrefs" and the process-wide record a run falls back on when it is
// given none.
//
// Options file: lines end with CR, CR LF or LF. Only the lines between a line
// beginning with "BEGIN_DATA" and one beginning with "END_DATA" are read, and
// of those not the ones beginning with "#". A data line is a name, one or more
// of ',', tab or blank, and a value. The first key (in kScanPrefsKeys order)
// that occurs anywhere in the name takes the line: switches become 1 when the
// value is non-zero or not a number, poly_quality the value + 0.5 truncated,
// added_point_file the value's first 255 characters.

#include <cstddef>
#include <string_view>

#include "engine/ScanPrefsRecord.h"

// The process-wide record of runs without one, and whether it was prepared.
// Shared and unguarded: two runs that fall back on it must not overlap.
extern ScanPrefs defaultScanPrefs;
extern bool defaultScanPrefsPrepared;

// Files of this size and larger are ignored whole.
constexpr size_t kScanPrefsMaxFileBytes = 256000;

// Reads the options file into defaultScanPrefs. A file that is missing,
// unreadable or too large changes nothing.
void ReadScanPrefs(const char* path);
// Sets the fields that have a file default (whiteLightness 98, whiteLevels
// 255, poly_quality 5, ...) in defaultScanPrefs; the others keep their values.
void SetDefaultScanPrefs();

// Applies the data lines of an options text to `prefs`.
void parseScanPrefs(std::string_view text, ScanPrefs& prefs);

// The records the two callers pass: a profiling run, and the live preview
// (linear or not). Fields without a value of their own are 0.
void setRunScanPrefs(ScanPrefs& prefs, bool maintainOriginalGray = false, bool addWhiteAnchors = false);
void setQuickScanPrefs(ScanPrefs& prefs, bool linear);

enum class ScanPrefsRun { Camera, Scanner, Gray };

// The record a run works with: `passed` when given, else defaultScanPrefs,
// prepared for that kind of run. The camera and scanner runs reset it to the
// file defaults and read the options file at optionsPath on every such call;
// the scanner run also puts the options file's folder in front of a relative
// added_point_file. The gray run sets its mapping switches once.
ScanPrefs* effectiveScanPrefs(ScanPrefs* passed, ScanPrefsRun run, const char* optionsPath = "ScanPrefs");
