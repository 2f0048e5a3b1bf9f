#pragma once

#include "datashortcut/export.h"
#include "platform/base/reporting.h"
#include "platform/base/shortcut_pair.h"
#include "platform/utility/filename.h"

namespace VrelDataSharing {

class VrelDataSharingManagerImpl;

/// Every question, warning and notification of the manager, on the main thread. The defaults suit a caller
/// without a user interface: they throw `DataShortcutAPIException` with the code named, or else do nothing.
class VREL_EXPORT VrelDataSharingManagerContextual {
public:
    virtual ~VrelDataSharingManagerContextual();

    /// Before the working folder is scanned; false.
    virtual bool useAlternateFolderFinder();
    /// After a publication or a synchronisation.
    virtual void updateView();
    /// Publishing fails, whatever these two answer. They throw `kShortcutFolderReadOnly` and
    /// `kNoShortcutFolder`.
    virtual bool handleReadOnlyProject(const VrelFilename& projectFolder);
    virtual bool handleNoActiveProject();
    /// Whether such a working folder may be used. Throws `kWorkingFolderNotLocal`.
    virtual bool handleWorkingFolderOnCloud();

    /// Whether a synchronisation may start; true.
    virtual bool synchronizeReferencesEnabled(ZkDbDatabase* drawing, const ZkDbObjectId& reference,
                                              bool force);
    /// The text printed when there is nothing to synchronise.
    virtual std::wstring synchronizeReferencesNoneFound();
    /// The dialog shown for each reference that fails.
    virtual VrelMessageDialog synchronizeReferencesReport();
    virtual void synchronizeReferencesDone();
    virtual void synchronizeReferencesStart(const ZkDbObjectIdArray& references);

    /// The folder of the working drawing; empty when that was never saved.
    virtual VrelFilename getCurrentDrawingFolder();
    /// Its answer is that of the storage check. Throws `kDrawingNotSaved`.
    virtual bool checkStorageUnsaved(int operation, bool pathOnCloud, VrelDataSharingManagerImpl* manager);
    /// One place is on a cloud drive and the other is not. All four throw `kStorageTypeMismatch`.
    virtual void checkStorageProject(int operation);
    virtual void checkStoragePaths();
    virtual void checkStorageVsDrawing(bool drawingOnCloud, bool pathOnCloud);
    virtual void hasTransmittalStorageMismatch(bool nameEmpty, bool dependencyOnCloud);
    /// True.
    virtual bool canUseCloudStorage();

    /// For each shortcut that has left the project.
    virtual void removeShortcuts(const VrelShortcutPair& removed);
    /// For each reference that was created, and then once for all.
    virtual void createReferencesTime(const VrelShortcutPair& shortcut, std::int64_t elapsedMs,
                                      const std::wstring& projectUuid);
    virtual void createReferencesResult(const VrelShortcutList& created);
    /// The text printed when there is nothing to promote.
    virtual std::wstring getNoReferencesForPromotionMessage();

    /// No project has this id.
    virtual void setShortcutProject(const std::wstring& uuid);
    /// A drawing has been associated with the project of this name.
    virtual void associateDrawing(const std::wstring& projectName);
    /// A drawing's project has been looked for; the folder is empty when it was not found.
    virtual void reloadProjectOfDrawing(std::int64_t elapsedMs, const std::wstring& projectFolder);
};

}  // namespace VrelDataSharing
