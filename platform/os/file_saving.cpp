#include <fcntl.h>
#include <fmt/core.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <mutex>

#include "platform/os/files.h"
#include "platform/os/immortal.h"
#include "platform/os/native_path.h"
#include "platform/os/posix.h"
#include "platform/os/scope_exit.h"
#include "platform/os/text.h"
#include "platform/os/uuid.h"

namespace VrelOs {
namespace {

using ContentWriter = std::function<bool(const posix::File&)>;

SaveResult failureOf(int error) {
    return error == EACCES || error == EPERM || error == EROFS ? SaveResult::AccessDenied
                                                               : SaveResult::Failed;
}

/// What a save does with a link at its own name: a user may keep a file as a link, but a copy never goes
/// through one, so that a link planted in a shared folder cannot make it write anywhere else.
enum class AtLink { Follow, Refuse };

struct SaveTarget {
    std::string path;
    std::optional<posix::Status> old;  ///< Of the file that is replaced; nothing where there is none.
};

/// Whether a status call told what stands at its name, nothing included: one that failed otherwise may have
/// missed a read-only file or a link.
bool toldWhatStands(const std::optional<posix::Status>& status) { return status || errno == ENOENT; }

/// The file that a save replaces: the one behind a link that it follows. Nothing, with `errno` set, for a
/// link that it refuses, and where the name or the file behind it cannot be looked at. A name that is no link
/// tells the status of its file at once.
std::optional<SaveTarget> targetOf(const std::string& path, AtLink atLink) {
    auto link = posix::linkStatus(path);
    if (!toldWhatStands(link))
        return std::nullopt;
    if (!link || !S_ISLNK(link->st_mode))
        return SaveTarget{path, link};
    if (atLink == AtLink::Refuse) {
        errno = ELOOP;  // As a link that is not to be followed is refused by `open`.
        return std::nullopt;
    }
    std::string behind = toUtf8(canonicalPath(fromUtf8(path)));
    auto old = posix::status(behind);
    if (!toldWhatStands(old))
        return std::nullopt;
    return SaveTarget{std::move(behind), old};
}

bool takePermissions(const posix::File& file, const posix::Status& old) {
    // Only root can give a file away, but the group, which shared folders rely on, can mostly be kept.
    [[maybe_unused]] const bool kept = ::fchown(file.descriptor(), old.st_uid, old.st_gid) == 0 ||
                                       ::fchown(file.descriptor(), ::geteuid(), old.st_gid) == 0;
    return ::fchmod(file.descriptor(), old.st_mode & 0777) == 0;
}

constexpr std::string_view kTemporaryPrefix = ".";
constexpr std::size_t kTemporaryDigits = 16;
constexpr std::string_view kTemporarySuffix = ".tmp";
/// No save takes this long, so a temporary file this much older than a file just saved was left by a save
/// that was killed.
constexpr std::chrono::nanoseconds kLeftoverAge = std::chrono::hours(1);
/// A sweep lists the whole folder, so one process sweeps a folder at most this often.
constexpr std::chrono::steady_clock::duration kSweepInterval = std::chrono::hours(1);

/// Its name does not end in ".xml", so no reader of the folder takes it for a file of its own.
std::string temporaryBeside(const std::string& target) {
    return fmt::format("{}/{}{:0{}x}{}", posix::parentOf(target), kTemporaryPrefix, randomNumber(),
                       kTemporaryDigits, kTemporarySuffix);
}

bool isTemporaryName(std::string_view name) {
    if (name.size() != kTemporaryPrefix.size() + kTemporaryDigits + kTemporarySuffix.size() ||
        !name.starts_with(kTemporaryPrefix) || !name.ends_with(kTemporarySuffix))
        return false;
    return std::ranges::all_of(name.substr(kTemporaryPrefix.size(), kTemporaryDigits),
                               [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
}

std::chrono::nanoseconds timeOf(const timespec& time) {
    return std::chrono::seconds(time.tv_sec) + std::chrono::nanoseconds(time.tv_nsec);
}

/// True when this process has not swept the folder lately; the sweep that follows counts from now.
bool isDueForSweep(const std::string& folder) {
    struct Sweeps {
        std::mutex mutex;
        std::map<std::string, std::chrono::steady_clock::time_point> last;
    };
    static Immortal<Sweeps> sweeps;
    const std::scoped_lock lock(sweeps->mutex);
    const auto now = std::chrono::steady_clock::now();
    const auto [last, isFirst] = sweeps->last.try_emplace(folder, now);
    if (!isFirst && now - last->second < kSweepInterval)
        return false;
    last->second = now;
    return true;
}

/// Ages are told by the drive's own clock: the change time it gave the file just saved, against the last
/// write of each leftover. A save under way elsewhere has written its file lately, and is left alone.
void removeLeftoverTemporaries(const std::string& saved) {
    const std::string folder = posix::parentOf(saved);
    if (!isDueForSweep(folder))
        return;
    const auto reference = posix::status(saved);
    if (!reference)
        return;
    for (const posix::Entry& entry : posix::list(folder).value_or(std::vector<posix::Entry>())) {
        const std::string path = folder + '/' + entry.name;
        const auto status = isTemporaryName(entry.name) ? posix::linkStatus(path) : std::nullopt;
        if (status && S_ISREG(status->st_mode) &&
            timeOf(status->st_mtim) + kLeftoverAge < timeOf(reference->st_ctim))
            posix::unlink(path);
    }
}

/// The status of the file at the path while it is still the one that was written; empty once another has
/// taken its place.
FileStatus statusWhileWritten(const std::string& path, const posix::Status& written) {
    const FileStatus status = fileStatus(fromUtf8(path));
    return status.fileNumber == written.st_ino ? status : FileStatus{};
}

/// Where a link at the name is refused, a link planted meanwhile is replaced by the rename, never written
/// through. `savedAs`, when given, receives the status of the saved file.
SaveResult saveNative(const std::string& path, const ContentWriter& writeContent,
                      AtLink atLink = AtLink::Follow, FileStatus* savedAs = nullptr) {
    const std::optional<SaveTarget> behind = targetOf(path, atLink);
    if (!behind)
        return failureOf(errno);
    const auto& [target, old] = *behind;
    if (old && !S_ISREG(old->st_mode))
        return SaveResult::Failed;
    if (posix::isInReadOnlyFolder(target) ||
        (old && (posix::isReadOnly(*old) || ::access(target.c_str(), W_OK) != 0)))
        return SaveResult::AccessDenied;

    const std::string temporary = temporaryBeside(target);
    posix::File file(temporary, O_WRONLY | O_CREAT | O_EXCL, 0666, target);
    if (!file)
        return failureOf(errno);
    bool saved = false;
    const ScopeExit discardUnlessSaved([&] {
        if (!saved)
            ::unlink(temporary.c_str());
    });

    std::optional<posix::Status> written;
    saved = (!old || takePermissions(file, *old)) && writeContent(file) && (!old || file.sync()) &&
            (!savedAs || (written = file.status())) && file.close() && posix::rename(temporary, target);
    if (!saved)
        return failureOf(errno);
    if (savedAs)
        *savedAs = statusWhileWritten(target, *written);
    removeLeftoverTemporaries(target);
    return SaveResult::Saved;
}

bool cannotLink(int error) { return error == EPERM || error == EOPNOTSUPP || error == ENOSYS; }

SaveResult createInPlace(const std::string& path, const ContentWriter& writeContent) {
    posix::File file(path, O_WRONLY | O_CREAT | O_EXCL, 0666);
    if (!file)
        return failureOf(errno);
    if (writeContent(file) && file.sync() && file.close())
        return SaveResult::Saved;
    const int error = errno;
    ::unlink(path.c_str());
    return failureOf(error);
}

SaveResult createNative(const std::string& path, const ContentWriter& writeContent) {
    if (posix::isInReadOnlyFolder(path))
        return SaveResult::AccessDenied;
    const std::string temporary = fmt::format("{}/.{:016x}.tmp", posix::parentOf(path), randomNumber());
    posix::File file(temporary, O_WRONLY | O_CREAT | O_EXCL, 0666, path);
    if (!file)
        return failureOf(errno);
    // Once linked, the file has two names; the temporary one goes either way.
    const ScopeExit removeTemporary([&] { ::unlink(temporary.c_str()); });
    if (!writeContent(file) || !file.sync() || !file.close())
        return failureOf(errno);
    if (posix::link(temporary, path))
        return SaveResult::Saved;
    return cannotLink(errno) ? createInPlace(path, writeContent) : failureOf(errno);
}

/// Writes the whole of the input, from its start however often it is called.
ContentWriter pourFrom(const posix::File& input) {
    return [&input](const posix::File& output) {
        if (::lseek(input.descriptor(), 0, SEEK_SET) != 0)
            return false;
        std::string buffer(1 << 16, '\0');
        while (const auto count = input.read(buffer.data(), buffer.size())) {
            if (*count == 0)
                return true;
            if (!output.write({buffer.data(), *count}))
                break;
        }
        return false;
    };
}

bool isRegularFile(const posix::File& file) {
    const auto status = file.status();
    return status && S_ISREG(status->st_mode);
}

bool copyNativeFile(const std::string& source, const std::string& target) {
    const posix::File input(source, O_RDONLY);
    return isRegularFile(input) && saveNative(target, pourFrom(input), AtLink::Refuse) == SaveResult::Saved;
}

NewCopy copyNativeFileAsNew(const std::string& source, const std::string& target) {
    const posix::File input(source, O_RDONLY);
    if (!isRegularFile(input))
        return NewCopy::Failed;
    if (createNative(target, pourFrom(input)) == SaveResult::Saved)
        return NewCopy::Made;
    return posix::linkStatus(target) ? NewCopy::NameTaken : NewCopy::Failed;
}

bool copyNativeLink(const std::string& source, const std::string& target) {
    std::error_code error;
    const auto destination = std::filesystem::read_symlink(source, error);
    if (error || posix::isInReadOnlyFolder(target))
        return false;
    return ::symlink(destination.c_str(), target.c_str()) == 0 ||
           std::filesystem::read_symlink(target, error) == destination;
}

bool copyNativeTree(const std::string& source, const std::string& target) {
    const auto status = posix::linkStatus(source);
    if (!status)
        return false;
    if (S_ISLNK(status->st_mode))
        return copyNativeLink(source, target);
    if (!S_ISDIR(status->st_mode))
        return copyNativeFile(source, target);

    const auto entries = posix::list(source);
    posix::makeFolders(target);
    const auto made = posix::linkStatus(target);
    if (!entries || !made || !S_ISDIR(made->st_mode))
        return false;
    bool complete = true;
    for (const posix::Entry& entry : *entries)
        complete = copyNativeTree(source + '/' + entry.name, target + '/' + entry.name) && complete;
    return complete;
}

}  // namespace

SaveResult saveFile(std::wstring_view path, std::string_view bytes) {
    const auto native = toNativePath(path, NameLookup::FolderOnly);
    if (!native)
        return SaveResult::Failed;
    return saveNative(*native, [&](const posix::File& file) { return file.write(bytes); });
}

SaveResult replaceFile(std::wstring_view path, std::string_view bytes, FileStatus* savedAs) {
    const auto native = toNativePath(path);
    if (!native)
        return SaveResult::Failed;
    return saveNative(
        *native, [&](const posix::File& file) { return file.write(bytes); }, AtLink::Follow, savedAs);
}

SaveResult createFile(std::wstring_view path, std::string_view bytes) {
    const auto native = toNativePath(path, NameLookup::FolderOnly);
    if (!native)
        return SaveResult::Failed;
    return createNative(*native, [&](const posix::File& file) { return file.write(bytes); });
}

bool copyFile(std::wstring_view source, std::wstring_view target) {
    const auto from = toNativePath(source);
    const auto to = toNativePath(target, NameLookup::FolderOnly);
    return from && to && copyNativeFile(*from, *to);
}

NewCopy copyFileAsNew(std::wstring_view source, std::wstring_view target) {
    const auto from = toNativePath(source);
    const auto to = toNativePath(target, NameLookup::FolderOnly);
    return from && to ? copyNativeFileAsNew(*from, *to) : NewCopy::Failed;
}

bool copyTree(std::wstring_view source, std::wstring_view target) {
    const auto named = toNativePath(source);
    if (!named || !toNativePath(target))
        return false;
    const std::string from = toUtf8(canonicalPath(source));
    std::string to = toUtf8(canonicalPath(target));
    if (fileStatus(target).kind == FileKind::Folder)
        to += '/' + posix::leafOf(*named);
    const bool intoItself = from == "/" || (to + '/').starts_with(from + '/');
    return !intoItself && copyNativeTree(from, to);
}

}  // namespace VrelOs
