#include "shortcuts/throttle.h"

#include <algorithm>
#include <atomic>
#include <future>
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
    std::atomic<std::uint32_t> inFlight = 0;
    const auto runTask = [&](std::size_t first, std::size_t last) {
        const VrelOs::ScopeExit leave([&] { --inFlight; });
        for (std::size_t index = first; index < last; ++index)
            work(index);
    };

    const std::size_t tasks = std::min({count, std::size_t{2} * m_limit, kMostTasks});
    std::vector<std::future<void>> futures;
    futures.reserve(tasks);
    for (std::size_t task = 0; task < tasks; ++task) {
        while (inFlight >= m_limit)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        ++inFlight;
        futures.push_back(
            std::async(std::launch::async, runTask, count * task / tasks, count * (task + 1) / tasks));
    }
    for (std::future<void>& future : futures)
        future.get();
}

bool mayScanInParallel(const VrelFilename& workingFolder) {
    bool enabled = false;
    getBooleanOption(L"EnableDSMultiThread", enabled);
    return enabled && !VrelDataSharingUtils::isOnCloudDrive(workingFolder.text());
}

}  // namespace VrelDataSharing
