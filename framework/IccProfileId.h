#pragma once
// The profile ID of version-4 ICC profiles: the MD5 digest (RFC 1321) of the
// whole profile taken with the header's flags (bytes 44-47), rendering intent
// (64-67) and profile ID (84-99) set to zero. The engine's writers and the
// framework's saving and version stamping all compute it here.

#include <QByteArray>

#include <cstddef>
#include <cstdint>

constexpr size_t kIccHeaderSize = 128;
constexpr size_t kIccProfileIdOffset = 84;
constexpr size_t kIccProfileIdSize = 16;

// The 16 digest bytes; false (and `id` untouched) when the data is shorter
// than a header.
bool computeIccProfileId(const uint8_t* profile, size_t size, uint8_t id[kIccProfileIdSize]);

// The same over a QByteArray; empty when it is shorter than a header.
QByteArray computeIccProfileId(const QByteArray& profile);

// Computes the ID and writes it into bytes 84-99; false when too short.
bool stampIccProfileId(uint8_t* profile, size_t size);
bool stampIccProfileId(QByteArray& profile);
