/*
 * Wraps the system's calls on files and folders, turning a failure into an empty optional, false
 * or an error number. Calls that tests can make fail ask `failsByInjection` first, with the path
 * that the fault is set for. `errno` carries the reason, so a caller who needs it must read it
 * before making another call.
 */
#include "platform/os/posix.h"

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <climits>
#include <memory>
#include <utility>

#include "platform/os/faults.h"

namespace VrelOs::posix {

namespace {

// Reading has no flag bit of its own to test for, so whatever neither writes nor creates counts as
// reading.
FileCall openingCall(int flags) {
    return (flags & (O_WRONLY | O_RDWR | O_CREAT)) != 0 ? FileCall::OpenForWrite : FileCall::OpenForRead;
}

}  // namespace

File::File(const std::string& path, int flags, mode_t mode) : File(path, flags, mode, path) {}

// Faults go by `savedAs`, which may differ from the path that is opened. `m_faultPath` must be
// declared before `m_descriptor`, whose initializer reads it. With O_NONBLOCK, opening a pipe to
// read does not wait for a writer; O_NOCTTY keeps a terminal from becoming the controlling one. A
// failed open leaves -1, on which the later calls fail.
File::File(const std::string& path, int flags, mode_t mode, std::string savedAs)
    : m_faultPath(std::move(savedAs)),
      m_descriptor(failsByInjection(openingCall(flags), m_faultPath)
                       ? -1
                       : ::open(path.c_str(), flags | O_CLOEXEC | O_NONBLOCK | O_NOCTTY, mode)) {}

// Asks the open file itself, so the answer holds even when another file has taken its name since.
std::optional<Status> File::status() const {
    Status result;
    return ::fstat(m_descriptor, &result) == 0 ? std::optional(result) : std::nullopt;
}

// The system may take fewer bytes than offered, so the rest is offered again. A count of 0 is a
// failure, or the loop might never end. After a failure, part of the bytes may already be written.
bool File::write(std::string_view bytes) const {
    if (failsByInjection(FileCall::Write, m_faultPath))
        return false;
    while (!bytes.empty()) {
        const ssize_t count = TEMP_FAILURE_RETRY(::write(m_descriptor, bytes.data(), bytes.size()));
        if (count <= 0)
            return false;
        bytes.remove_prefix(static_cast<std::size_t>(count));
    }
    return true;
}

// 0 means the end of the file, nothing means an error; fewer bytes than asked for are neither.
std::optional<std::size_t> File::read(char* buffer, std::size_t size) const {
    if (failsByInjection(FileCall::Read, m_faultPath))
        return std::nullopt;
    const ssize_t count = TEMP_FAILURE_RETRY(::read(m_descriptor, buffer, size));
    return count < 0 ? std::nullopt : std::optional(static_cast<std::size_t>(count));
}

bool File::sync() const {
    return !failsByInjection(FileCall::Sync, m_faultPath) && ::fsync(m_descriptor) == 0;
}

// The descriptor is forgotten before the result is known, so that it is never closed twice: its
// number may by then belong to another file. Closing again, or after a failed open, answers true.
bool File::close() { return m_descriptor < 0 || ::close(std::exchange(m_descriptor, -1)) == 0; }

namespace {

struct CloseFolderStream {
    void operator()(DIR* stream) const { ::closedir(stream); }
};

/// A folder opened to be listed, closed with it.
using FolderStream = std::unique_ptr<DIR, CloseFolderStream>;

/// Null where an injected fault or the system refuses the folder.
FolderStream openToList(const std::string& folder) {
    return FolderStream(failsByInjection(FileCall::List, folder) ? nullptr : ::opendir(folder.c_str()));
}

/// Of the records that the system fills in at each read of a folder's names.
constexpr std::size_t kListingBlock = 32 * 1024;

}  // namespace

std::optional<std::vector<Entry>> list(const std::string& folder) {
    const FolderStream stream = openToList(folder);
    if (!stream)
        return std::nullopt;

    std::vector<Entry> entries;
    while (true) {
        // `readdir` answers null both at the end and on an error, and leaves `errno` alone at the
        // end, so it has to be cleared before each call. A listing that breaks off gives nothing
        // rather than a part.
        errno = 0;
        const dirent* const entry = ::readdir(stream.get());
        if (!entry)
            return errno == 0 ? std::optional(std::move(entries)) : std::nullopt;
        const std::string_view name = entry->d_name;
        if (name != "." && name != "..")
            entries.push_back({std::string(name), entry->d_type});
    }
}

// The names handed out are views into the blocks and last only as long as those do.
void Names::forEach(const std::function<void(std::string_view name, unsigned char type)>& take) const {
    for (const std::vector<char>& block : m_blocks) {
        for (std::size_t at = 0; at < block.size();) {
            const auto* const record = reinterpret_cast<const dirent64*>(block.data() + at);
            if (const std::string_view name = record->d_name; name != "." && name != "..")
                take(name, record->d_type);
            // The record's own length includes its padding, so this lands on the next one. The
            // system hands out whole records only, so none runs across two blocks.
            at += record->d_reclen;
        }
    }
}

// Reads on from the descriptor's current position: a second call on the same descriptor, not wound
// back, finds no names from the first.
std::optional<Names> Names::read(int folder) {
    // The records are read in blocks and kept as they are.
    alignas(dirent64) std::array<char, kListingBlock> buffer;
    Names names;
    while (true) {
        const ssize_t count = ::getdents64(folder, buffer.data(), buffer.size());
        if (count < 0)
            return std::nullopt;
        if (count == 0)
            return names;
        names.m_blocks.emplace_back(buffer.data(), buffer.data() + count);
    }
}

std::optional<Names> listNames(const std::string& folder) {
    const FolderStream stream = openToList(folder);  // Which opens and closes the folder.
    // Nothing has been read through the stream yet, so the descriptor still stands at the start.
    return stream ? Names::read(::dirfd(stream.get())) : std::nullopt;
}

std::optional<Names> listNames(const OpenFolder& folder, const std::string& path) {
    if (!folder || failsByInjection(FileCall::List, path))
        return std::nullopt;
    return Names::read(folder.descriptor());
}

// Follows links, so one that leads nowhere gives nothing; `linkStatus` answers for the link
// itself.
std::optional<Status> status(const std::string& path) {
    Status result;
    if (failsByInjection(FileCall::Status, path) || ::stat(path.c_str(), &result) != 0)
        return std::nullopt;
    answerFrozenStatus(path, result);
    return result;
}

OpenFolder::OpenFolder(const std::string& path)
    : m_descriptor(::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)) {}

OpenFolder::~OpenFolder() {
    if (m_descriptor >= 0)
        ::close(m_descriptor);
}

// Looks the name up from the open folder, so the folder's path is not walked again. `folder` needs
// a separator at its end, as the name is appended directly. A name that would leave no room for
// the terminator is refused with ENAMETOOLONG.
std::optional<Status> OpenFolder::status(std::string_view name, std::string_view folder) const {
    std::array<char, NAME_MAX + 1> terminated;  // A listed name is never longer.
    if (name.size() >= terminated.size()) {
        errno = ENAMETOOLONG;
        return std::nullopt;
    }
    *std::ranges::copy(name, terminated.begin()).out = '\0';
    // The path is put together only for a test's faults, so that a status costs no string of its own.
    const std::string path = anyFaultArmed() ? std::string(folder).append(name) : std::string();
    Status result;
    if (failsByInjection(FileCall::Status, path) ||
        ::fstatat(m_descriptor, terminated.data(), &result, 0) != 0)
        return std::nullopt;
    answerFrozenStatus(path, result);
    return result;
}

std::optional<Status> linkStatus(const std::string& path) {
    Status result;
    return !failsByInjection(FileCall::Status, path) && ::lstat(path.c_str(), &result) == 0
               ? std::optional(result)
               : std::nullopt;
}

// "/a/b" gives "/a", and "/a" gives "/". A separator at the end would count as one before an empty
// name.
std::string parentOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    return slash == 0 || slash == std::string::npos ? "/" : path.substr(0, slash);
}

// Without a slash, `npos` + 1 wraps to 0 and the whole path is the leaf.
std::string leafOf(const std::string& path) { return path.substr(path.rfind('/') + 1); }

// A folder whose status cannot be read answers false, which leaves the refusal to the call that
// follows.
bool isInReadOnlyFolder(const std::string& path) {
    const auto folder = status(parentOf(path));
    return folder && isReadOnly(*folder);
}

bool rename(const std::string& from, const std::string& to) {
    return !failsByInjection(FileCall::Rename, to) && ::rename(from.c_str(), to.c_str()) == 0;
}

// Unlike `rename`, which replaces a file at the new name, this fails where the name is taken.
bool link(const std::string& existing, const std::string& name) {
    return !failsByInjection(FileCall::Link, name) && ::link(existing.c_str(), name.c_str()) == 0;
}

bool unlink(const std::string& path) {
    return !failsByInjection(FileCall::Remove, path) && ::unlink(path.c_str()) == 0;
}

// Answers 0 or an error number. EEXIST only says that something has the name, be it a file or a
// link that leads nowhere. For "/a/b/c" with only "/a" there, the calls go up to "/a", then make
// "/a/b" and last "/a/b/c".
int makeFolders(const std::string& path, mode_t mode) {
    if (linkStatus(path))
        return EEXIST;
    // Still the error of `linkStatus`: only a missing name is to be made.
    if (errno != ENOENT)
        return errno;
    // EEXIST is the usual answer for a parent, and also covers one that another process has just
    // made.
    if (const int error = makeFolders(parentOf(path), mode); error != 0 && error != EEXIST)
        return error;
    // Asked separately because root may create folders even where the write bits are missing.
    if (isInReadOnlyFolder(path))
        return EACCES;
    if (failsByInjection(FileCall::MakeFolder, path))
        return errno;
    return ::mkdir(path.c_str(), mode) == 0 ? 0 : errno;
}

}  // namespace VrelOs::posix
