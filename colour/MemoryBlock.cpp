#include "colour/MemoryBlock.h"

#include <cstdlib>

void* allocBlock(uint32_t bytes)
{
    return std::calloc(bytes > 0 ? bytes : 1, 1);
}

void freeBlock(void* block)
{
    std::free(block);
}
