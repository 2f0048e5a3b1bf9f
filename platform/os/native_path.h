#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace VrelOs {

/// Makes a drive ("C:") or a share ("\\server\share") stand for a local folder. A root that is not mounted
/// does not exist and cannot be created.
void mount(std::wstring_view root, std::wstring_view localFolder, bool remote = false);
void unmount(std::wstring_view root);
bool isOnRemoteDrive(std::wstring_view path);

enum class NameLookup {
    WholePath,
    FolderOnly,  ///< The last name is taken as it is spelled, so its folder is never scanned.
    AsSpelled,   ///< Every name is taken as it is spelled, and nothing is looked at on disk.
};

/// The name under which the kernel knows a path; nothing for an empty, relative or unmounted one. Names are
/// looked up without case, the exact spelling first. Those that do not exist stay as they are spelled.
std::optional<std::string> toNativePath(std::wstring_view path, NameLookup lookup = NameLookup::WholePath);

/// A path as `toNativePath` looks it up: from the local folder of its drive or share, empty for "/", through
/// its names, normal, each of which it looks up without case.
struct NamesBelowRoot {
    std::string root;
    std::vector<std::string> names;
};
/// Nothing where `toNativePath` answers nothing. Nothing is looked at on disk.
std::optional<NamesBelowRoot> namesBelowRoot(std::wstring_view path);

/// One spelling for all the ways to reach a file: mounts and links resolved. It need not exist yet.
std::wstring canonicalPath(std::wstring_view path);

/// The user's folders, from the XDG variables and HOME; empty when there is neither. They may not exist.
std::wstring userConfigFolder();
std::wstring userDataFolder();
std::wstring userDocumentsFolder();

}  // namespace VrelOs
