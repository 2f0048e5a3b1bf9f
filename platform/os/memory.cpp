#include "platform/os/memory.h"

#include <malloc.h>

namespace VrelOs {

void returnFreeMemory() { ::malloc_trim(/*pad=*/0); }

}  // namespace VrelOs
