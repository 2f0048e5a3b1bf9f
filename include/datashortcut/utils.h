#pragma once

// The members of `VrelDataSharingUtils` are defined by topic, each in the folder of the subsystem it serves:
//
//   topic                                               source
//   replaceable defaults, factories, per-type tables    manager/utils.cpp
//   the base module's five callbacks                    manager/module.cpp
//   settings                                            shortcuts/settings.cpp
//   the folders of a project                            shortcuts/project_layout.cpp
//   shortcut file names                                 shortcuts/filer_shortcut_file.cpp
//   copying and deleting                                shortcuts/copy_and_delete.cpp
//   the cloud-drive tool                                shortcuts/cloud_drive.cpp
//   a project's identity                                shortcuts/project_history.cpp
//   finding shortcuts, shareable objects                references/lookup.cpp
//   checks against source drawings                      references/source_checks.cpp
//   data references of a drawing, base-module services  references/drawing_references.cpp
//
// A replaceable member stands with its topic: the association setting in settings.cpp, the cloud-drive
// error in cloud_drive.cpp, the value-store entry of a reference in drawing_references.cpp.

#include <memory>
#include <optional>
#include <set>

#include "datashortcut/constants.h"
#include "datashortcut/export.h"
#include "datashortcut/utils_data.h"
#include "platform/base/shortcut_pair.h"
#include "platform/os/registry.h"
#include "platform/utility/filename.h"

class VrelDbEntityBase;

namespace VrelDataSharing {

class VrelDataObjectCreator;
class VrelDataObjectFiler;
class VrelDataObjectValidator;
class VrelDataReferenceFixer;

/// The handle that a shortcut recorded, and that of the object found by name in its place.
struct VrelHandleRemap {
    ZkDbHandle recorded = 0;
    ZkDbHandle found = 0;
};

struct VrelAlignmentReferenceCounts {
    std::uint32_t centerLine = 0;
    std::uint32_t curbReturn = 0;
    std::uint32_t rail = 0;
    std::uint32_t offset = 0;
    std::uint32_t miscellaneous = 0;

    bool operator==(const VrelAlignmentReferenceCounts&) const = default;
};

/// The module's helpers. The virtual ones are the points where a subclass, installed with
/// `VrelDataSharingManager::setUserEnvironment`, can change what the module does; call members on the object
/// in use, `VrelDataSharingManager::getUtils`. Main thread only, unless an operation says otherwise.
class VREL_EXPORT VrelDataSharingUtils {
public:
    explicit VrelDataSharingUtils(std::shared_ptr<VrelDataSharingUtilsData> data);
    virtual ~VrelDataSharingUtils();

    // What a replacement can change.

    /// The reserved queries are slots that a replacement may answer for calling modules of its own; the
    /// defaults answer false. The module asks only `reservedQuery2`, before it relinks a reference.
    virtual bool reservedQuery0();
    /// Told of every new or relinked reference. Most creations fail when it answers false; the default is
    /// true.
    virtual bool addReference(const std::wstring& sourceDrawingPath, const ZkDbObjectId& reference);
    virtual bool reservedQuery2(const ZkDbObjectId& reference);
    virtual bool reservedQuery3();
    virtual bool reservedQuery4();
    /// Makes sure that the working drawing's value store has an entry for a reference.
    virtual void registerReferenceInStore(ZkDbObjectId object);
    /// Whether drawings are associated with projects; on until it is set. The setter answers whether it could
    /// write.
    virtual bool setShortcutAssociateEnable(std::int16_t on, bool passThrough);
    virtual bool getShortcutAssociateEnable(std::int16_t& on, bool passThrough);
    virtual bool reloadProjectOfDrawing(ZkDbDatabase* drawing);
    /// The working drawing has been associated with a project, or has had its project activated.
    virtual void drawingProjectChanged(std::int32_t first, bool associated, std::int32_t second);
    /// Shows the cloud-drive tool's box for a code above 256.
    virtual void reportCloudDriveError(std::int32_t code);
    virtual void fillTypePrimaryIds();
    virtual void fillAlignTypePrimaryIds();
    virtual std::unique_ptr<VrelDataObjectCreator> createDataObjectCreator(ZkDbDatabase* drawing);
    virtual std::unique_ptr<VrelDataObjectFiler> createDataObjectFiler();
    virtual std::unique_ptr<VrelDataObjectValidator> createDataObjectValidator();
    virtual std::unique_ptr<VrelDataReferenceFixer> createDataReferenceFixer();

    // The base module's five callbacks, which the module sets when it is loaded and clears when it is
    // unloaded.

    static void registerCallbacks();
    static void unregisterCallbacks();

    // Per-type tables. What is not in a table gives 0.

    std::uint32_t getTypePrimaryId(std::uint32_t type);
    std::uint32_t getTypeSecondaryId(std::uint32_t type);
    std::uint32_t getAlignTypePrimaryId(std::uint32_t alignType);
    std::uint32_t getAlignTypeSecondaryId(std::uint32_t alignType);
    VrelAlignType getAlignTypeOfClass(const std::wstring& className);
    static std::int32_t getValueTypeOfClass(const std::wstring& className);
    /// False, and no output changes, for an invalid pair or one without a type.
    bool getShortcutTypes(const VrelShortcutPair& pair, std::int32_t& type, std::int32_t& alignType);
    void fillAlignTypeByClassName();

    // Settings. One that cannot be read gives its default.

    /// At least 1; 32 by default.
    static std::uint32_t getMaximumThreads4ReadingShortcuts(bool passThrough);
    static bool getDataShortcutNodeShown(std::int16_t& shown, bool passThrough);
    static bool setDataShortcutNodeShown(std::int16_t shown);
    static VrelFilename getProjDir();
    /// Created when it is missing; nothing when that is not possible.
    static std::optional<VrelOs::RegistryKey> openCurrentProfileKey();
    /// Appends the search paths of all project settings of the current profile.
    static void getRefSearchPaths(std::vector<std::wstring>& paths);

    // The folders of a project.

    std::map<std::int32_t, std::wstring> getTypeFolderNames();
    std::wstring getShortcutsFolderName() const;
    /// Creates "_Shortcuts" with its type folders, and answers whether one can write there. False when a
    /// file holds the name of one of them.
    bool createShortcutFolders(const VrelFilename& projectFolder);
    /// Thread-safe.
    bool isProjectFolder(const VrelFilename& folder) const;
    /// Created when it is missing; empty when that is not possible. Never a file.
    VrelFilename getDefaultWorkingFolder() const;
    static VrelFilename getParentFolder(const VrelFilename& path);
    /// False, and no change, when the path does not share the working folder's root.
    static bool makeRelativeToWorkingFolder(std::wstring& path);
    /// False only when the paths differ, and just where `candidate` has the active project's name: it is then
    /// a copy's drawing, and `wanted` the original's. Paths are compared name by name without case, so two
    /// spellings of one drawing (separators, "." or a trailing separator aside) are accepted.
    static bool acceptsSourcePath(const std::wstring& candidate, const std::wstring& wanted);
    /// The name, made safe, with a new UUID and ".xml".
    static std::wstring makeShortcutFileName(const std::wstring& objectName);

    // Copying and deleting.

    /// "_C" and "_D", which the two counting copies leave out.
    static bool isExcludedFolderName(const std::wstring& name);
    /// Both answer the number of files copied, and throw `std::filesystem::filesystem_error` when the source
    /// cannot be walked.
    static std::size_t copyFolder(const std::wstring& source, const std::wstring& destination);
    static std::size_t copyFolderToCloudWorkspace(const std::wstring& source,
                                                  const std::wstring& destination);
    /// As a file manager copies. False for a relative path.
    static bool shellCopyFolder(const std::wstring& source, const std::wstring& destination);
    /// Into the recycle bin unless `permanent`; on a cloud drive, through the tool. True when the path is
    /// gone.
    bool deletePath(const std::wstring& path, bool permanent);

    // The cloud-drive tool.

    static int showCloudDriveError(std::int32_t code);
    /// Empty when nobody is signed in.
    static std::wstring getOnlineUserId();
    /// The tool runs, a user is signed in, and the path is one of the tool's items.
    static bool isCloudDriveItem(const VrelFilename& path);
    static bool isOnCloudDrive(const std::wstring& path);

    // A project's identity, in "ShortcutsHistory.xml". These are thread-safe for different projects.

    /// An existing file is left as it is, and the answer is true; so is one that a colleague created while
    /// this call was writing. A creation that fails takes away the folders it made that are still empty.
    static bool createProjectHistory(const std::wstring& projectFolder, const std::wstring& id,
                                     const std::wstring& description);
    static bool updateProjectHistory(const std::wstring& projectFolder, const std::wstring& serverDwgPath,
                                     const std::wstring& userDwgPath);
    /// Answers the id. Without a readable record it is empty, and the outputs stay as they are.
    static std::wstring readProjectHistory(const std::wstring& projectFolder, std::wstring& description,
                                           std::wstring& serverDwgPath, std::wstring& userDwgPath);
    /// Empty when no UUID can be had.
    static std::wstring makeProjectId(const std::wstring& prefix);

    // Finding shortcuts. A miss is the empty pair or null. Pointers last until the project is reloaded.

    /// By publication, then by drawing and handle, then by name where the shortcut allows that. With
    /// `validate`, a match of the first kind may be checked in its source drawing.
    VrelShortcutPair findShortcutForKey(const VrelDataShortcutKey& key, const std::wstring& name,
                                        bool validate);
    VrelShortcutPair findShortcutInList(const VrelDataShortcutKey& key, const VrelShortcutList& candidates,
                                        const std::wstring& name, bool validate, bool acceptAnyNameMatch);
    VrelDataShortcutValue* getValueForKey(const VrelDataShortcutKey& key, const std::wstring& name);
    /// By drawing and handle, then by name where the shortcut allows that.
    static VrelShortcutPair findShortcutForValue(const VrelDataShortcutValue& value);
    static VrelDataShortcutKey* getKeyForValue(const VrelDataShortcutValue& value);
    /// For the shortcut of a profile or sample-line group.
    static VrelShortcutPair findParentAlignmentShortcut(const VrelShortcutPair& shortcut);
    /// The first match. Paths are compared without case, names with. In the first, handle 0 matches any.
    static VrelShortcutPair findPairByPathAndHandle(const VrelShortcutList& candidates,
                                                    const std::wstring& recordedPath, std::uint32_t handleLow,
                                                    std::uint32_t handleHigh);
    static VrelShortcutPair findPairByHandle(const VrelShortcutList& candidates, ZkDbHandle handle,
                                             const std::wstring& sourceDrawingPath);
    static VrelShortcutPair findPairByName(const VrelShortcutList& candidates, const std::wstring& name,
                                           const std::wstring& sourceDrawingPath);
    /// The drawing of the reference's shortcut, else the one in its own key; empty for an ordinary object.
    VrelFilename resolveReferenceSourcePath(const VrelDbEntityBase* reference);
    /// Gives the shortcut of `oldKey` new content, either part of which may be null. A failure is not
    /// reported.
    void updateShortcutFromKey(const VrelDataShortcutKey& oldKey, VrelDataShortcutKey* newKey,
                               VrelDataShortcutValue* newValue);

    // The shareable objects of a drawing.

    bool findObjectByName(ZkDbDatabase* drawing, std::int32_t type, const std::wstring& name,
                          ZkDbObjectId* id);
    /// `name` and `id`, which may be null, change only when the answer is true.
    static bool findObjectByHandle(ZkDbDatabase* drawing, ZkDbHandle handle, std::wstring& name,
                                   ZkDbObjectId* id);
    /// From class name to object name.
    std::multimap<VrelFilename, VrelFilename> mapShareableObjects(ZkDbDatabase* drawing);

    // Checks against source drawings.

    /// True when the object is found in a way that the value allows. One found in another way sets
    /// `partlyFound` and a `message` for the user, and `remap` when that way was its name. `id` and `remap`
    /// may be null.
    bool validateSourceObject(ZkDbDatabase* drawing, const VrelDataShortcutValue& value, std::wstring& name,
                              bool& partlyFound, std::wstring& message, ZkDbObjectId* id,
                              VrelHandleRemap* remap);
    bool isSourceObjectValid(ZkDbDatabase* drawing, const VrelDataShortcutValue& value, std::wstring& name,
                             ZkDbObjectId* id);
    void formatSourceObjectMessage(const std::wstring& name, const std::wstring& fallbackName,
                                   bool foundByHandle, std::wstring& message, ZkDbHandle recordedHandle,
                                   ZkDbHandle foundHandle, VrelHandleRemap* remap);
    /// Whether a stored shortcut is the one that a key points to. False when its source drawing is missing.
    bool shortcutMatchesReference(const VrelShortcutPair& shortcut, const VrelDataShortcutKey& key,
                                  const std::wstring& name);
    /// A side drawing, which closes with its last holder; null on failure.
    static std::shared_ptr<ZkDbDatabase> openSourceDrawing(const std::wstring& drawingPath);
    /// These four answer false without a source drawing, and true when the source object is gone from it.
    static bool isSourceObjectRenamed(const VrelDbEntityBase* reference);
    static bool isSourceObjectRenamedIn(const VrelDbEntityBase* reference, ZkDbDatabase* sourceDrawing,
                                        ZkDbHandle sourceHandle);
    static bool isReferenceOutOfDate(const VrelDbEntityBase* reference, ZkDbDatabase* sourceDrawing,
                                     ZkDbHandle sourceHandle);
    static bool checkReferenceOutOfDate(const VrelDbEntityBase* reference, ZkDbDatabase* sourceDrawing,
                                        ZkDbHandle sourceHandle);
    /// Copies again from the source of the reference's shortcut, or else of its own key.
    bool applyShortcutToReference(VrelDbEntityBase* reference, bool force);

    // The data references of a drawing.

    /// True also for an object that does not open.
    static bool isDataReference(const ZkDbObjectId& object);
    static bool isShortcutClass(ZkRxClass* cls);
    /// Replaces the content of `references`.
    static ZkDbObjectIdArray& collectDataReferences(ZkDbObjectIdArray& references, ZkDbDatabase* drawing,
                                                    bool sharedClassesOnly);
    /// Both count the model space only, and add the source drawings to `sourcePaths`, which may be null.
    static int countDataReferences(ZkRxClass* cls, ZkDbDatabase* drawing,
                                   std::set<std::wstring>* sourcePaths);
    static VrelAlignmentReferenceCounts countAlignmentReferences(ZkDbDatabase* drawing,
                                                                 std::set<std::wstring>* sourcePaths);
    /// Empty for anything but a data reference.
    static std::wstring getReferenceSourcePath(const ZkDbObjectId& reference);

    // Services of the base module.

    static void showMessageDialog(const std::wstring& firstText, const std::wstring& secondText);
    /// Both answer false when there is no drawing service.
    static bool queryDrawingService(const std::wstring& drawingPath);
    static bool getDrawingServiceState(bool& state);

protected:
    std::shared_ptr<VrelDataSharingUtilsData> m_data;
};

}  // namespace VrelDataSharing
