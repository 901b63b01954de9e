#pragma once
// Files the user keeps are replaced whole or not at all: the new content goes
// into a file beside the target, is flushed to disk, then renamed over it. A
// failed write leaves the previous file as it was, and nothing beside it.
// On failure, `error` says what failed in words for the log and
// `errorNumber` the system's reason (errno), for a message to the user.

#include <cstddef>
#include <string>

// The file beside is named after the target with this many characters
// more, so the target's name must leave room for them.
constexpr size_t kAtomicWriteNameExtra = 7; // ".XXXXXX"

bool writeFileAtomically(const std::string& path, const void* data, size_t size, std::string* error = nullptr,
                         int* errorNumber = nullptr);
bool writeFileAtomically(const std::string& path, const std::string& content, std::string* error = nullptr,
                         int* errorNumber = nullptr);

// Reads a whole file; false when it cannot be opened or is larger than maxBytes.
bool readWholeFile(const std::string& path, std::string& content, size_t maxBytes = size_t(1) << 30);
