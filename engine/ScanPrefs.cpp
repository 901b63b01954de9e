#include "engine/ScanPrefs.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>

#include "colour/AtomicFile.h"
#include "colour/CNumbers.h"

ScanPrefs defaultScanPrefs = {};
bool defaultScanPrefsPrepared = false;

namespace {

enum class KeyKind { Switch, Degree, Text };

struct Key {
    const char* name;
    KeyKind kind;
    size_t offset;
};

#define SCANPREFS_SWITCH(field) Key{#field, KeyKind::Switch, offsetof(ScanPrefs, field)}

// Matched by containment, so a key that contains another comes before it
// (iterate_on_gamma_basic before iterate_on_gamma).
const Key kKeys[] = {
    SCANPREFS_SWITCH(map_relative),
    SCANPREFS_SWITCH(map_absolute),
    SCANPREFS_SWITCH(map_white_maintain_hue),
    SCANPREFS_SWITCH(map_black_to_zero),
    SCANPREFS_SWITCH(map_black_maintain_hue),
    SCANPREFS_SWITCH(map_in_XYZ),
    SCANPREFS_SWITCH(map_in_LAB),
    SCANPREFS_SWITCH(iterate_on_gamma_basic),
    SCANPREFS_SWITCH(iterate_on_gamma),
    SCANPREFS_SWITCH(add_points_out_of_gamut),
    SCANPREFS_SWITCH(merge_transform_with_alt),
    Key{"poly_quality", KeyKind::Degree, offsetof(ScanPrefs, poly_quality)},
    SCANPREFS_SWITCH(maintain_original_gray),
    Key{"added_point_file", KeyKind::Text, offsetof(ScanPrefs, added_point_file)},
};

#undef SCANPREFS_SWITCH

bool isBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

bool isSeparator(char c)
{
    return c == ',' || c == '\t' || c == ' ';
}

bool beginsWith(std::string_view line, std::string_view prefix)
{
    return line.substr(0, prefix.size()) == prefix;
}

std::string_view skipBlanks(std::string_view s)
{
    size_t i = 0;
    while (i < s.size() && isBlank(s[i]))
        ++i;
    return s.substr(i);
}

std::string_view firstToken(std::string_view s)
{
    s = skipBlanks(s);
    size_t i = 0;
    while (i < s.size() && !isBlank(s[i]))
        ++i;
    return s.substr(0, i);
}

void copyText(char* field, std::string_view text)
{
    const size_t n = std::min(text.size(), size_t(kScanPrefsAddedPointFileSize - 1));
    std::memcpy(field, text.data(), n);
    field[n] = '\0';
}

void applyDataLine(std::string_view line, ScanPrefs& prefs)
{
    std::string_view rest = skipBlanks(line);
    const std::string_view name = firstToken(rest);
    if (name.empty())
        return;
    rest.remove_prefix(name.size());
    // The name must be followed by at least one separator before a value.
    size_t sep = 0;
    while (sep < rest.size() && isSeparator(rest[sep]))
        ++sep;
    const std::string_view value = sep > 0 ? skipBlanks(rest.substr(sep)) : std::string_view();

    double number = std::numeric_limits<double>::quiet_NaN();
    if (parseDoublePrefix(value, number) == 0)
        number = std::numeric_limits<double>::quiet_NaN();
    const float f = static_cast<float>(number); // the value as a float, as it always was read

    for (const Key& key : kKeys) {
        if (name.find(key.name) == std::string_view::npos)
            continue;
        auto* field = reinterpret_cast<unsigned char*>(&prefs) + key.offset;
        switch (key.kind) {
        case KeyKind::Switch:
            *reinterpret_cast<uint8_t*>(field) = (f != 0.0f || std::isnan(f)) ? 1 : 0;
            break;
        case KeyKind::Degree: {
            // A value that is not a finite number, or beyond the integer range,
            // leaves the degree as it was.
            const double rounded = double(f) + 0.5;
            if (std::isfinite(rounded) && rounded > double(INT32_MIN) - 1.0 && rounded < double(INT32_MAX) + 1.0)
                *reinterpret_cast<int32_t*>(field) = static_cast<int32_t>(rounded);
            break;
        }
        case KeyKind::Text: {
            const std::string_view text = firstToken(value);
            if (!text.empty())
                copyText(reinterpret_cast<char*>(field), text);
            break;
        }
        }
        return;
    }
}

void setFileDefaults(ScanPrefs& prefs)
{
    prefs.whiteLightness = 98.0f;
    prefs.whiteLevels[0] = prefs.whiteLevels[1] = prefs.whiteLevels[2] = 255.0f;
    prefs.poly_quality = 5;
    prefs.map_white_maintain_hue = 1;
    prefs.map_black_maintain_hue = 0;
    prefs.map_in_XYZ = 1;
    prefs.map_in_LAB = 0;
    prefs.iterate_on_gamma = 1;
    prefs.iterate_on_gamma_basic = 1;
    prefs.add_points_out_of_gamut = 0;
    prefs.merge_transform_with_alt = 1;
    prefs.maintain_original_gray = 0;
    prefs.levelsGiven = 0;
    prefs.added_point_file[0] = '\0';
}

} // namespace

void parseScanPrefs(std::string_view text, ScanPrefs& prefs)
{
    bool inData = false;
    size_t pos = 0;
    while (pos < text.size()) {
        // A line ends at CR or LF; the CRs and the LF that follow belong to its end.
        size_t end = pos;
        while (end < text.size() && text[end] != '\r' && text[end] != '\n')
            ++end;
        const std::string_view line = text.substr(pos, end - pos);
        pos = end;
        while (pos < text.size() && text[pos] == '\r')
            ++pos;
        if (pos < text.size() && text[pos] == '\n')
            ++pos;

        if (beginsWith(line, "BEGIN_DATA"))
            inData = true;
        else if (beginsWith(line, "END_DATA"))
            inData = false;
        else if (inData && !beginsWith(line, "#"))
            applyDataLine(line, prefs);
    }
}

void ReadScanPrefs(const char* path)
{
    std::string content;
    if (!path || !readWholeFile(path, content, kScanPrefsMaxFileBytes - 1))
        return;
    parseScanPrefs(content, defaultScanPrefs);
}

void SetDefaultScanPrefs()
{
    setFileDefaults(defaultScanPrefs);
}

void setRunScanPrefs(ScanPrefs& prefs, bool maintainOriginalGray, bool addWhiteAnchors)
{
    std::memset(&prefs, 0, sizeof prefs);
    prefs.whiteLightness = 100.0f;
    prefs.whiteLevels[0] = prefs.whiteLevels[1] = prefs.whiteLevels[2] = 255.0f;
    prefs.poly_quality = 5;
    prefs.map_white_maintain_hue = 1;
    prefs.map_in_XYZ = 1;
    prefs.iterate_on_gamma = 1;
    prefs.iterate_on_gamma_basic = 1;
    prefs.merge_transform_with_alt = 1;
    prefs.maintain_original_gray = maintainOriginalGray ? 1 : 0;
    prefs.addWhiteAnchors = addWhiteAnchors ? 1 : 0;
    prefs.neutralAxis = 1;
}

void setQuickScanPrefs(ScanPrefs& prefs, bool linear)
{
    std::memset(&prefs, 0, sizeof prefs);
    prefs.whiteLevels[0] = prefs.whiteLevels[1] = prefs.whiteLevels[2] = 1.0f;
    prefs.poly_quality = linear ? 1 : 5;
    prefs.map_white_maintain_hue = 1;
    prefs.iterate_on_gamma_basic = 1;
    prefs.merge_transform_with_alt = linear ? 0 : 1;
    prefs.neutralAxis = 1;
}

ScanPrefs* effectiveScanPrefs(ScanPrefs* passed, ScanPrefsRun run, const char* optionsPath)
{
    if (passed)
        return passed;
    if (defaultScanPrefsPrepared)
        return &defaultScanPrefs;
    if (run == ScanPrefsRun::Gray) {
        defaultScanPrefs.map_in_XYZ = 1;
        defaultScanPrefs.map_in_LAB = 0;
        defaultScanPrefs.map_black_maintain_hue = 0;
        defaultScanPrefs.map_white_maintain_hue = 0;
        defaultScanPrefsPrepared = true;
        return &defaultScanPrefs;
    }
    SetDefaultScanPrefs();
    ReadScanPrefs(optionsPath);
    if (run == ScanPrefsRun::Scanner && optionsPath) {
        char* file = defaultScanPrefs.added_point_file;
        const std::string_view options(optionsPath);
        const size_t slash = options.rfind('/');
        if (file[0] != '\0' && file[0] != '/' && slash != std::string_view::npos) {
            // The options file's folder, "/" included, in front; a result that
            // would not fit the field leaves the name as it was.
            std::string joined(options.substr(0, slash + 1));
            joined += file;
            if (joined.size() < size_t(kScanPrefsAddedPointFileSize))
                copyText(file, joined);
        }
    }
    return &defaultScanPrefs;
}
