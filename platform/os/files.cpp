#include "platform/os/files.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <iterator>
#include <map>
#include <memory>
#include <mutex>

#include "platform/os/faults.h"
#include "platform/os/immortal.h"
#include "platform/os/native_path.h"
#include "platform/os/path_text.h"
#include "platform/os/posix.h"
#include "platform/os/text.h"

namespace VrelOs {
namespace {

bool isAscii(std::string_view name) {
    return std::ranges::all_of(name, [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

char lowerAscii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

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

/// Of a name listed in the folder with its DT_ type.
FolderEntry describe(const std::string& folder, std::string_view name, unsigned char type) {
    if (type == DT_REG || type == DT_DIR)
        return {fromUtf8(name), type == DT_REG ? FileKind::File : FileKind::Folder, false};
    const std::string path = folder + '/' + std::string(name);
    const auto link = posix::linkStatus(path);
    return {fromUtf8(name), nativeStatus(path).kind, link && S_ISLNK(link->st_mode)};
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

/// Of the path with each of its names looked up without case.
FileStatus statusLookedUp(std::wstring_view path) {
    const auto native = toNativePath(path);
    return native ? nativeStatus(*native) : FileStatus{};
}

}  // namespace

std::int64_t nanosecondsNow() {
    if (const std::optional<std::int64_t> held = heldClock())
        return *held;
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
    return statusLookedUp(path);
}

namespace {

/// Whether a listed name ends as given without case, as `VrelFileFinder` matches a pattern's ending. A plain
/// ASCII ending is compared byte by byte; any other is compared as the finder compares it.
bool endsAsNoCase(std::string_view name, std::wstring_view ending) {
    const auto asciiLower = [](wchar_t c) { return lowerAscii(static_cast<char>(c)); };
    if (name.size() >= ending.size() &&
        std::ranges::all_of(ending, [](wchar_t c) { return c >= 0 && c < 0x80; })) {
        const std::string_view tail = name.substr(name.size() - ending.size());
        if (isAscii(tail))
            return std::ranges::equal(tail, ending, {}, lowerAscii, asciiLower);
    }
    const std::wstring wide = fromUtf8(name);
    return wide.size() >= ending.size() &&
           equalsNoCase(std::wstring_view(wide).substr(wide.size() - ending.size()), ending);
}

}  // namespace

std::optional<FilesInFolder> FilesInFolder::list(std::wstring folder, std::wstring_view ending) {
    const auto native = toNativePath(folder);
    if (!native)
        return std::nullopt;
    // Listed through the descriptor that its statuses are taken by, so that they are of the folder listed.
    auto open = std::make_unique<posix::OpenFolder>(*native);
    auto names = posix::listNames(*open, *native);
    if (!names)
        return std::nullopt;
    FilesInFolder files(std::move(folder), *native, std::move(*names), std::move(open));
    files.m_names->forEach([&files, ending](std::string_view name, unsigned char type) {
        if (type == DT_DIR || name.find('\\') != std::string_view::npos || !endsAsNoCase(name, ending))
            return;
        if (type == DT_REG) {
            files.m_files.push_back(name);
            return;
        }
        // A link, or a name of a kind that the system does not tell: its status tells, and is kept.
        if (const auto status = files.m_open->status(name, files.m_native);
            status && S_ISREG(status->st_mode)) {
            files.m_files.push_back(name);
            files.m_lookedAt.emplace_back(name, statusOf(*status));
        }
    });
    std::ranges::sort(files.m_files);
    std::ranges::sort(files.m_lookedAt, {}, &LookedAt::first);
    return files;
}

FilesInFolder::FilesInFolder(std::wstring folder, const std::string& native, posix::Names names,
                             std::unique_ptr<posix::OpenFolder> open)
    : m_folder(std::move(folder)),
      m_native(native == "/" ? native : native + '/'),
      m_names(std::make_unique<posix::Names>(std::move(names))),
      m_open(std::move(open)) {}

FilesInFolder::FilesInFolder(FilesInFolder&&) noexcept = default;
FilesInFolder& FilesInFolder::operator=(FilesInFolder&&) noexcept = default;
FilesInFolder::~FilesInFolder() = default;

std::wstring FilesInFolder::name(std::size_t file) const { return fromUtf8(m_files[file]); }

FileStatus FilesInFolder::status(std::size_t file) const {
    if (!m_lookedAt.empty()) {
        const auto looked = std::ranges::lower_bound(m_lookedAt, m_files[file], {}, &LookedAt::first);
        if (looked != m_lookedAt.end() && looked->first == m_files[file])
            return looked->second;
    }
    // The name as listed answers most calls; the rest are answered as `fileStatus` answers them.
    if (const auto status = m_open->status(m_files[file], m_native)) {
        if (const FileStatus found = statusOf(*status); found.exists())
            return found;
    }
    return statusLookedUp(joinPath(m_folder, name(file)));
}

namespace {

/// The name as its twins share it: folded, as UTF-8. Most names of a folder are plain ASCII, which folds byte
/// by byte without decoding, as `foldCase` folds it whatever the locale.
std::string foldedName(std::string_view name) {
    if (!isAscii(name))
        return toUtf8(foldCase(fromUtf8(name)));
    std::string folded(name);
    std::ranges::transform(folded, folded.begin(), lowerAscii);
    return folded;
}

/// Whether the name folds to the folded one. Each character folds on its own, and a plain ASCII one to one
/// byte, so a difference within the name's ASCII beginning settles it: most names of a large folder are told
/// apart in their first bytes, and only one with another character is folded whole.
bool foldsTo(std::string_view name, std::string_view folded) {
    for (std::size_t at = 0; at < name.size(); ++at) {
        if (static_cast<unsigned char>(name[at]) >= 0x80)
            return foldedName(name) == folded;
        if (at == folded.size() || lowerAscii(name[at]) != folded[at])
            return false;
    }
    return name.size() == folded.size();
}

/// The names of one folder, found by the name that they fold to. The first look walks them; a listing looked
/// at again, as a run's are, gets an index of them.
class Listing {
public:
    /// The folder's one listing is mostly looked at only once, so no name gets a string of its own before it
    /// is found.
    explicit Listing(posix::Names names) : m_names(std::move(names)) {}

    /// Those that fold to it, in name order.
    std::vector<std::string> spellingsOf(const std::string& folded) const {
        std::vector<std::string> names;
        if (m_looks.fetch_add(1) == 0) {
            m_names.forEach([&](std::string_view name, unsigned char /*type*/) {
                if (foldsTo(name, folded))
                    names.emplace_back(name);
            });
            std::ranges::sort(names);
            return names;
        }
        const std::vector<Spelling>& index = indexed();
        for (auto spelling = std::ranges::lower_bound(index, folded, {}, &Spelling::first);
             spelling != index.end() && spelling->first == folded; ++spelling)
            names.emplace_back(spelling->second);
        return names;
    }

private:
    /// A name as it folds, and as it is listed.
    using Spelling = std::pair<std::string, std::string_view>;

    const std::vector<Spelling>& indexed() const {
        std::call_once(m_indexing, [this] {
            m_names.forEach([this](std::string_view name, unsigned char /*type*/) {
                m_index.emplace_back(foldedName(name), name);
            });
            std::ranges::sort(m_index);
        });
        return m_index;
    }

    posix::Names m_names;
    mutable std::atomic<int> m_looks = 0;
    mutable std::once_flag m_indexing;
    mutable std::vector<Spelling> m_index;
};

/// The listings that twin checks made while a `FolderListingsKept` lives.
struct KeptListings {
    std::mutex mutex;
    int keepers = 0;
    std::map<std::string, std::shared_ptr<const Listing>, std::less<>> byFolder;
};

KeptListings& keptListings() {
    static Immortal<KeptListings> listings;
    return *listings;
}

/// A listing of the folder that shows the name in some spelling where one is kept, else a new one; null, with
/// `errno` set, when the folder cannot be listed.
std::shared_ptr<const Listing> listingFor(const std::string& folder, const std::string& folded) {
    KeptListings& kept = keptListings();
    std::shared_ptr<const Listing> listing;
    {
        const std::lock_guard lock(kept.mutex);
        if (const auto listed = kept.byFolder.find(folder); listed != kept.byFolder.end())
            listing = listed->second;
    }
    if (listing && !listing->spellingsOf(folded).empty())
        return listing;
    std::optional<posix::Names> names = posix::listNames(folder.empty() ? "/" : folder);
    if (!names)
        return nullptr;
    listing = std::make_shared<const Listing>(std::move(*names));
    const std::lock_guard lock(kept.mutex);
    if (kept.keepers > 0)
        kept.byFolder.insert_or_assign(folder, listing);
    return listing;
}

std::string pathIn(const std::string& folder, const std::string& name) {
    std::string path;
    path.reserve(folder.size() + 1 + name.size());
    return path.append(folder).append(1, '/').append(name);
}

/// The paths in the folder that spell the name in any way. A folder that cannot be listed, though it is one,
/// is taken to hold the name as spelled, where that exists, and no other spelling.
std::vector<std::string> pathsSpelling(const std::string& folder, const std::string& name) {
    const std::string folded = foldedName(name);
    const std::shared_ptr<const Listing> listing = listingFor(folder, folded);
    std::vector<std::string> paths;
    if (!listing) {
        if (isSpelledOtherwise())
            return paths;
        if (std::string spelled = pathIn(folder, name); posix::linkStatus(spelled))
            paths.push_back(std::move(spelled));
        return paths;
    }
    for (const std::string& spelling : listing->spellingsOf(folded))
        paths.push_back(pathIn(folder, spelling));
    return paths;
}

/// The paths that spell a path's names so far in any way, and the one that the host takes them for.
struct Spellings {
    std::vector<std::string> paths;
    std::string taken;
};

/// Where the host takes the name in a folder for: its own spelling where that exists, else the first in name
/// order, as `toNativePath` looks it up.
std::string hostsChoice(const std::string& folder, const std::string& name,
                        const std::vector<std::string>& named) {
    std::string spelled = pathIn(folder, name);
    return named.empty() || std::ranges::find(named, spelled) != named.end() ? spelled : named.front();
}

/// The spellings of the next name in each folder.
Spellings spellingsBelow(const Spellings& folders, const std::string& name) {
    Spellings below;
    for (const std::string& folder : folders.paths) {
        std::vector<std::string> named = pathsSpelling(folder, name);
        if (folder == folders.taken)
            below.taken = hostsChoice(folder, name, named);
        std::ranges::move(named, std::back_inserter(below.paths));
    }
    if (below.taken.empty())
        below.taken = pathIn(folders.taken, name);
    return below;
}

}  // namespace

FolderListingsKept::FolderListingsKept() {
    KeptListings& kept = keptListings();
    const std::lock_guard lock(kept.mutex);
    ++kept.keepers;
}

FolderListingsKept::~FolderListingsKept() {
    KeptListings& kept = keptListings();
    const std::lock_guard lock(kept.mutex);
    if (--kept.keepers == 0)
        kept.byFolder.clear();
}

CaseTwin caseTwinOf(std::wstring_view path) {
    const std::optional<NamesBelowRoot> rooted = namesBelowRoot(path);
    if (!rooted || rooted->names.empty())
        return CaseTwin::None;
    Spellings spellings{{rooted->root}, rooted->root};
    for (const std::string& name : rooted->names)
        spellings = spellingsBelow(spellings, name);
    std::erase(spellings.paths, spellings.taken);
    if (spellings.paths.empty())
        return CaseTwin::None;
    const std::string folder = posix::parentOf(spellings.taken);
    return std::ranges::any_of(spellings.paths,
                               [&](const std::string& twin) { return posix::parentOf(twin) == folder; })
               ? CaseTwin::OfName
               : CaseTwin::AmongFolders;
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
    const auto names = native ? posix::listNames(*native) : std::nullopt;
    if (!names)
        return std::nullopt;

    // Sorted as views into the listing's blocks, so that each name is copied only into its entry.
    struct Listed {
        std::string_view name;
        unsigned char type;
    };
    std::vector<Listed> listed;
    names->forEach([&listed](std::string_view name, unsigned char type) {
        if (name.find('\\') == std::string_view::npos)
            listed.push_back({name, type});
    });
    std::ranges::sort(listed, {}, &Listed::name);
    std::vector<FolderEntry> entries;
    entries.reserve(listed.size());
    for (const auto& [name, type] : listed)
        entries.push_back(describe(*native, name, type));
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
