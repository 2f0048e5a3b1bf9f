#pragma once

#include <map>
#include <optional>

#include "datashortcut/merge_strategy.h"
#include "platform/os/files.h"
#include "platform/utility/filename.h"

/// The folder trees in which the user groups the active project's shortcuts, one for each object type and
/// alignment subtype, and their file "ShortcutsFolders.xml".
///
/// Main thread only. A refused edit answers false and changes nothing. Edits reach the disk with `save` or
/// the next `load`, never on their own. Names are compared with case.
class VREL_EXPORT VrelDataShortcutFolderManager {
public:
    using Folder = VrelDataShortcutFolder;

    VrelDataShortcutFolderManager();
    ~VrelDataShortcutFolderManager();

    /// Saves what it holds, then reads a project of the working folder. Entries that name no loaded shortcut
    /// are dropped. After false there are no trees. Edits that could not be saved stay with their project for
    /// the life of the process: a later load of it takes them up again and tries to save them.
    bool load(const VrelFilename& projectFolder, bool createIfMissing);
    /// False when there is nothing to save, or the save fails; the edits are then still there to be saved,
    /// and the failure is logged with the file's path. A file that could not be read, or holds a document of
    /// another kind, is first kept beside itself under a backup name of its own (".bak" appended, then
    /// ".2.bak" and so on, up to ten); where all are taken, or the file's status cannot be read, it stays as
    /// it is and the save fails.
    bool save();

    /// Created when it is missing.
    Folder* getRootFolder(std::int32_t entityType, std::int32_t alignType);
    static Folder* findSubFolder(const Folder* folder, const std::wstring& name);
    /// The first folder at or below `start` that holds the shortcut; null when none does.
    Folder* findFolderOfShortcut(const std::shared_ptr<VrelDataShortcutKey>& key, Folder* start) const;
    /// False for the folder itself.
    static bool isAncestorOf(const Folder* ancestor, const Folder* folder);

    /// How many levels below its root a folder may lie: the most that the tree file holds. No edit, merge or
    /// mirroring nests a folder deeper.
    static constexpr int kDeepestFolder = 1'000;

    /// Both refuse a name that the parent has already; `addFolder` refuses a parent `kDeepestFolder` levels
    /// deep.
    bool addFolder(Folder* parent, const std::wstring& name);
    bool renameFolder(Folder* folder, const std::wstring& newName);
    /// Within its tree, and not into itself, nor where a folder of it would then lie deeper than
    /// `kDeepestFolder`. A folder that is merged into a namesake no longer exists.
    bool moveFolder(Folder* folder, Folder* newParent, ShortcutFolderMergeKind kind);
    /// Its shortcuts stay in the project, filed nowhere.
    bool removeFolder(Folder* folder);
    bool removeFolderKeepContents(Folder* folder, ShortcutFolderMergeKind kind);

    /// Into a tree of the shortcut's type; a grid surface may go with the TIN surfaces. A root files it
    /// nowhere.
    bool moveShortcut(const VrelDataSharing::VrelShortcutPair& shortcut, Folder* target);
    /// Out of every folder that holds it; `formerFolder` gets the first of them, or null. This is not an edit
    /// to be saved. False only for an invalid pair.
    bool removeShortcut(const VrelDataSharing::VrelShortcutPair& shortcut, Folder** formerFolder = nullptr);

    /// Null for an unknown kind.
    static std::unique_ptr<ShortcutFolderMergeStrategy> createMergeStrategy(ShortcutFolderMergeKind kind);
    void setMergeStrategy(std::unique_ptr<ShortcutFolderMergeStrategy>&& strategy);

    // For the module itself.

    VREL_INTERNAL static const wchar_t* getFileName();
    /// Forgets the trees, and the unsaved edits of other projects too.
    VREL_INTERNAL void clear();
    /// Forgets the trees unless they hold edits still to be saved, as the next `load` would: before the store
    /// reloads, so that the trees do not keep the shortcuts of the last load alive beside the new ones.
    VREL_INTERNAL void forgetSavedTrees();
    VREL_INTERNAL void markDirty();
    /// Whether loading the project again would give the trees as they stand, the store's change count being
    /// as given: they were read from their file, and neither they, the file nor the store have changed since.
    VREL_INTERNAL bool isAsLoaded(const VrelFilename& projectFolder, std::uint64_t storeChanges) const;
    /// Takes a shortcut out of all trees, and answers the folders that held it.
    VREL_INTERNAL std::vector<Folder*> takeOut(const VrelDataSharing::VrelShortcutPair& shortcut);

private:
    using RootFolders = std::map<std::pair<std::int32_t, std::int32_t>, std::unique_ptr<Folder>>;

    /// The trees of a project that is no longer loaded, with edits that could not be saved.
    struct UnsavedTrees {
        RootFolders roots;
        VrelFilename filePath;
        bool fileUnreadable = false;
        std::optional<VrelOs::FileStatus> fileKnownAt;
    };

    VREL_INTERNAL void forgetTrees();
    VREL_INTERNAL void setAsideUnsavedEdits();
    VREL_INTERNAL bool takeUpUnsavedEdits(const VrelFilename& projectFolder);
    VREL_INTERNAL void refileEntries();
    VREL_INTERNAL static std::unique_ptr<Folder> removeFromParent(Folder& folder);
    VREL_INTERNAL static bool removeShortcutEntry(Folder& folder,
                                                  const std::shared_ptr<VrelDataShortcutKey>& key);
    /// Reads the trees, and answers the file's document element, empty when the file could not be read.
    VREL_INTERNAL std::optional<std::string> readFile();
    VREL_INTERNAL std::uint64_t digestOfTrees() const;

    /// What the last read of the trees from their file rested on.
    struct LastRead {
        VrelFilename projectFolder;
        VrelFilename workingFolder;
        VrelFilename filePath;
        VrelOs::FileStatus status;  ///< Of the file, before it was read.
        bool settled = false;       ///< The file had changed long enough before, as the store requires.
        std::uint64_t storeChanges = 0;
        std::uint64_t trees = 0;
    };

    RootFolders m_rootFolders;
    std::map<VrelFilename, UnsavedTrees> m_unsavedTreesOfOtherProjects;
    VrelFilename m_projectFolder;
    VrelFilename m_filePath;
    bool m_dirty = false;
    bool m_dirtyOnlyForMissingFile = false;
    bool m_fileUnreadable = false;
    /// The status at which the file was last seen to need no backup before a save replaces it.
    std::optional<VrelOs::FileStatus> m_fileKnownAt;
    std::unique_ptr<ShortcutFolderMergeStrategy> m_mergeStrategy;
    /// Empty unless the trees stand as they were read.
    std::optional<LastRead> m_lastRead;
};
