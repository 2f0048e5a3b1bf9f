#include <fcntl.h>
#include <fmt/core.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <functional>

#include "platform/os/files.h"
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

/// A save goes through a link, to the file behind it.
std::string behindLink(const std::string& path) {
    const auto link = posix::linkStatus(path);
    return link && S_ISLNK(link->st_mode) ? toUtf8(canonicalPath(fromUtf8(path))) : path;
}

bool takePermissions(const posix::File& file, const posix::Status& old) {
    // Only root can give a file away, but the group, which shared folders rely on, can mostly be kept.
    [[maybe_unused]] const bool kept = ::fchown(file.descriptor(), old.st_uid, old.st_gid) == 0 ||
                                       ::fchown(file.descriptor(), ::geteuid(), old.st_gid) == 0;
    return ::fchmod(file.descriptor(), old.st_mode & 0777) == 0;
}

SaveResult saveNative(const std::string& path, const ContentWriter& writeContent) {
    const std::string target = behindLink(path);
    const auto old = posix::status(target);
    if (old && !S_ISREG(old->st_mode))
        return SaveResult::Failed;
    if (posix::isInReadOnlyFolder(target) ||
        (old && (posix::isReadOnly(*old) || ::access(target.c_str(), W_OK) != 0)))
        return SaveResult::AccessDenied;

    const std::string temporary = fmt::format("{}/.{:016x}.tmp", posix::parentOf(target), randomNumber());
    posix::File file(temporary, O_WRONLY | O_CREAT | O_EXCL, 0666, target);
    if (!file)
        return failureOf(errno);
    bool saved = false;
    const ScopeExit discardUnlessSaved([&] {
        if (!saved)
            ::unlink(temporary.c_str());
    });

    saved = (!old || takePermissions(file, *old)) && writeContent(file) && (!old || file.sync()) &&
            file.close() && posix::rename(temporary, target);
    return saved ? SaveResult::Saved : failureOf(errno);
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

bool copyNativeFile(const std::string& source, const std::string& target) {
    const posix::File input(source, O_RDONLY);
    const auto status = input.status();
    const auto pour = [&](const posix::File& output) {
        std::string buffer(1 << 16, '\0');
        while (const auto count = input.read(buffer.data(), buffer.size())) {
            if (*count == 0)
                return true;
            if (!output.write({buffer.data(), *count}))
                break;
        }
        return false;
    };
    return status && S_ISREG(status->st_mode) && saveNative(target, pour) == SaveResult::Saved;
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
