#pragma once
// What every fuzz target shares: a quiet core application made once per
// process, the input as bytes or as a file for readers that take a path, and
// a hard stop for results a reader must never give. A target is one file that
// defines LLVMFuzzerTestOneInput; this library defines LLVMFuzzerInitialize.

#include <QByteArray>
#include <QString>

#include <cstddef>
#include <cstdint>
#include <string>

namespace fuzz {

QByteArray bytes(const uint8_t* data, size_t size);

// Writes the input to `name` in the process's private working folder and
// returns the path (the same path on every call with the same name).
std::string inputFile(const uint8_t* data, size_t size, const char* name);
QString inputPath(const uint8_t* data, size_t size, const char* name);

// A path in the private working folder for a target's own output.
std::string scratchPath(const char* name);

// Aborts (a finding) when a reader broke a promise it makes to its callers.
void require(bool ok, const char* what);

// Points HOME and the XDG folders at a folder inside the private working
// folder, so that settings and files the readers and the objects around them
// keep never reach the user's own; LLVMFuzzerInitialize does it first.
void useOwnHome();

// A target whose reader needs pixmaps, widgets or QML maps defines this to
// return true: the process then gets a widget application on the offscreen
// platform.
bool needsGuiApplication();

} // namespace fuzz
