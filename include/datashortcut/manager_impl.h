#pragma once

// The members of `VrelDataSharingManagerImpl` are defined by topic, in manager/:
//
//   topic                                   source
//   construction, the working folder and    projects.cpp
//   its projects
//   the active project, a drawing's         active_project.cpp
//   project
//   the stored shortcuts                    stored_shortcuts.cpp
//   publishing                              publishing.cpp
//   classes, dependencies and folders       dependencies.cpp
//   creating, promoting and assigning       dispatch.cpp
//   references
//   synchronising, validating, repairing    synchronization.cpp
//   cloud and local storage                 storage_checks.cpp

#include "datashortcut/dependency_query.h"
#include "datashortcut/filer.h"
#include "datashortcut/folder_manager.h"
#include "datashortcut/manager_contextual.h"
#include "datashortcut/manager_types.h"
#include "datashortcut/utils.h"
#include "datashortcut/working_folder_config.h"
#include "platform/base/registries.h"
#include "platform/objects/transmittal.h"

namespace VrelDataSharing {

struct VrelProjectInfo {
    std::wstring description;
    std::wstring uuid;
};

/// By folder, compared with case.
using VrelProjectMap = std::map<VrelFilename, VrelProjectInfo>;

/// What stands behind `VrelDataSharingManager`, where the operations of the same names are described. One
/// that is constructed by hand needs `setWorkingFolderConfig` and `startDataObjectFiler` before anything
/// else.
class VREL_EXPORT VrelDataSharingManagerImpl {
public:
    /// The callback object stays the caller's.
    VrelDataSharingManagerImpl(VrelDataSharingManagerContextual* contextual,
                               std::shared_ptr<VrelDataSharingUtils> utils);
    virtual ~VrelDataSharingManagerImpl();

    // The working folder and its projects.

    void setWorkingFolderConfig();
    virtual VrelFilename getWorkingFolder();
    virtual bool setWorkingFolder(const VrelFilename& folder, bool rescan);
    /// Lists the projects anew and activates one; answers as that activation does.
    virtual bool refreshProjects(bool rescan);
    /// From the disk; false when there is no project.
    virtual bool enumerateProjects();
    /// From the working-folder list.
    virtual void enumerateProjectsFromConfig();
    virtual bool setProjectFolders(const std::vector<VrelFilename>& folders);
    virtual std::vector<VrelFilename> getProjectFolders();
    virtual std::vector<VrelFilename> getProjectFoldersOfAllWorkingFolders();
    virtual bool getProjectsOfWorkingFolder(std::vector<VrelFilename>& folders,
                                            std::vector<std::wstring>& descriptions,
                                            std::vector<std::wstring>& uuids);
    std::uint64_t getNumberOfProjects() const;
    virtual std::wstring getShortcutProjectUuidByFolder(const std::wstring& folder);
    virtual std::wstring getShortcutFolder(const std::wstring& uuid);
    /// Searches the reference search paths, and switches to the working folder of the project it finds.
    virtual bool getShortcutFolderFromHistory(const std::wstring& uuid, std::wstring& folder);
    virtual std::wstring getShortcutsConfigFile();

    // The active project.

    /// Another spelling of a known folder activates it under the spelling known, a folder that neither map
    /// nor list knows under its plain one; a non-empty id wins and is written into the map and the list.
    /// False, with nothing changed, for a folder that is missing or cannot be read; false too when the
    /// project became active but its store cannot be written.
    virtual bool setActiveProject(const VrelFilename& folder, const std::wstring& description,
                                  const std::wstring& uuid, bool reserved);
    virtual bool refreshActiveProject();
    virtual const VrelFilename& getActiveProjectFolder();
    virtual std::wstring getShortcutProjectUuid();
    virtual bool setShortcutProject(const std::wstring& uuid);
    virtual void reloadWorkingFolder();
    virtual void getSourceDrawingPaths(const VrelShortcutPair& pair, VrelFilename& recorded,
                                       std::wstring& resolved);
    /// Kept for calling modules, which set it; nothing in the module reads it.
    virtual void setStateFlag(bool flag);

    // The project of a drawing.

    virtual VrelAssociationStatus associateDrawing(ZkDbDatabase* drawing, bool onlyIfUnassociated,
                                                   bool silent);
    virtual VrelAssociationStatus removeDrawingAssociation(ZkDbDatabase* drawing);
    virtual std::wstring getAssociatedProjectUuid(ZkDbDatabase* drawing);
    virtual bool reloadProjectOfDrawing(ZkDbDatabase* drawing);
    virtual bool isAssociateEnabled();
    virtual bool getShortcutAssociateEnable();
    virtual void setShortcutAssociateEnable(bool on);

    // The stored shortcuts.

    /// Makes the store if there is none, and gives it a new default callback object.
    virtual void startDataObjectFiler();
    virtual bool isShortcutsLoaded();
    /// Without `force`, refused while the store is not loaded.
    virtual bool setShortcutsLoaded(bool loaded, bool force);
    std::uint64_t getNumberOfDataShortcuts() const;
    virtual bool getDataShortcuts(VrelShortcutList& found, const std::wstring& drawingPath,
                                  std::int32_t type);
    virtual bool getDataShortcuts(VrelShortcutList& found, std::int32_t type,
                                  const VrelShortcutFolderFilter* filter);
    virtual bool getDataShortcuts(VrelShortcutList& found, bool missingFilesOnly);
    /// Keeps the pairs of one drawing, its path taken as `getDataShortcuts` takes it.
    virtual void filterBySourceDrawing(VrelShortcutList& pairs, const std::wstring& drawingPath);
    virtual std::size_t saveShortcuts(const VrelShortcutList& pairs, VrelShortcutList& saved);
    virtual bool saveValidShortcuts(const VrelShortcutList& pairs);
    virtual bool removeShortcuts(const VrelShortcutList& pairs);
    virtual bool removeDrawingShortcuts(const std::wstring& drawingPath);
    virtual bool updateDataShortcut(const VrelShortcutPair& pair, const VrelDataShortcutKey* newKey,
                                    const VrelDataShortcutValue* newValue);
    virtual VrelDataShortcutFolderManager& getShortcutFolderManager();
    virtual void updateView();

    // Publishing.

    virtual bool publishDataShortcuts(ZkDbDatabase* drawing, const ZkDbObjectIdArray& objects);
    virtual bool publishDataShortcuts(ZkDbDatabase* drawing);
    virtual bool publishDataShortcuts(VrelDataObjectCreator* creator, const std::vector<std::uint8_t>& mask);
    virtual bool hasShortcut(const VrelShortcutPair& pair, bool reconcile);

    // Classes, dependencies and folders.

    virtual std::vector<ZkRxClass*> getSupportedClasses();
    virtual std::vector<ZkRxClass*> getSupportedDependencyClasses();
    virtual bool isRegisteredClass(ZkRxClass* cls);
    virtual bool identifyShortcut(ZkDbObjectId object, VrelDataShortcutKey*& key,
                                  VrelDataShortcutValue*& value);
    virtual bool searchDependencies(const VrelShortcutPair& shortcut, VrelDependencyQuery& query);
    virtual bool getDependencies(const ZkDbObjectId& object, ZkDbObjectIdArray& dependencies);
    virtual ZkDbObjectId getDependency(const ZkDbObjectId& object);
    virtual void sortByDependency(ZkDbObjectIdArray& ids);
    virtual bool syncFolderFromObject(const VrelShortcutPair& shortcut, ZkDbObjectId object);
    virtual bool syncFolderFromShortcut(ZkDbObjectId reference, const VrelShortcutPair& shortcut);

    // References.

    /// Empty when none is registered.
    virtual VrelShortcutOperation getShortcutOperation(std::int32_t type, std::int32_t kind);
    /// `useCommandSettings` is handed to each operation: new references take the defaults of the reference
    /// command's settings rather than the type's own.
    virtual bool createReferences(const VrelShortcutList& shortcuts, bool useCommandSettings);
    virtual bool createDataReferences(const VrelShortcutList& shortcuts, bool useCommandSettings);
    virtual bool promoteReferences(const VrelShortcutList& shortcuts);
    virtual bool promoteReference(const ZkDbObjectId& reference, std::int32_t type);
    virtual bool assignShortcut(ZkDbObjectId reference, const VrelShortcutPair& shortcut);
    virtual bool doAssignShortcut(ZkDbObjectId reference, const VrelShortcutPair& shortcut, bool readOnly,
                                  bool editable);
    virtual bool synchronizeReferences(ZkDbDatabase* drawing, const ZkDbObjectId& reference, bool force);
    virtual bool validateDataShortcuts();
    virtual bool repairReference(ZkDbObjectId reference);
    virtual bool repairDataShortcut(const VrelShortcutPair& shortcut, const wchar_t* sourcePath,
                                    VrelShortcutList* repaired);

    // Cloud and local storage.

    virtual bool checkStorage(std::int32_t operation, const VrelFilename& path,
                              const VrelFilename& otherPath);
    virtual bool hasTransmittalStorageMismatch(ZkDbDatabase* drawing, const wchar_t* path,
                                               const VrelParsendFileFilter* filter);
    virtual bool isUsablePath(const VrelFilename& path);
    virtual bool verifyWorkingFolderIsLocal();

private:
    friend class VrelDataSharingManager;

    VREL_INTERNAL bool readAssociateSetting(bool passThrough);
    VREL_INTERNAL VrelProjectMap listedProjects();
    VREL_INTERNAL void adoptListedCurrentProject();
    VREL_INTERNAL VrelProjectMap::const_iterator findProject(const std::wstring& uuid) const;
    VREL_INTERNAL bool activate(const VrelProjectMap::value_type& project);
    /// The spelling under which the map, or else the working-folder list, knows a project folder; the plain
    /// one (normalised) of a folder that neither knows, as a scan of its working folder would spell it.
    VREL_INTERNAL VrelFilename knownSpellingOf(const VrelFilename& folder) const;
    VREL_INTERNAL bool activateListedOrFirstProject();
    VREL_INTERNAL void closeActiveProject();

    /// The one way to change what the store and the folders order a pair by. The action gets the stored pair,
    /// which is out of its folders meanwhile, changes it through the store, and answers whether the change
    /// has reached its file. False when the pair is not stored.
    VREL_INTERNAL bool changeStoredShortcut(
        const VrelShortcutPair& pair, const std::function<bool(const VrelShortcutPair& stored)>& action);
    VREL_INTERNAL void setShortcutCurrent(const VrelShortcutPair& pair, bool current);
    VREL_INTERNAL bool getDataShortcutsOfKey(VrelShortcutList& found, const VrelDataShortcutKey& key,
                                             const std::wstring& name);
    VREL_INTERNAL std::uint64_t getStoreChangeCount() const;
    VREL_INTERNAL void forgetShortcut(const VrelShortcutPair& pair);
    VREL_INTERNAL void reconcileShortcut(const VrelShortcutPair& stored,
                                         const VrelDataObjectFiler::Change& change);
    /// Writes what `select` chose and reloads the project; false when nothing was chosen. `written` receives
    /// how many shortcuts were written.
    VREL_INTERNAL bool publish(VrelDataObjectCreator& creator, const std::function<bool()>& select,
                               std::size_t& written);
    VREL_INTERNAL bool promoteAllReferences(ZkDbDatabase& drawing);

    std::shared_ptr<VrelDataSharingUtils> m_utils;
    std::unique_ptr<VrelDataObjectFiler> m_filer;
    VrelFilename m_workingFolder;
    std::wstring m_activeProjectDescription;
    std::wstring m_activeProjectUuid;
    VrelFilename m_activeProjectFolder;
    VrelProjectMap m_projects;
    bool m_shortcutsDirty = false;
    std::shared_ptr<VrelWorkingFolderConfig> m_workingFolderConfig;
    bool m_associateEnabled = false;
    bool m_workingFolderResolved = false;
    bool m_stateFlag = false;
    /// Set by `refreshActiveProject` for the `setActiveProject` that it calls, which may then keep the store.
    bool m_refreshing = false;
    VrelDataSharingManagerContextual* m_contextual;
};

}  // namespace VrelDataSharing
