#include "shortcuts/throttle.h"

#include <algorithm>
#include <atomic>
#include <exception>
#include <future>
#include <vector>

#include "datashortcut/utils.h"
#include "platform/base/settings.h"

namespace VrelDataSharing {
namespace {

/// A finished task keeps its thread's stack until it is joined, so their number must stay small.
constexpr std::size_t kMostTasks = 1024;
/// Runs enough shorter than a task's share that the tasks end close together.
constexpr std::uint32_t kRunsPerTask = 16;

}  // namespace

Throttle::Throttle()
    : m_limit(VrelDataSharingUtils::getMaximumThreads4ReadingShortcuts(/*passThrough=*/false)) {}

void Throttle::forEach(std::size_t count, const std::function<void(std::size_t)>& work) const {
    // No more tasks are launched than may be in flight, so none waits to be launched, and each takes the next
    // run that no task has taken yet: a slow run holds back no other.
    const std::size_t runs = std::min(count, std::size_t{kRunsPerTask} * m_limit);
    const std::size_t tasks = std::min({runs, std::size_t{m_limit}, kMostTasks});
    std::vector<std::exception_ptr> failures(runs);
    std::atomic<std::size_t> nextRun = 0;
    const auto runTask = [&] {
        for (std::size_t run = nextRun++; run < runs; run = nextRun++) {
            try {
                for (std::size_t index = count * run / runs; index < count * (run + 1) / runs; ++index)
                    work(index);
            } catch (...) {
                failures[run] = std::current_exception();
            }
        }
    };

    std::vector<std::future<void>> futures;  // Waits for the tasks whenever it goes.
    futures.reserve(tasks);
    for (std::size_t task = 0; task < tasks; ++task)
        futures.push_back(std::async(std::launch::async, runTask));
    for (std::future<void>& future : futures)
        future.get();
    for (const std::exception_ptr& failure : failures) {
        if (failure)
            std::rethrow_exception(failure);
    }
}

bool mayScanInParallel(const VrelFilename& workingFolder) {
    bool enabled = false;
    getBooleanOption(L"EnableDSMultiThread", enabled);
    return enabled && !VrelDataSharingUtils::isOnCloudDrive(workingFolder.text());
}

}  // namespace VrelDataSharing
