#pragma once
// Zero-filled memory blocks in which the profile engine keeps its large
// working arrays. A block is a plain byte area addressed by its pointer.

#include <cstdint>

// A zero-filled block of `bytes` bytes, or null when memory is exhausted
// (callers then return errOutOfMemory). A request for 0 bytes gives a valid,
// distinct pointer.
void* allocBlock(uint32_t bytes);
// Releases a block from allocBlock; null is ignored.
void freeBlock(void* block);
