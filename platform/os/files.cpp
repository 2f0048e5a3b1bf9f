#include "platform/os/files.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <map>
#include <mutex>
#include <set>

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

std::int64_t nanosecondsNow() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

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

/// The name as its twins share it: folded, as UTF-8. Most names of a folder are plain ASCII, which folds byte
/// by byte without decoding, as `foldCase` folds it whatever the locale.
std::string foldedName(std::string_view name) {
    if (!isAscii(name))
        return toUtf8(foldCase(fromUtf8(name)));
    std::string folded(name);
    std::ranges::transform(folded, folded.begin(), [](char c) {
        return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
    });
    return folded;
}

/// What one listing of a folder tells of twins.
struct Listing {
    FileStatus folder;               ///< As it was before it was listed.
    bool settled = false;            ///< Whether any later change of the folder must show in its status.
    std::vector<std::string> names;  ///< Sorted.
    std::set<std::string> twinned;   ///< The folded names that two names or more fold to.
    std::uint64_t run = 0;  ///< The last run that listed it or found its folder unchanged; 0 for none.
    std::uint64_t lastUse = 0;

    bool shows(const std::string& leaf) const { return std::ranges::binary_search(names, leaf); }
};

/// A change of a folder moves its change time to the clock's current tick, which is at most this long on
/// file systems with times finer than a second; others are taken to count in steps of up to 2 s.
bool hasSettled(const FileStatus& folder, std::int64_t listedAt) {
    using std::chrono::nanoseconds;
    constexpr std::int64_t kFineTick = nanoseconds(std::chrono::milliseconds(50)).count();
    constexpr std::int64_t kCoarseTick = nanoseconds(std::chrono::seconds(2)).count();
    constexpr std::int64_t kSecond = nanoseconds(std::chrono::seconds(1)).count();
    const bool fine = folder.changeTime % kSecond != 0;
    return folder.kind == FileKind::Folder && folder.changeTime < listedAt - (fine ? kFineTick : kCoarseTick);
}

std::optional<Listing> listForTwins(const std::string& folder) {
    const std::int64_t listedAt = nanosecondsNow();
    Listing listing{nativeStatus(folder)};
    std::optional<std::vector<posix::Entry>> entries = posix::list(folder);
    if (!entries)
        return std::nullopt;
    listing.settled = hasSettled(listing.folder, listedAt);
    std::map<std::string, int> byFoldedName;
    for (posix::Entry& entry : *entries) {
        std::string folded = foldedName(entry.name);
        if (++byFoldedName[folded] == 2)
            listing.twinned.insert(std::move(folded));
        listing.names.push_back(std::move(entry.name));
    }
    std::ranges::sort(listing.names);
    return listing;
}

/// The listings that twin checks made. One that settled is kept for as long as its folder's status stays as
/// it was; any other only while a run keeps listings.
struct KeptListings {
    static constexpr std::size_t kMostSettled = 16;

    std::mutex mutex;
    int keepers = 0;
    std::uint64_t runs = 0;  ///< Counts the runs begun, so that the current one is `runs` while it lasts.
    std::uint64_t uses = 0;
    std::map<std::string, Listing> byFolder;
    std::size_t settled = 0;  ///< Of those kept.

    void keep(const std::string& folder, Listing listing) {
        if (!listing.settled && keepers == 0)
            return;
        forget(byFolder.find(folder));
        if (listing.settled) {
            while (settled >= kMostSettled)
                forget(std::ranges::min_element(byFolder, {}, [](const auto& kept) {
                    return kept.second.settled ? kept.second.lastUse : UINT64_MAX;
                }));
            ++settled;
        }
        listing.run = keepers > 0 ? runs : 0;
        listing.lastUse = ++uses;
        byFolder.emplace(folder, std::move(listing));
    }

    void forget(std::map<std::string, Listing>::iterator kept) {
        if (kept == byFolder.end())
            return;
        settled -= kept->second.settled ? 1 : 0;
        byFolder.erase(kept);
    }

    /// Keeps only what outlives a run.
    void endRun() {
        std::erase_if(byFolder, [](const auto& kept) { return !kept.second.settled; });
    }
};

KeptListings& keptListings() {
    static Immortal<KeptListings> listings;
    return *listings;
}

/// What a kept listing of the folder answers for the leaf: where it shows the leaf as spelled, so that a file
/// made since has its folder listed anew, and only while the folder's status is as it was. A run looks at
/// that status once.
std::optional<bool> keptAnswer(KeptListings& kept, const std::string& folder, const std::string& leaf) {
    std::unique_lock lock(kept.mutex);
    auto listed = kept.byFolder.find(folder);
    if (listed == kept.byFolder.end() || !listed->second.shows(leaf))
        return std::nullopt;
    if (kept.keepers == 0 || listed->second.run != kept.runs) {
        const FileStatus was = listed->second.folder;
        lock.unlock();
        const bool unchanged = nativeStatus(folder) == was;
        lock.lock();
        listed = kept.byFolder.find(folder);
        if (!unchanged || listed == kept.byFolder.end() || listed->second.folder != was)
            return std::nullopt;
        if (kept.keepers > 0)
            listed->second.run = kept.runs;
    }
    listed->second.lastUse = ++kept.uses;
    return listed->second.twinned.contains(foldedName(leaf));
}

/// Whether the folder holds twins of the leaf; nothing, with `errno` set, when it cannot be listed.
std::optional<bool> holdsTwins(const std::string& folder, const std::string& leaf) {
    KeptListings& kept = keptListings();
    if (const std::optional<bool> answer = keptAnswer(kept, folder, leaf))
        return answer;
    std::optional<Listing> listing = listForTwins(folder);
    if (!listing)
        return std::nullopt;
    const bool twins = listing->twinned.contains(foldedName(leaf));
    const std::lock_guard lock(kept.mutex);
    kept.keep(folder, std::move(*listing));
    return twins;
}

}  // namespace

FolderListingsKept::FolderListingsKept() {
    KeptListings& kept = keptListings();
    const std::lock_guard lock(kept.mutex);
    if (kept.keepers++ == 0)
        ++kept.runs;
}

FolderListingsKept::~FolderListingsKept() {
    KeptListings& kept = keptListings();
    const std::lock_guard lock(kept.mutex);
    if (--kept.keepers == 0)
        kept.endRun();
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
    std::string bytes(static_cast<std::size_t>(status->st_size), '\0');
    if (!fill(*file, bytes.data(), bytes.size()))
        return std::nullopt;
    if (readFrom)
        *readFrom = statusOf(*status);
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
