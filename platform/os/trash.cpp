#include <fcntl.h>
#include <fmt/chrono.h>
#include <unistd.h>

#include <ctime>

#include "platform/os/files.h"
#include "platform/os/native_path.h"
#include "platform/os/path_text.h"
#include "platform/os/posix.h"
#include "platform/os/text.h"
#include "platform/os/uuid.h"

namespace VrelOs {
namespace {

bool liesOn(const std::string& path, dev_t device) {
    const auto status = posix::status(path);
    return status && status->st_dev == device;
}

/// A trash that others could have prepared, to read what goes into it, is not used.
bool prepareTrash(const std::string& trash) {
    posix::makeFolders(trash, 0700);
    const auto status = posix::status(trash);
    if (!status || status->st_uid != ::geteuid())
        return false;
    posix::makeFolders(trash + "/files", 0700);
    posix::makeFolders(trash + "/info", 0700);
    return true;
}

/// The home trash when the folder lies on its volume, else the user's trash at the top of the folder's
/// volume.
std::optional<std::string> trashFor(const std::string& folder, dev_t device) {
    const auto home = toNativePath(joinPath(userDataFolder(), L"Trash"));
    std::string existing = home.value_or("/");
    while (existing != "/" && !posix::status(existing))
        existing = posix::parentOf(existing);
    if (liesOn(existing, device))
        return home && prepareTrash(*home) ? home : std::nullopt;

    std::string top = toUtf8(canonicalPath(fromUtf8(folder)));
    while (top != "/" && liesOn(posix::parentOf(top), device))
        top = posix::parentOf(top);
    const std::string trash = fmt::format("{}/.Trash-{}", top, ::geteuid());
    return prepareTrash(trash) ? std::optional(trash) : std::nullopt;
}

bool writeTrashInfo(const std::string& path, const std::string& item) {
    posix::File file(path, O_WRONLY | O_CREAT | O_EXCL, 0600);
    return file &&
           file.write(fmt::format("[Trash Info]\nPath={}\nDeletionDate={:%Y-%m-%dT%H:%M:%S}\n",
                                  percentEncode(item, "/-_.~"), fmt::localtime(std::time(nullptr)))) &&
           file.close();
}

}  // namespace

bool moveToTrash(std::wstring_view path) {
    const auto item = toNativePath(path);
    const auto status = item ? posix::linkStatus(*item) : std::nullopt;
    if (!status || posix::isInReadOnlyFolder(*item))
        return false;
    const auto trash = trashFor(posix::parentOf(*item), status->st_dev);
    if (!trash)
        return false;

    // Desktop tools show the name in the info file, so this one only has to be unique and short.
    const std::string name = fmt::format("{:016x}", randomNumber());
    const std::string info = *trash + "/info/" + name + ".trashinfo";
    const std::string trashed = *trash + "/files/" + name;
    if (!posix::isInReadOnlyFolder(trashed) && writeTrashInfo(info, *item) && posix::rename(*item, trashed))
        return true;
    ::unlink(info.c_str());
    return false;
}

}  // namespace VrelOs
