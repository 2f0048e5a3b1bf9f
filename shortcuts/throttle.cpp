#include "shortcuts/throttle.h"

#include <algorithm>
#include <future>
#include <semaphore>
#include <thread>

#include "datashortcut/utils.h"
#include "platform/base/settings.h"
#include "platform/os/scope_exit.h"

namespace VrelDataSharing {
namespace {

/// A finished task keeps its thread's stack until it is joined, so their number must stay small.
constexpr std::size_t kMostTasks = 1024;

}  // namespace

Throttle::Throttle()
    : m_limit(VrelDataSharingUtils::getMaximumThreads4ReadingShortcuts(/*passThrough=*/false)) {}

void Throttle::forEach(std::size_t count, const std::function<void(std::size_t)>& work) const {
    // Every task starts at once and waits for a slot, so that one that ends lets the next in without delay.
    std::counting_semaphore<> slots(m_limit);
    const auto runTask = [&](std::size_t first, std::size_t last) {
        slots.acquire();
        const VrelOs::ScopeExit leave([&] { slots.release(); });
        for (std::size_t index = first; index < last; ++index)
            work(index);
    };

    const std::size_t tasks = std::min({count, std::size_t{2} * m_limit, kMostTasks});
    std::vector<std::future<void>> futures;
    futures.reserve(tasks);
    for (std::size_t task = 0; task < tasks; ++task)
        futures.push_back(
            std::async(std::launch::async, runTask, count * task / tasks, count * (task + 1) / tasks));
    for (std::future<void>& future : futures)
        future.get();
}

bool mayScanInParallel(const VrelFilename& workingFolder) {
    bool enabled = false;
    getBooleanOption(L"EnableDSMultiThread", enabled);
    return enabled && !VrelDataSharingUtils::isOnCloudDrive(workingFolder.text());
}

}  // namespace VrelDataSharing
