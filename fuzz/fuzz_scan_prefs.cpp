// The engine's options text ("ScanPrefs").
#include "FuzzSupport.h"

#include "engine/ScanPrefs.h"

#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    ScanPrefs prefs{};
    parseScanPrefs(std::string_view(reinterpret_cast<const char*>(data), size), prefs);
    fuzz::require(std::memchr(prefs.added_point_file, '\0', sizeof prefs.added_point_file) != nullptr,
                  "the added point file name is not terminated");
    return 0;
}
