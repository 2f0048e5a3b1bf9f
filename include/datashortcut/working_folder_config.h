#pragma once

#include <optional>
#include <string>
#include <vector>

#include "datashortcut/export.h"
#include "platform/utility/filename.h"

namespace VrelDataSharing {

/// A working folder with its projects. The three lists go by the same positions, though `uuids` may be
/// shorter.
struct VrelWorkingFolderEntry {
    VrelFilename path;
    std::vector<VrelFilename> shortcutFolders;
    std::vector<std::wstring> descriptions;
    std::vector<std::wstring> uuids;
    std::size_t currentIndex = 0;
    bool isCurrent = false;
};

/// The user's working folders, kept in "ShortcutFolders.xml" unless the registry overrides the current one.
///
/// It is no cache: the first four queries read registry and file anew, and every change is saved at once. A
/// failed save is logged with the file's path, and the change it carried is gone once a query has read the
/// file again. Main thread only.
class VREL_EXPORT VrelWorkingFolderConfig {
public:
    /// A user who has no list yet gets one with the default working folder.
    VrelWorkingFolderConfig();

    /// Empty when the list is.
    VrelFilename getCurrentWorkingFolder();
    /// False when there is no current project. `uuid` is left alone when the list keeps none for it.
    bool getCurrentShortcutFolder(VrelFilename& path, std::wstring& description, std::wstring& uuid);
    /// The projects of the current working folder; false when the list is empty.
    bool getShortcutFolders(std::vector<VrelFilename>& paths, std::vector<std::wstring>& descriptions,
                            std::vector<std::wstring>& uuids);
    /// Appends the projects of all working folders; false when the list is empty.
    bool getAllShortcutFolders(std::vector<VrelFilename>& paths);

    /// Both look in all working folders and compare with case.
    bool findShortcutFolderByUuid(const std::wstring& uuid, std::wstring& path,
                                  std::wstring& description) const;
    std::wstring getShortcutFolderUuid(const std::wstring& path) const;
    std::wstring getFilePath() const;

    /// Makes a project the current one of the current working folder. False when the list is empty or the
    /// file could not be saved.
    bool addShortcutFolder(const VrelFilename& path, const std::wstring& description,
                           const std::wstring& uuid);
    /// Replaces that working folder's projects; those it had keep description and id. False when the list is
    /// empty or the file could not be saved.
    bool setShortcutFolders(const std::vector<VrelFilename>& paths);
    void setCurrentWorkingFolder(const VrelFilename& path);

    // For the module itself.

    /// The spelling under which the current working folder lists a project folder (`isSameFolder`); nothing
    /// when it is not listed.
    VREL_INTERNAL std::optional<VrelFilename> listedSpellingOf(const VrelFilename& path) const;
    /// As `setShortcutFolders`, but a project that the list spells otherwise (`isSameFolder`) takes the given
    /// spelling, and keeps its description, id and turn under it.
    VREL_INTERNAL bool setShortcutFoldersAsSpelled(const std::vector<VrelFilename>& paths);
    /// As `addShortcutFolder`, but a non-empty id replaces the one listed: the caller's own id wins.
    VREL_INTERNAL bool addShortcutFolderUnderId(const VrelFilename& path, const std::wstring& description,
                                                const std::wstring& uuid);

    VREL_INTERNAL bool load();
    VREL_INTERNAL bool save();
    /// The id from the project's history file. A folder that has none gets one, with `listedUuid` or else a
    /// new id; so does one whose history was read whole but holds no id, which is first kept beside itself
    /// under a backup name of its own, as the tree file is kept (`VrelDataShortcutFolderManager::save`);
    /// where none is left, the history stays as it is and the id is not written. Where a colleague's history
    /// came first, its id is answered. A history that could not be opened is left alone, and `listedUuid`
    /// answered. An empty description takes the file's. May run on many threads at once.
    VREL_INTERNAL static std::wstring readProjectIdentity(const VrelFilename& project,
                                                          const std::wstring& listedUuid,
                                                          std::wstring& description,
                                                          std::wstring& serverDwgPath,
                                                          std::wstring& userDwgPath);

private:
    VREL_INTERNAL bool initFilePath();
    VREL_INTERNAL bool applyRegistryOverride();
    VREL_INTERNAL void insertEntry(VrelWorkingFolderEntry entry);
    VREL_INTERNAL void demoteFirstEntry();
    /// As many calls of `demoteFirstEntry` as there are current entries would, in one pass.
    VREL_INTERNAL void demoteCurrentEntries();

    std::vector<VrelWorkingFolderEntry> m_entries;  ///< The current ones first.
    std::wstring m_filePath;
    bool m_fileUnreadable = false;
    /// The status at which the file was last seen to need no backup before a save replaces it.
    std::optional<VrelOs::FileStatus> m_fileKnownAt;
};

}  // namespace VrelDataSharing
