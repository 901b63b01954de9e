// Chart data loaded as a job loads a shot: a CGATS text (".txt") or the
// 'targ' text of an ICC profile (".icc") drawn as a synthetic chart TIFF and
// read back as the shot. The layout is the file's own or the job's 6 x 4.
#include "ShotLoading.h"

#include <cstring>

bool fuzz::needsGuiApplication()
{
    return true;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const bool profile = size >= 40 && std::memcmp(data + 36, "acsp", 4) == 0;
    const bool jobLayout = size % 2 == 0;
    fuzz::loadShot(data, size, profile ? "icc" : "txt", true, jobLayout ? 6 : 0, jobLayout ? 4 : 0);
    return 0;
}
