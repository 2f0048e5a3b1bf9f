#pragma once

#include <cerrno>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <string_view>

struct stat;

// Failures on demand, for tests: the file seam asks before each system call of these kinds whether this one
// is to fail. Nothing is armed unless a test arms it, and then only the calls it names fail.
namespace VrelOs {

enum class FileCall {
    OpenForRead,   ///< Opening a file to read it, drawings and project files alike.
    Read,          ///< Reading from a file that is open.
    OpenForWrite,  ///< Creating or opening a file to write it, the temporary file of a save included.
    Write,
    Sync,
    Rename,  ///< Moving a file into place: the last step of a save, and moving to the trash.
    Link,    ///< Linking a file into place where no file of that name may exist yet.
    MakeFolder,
    Remove,
    List,    ///< Reading the names in a folder.
    Status,  ///< Looking at what a path names, or at a link itself.
};

struct InjectedFault {
    FileCall call;
    int nth = 1;                ///< The first call to fail, counting the matching calls from 1.
    int times = 1;              ///< How many matching calls fail from there on; -1 for all.
    std::wstring pathContains;  ///< Only calls on a native path that contains this text count.
    int error = EIO;            ///< What `errno` then says.
};

/// Arms one fault in place of any armed before. Thread-safe.
void injectFault(InjectedFault fault);
void clearInjectedFaults();

/// How many calls an armed fault has made fail so far.
int injectedFailures();
/// How many calls of its kind and path an armed fault has seen so far, failed or not. A fault whose `nth` is
/// never reached only counts.
int injectedMatches();
inline constexpr int kNeverFails = std::numeric_limits<int>::max();

/// True, with `errno` set, when this call is to fail. Called by the seam with the call's native path.
bool failsByInjection(FileCall call, std::string_view nativePath);
/// Whether a fault is armed or a status frozen: only then does the seam need a call's native path for them.
bool anyFaultArmed();

/// Makes every status call on the path, with or without a separator at its end, answer the status it has now,
/// whatever becomes of it, as a share's attribute cache does: a folder's times and size then stand still
/// while its names change. In place of any path frozen before; `clearInjectedFaults` thaws it. Thread-safe.
void freezeStatus(std::wstring_view path);

/// Of a status call that found the native path: replaces what it found with the frozen status, where the path
/// is the frozen one. Called by the seam.
void answerFrozenStatus(std::string_view nativePath, struct stat& status);

/// Makes the clock by which a file is judged to have settled (`nanosecondsNow`) stand at a time, in
/// nanoseconds since the epoch, until `releaseClock`: a test can so let a load see a file as just written,
/// however long the machine takes to get there. Thread-safe.
void holdClockAt(std::int64_t nanoseconds);
void releaseClock();
/// The held time; nothing while the clock runs, which is always outside tests.
std::optional<std::int64_t> heldClock();

/// Holds the clock for the scope of a test.
class [[nodiscard]] HeldClock {
public:
    explicit HeldClock(std::int64_t nanoseconds) { holdClockAt(nanoseconds); }
    HeldClock(const HeldClock&) = delete;
    HeldClock& operator=(const HeldClock&) = delete;
    ~HeldClock() { releaseClock(); }
};

/// Arms a fault for the scope of a test.
class [[nodiscard]] ScopedFault {
public:
    explicit ScopedFault(InjectedFault fault) { injectFault(std::move(fault)); }
    ScopedFault(const ScopedFault&) = delete;
    ScopedFault& operator=(const ScopedFault&) = delete;
    ~ScopedFault() { clearInjectedFaults(); }
};

}  // namespace VrelOs
