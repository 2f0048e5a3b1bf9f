#include "platform/os/memory.h"

#include <malloc.h>

namespace VrelOs {

void returnFreeMemory() { ::malloc_trim(/*pad=*/0); }

void keepLargeBlocksMapped() {
    constexpr int kLargeBlock = 128 * 1024;  // The allocator's own bound until it first raises it.
    ::mallopt(M_MMAP_THRESHOLD, kLargeBlock);
}

}  // namespace VrelOs
