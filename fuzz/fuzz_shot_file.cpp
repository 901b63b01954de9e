// A picture loaded as a job loads a shot: TIFF through libtiff (with its
// profile, transfer function and EXIF directory), JPEG through Qt with its
// EXIF segment and ICC chunks, PNG and BMP through Qt (and whatever else Qt
// reads by content under those names: GIF, icons, SVG); the file name gets
// the suffix its first bytes call for, never a raw camera suffix.
#include "ShotLoading.h"

#include <cstring>

namespace {

const char* suffixOf(const uint8_t* data, size_t size)
{
    auto startsWith = [&](const char* magic, size_t n) { return size >= n && std::memcmp(data, magic, n) == 0; };
    if (startsWith("II", 2) || startsWith("MM", 2))
        return "tif";
    if (startsWith("\xFF\xD8", 2))
        return "jpg";
    if (startsWith("\x89PNG", 4))
        return "png";
    return "bmp";
}

} // namespace

// Qt's SVG reader lays out text through fontconfig, which allocates its
// configuration once and keeps it, out of the leak checker's reach, for the
// rest of the process: not a leak of the loaders, and the same whatever the
// input.
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libfontconfig.so\n";
}

bool fuzz::needsGuiApplication()
{
    return true;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // The layout only matters for chart data; half the shots are gained automatically.
    fuzz::loadShot(data, size, suffixOf(data, size), size % 2 == 1, 0, 0);
    return 0;
}
