#pragma once

namespace VrelOs {

/// Hands back to the system the memory that the allocator holds free, in the arenas of all threads: after a
/// large load, whose worker threads have freed much in arenas of their own. Changes nothing that is in use.
void returnFreeMemory();

/// Keeps every large block (128 KiB and more) in a mapping of its own, which goes back to the system when it
/// is freed. Left to itself, the allocator raises that bound to the size of each large block freed, so that
/// after one large load the next one takes such blocks from the heap, among the loaded shortcuts, and keeps
/// the pages when they are freed. For the whole process, and for good.
void keepLargeBlocksMapped();

}  // namespace VrelOs
