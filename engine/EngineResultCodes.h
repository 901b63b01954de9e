#pragma once
// Result codes of the profile engine: signed 16-bit values, 0 for success.
// The colour-data library's unsigned codes pass through the engine unchanged
// (engineCodeFromColour keeps their bit pattern), so 0x8004 from a data set
// reaches the caller as -32764.
//
//   value    name                        meaning
//   0        kEngineOk                   done
//   -1       kEngineFailed               no patches or value arrays; a set cannot be created; a
//                                        profile written for memory cannot be reopened; stopped
//                                        through the abort callback; a file error of the reader
//   -2       kEngineSeekEndFailed        seeking to the end of the result file failed
//   -3       kEngineNoSizePointer        no size pointer for the result
//   -4       kEngineEmptyFile            the result file is empty
//   -5       kEngineNoResultMemory       no memory for the result buffer
//   -6       kEngineSeekStartFailed      seeking back to the start of the result file failed
//   -7       kEngineReadFailed           reading the result file failed
//   -108     kEngineOutOfMemory          an allocation failed
//   1        kEngineProfileFileError     a profile file cannot be opened or written
//   1001     kEngineDcpOpenFailed        a DCP file cannot be opened for writing
//   1002     kEngineDcpWriteFailed       writing a DCP file failed
//   -32747   kEngineGammaSearchAborted   stopped through the abort callback in a gamma search
//   -32759   kEngineNoConvergence        the singular value decomposition did not converge
//   -32765   kEngineBadDeviceSpace       a grid fill was given another device space than RGB,
//                                        or a lookup record it cannot fill
//   -32757   kEngineProfileTooLarge      an ICC profile does not fit: more tags than reserved,
//                                        larger than its image or the caller's buffer, or a
//                                        lookup record its tag cannot hold (0x800B)

#include <cstdint>
#include <string>

using EngineCode = int16_t;

constexpr EngineCode kEngineOk = 0;
constexpr EngineCode kEngineFailed = -1;
constexpr EngineCode kEngineSeekEndFailed = -2;
constexpr EngineCode kEngineNoSizePointer = -3;
constexpr EngineCode kEngineEmptyFile = -4;
constexpr EngineCode kEngineNoResultMemory = -5;
constexpr EngineCode kEngineSeekStartFailed = -6;
constexpr EngineCode kEngineReadFailed = -7;
constexpr EngineCode kEngineOutOfMemory = -108;
constexpr EngineCode kEngineProfileFileError = 1;
constexpr EngineCode kEngineDcpOpenFailed = 1001;
constexpr EngineCode kEngineDcpWriteFailed = 1002;
constexpr EngineCode kEngineGammaSearchAborted = -32747;
constexpr EngineCode kEngineNoConvergence = -32759;
constexpr EngineCode kEngineBadDeviceSpace = -32765;
constexpr EngineCode kEngineProfileTooLarge = -32757;

// A colour-data library code as the engine returns it (same 16 bits).
constexpr EngineCode engineCodeFromColour(uint16_t code)
{
    return static_cast<EngineCode>(code);
}

// "-32759 (no convergence)": the code with its meaning, for logs and test
// failures; codes of the colour-data library are named as that library names
// them, other codes read "-5 (no memory for the result buffer)" or "(unknown)".
std::string engineResultCodeName(EngineCode code);
