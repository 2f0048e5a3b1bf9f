/*
 * Turns a path of any accepted style into the name the kernel knows. The root picks a local folder
 * from the mount table, the rest is normalized as text, and its names are then looked up below
 * that folder. The spelling given is tried first; a folder is scanned for a name that equals it
 * without case only where that spelling is missing. The table is shared by all threads under its
 * own mutex, and a root other than "/" must be mounted before paths on it resolve.
 */
#include "platform/os/native_path.h"

#include <cstdlib>
#include <filesystem>
#include <map>
#include <mutex>

#include "platform/os/immortal.h"
#include "platform/os/path_text.h"
#include "platform/os/posix.h"
#include "platform/os/text.h"

namespace VrelOs {
namespace {

// An empty `localFolder` stands for "/", since a '/' is put before each name that is appended to
// it.
struct Mount {
    std::string localFolder;
    bool remote = false;
};

struct MountTable {
    std::mutex mutex;
    std::map<std::wstring, Mount, LessNoCase> byRoot;
};

MountTable& mounts() {
    static Immortal<MountTable> table;
    return *table;
}

// Answers a copy, so that callers go to the disk without holding the lock. "C:" and "C:\" find the
// same entry, as `normalizePath` gives both the separator at the end.
std::optional<Mount> mountOf(std::wstring_view path) {
    const std::wstring_view root = rootOf(path);
    if (root == L"/")
        return Mount{};
    const std::scoped_lock lock(mounts().mutex);
    const auto found = mounts().byRoot.find(normalizePath(root));
    return found == mounts().byRoot.end() ? std::nullopt : std::optional(found->second);
}

std::string spellingIn(const std::string& folder, std::wstring_view name) {
    std::string exact = toUtf8(name);
    if (posix::linkStatus(folder + '/' + exact))
        return exact;

    // Of several matches the smallest in byte order wins, so that the answer does not depend on
    // the order of the listing: for "readme", "README" goes before "Readme". A folder that cannot
    // be listed has no matches, which leaves the name as spelled.
    std::string best;
    for (const posix::Entry& entry : posix::list(folder + '/').value_or(std::vector<posix::Entry>())) {
        if (equalsNoCase(fromUtf8(entry.name), name) && (best.empty() || entry.name < best))
            best = entry.name;
    }
    return best.empty() ? exact : best;
}

std::string spelledIn(std::string folder, const std::vector<std::wstring_view>& names) {
    for (const std::wstring_view name : names)
        folder.append("/").append(toUtf8(name));
    return folder;
}

// Goes from the top down, because each name is searched for in the folder as it was really found.
std::string lookUpEachName(std::string folder, const std::vector<std::wstring_view>& names) {
    for (const std::wstring_view name : names)
        folder += '/' + spellingIn(folder, name);
    return folder;
}

// One status call settles a path that exists as spelled; only otherwise is each name paid for.
std::string lookUp(const std::string& folder, const std::vector<std::wstring_view>& names) {
    std::string exact = spelledIn(folder, names);
    return posix::linkStatus(exact) ? exact : lookUpEachName(folder, names);
}

/// Whether the path starts at "/" and is normal already: no other separator, no empty name, no "." or "..",
/// and no separator at its end. Spelled so, it is its own native path.
bool isNormalFromRoot(std::wstring_view path) {
    if (path.size() < 2 || path.front() != L'/' || path.back() == L'/')
        return false;
    std::size_t nameStart = 1;
    // Runs one step past the end, so that the last name is checked as well: in "/a/.." it is i = 5
    // that closes "..".
    for (std::size_t i = 1; i <= path.size(); ++i) {
        if (i < path.size() && path[i] != L'/') {
            if (path[i] == L'\\' || path[i] == L'\0')
                return false;
            continue;
        }
        // An empty name also turns away "//server/share", which has to go through the mount table.
        const std::wstring_view name = path.substr(nameStart, i - nameStart);
        if (name.empty() || name == L"." || name == L"..")
            return false;
        nameStart = i + 1;
    }
    return true;
}

// A relative value counts as unset.
std::wstring absolutePathIn(const char* variable) {
    const char* const value = std::getenv(variable);
    return value && value[0] == '/' ? fromUtf8(value) : L"";
}

std::wstring userFolder(const char* variable, std::wstring_view belowHome) {
    if (std::wstring folder = absolutePathIn(variable); !folder.empty())
        return folder;
    const std::wstring home = absolutePathIn("HOME");
    return home.empty() ? home : joinPath(home, belowHome);
}

}  // namespace

void mount(std::wstring_view root, std::wstring_view localFolder, bool remote) {
    // Resolved before the lock is taken: `toNativePath` may lock the same mutex through `mountOf`,
    // and the mutex is not recursive.
    const auto native = toNativePath(localFolder);
    if (!native || !isAbsolutePath(root))
        return;
    const std::scoped_lock lock(mounts().mutex);
    mounts().byRoot[normalizePath(rootOf(root))] = {*native, remote};
}

void unmount(std::wstring_view root) {
    const std::scoped_lock lock(mounts().mutex);
    mounts().byRoot.erase(normalizePath(rootOf(root)));
}

bool isOnRemoteDrive(std::wstring_view path) {
    const auto drive = mountOf(path);
    return drive && drive->remote;
}

std::optional<std::string> toNativePath(std::wstring_view path, NameLookup lookup) {
    // Most paths that reach the disk are of this kind, and most of them exist as spelled.
    if (lookup != NameLookup::FolderOnly && isNormalFromRoot(path)) {
        std::string spelled = toUtf8(path);
        if (lookup == NameLookup::AsSpelled || posix::linkStatus(spelled))
            return spelled;
        return lookUpEachName("", namesOf(path));
    }

    // A relative path ends here too: its root is empty, and `mount` stores no such root. A null
    // character would cut the path short in the system calls.
    const auto drive = mountOf(path);
    if (!drive || path.find(L'\0') != std::wstring_view::npos)
        return std::nullopt;

    // Has to outlive `names`, whose views point into it. Any ".." is resolved here as text, before
    // links are followed.
    const std::wstring normal = normalizePath(path);
    std::vector<std::wstring_view> names = namesOf(normal);
    if (names.empty())
        return drive->localFolder.empty() ? "/" : drive->localFolder;
    if (lookup == NameLookup::AsSpelled)
        return spelledIn(drive->localFolder, names);
    if (lookup == NameLookup::WholePath)
        return lookUp(drive->localFolder, names);

    // For a single name below "/", the folder looked up is the empty path, which stays empty, so
    // the result is "/" and the name.
    const std::string leaf = toUtf8(names.back());
    names.pop_back();
    return lookUp(drive->localFolder, names) + '/' + leaf;
}

std::optional<NamesBelowRoot> namesBelowRoot(std::wstring_view path) {
    const auto drive = mountOf(path);
    if (!drive || path.find(L'\0') != std::wstring_view::npos)
        return std::nullopt;
    NamesBelowRoot rooted{drive->localFolder};
    const std::wstring normal = normalizePath(path);
    for (const std::wstring_view name : namesOf(normal))
        rooted.names.push_back(toUtf8(name));
    return rooted;
}

std::wstring canonicalPath(std::wstring_view path) {
    const auto native = toNativePath(path);
    if (!native)
        return normalizePath(path);
    // The part that exists has its links resolved and the rest is only normalized; on an error the
    // native path is answered as it is.
    std::error_code error;
    const std::filesystem::path resolved = std::filesystem::weakly_canonical(*native, error);
    return fromUtf8(error ? *native : resolved.native());
}

std::wstring userConfigFolder() { return userFolder("XDG_CONFIG_HOME", L".config"); }

std::wstring userDataFolder() { return userFolder("XDG_DATA_HOME", L".local/share"); }

std::wstring userDocumentsFolder() { return userFolder("XDG_DOCUMENTS_DIR", L"Documents"); }

}  // namespace VrelOs
