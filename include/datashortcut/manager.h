#pragma once

#include "datashortcut/dependency_query.h"
#include "datashortcut/errors.h"
#include "datashortcut/filer.h"
#include "datashortcut/folder_manager.h"
#include "datashortcut/manager_contextual.h"
#include "datashortcut/manager_types.h"
#include "datashortcut/utils.h"
#include "platform/objects/transmittal.h"

namespace VrelDataSharing {

/// The way into the module: working folders, projects, publishing and data references.
///
/// Main thread only. Questions and failures go to the callback object in use, and what that throws (the
/// default throws `DataShortcutAPIException`) reaches the caller. The pairs handed out share key and value
/// with the store until the project is next reloaded, which publishing and synchronising do; after that they
/// are stale copies.
class VREL_EXPORT VrelDataSharingManager {
public:
    /// Never null. The first call reads the user's working-folder list, but activates no project; another
    /// thread that calls meanwhile waits for it.
    static VrelDataSharingManager* getInstance();

    // The callback object and the utilities.

    /// Installs an alternative pair, taking the callback object out of its holder, and switches nothing. If
    /// the alternative pair is in use, the new callback object takes over at once; an incomplete pair ends
    /// that use.
    void setUserEnvironment(std::unique_ptr<VrelDataSharingManagerContextual>& contextual,
                            std::shared_ptr<VrelDataSharingUtils> utils);
    /// False, and no change, when there is no complete alternative pair to switch to. Otherwise the store
    /// gets a default callback object again, whichever pair is chosen.
    bool setUseAlternative(bool alternative);
    /// The utilities in use, and the data to build replacement utilities on.
    std::shared_ptr<VrelDataSharingUtils> getUtils() const { return *m_activeUtils; }
    std::shared_ptr<VrelDataSharingUtilsData> getUtilsData() const { return m_utilsData; }
    void setDefaultFilerContextual();
    void updateView();
    /// Kept for calling modules, which set it; nothing in the module reads it.
    void setStateFlag(bool flag);

    // The working folder and its projects.

    /// At first the one that the user had last, or else the default one.
    VrelFilename getWorkingFolder();
    /// Lists the folder's projects, from the disk with `rescan`, and activates one. False when the folder
    /// does not exist (nothing changes then), has no project, or the activation answers false.
    bool setWorkingFolder(const VrelFilename& folder, bool rescan);
    /// Goes back to the current working folder and project of the user's list, scanning the disk.
    void reloadWorkingFolder();
    /// Reads the user's list anew.
    void setWorkingFolderConfig();
    std::wstring getShortcutsConfigFile();
    std::uint64_t getNumberOfProjects();
    std::vector<VrelFilename> getProjectFolders();
    /// Replaces the projects and activates one of them. False for an empty list. A folder spelled otherwise
    /// than the project map or the list spells it (separators, ".", "..", a trailing separator; letter case
    /// makes another folder) is taken under their spelling, one that neither knows in its plain one.
    bool setProjectFolders(const std::vector<VrelFilename>& folders);
    /// These three answer from the user's list; the last takes any spelling of the folder, as
    /// `setProjectFolders` does, and answers empty for a folder not listed.
    bool getProjectsOfWorkingFolder(std::vector<VrelFilename>& folders,
                                    std::vector<std::wstring>& descriptions,
                                    std::vector<std::wstring>& uuids);
    std::vector<VrelFilename> getProjectFoldersOfAllWorkingFolders();
    std::wstring getShortcutProjectUuidByFolder(const std::wstring& folder);
    /// Empty for an unknown id.
    std::wstring getShortcutFolder(const std::wstring& uuid);

    // The active project.

    /// Loads the project's shortcuts and folder tree. False, and no change, for a folder that cannot be
    /// reached; false also for a read-only project, which is then active all the same. An empty id is looked
    /// up. `reserved` is kept for the callers that pass it, and changes nothing.
    bool setActiveProject(const VrelFilename& folder, const std::wstring& description,
                          const std::wstring& uuid, bool reserved = true);
    /// Activates the project of an id, in whatever working folder or reference search path it lies.
    bool setShortcutProject(const std::wstring& uuid);
    bool refreshActiveProject();
    /// Empty when no project is active.
    const VrelFilename& getActiveProjectFolder();
    std::wstring getShortcutProjectUuid();
    VrelDataShortcutFolderManager& getShortcutFolderManager();
    bool isShortcutsLoaded();
    /// Without `force`, refused while the shortcuts are not loaded.
    bool flagShortcutsUnloaded(bool unloaded, bool force);

    // The project of a drawing.

    /// Writes the active project's id into the drawing. `kAssociationUnavailable` while association is off.
    VrelAssociationStatus associateDrawing(ZkDbDatabase* drawing, bool onlyIfUnassociated, bool silent);
    VrelAssociationStatus removeDrawingAssociation(ZkDbDatabase* drawing);
    std::wstring getAssociatedProjectUuid(ZkDbDatabase* drawing);
    /// Activates the drawing's project. False when it has none, or that is active already or cannot be found.
    bool reloadProjectOfDrawing(ZkDbDatabase* drawing);
    /// The first answers from memory, the second from the registry. Switching on reloads the working folder.
    bool isAssociateEnabled();
    bool getShortcutAssociateEnable();
    void setShortcutAssociateEnable(bool on);

    // The shortcuts of the active project.

    std::uint64_t getNumberOfDataShortcuts();
    /// All three replace the content of `found` and answer whether there is any. Type 0 stands for all types
    /// of a drawing; an empty drawing path answers false and leaves the list alone. A drawing path is taken
    /// in its plain spelling: separators of either kind or doubled, ".", "..", a trailing one and letter case
    /// do not matter.
    bool getDataShortcuts(VrelShortcutList& found, const std::wstring& drawingPath, std::int32_t type);
    bool getDataShortcuts(VrelShortcutList& found, std::int32_t type, const VrelShortcutFolderFilter* filter);
    bool getDataShortcuts(VrelShortcutList& found, bool missingFilesOnly);
    /// The source drawing as recorded, and the one that the relative path leads to when that is another.
    void getSourceDrawingPaths(const VrelShortcutPair& pair, VrelFilename& recorded, std::wstring& resolved);
    /// The stored shortcut of a source object or a data reference. Both outputs are null when there is none,
    /// and untouched when the object does not open.
    bool identifyShortcut(ZkDbObjectId object, VrelDataShortcutKey*& key, VrelDataShortcutValue*& value);
    /// Both write files only: the store learns of new ones with the next reload.
    std::size_t saveShortcuts(const VrelShortcutList& pairs, VrelShortcutList& saved);
    bool saveValidShortcuts(const VrelShortcutList& pairs);
    /// Gives a shortcut new content, either part of which may be null. It keeps its file and its folders;
    /// after a failure, its old content too. A class of a type with another type folder is refused. The key's
    /// drawing path is kept in its plain spelling, as a load keeps it, so that `getDataShortcuts` finds it.
    bool updateDataShortcut(const VrelShortcutPair& pair, const VrelDataShortcutKey* newKey,
                            const VrelDataShortcutValue* newValue);
    /// The files go to the recycle bin. False when any shortcut stays; the others are still removed.
    bool removeShortcuts(const VrelShortcutList& pairs);
    /// The drawing as `getDataShortcuts` takes it. True for a drawing that has no shortcut.
    bool removeDrawingShortcuts(const std::wstring& drawingPath);

    // Publishing. Each form ends with a reload when it answers true, or a write throws.

    /// Publishes those of the objects that have no shortcut yet; false when there are none.
    bool publishDataShortcuts(ZkDbDatabase* drawing, const ZkDbObjectIdArray& objects);
    /// Publishes, with their dependencies recorded, the candidates of a prepared creator whose flag is set.
    bool publishDataShortcuts(VrelDataObjectCreator* creator, const std::vector<std::uint8_t>& mask);
    /// Publishes nothing new, but reloads if `hasShortcut` has reconciled a shortcut.
    bool publishDataShortcuts(ZkDbDatabase* drawing);
    /// With `reconcile`, the shortcut of an object that was renamed, or erased and drawn again under its
    /// name, counts, and is rewritten; the pair's drawing path is taken as `getDataShortcuts` takes it.
    bool hasShortcut(const VrelShortcutPair& pair, bool reconcile);

    // Classes, dependencies and folders.

    std::vector<ZkRxClass*> getSupportedClasses();
    std::vector<ZkRxClass*> getSupportedDependencyClasses();
    /// Whether objects of exactly this class can be published.
    bool isRegisteredClass(ZkRxClass* cls);
    /// Answers `query.valid()`.
    bool searchDependencies(const VrelShortcutPair& shortcut, VrelDependencyQuery& query);
    /// Appends what a profile or corridor is built on, and answers whether the array holds anything. For any
    /// other object it appends nothing and answers true.
    bool getDependencies(const ZkDbObjectId& object, ZkDbObjectIdArray& dependencies);
    /// The first thing an object is built on; null when there is none.
    ZkDbObjectId getDependency(const ZkDbObjectId& object);
    /// Alignments, profiles, surfaces, then the rest, each in the order they had.
    void sortByDependency(ZkDbObjectIdArray& ids);
    /// Files a shortcut like its object, or a reference like its shortcut.
    bool syncFolderFromObject(const VrelShortcutPair& shortcut, ZkDbObjectId object);
    bool syncFolderFromShortcut(ZkDbObjectId reference, const VrelShortcutPair& shortcut);
    bool syncFolderFromShortcut(ZkDbObjectId reference, const VrelDataShortcutKey& key);

    // References. The work of each type is done by the operations in `getOperationRegistry`.

    /// False when an operation fails; the others still run, and a type without one is skipped. The first two
    /// time and report each creation; only the first has the operations use the reference command's
    /// settings in place of the type's own.
    bool createReferences(const VrelShortcutList& shortcuts);
    bool createReferencesNoFlag(const VrelShortcutList& shortcuts);
    bool createDataReferences(const VrelShortcutList& shortcuts);
    /// Makes ordinary objects of the working drawing's references to the shortcuts, or of all when the list
    /// is empty. A shortcut without a reference gets one; a shortcut listed twice is taken once. False when
    /// anything fails, or there is nothing to promote.
    bool promoteReferences(const VrelShortcutList& shortcuts);
    bool promoteReference(const ZkDbObjectId& reference, std::int32_t type);
    /// Points a reference at another shortcut of its own class. The second form bypasses the registered
    /// operation and leaves the reference read-only, editable, both or neither.
    bool assignShortcut(ZkDbObjectId reference, const VrelShortcutPair& shortcut);
    bool doAssignShortcut(ZkDbObjectId reference, const VrelShortcutPair& shortcut, bool readOnly,
                          bool editable);

    // Keeping references true.

    /// Brings references up to date: one (a corridor after what it is built on), or all for a null id.
    /// Without `force`, those found current are left alone. False when any fails; each failure shows a
    /// dialog. A shortcut file that cannot be rewritten stops nothing: the first such failure leaves once all
    /// are done.
    bool synchronizeReferences(ZkDbDatabase* drawing, const ZkDbObjectId& reference, bool force);
    bool synchronizeReferences(ZkDbDatabase* drawing);
    /// See `VrelDataObjectValidator`. False only when the project has no shortcuts.
    bool validateDataShortcuts();
    /// See `VrelDataReferenceFixer`. The path and the list may be null.
    bool repairReference(ZkDbObjectId reference);
    bool repairDataShortcut(const VrelShortcutPair& shortcut, const wchar_t* sourcePath,
                            VrelShortcutList* repaired);

    // Cloud and local storage, which must not be mixed.

    /// `operation` is a `VrelStorageCheck`. True when a mismatch was reported to the callback object.
    bool checkStorage(std::int32_t operation, const VrelFilename& path, const VrelFilename& otherPath);
    /// The same, between the path and the first file that the drawing depends on.
    bool hasTransmittalStorageMismatch(ZkDbDatabase* drawing, const wchar_t* path,
                                       const VrelParsendFileFilter* filter = nullptr);
    /// True when it is local; else the callback object decides.
    bool isUsablePath(const VrelFilename& path);
    bool verifyWorkingFolderIsLocal();

    // For the module itself.

    /// Sets both current flags, in memory, of the pair and of the stored one that equals it.
    VREL_INTERNAL void setShortcutCurrent(const VrelShortcutPair& pair, bool current);
    /// Drops a shortcut whose file is gone.
    VREL_INTERNAL void forgetShortcut(const VrelShortcutPair& pair);
    /// The shortcuts of the key's type that `VrelDataSharingUtils::findShortcutInList` could take for the key
    /// and the name, in the order of `getDataShortcuts` by type, which gives that search the same answer.
    VREL_INTERNAL bool getDataShortcutsOfKey(VrelShortcutList& found, const VrelDataShortcutKey& key,
                                             const std::wstring& name);
    /// Grows with every shortcut that the store takes in, drops or changes.
    VREL_INTERNAL std::uint64_t getStoreChangeCount() const;

private:
    VREL_INTERNAL VrelDataSharingManager();
    /// Clears the five callbacks first, at process exit as at unload.
    VREL_INTERNAL ~VrelDataSharingManager();

    std::shared_ptr<VrelDataSharingUtilsData> m_utilsData;
    std::shared_ptr<VrelDataSharingUtils> m_defaultUtils;
    std::shared_ptr<VrelDataSharingUtils> m_alternativeUtils;
    std::unique_ptr<VrelDataSharingManagerContextual> m_defaultContextual;
    std::unique_ptr<VrelDataSharingManagerContextual> m_alternativeContextual;
    std::unique_ptr<VrelDataSharingManagerImpl> m_impl;
    const std::shared_ptr<VrelDataSharingUtils>* m_activeUtils;
};

}  // namespace VrelDataSharing
