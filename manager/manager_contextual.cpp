/*
 * Supplies the behaviour that the manager's implementation falls back on while no alternative
 * contextual is active. Notifications do nothing, questions get a fixed permissive or negative
 * answer, and situations that cannot be settled here end in a DataShortcutAPIException carrying an
 * error code. VrelDataSharingManager::setUserEnvironment accepts the object that can take this
 * one's place.
 */
#include "datashortcut/manager_contextual.h"
#include "datashortcut/errors.h"
#include "platform/host/application.h"
#include "platform/host/database.h"

namespace VrelDataSharing {

using Defaults = VrelDataSharingManagerContextual;

Defaults::~VrelDataSharingManagerContextual() = default;

bool Defaults::useAlternateFolderFinder() { return false; }

void Defaults::updateView() {}

// Despite the bool in its signature this does not return, so a caller has to expect the exception
// and cannot count on code placed after the call.
bool Defaults::handleReadOnlyProject(const VrelFilename&) {
    throw DataShortcutAPIException(kShortcutFolderReadOnly);
}

bool Defaults::handleNoActiveProject() { throw DataShortcutAPIException(kNoShortcutFolder); }

bool Defaults::handleWorkingFolderOnCloud() { throw DataShortcutAPIException(kWorkingFolderNotLocal); }

bool Defaults::synchronizeReferencesEnabled(ZkDbDatabase*, const ZkDbObjectId&, bool) { return true; }

std::wstring Defaults::synchronizeReferencesNoneFound() {
    return getDataShortcutErrorMessage(kNoDataReferences);
}

VrelMessageDialog Defaults::synchronizeReferencesReport() {
    return {VrelMessageDialog::kError, getDataShortcutErrorMessage(kSynchronizingReferences),
            getDataShortcutErrorMessage(kSynchronizationFailed), VrelMessageDialog::kOkButton};
}

void Defaults::synchronizeReferencesDone() {}

void Defaults::synchronizeReferencesStart(const ZkDbObjectIdArray&) {}

// Gives an empty name, without an exception, both when there is no working drawing and when the
// drawing cannot tell its file name.
VrelFilename Defaults::getCurrentDrawingFolder() {
    const ZkDbDatabase* const drawing = zkdbHostApplicationServices()->workingDatabase();
    std::wstring name;
    return drawing && drawing->getFilename(name) == Tolv::eOk ? VrelFilename(name).folder() : VrelFilename();
}

bool Defaults::checkStorageUnsaved(int, bool, VrelDataSharingManagerImpl*) {
    throw DataShortcutAPIException(kDrawingNotSaved);
}

void Defaults::checkStorageProject(int) { throw DataShortcutAPIException(kStorageTypeMismatch); }

void Defaults::checkStoragePaths() { throw DataShortcutAPIException(kStorageTypeMismatch); }

void Defaults::checkStorageVsDrawing(bool, bool) { throw DataShortcutAPIException(kStorageTypeMismatch); }

void Defaults::hasTransmittalStorageMismatch(bool, bool) {
    throw DataShortcutAPIException(kStorageTypeMismatch);
}

bool Defaults::canUseCloudStorage() { return true; }

void Defaults::removeShortcuts(const VrelShortcutPair&) {}

// Called by createReferences after each success, whereas createReferencesResult comes once at the
// end.
void Defaults::createReferencesTime(const VrelShortcutPair&, std::int64_t, const std::wstring&) {}

void Defaults::createReferencesResult(const VrelShortcutList&) {}

std::wstring Defaults::getNoReferencesForPromotionMessage() {
    return getDataShortcutErrorMessage(kNoReferencesForPromotion);
}

void Defaults::setShortcutProject(const std::wstring&) {}

void Defaults::associateDrawing(const std::wstring&) {}

void Defaults::reloadProjectOfDrawing(std::int64_t, const std::wstring&) {}

}  // namespace VrelDataSharing
