/*
 * Keeps the state behind injected faults, a frozen file status and a held clock. The fault and the
 * status share one mutex, and `gAnyArmed` lets callers skip it while neither is set. The clock is
 * a separate atomic, which `clearInjectedFaults` does not release.
 */
#include "platform/os/faults.h"

#include <sys/stat.h>

#include <atomic>
#include <mutex>
#include <optional>

#include "platform/os/native_path.h"
#include "platform/os/text.h"

namespace VrelOs {
namespace {

// The counters belong to the fault, so arming another starts them at 0 and clearing loses them.
struct ArmedFault {
    InjectedFault fault;
    std::string pathContains;  // As UTF-8, as native paths are.
    int matched = 0;
    int failed = 0;
};

std::mutex gFaultMutex;
std::optional<ArmedFault> gArmed;
std::string gFrozenPath;  // Native; empty for none.
struct stat gFrozenStatus {};
// Lets the seam pass without the lock while nothing is armed, which is always outside tests.
std::atomic<bool> gAnyArmed = false;
// Marks a running clock, so this one value cannot be held as a time.
constexpr std::int64_t kClockRuns = std::numeric_limits<std::int64_t>::min();
std::atomic<std::int64_t> gHeldClock = kClockRuns;

}  // namespace

void injectFault(InjectedFault fault) {
    const std::scoped_lock lock(gFaultMutex);
    // Converted first, because the next line moves `fault` away.
    std::string pathContains = toUtf8(fault.pathContains);
    gArmed = ArmedFault{std::move(fault), std::move(pathContains)};
    gAnyArmed = true;
}

void clearInjectedFaults() {
    const std::scoped_lock lock(gFaultMutex);
    gArmed.reset();
    gFrozenPath.clear();
    gAnyArmed = false;
}

void freezeStatus(std::wstring_view path) {
    std::string nativePath = toNativePath(path).value_or("");
    struct stat status {};
    // A path that cannot be looked up leaves nothing frozen, and the earlier frozen path is
    // dropped too.
    if (nativePath.empty() || ::stat(nativePath.c_str(), &status) != 0)
        nativePath.clear();
    const std::scoped_lock lock(gFaultMutex);
    gFrozenPath = std::move(nativePath);
    gFrozenStatus = status;
    // Worked out from both, so that a failed freeze does not switch off an armed fault.
    gAnyArmed = gArmed.has_value() || !gFrozenPath.empty();
}

void answerFrozenStatus(std::string_view nativePath, struct stat& status) {
    if (!gAnyArmed.load(std::memory_order_relaxed))
        return;
    // Lets "/jobs/" match "/jobs"; the size test keeps the root "/" whole.
    if (nativePath.size() > 1 && nativePath.ends_with('/'))
        nativePath.remove_suffix(1);
    const std::scoped_lock lock(gFaultMutex);
    if (!gFrozenPath.empty() && gFrozenPath == nativePath)
        status = gFrozenStatus;
}

void holdClockAt(std::int64_t nanoseconds) { gHeldClock = nanoseconds; }

void releaseClock() { gHeldClock = kClockRuns; }

std::optional<std::int64_t> heldClock() {
    // Loaded once, so the value tested is the value returned.
    const std::int64_t held = gHeldClock.load(std::memory_order_relaxed);
    return held == kClockRuns ? std::nullopt : std::optional(held);
}

int injectedFailures() {
    const std::scoped_lock lock(gFaultMutex);
    return gArmed ? gArmed->failed : 0;
}

int injectedMatches() {
    const std::scoped_lock lock(gFaultMutex);
    return gArmed ? gArmed->matched : 0;
}

bool anyFaultArmed() { return gAnyArmed.load(std::memory_order_relaxed); }

bool failsByInjection(FileCall call, std::string_view nativePath) {
    if (!gAnyArmed.load(std::memory_order_relaxed))
        return false;
    const std::scoped_lock lock(gFaultMutex);
    // An empty `pathContains`, the default, is found in every path.
    if (!gArmed || gArmed->fault.call != call ||
        nativePath.find(gArmed->pathContains) == std::string_view::npos)
        return false;
    const int number = ++gArmed->matched;
    const InjectedFault& fault = gArmed->fault;
    // With `nth` 2 and `times` 3, matches 2, 3 and 4 fail and the fifth passes. With `kNeverFails`
    // the first test already holds, so the sum that would overflow is not computed.
    if (number < fault.nth || (fault.times >= 0 && number >= fault.nth + fault.times))
        return false;
    ++gArmed->failed;
    errno = fault.error;
    return true;
}

}  // namespace VrelOs
