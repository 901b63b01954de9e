#include "colour/ResultCodes.h"

#include <cstdio>

namespace {

const char* nameOf(ResultCode code)
{
    switch (code) {
    case resultSuccess: return "resultSuccess";
    case errOutOfMemory: return "errOutOfMemory";
    case errCountMismatch: return "errCountMismatch";
    case errNoColorimetry: return "errNoColorimetry";
    case errWrongColorSpace: return "errWrongColorSpace";
    case errIndexRange: return "errIndexRange";
    case errEmptySet: return "errEmptySet";
    case errUnsupported: return "errUnsupported";
    case warnWhiteSpread: return "warnWhiteSpread";
    case errFile: return "errFile";
    case errCurveSize: return "errCurveSize";
    }
    return "unknown";
}

} // namespace

std::string resultCodeName(ResultCode code)
{
    char buf[48];
    std::snprintf(buf, sizeof buf, "0x%04X (%s)", static_cast<unsigned>(code), nameOf(code));
    return buf;
}
