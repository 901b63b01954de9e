#include "engine/EngineResultCodes.h"

#include <cstdio>

namespace {

const char* engineMeaning(EngineCode code)
{
    switch (code) {
    case kEngineOk: return "done";
    case kEngineFailed: return "failed";
    case kEngineSeekEndFailed: return "seeking to the end of the file failed";
    case kEngineNoSizePointer: return "no size pointer for the result";
    case kEngineEmptyFile: return "the file is empty";
    case kEngineNoResultMemory: return "no memory for the result buffer";
    case kEngineSeekStartFailed: return "seeking back to the start failed";
    case kEngineReadFailed: return "reading the file failed";
    case kEngineOutOfMemory: return "out of memory";
    case kEngineProfileFileError: return "profile file cannot be opened or written";
    case kEngineDcpOpenFailed: return "DCP file cannot be opened";
    case kEngineDcpWriteFailed: return "writing the DCP file failed";
    case kEngineGammaSearchAborted: return "gamma search stopped";
    case kEngineNoConvergence: return "no convergence";
    case kEngineBadDeviceSpace: return "device space or lookup record not supported";
    case kEngineProfileTooLarge: return "profile does not fit";
    default: return nullptr;
    }
}

} // namespace

std::string engineResultCodeName(EngineCode code)
{
    const char* meaning = engineMeaning(code);
    char text[96];
    std::snprintf(text, sizeof text, "%d (%s)", int(code), meaning ? meaning : "unknown");
    return text;
}
