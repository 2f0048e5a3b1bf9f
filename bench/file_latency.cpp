// Preloaded into a benchmark process, this makes every open and stat of a path slower, as on a shared drive,
// and counts them, on all threads and on each. The process switches it with `vrelFileLatency` and reads the
// counts with `vrelFileCalls` (both found through `dlsym`); it starts off.

#include <dlfcn.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <atomic>
#include <chrono>
#include <cstdarg>
#include <thread>

namespace {

constexpr std::chrono::milliseconds kLatency{2};

std::atomic<bool> g_slow = false;
std::atomic<long> g_calls = 0;
/// Counts the times the latency was switched, so that a thread's own count starts anew with each.
std::atomic<long> g_switches = 0;

struct ThreadCalls {
    long switches = -1;
    long calls = 0;
};
thread_local ThreadCalls t_calls;

/// Of this thread, since the latency was last switched.
long& callsOfThisThread() {
    if (const long switches = g_switches; t_calls.switches != switches)
        t_calls = {switches, 0};
    return t_calls.calls;
}

void onPathCall() {
    if (!g_slow)
        return;
    ++g_calls;
    ++callsOfThisThread();
    std::this_thread::sleep_for(kLatency);
}

template <class Function>
Function next(const char* name) {
    return reinterpret_cast<Function>(::dlsym(RTLD_NEXT, name));
}

mode_t modeArgument(int flags, va_list arguments) {
    return (flags & (O_CREAT | O_TMPFILE)) != 0 ? static_cast<mode_t>(va_arg(arguments, int)) : 0;
}

}  // namespace

extern "C" {

/// Turns the latency on or off and answers how many calls it slowed down since it was last turned on.
__attribute__((visibility("default"))) long vrelFileLatency(bool on) {
    const long calls = g_calls.exchange(0);
    ++g_switches;
    g_slow = on;
    return calls;
}

/// How many calls it has slowed down since it was last switched: on the calling thread only, or on all.
__attribute__((visibility("default"))) long vrelFileCalls(bool thisThreadOnly) {
    return thisThreadOnly ? callsOfThisThread() : g_calls.load();
}

#define VREL_OPEN(name)                                                                 \
    __attribute__((visibility("default"))) int name(const char* path, int flags, ...) { \
        va_list arguments;                                                              \
        va_start(arguments, flags);                                                     \
        const mode_t mode = modeArgument(flags, arguments);                             \
        va_end(arguments);                                                              \
        onPathCall();                                                                   \
        static const auto real = next<int (*)(const char*, int, ...)>(#name);           \
        return real(path, flags, mode);                                                 \
    }
VREL_OPEN(open)
VREL_OPEN(open64)

#define VREL_OPENAT(name)                                                                           \
    __attribute__((visibility("default"))) int name(int folder, const char* path, int flags, ...) { \
        va_list arguments;                                                                          \
        va_start(arguments, flags);                                                                 \
        const mode_t mode = modeArgument(flags, arguments);                                         \
        va_end(arguments);                                                                          \
        onPathCall();                                                                               \
        static const auto real = next<int (*)(int, const char*, int, ...)>(#name);                  \
        return real(folder, path, flags, mode);                                                     \
    }
VREL_OPENAT(openat)
VREL_OPENAT(openat64)

#define VREL_STAT(name, Status)                                                                         \
    __attribute__((visibility("default"))) int name(const char* path, struct Status* status) noexcept { \
        onPathCall();                                                                                   \
        static const auto real = next<int (*)(const char*, struct Status*)>(#name);                     \
        return real(path, status);                                                                      \
    }
VREL_STAT(stat, stat)
VREL_STAT(stat64, stat64)
VREL_STAT(lstat, stat)
VREL_STAT(lstat64, stat64)

#define VREL_STATAT(name, Status)                                                                        \
    __attribute__((visibility("default"))) int name(int folder, const char* path, struct Status* status, \
                                                    int flags) noexcept {                                \
        onPathCall();                                                                                    \
        static const auto real = next<int (*)(int, const char*, struct Status*, int)>(#name);            \
        return real(folder, path, status, flags);                                                        \
    }
VREL_STATAT(fstatat, stat)
VREL_STATAT(fstatat64, stat64)

__attribute__((visibility("default"))) int statx(int folder, const char* path, int flags, unsigned mask,
                                                 struct statx* status) noexcept {
    onPathCall();
    static const auto real = next<int (*)(int, const char*, int, unsigned, struct statx*)>("statx");
    return real(folder, path, flags, mask, status);
}

__attribute__((visibility("default"))) int access(const char* path, int mode) noexcept {
    onPathCall();
    static const auto real = next<int (*)(const char*, int)>("access");
    return real(path, mode);
}
}
