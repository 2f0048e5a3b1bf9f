#pragma once

#include <algorithm>
#include <cstdint>
#include <functional>

#include "platform/utility/filename.h"

namespace VrelDataSharing {

/// Spreads work over parallel tasks, of which only so many are in flight at a time.
class Throttle {
public:
    /// With the limit that the user has set.
    Throttle();
    /// A limit of 0 counts as 1.
    explicit Throttle(std::uint32_t limit) : m_limit(std::max<std::uint32_t>(limit, 1)) {}

    /// Calls `work` with each index below `count`, and returns when all calls have ended. The indices are cut
    /// into runs of consecutive ones, which the tasks take in turn; an exception ends its run, and the one of
    /// the earliest run is rethrown.
    void forEach(std::size_t count, const std::function<void(std::size_t)>& work) const;

private:
    std::uint32_t m_limit;
};

/// Whether the projects of a working folder may be looked at in parallel. The cloud-drive tool is never
/// flooded.
bool mayScanInParallel(const VrelFilename& workingFolder);

}  // namespace VrelDataSharing
