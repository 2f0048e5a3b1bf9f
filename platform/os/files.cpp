#include "platform/os/files.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <map>
#include <mutex>

#include "platform/os/immortal.h"
#include "platform/os/native_path.h"
#include "platform/os/posix.h"
#include "platform/os/text.h"

namespace VrelOs {
namespace {

FileStatus statusOf(const posix::Status& status) {
    const FileKind kind = S_ISREG(status.st_mode)   ? FileKind::File
                          : S_ISDIR(status.st_mode) ? FileKind::Folder
                                                    : FileKind::Other;
    return {kind, posix::isReadOnly(status), static_cast<std::uint64_t>(status.st_size), status.st_ino,
            status.st_ctim.tv_sec * 1'000'000'000 + status.st_ctim.tv_nsec};
}

FileStatus nativeStatus(const std::string& path) {
    const auto status = posix::status(path);
    if (!status)
        return {errno == ENOENT || errno == ENOTDIR ? FileKind::Missing : FileKind::Unknown};
    return statusOf(*status);
}

FolderEntry describe(const std::string& folder, const posix::Entry& entry) {
    if (entry.type == DT_REG || entry.type == DT_DIR)
        return {fromUtf8(entry.name), entry.type == DT_REG ? FileKind::File : FileKind::Folder, false};
    const std::string path = folder + '/' + entry.name;
    const auto link = posix::linkStatus(path);
    return {fromUtf8(entry.name), nativeStatus(path).kind, link && S_ISLNK(link->st_mode)};
}

bool removeNative(const std::string& path) {
    const auto status = posix::linkStatus(path);
    if (!status)
        return errno == ENOENT;
    if (posix::isInReadOnlyFolder(path))
        return false;
    if (!S_ISDIR(status->st_mode))
        return posix::unlink(path) || errno == ENOENT;

    for (const posix::Entry& entry : posix::list(path).value_or(std::vector<posix::Entry>())) {
        if (!removeNative(path + '/' + entry.name))
            return false;
    }
    return ::rmdir(path.c_str()) == 0 || errno == ENOENT;
}

/// Whether a call on the path as it is spelled failed only because no name of that spelling exists, so that
/// the names are to be looked up without case.
bool isSpelledOtherwise() { return errno == ENOENT || errno == ENOTDIR; }

}  // namespace

FileStatus fileStatus(std::wstring_view path) {
    // The path as spelled answers most calls at the cost of one; the lookup is needed only for the rest.
    if (const auto spelled = toNativePath(path, NameLookup::AsSpelled)) {
        if (const FileStatus status = nativeStatus(*spelled); status.exists())
            return status;
    }
    const auto native = toNativePath(path);
    return native ? nativeStatus(*native) : FileStatus{};
}

namespace {

bool isAscii(std::string_view name) {
    return std::ranges::all_of(name, [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

/// Most names of a folder are plain ASCII, which is told apart byte by byte without decoding.
bool equalsNameNoCase(std::string_view name, std::string_view leaf, const std::wstring& wideLeaf) {
    if (isAscii(name) && isAscii(leaf)) {
        return name.size() == leaf.size() && std::ranges::equal(name, leaf, [](char a, char b) {
                   return std::tolower(static_cast<unsigned char>(a)) ==
                          std::tolower(static_cast<unsigned char>(b));
               });
    }
    return equalsNoCase(fromUtf8(name), wideLeaf);
}

struct KeptListings {
    std::mutex mutex;
    int keepers = 0;
    std::map<std::string, std::vector<posix::Entry>> byFolder;
};

KeptListings& keptListings() {
    static Immortal<KeptListings> listings;
    return *listings;
}

/// Whether the folder holds twins of the leaf; nothing, with `errno` set, when it cannot be listed.
std::optional<bool> holdsTwins(const std::string& folder, const std::string& leaf) {
    const std::wstring wideLeaf = fromUtf8(leaf);
    const auto twinsIn = [&](const std::vector<posix::Entry>& entries) {
        return std::ranges::count_if(entries, [&](const posix::Entry& entry) {
                   return equalsNameNoCase(entry.name, leaf, wideLeaf);
               }) > 1;
    };
    KeptListings& kept = keptListings();
    {
        const std::lock_guard lock(kept.mutex);
        const auto listed = kept.byFolder.find(folder);
        if (listed != kept.byFolder.end() &&
            std::ranges::find(listed->second, leaf, &posix::Entry::name) != listed->second.end())
            return twinsIn(listed->second);
    }
    std::optional<std::vector<posix::Entry>> entries = posix::list(folder);
    if (!entries)
        return std::nullopt;
    const bool twins = twinsIn(*entries);
    const std::lock_guard lock(kept.mutex);
    if (kept.keepers > 0)
        kept.byFolder.insert_or_assign(folder, std::move(*entries));
    return twins;
}

}  // namespace

FolderListingsKept::FolderListingsKept() {
    const std::lock_guard lock(keptListings().mutex);
    ++keptListings().keepers;
}

FolderListingsKept::~FolderListingsKept() {
    KeptListings& kept = keptListings();
    const std::lock_guard lock(kept.mutex);
    if (--kept.keepers == 0)
        kept.byFolder.clear();
}

bool hasTwinInOtherCase(std::wstring_view path) {
    // The twins of a name are its twins in any spelling, so only the folder is looked up. Listing the folder
    // as spelled finds it at no extra cost where it is spelled so; the lookup is needed only for the rest.
    const auto spelled = toNativePath(path, NameLookup::AsSpelled);
    if (!spelled)
        return false;
    const std::string leaf = posix::leafOf(*spelled);
    std::optional<bool> twins = holdsTwins(spelled->substr(0, spelled->size() - leaf.size()), leaf);
    if (!twins && isSpelledOtherwise()) {
        const std::string native = *toNativePath(path, NameLookup::FolderOnly);
        twins = holdsTwins(native.substr(0, native.size() - leaf.size()), leaf);
    }
    return twins.value_or(false);
}

bool isReadable(std::wstring_view path) {
    const auto native = toNativePath(path);
    return native && ::access(native->c_str(), R_OK) == 0;
}

bool canLockExclusively(std::wstring_view path) {
    const auto native = toNativePath(path);
    if (!native)
        return false;
    const posix::File file(*native, O_RDONLY);
    const auto status = file.status();
    return status && S_ISREG(status->st_mode) && ::flock(file.descriptor(), LOCK_EX | LOCK_NB) == 0;
}

std::optional<std::vector<FolderEntry>> listFolder(std::wstring_view folder) {
    const auto native = toNativePath(folder);
    auto found = native ? posix::list(*native) : std::nullopt;
    if (!found)
        return std::nullopt;

    std::ranges::sort(*found, {}, &posix::Entry::name);
    std::vector<FolderEntry> entries;
    entries.reserve(found->size());
    for (const posix::Entry& entry : *found) {
        if (entry.name.find('\\') == std::string::npos)
            entries.push_back(describe(*native, entry));
    }
    return entries;
}

FolderCreation createFolders(std::wstring_view folder) {
    const auto native = toNativePath(folder);
    if (!native)
        return FolderCreation::Failed;
    switch (posix::makeFolders(*native)) {
        case 0: return FolderCreation::Created;
        case EEXIST:
            return nativeStatus(*native).kind == FileKind::File ? FolderCreation::FileExists
                                                                : FolderCreation::FolderExists;
        default: return FolderCreation::Failed;
    }
}

namespace {

/// The status of the regular file at the path, which is opened for reading; nothing when there is none.
std::optional<posix::Status> openRegularFile(std::wstring_view path, std::optional<posix::File>& file) {
    const auto spelled = toNativePath(path, NameLookup::AsSpelled);
    if (!spelled)
        return std::nullopt;
    file.emplace(*spelled, O_RDONLY);
    if (!*file && isSpelledOtherwise())
        file.emplace(*toNativePath(path), O_RDONLY);
    auto status = file->status();
    if (!status || !S_ISREG(status->st_mode))
        return std::nullopt;
    return status;
}

/// False when the file ends or fails before the buffer is full.
bool fill(const posix::File& file, char* buffer, std::size_t size) {
    for (std::size_t filled = 0; filled < size;) {
        const auto count = file.read(buffer + filled, size - filled);
        if (count.value_or(0) == 0)
            return false;
        filled += *count;
    }
    return true;
}

}  // namespace

std::optional<std::string> readFile(std::wstring_view path, FileStatus* readFrom) {
    std::optional<posix::File> file;
    const std::optional<posix::Status> status = openRegularFile(path, file);
    if (!status)
        return std::nullopt;
    if (readFrom)
        *readFrom = statusOf(*status);
    std::string bytes(static_cast<std::size_t>(status->st_size), '\0');
    if (!fill(*file, bytes.data(), bytes.size()))
        return std::nullopt;
    return bytes;
}

bool readFileInPieces(std::wstring_view path, std::size_t pieceSize,
                      const std::function<bool(std::string_view piece, bool last)>& take) {
    std::optional<posix::File> file;
    const std::optional<posix::Status> status = openRegularFile(path, file);
    if (!status)
        return false;
    std::size_t left = static_cast<std::size_t>(status->st_size);
    std::string piece(std::min(left, std::max<std::size_t>(pieceSize, 1)), '\0');
    do {
        const std::size_t length = std::min(left, piece.size());
        left -= length;
        if (!fill(*file, piece.data(), length) || !take(std::string_view(piece).substr(0, length), left == 0))
            return false;
    } while (left > 0);
    return true;
}

bool touchFile(std::wstring_view path) {
    const auto native = toNativePath(path);
    if (!native)
        return false;
    const auto status = posix::status(*native);
    const bool readOnly = status ? posix::isReadOnly(*status) : posix::isInReadOnlyFolder(*native);
    return !readOnly && posix::File(*native, O_RDWR | O_CREAT);
}

bool removeEmptyFolder(std::wstring_view path) {
    const auto native = toNativePath(path);
    return native && ::rmdir(native->c_str()) == 0;
}

bool removeTree(std::wstring_view path) {
    const auto native = toNativePath(path);
    return native && removeNative(*native);
}

}  // namespace VrelOs
