#pragma once

namespace VrelOs {

/// Hands back to the system the memory that the allocator holds free, in the arenas of all threads: after a
/// large load, whose worker threads have freed much in arenas of their own. Changes nothing that is in use.
void returnFreeMemory();

}  // namespace VrelOs
