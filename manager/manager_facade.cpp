// The operations of the manager that hand on to its implementation.

#include "datashortcut/manager.h"
#include "datashortcut/manager_impl.h"

namespace VrelDataSharing {

// Makes the same call as getInstance on first use and setUseAlternative after a switch. It selects
// no environment itself, so the active one stays active.
void VrelDataSharingManager::setDefaultFilerContextual() { m_impl->startDataObjectFiler(); }

void VrelDataSharingManager::updateView() { m_impl->updateView(); }

void VrelDataSharingManager::setStateFlag(bool flag) { m_impl->setStateFlag(flag); }

VrelFilename VrelDataSharingManager::getWorkingFolder() { return m_impl->getWorkingFolder(); }

bool VrelDataSharingManager::setWorkingFolder(const VrelFilename& folder, bool rescan) {
    return m_impl->setWorkingFolder(folder, rescan);
}

void VrelDataSharingManager::reloadWorkingFolder() { m_impl->reloadWorkingFolder(); }

// First use of the manager has already run this step once, from getInstance. A call here runs it
// again on a manager that may be in use.
void VrelDataSharingManager::setWorkingFolderConfig() { m_impl->setWorkingFolderConfig(); }

std::wstring VrelDataSharingManager::getShortcutsConfigFile() { return m_impl->getShortcutsConfigFile(); }

std::uint64_t VrelDataSharingManager::getNumberOfProjects() { return m_impl->getNumberOfProjects(); }

std::vector<VrelFilename> VrelDataSharingManager::getProjectFolders() { return m_impl->getProjectFolders(); }

bool VrelDataSharingManager::setProjectFolders(const std::vector<VrelFilename>& folders) {
    return m_impl->setProjectFolders(folders);
}

bool VrelDataSharingManager::getProjectsOfWorkingFolder(std::vector<VrelFilename>& folders,
                                                        std::vector<std::wstring>& descriptions,
                                                        std::vector<std::wstring>& uuids) {
    return m_impl->getProjectsOfWorkingFolder(folders, descriptions, uuids);
}

std::vector<VrelFilename> VrelDataSharingManager::getProjectFoldersOfAllWorkingFolders() {
    return m_impl->getProjectFoldersOfAllWorkingFolders();
}

std::wstring VrelDataSharingManager::getShortcutProjectUuidByFolder(const std::wstring& folder) {
    return m_impl->getShortcutProjectUuidByFolder(folder);
}

std::wstring VrelDataSharingManager::getShortcutFolder(const std::wstring& uuid) {
    return m_impl->getShortcutFolder(uuid);
}

bool VrelDataSharingManager::setActiveProject(const VrelFilename& folder, const std::wstring& description,
                                              const std::wstring& uuid, bool reserved) {
    return m_impl->setActiveProject(folder, description, uuid, reserved);
}

bool VrelDataSharingManager::setShortcutProject(const std::wstring& uuid) {
    return m_impl->setShortcutProject(uuid);
}

bool VrelDataSharingManager::refreshActiveProject() { return m_impl->refreshActiveProject(); }

// Hands out a reference and not a copy, unlike getWorkingFolder. A caller that must remember the
// folder across a change of project should copy it.
const VrelFilename& VrelDataSharingManager::getActiveProjectFolder() {
    return m_impl->getActiveProjectFolder();
}

std::wstring VrelDataSharingManager::getShortcutProjectUuid() { return m_impl->getShortcutProjectUuid(); }

// The object is lent, not given: the caller can change it through this reference but must not
// delete it.
VrelDataShortcutFolderManager& VrelDataSharingManager::getShortcutFolderManager() {
    return m_impl->getShortcutFolderManager();
}

bool VrelDataSharingManager::isShortcutsLoaded() { return m_impl->isShortcutsLoaded(); }

// The meaning is turned round on the way: unloaded = true becomes setShortcutsLoaded(false,
// force), and unloaded = false becomes setShortcutsLoaded(true, force). The force argument passes
// through unchanged.
bool VrelDataSharingManager::flagShortcutsUnloaded(bool unloaded, bool force) {
    return m_impl->setShortcutsLoaded(!unloaded, force);
}

// The test for whether association is enabled is made here, before the implementation is asked,
// just as doAssignShortcut makes it before its own call. A new caller that goes straight to the
// implementation needs the same test.
VrelAssociationStatus VrelDataSharingManager::associateDrawing(ZkDbDatabase* drawing, bool onlyIfUnassociated,
                                                               bool silent) {
    if (!m_impl->isAssociateEnabled())
        return kAssociationUnavailable;
    return m_impl->associateDrawing(drawing, onlyIfUnassociated, silent);
}

// Unlike associateDrawing, this makes no test of isAssociateEnabled, so the request reaches the
// implementation even while association is disabled.
VrelAssociationStatus VrelDataSharingManager::removeDrawingAssociation(ZkDbDatabase* drawing) {
    return m_impl->removeDrawingAssociation(drawing);
}

std::wstring VrelDataSharingManager::getAssociatedProjectUuid(ZkDbDatabase* drawing) {
    return m_impl->getAssociatedProjectUuid(drawing);
}

bool VrelDataSharingManager::reloadProjectOfDrawing(ZkDbDatabase* drawing) {
    return m_impl->reloadProjectOfDrawing(drawing);
}

// This is the answer that decides whether associateDrawing goes ahead. The setting read and
// written by the two methods below is a separate call on the implementation, so do not swap one
// for the other.
bool VrelDataSharingManager::isAssociateEnabled() { return m_impl->isAssociateEnabled(); }

bool VrelDataSharingManager::getShortcutAssociateEnable() { return m_impl->getShortcutAssociateEnable(); }

void VrelDataSharingManager::setShortcutAssociateEnable(bool on) { m_impl->setShortcutAssociateEnable(on); }

std::uint64_t VrelDataSharingManager::getNumberOfDataShortcuts() {
    return m_impl->getNumberOfDataShortcuts();
}

// Narrows the search by source drawing and type. VrelDataObjectCreator::isPublished uses it for a
// candidate from another drawing, and then compares handles and names in the list itself.
bool VrelDataSharingManager::getDataShortcuts(VrelShortcutList& found, const std::wstring& drawingPath,
                                              std::int32_t type) {
    return m_impl->getDataShortcuts(found, drawingPath, type);
}

bool VrelDataSharingManager::getDataShortcuts(VrelShortcutList& found, std::int32_t type,
                                              const VrelShortcutFolderFilter* filter) {
    return m_impl->getDataShortcuts(found, type, filter);
}

// Take care with a two-argument call: a wide string literal converts to bool by a standard
// conversion, which C++ ranks ahead of building a std::wstring. A path given as a bare literal
// would therefore land here and be read as true.
bool VrelDataSharingManager::getDataShortcuts(VrelShortcutList& found, bool missingFilesOnly) {
    return m_impl->getDataShortcuts(found, missingFilesOnly);
}

bool VrelDataSharingManager::getDataShortcutsOfKey(VrelShortcutList& found, const VrelDataShortcutKey& key,
                                                   const std::wstring& name) {
    return m_impl->getDataShortcutsOfKey(found, key, name);
}

// The const covers the pointer m_impl and not the object behind it, so the compiler would not
// object if this called a method that changes the implementation.
std::uint64_t VrelDataSharingManager::getStoreChangeCount() const { return m_impl->getStoreChangeCount(); }

void VrelDataSharingManager::getSourceDrawingPaths(const VrelShortcutPair& pair, VrelFilename& recorded,
                                                   std::wstring& resolved) {
    m_impl->getSourceDrawingPaths(pair, recorded, resolved);
}

// Both pointers are taken by reference, so the call can redirect the caller's own variables. Read
// them afterwards, and not through copies made before.
bool VrelDataSharingManager::identifyShortcut(ZkDbObjectId object, VrelDataShortcutKey*& key,
                                              VrelDataShortcutValue*& value) {
    return m_impl->identifyShortcut(object, key, value);
}

// There are two results, the returned number and the list of saved pairs.
// VrelDataObjectCreator::sendSelection relies on the list alone, and reads it even after an
// exception to finish the work for pairs that were saved before it.
std::size_t VrelDataSharingManager::saveShortcuts(const VrelShortcutList& pairs, VrelShortcutList& saved) {
    return m_impl->saveShortcuts(pairs, saved);
}

bool VrelDataSharingManager::saveValidShortcuts(const VrelShortcutList& pairs) {
    return m_impl->saveValidShortcuts(pairs);
}

bool VrelDataSharingManager::updateDataShortcut(const VrelShortcutPair& pair,
                                                const VrelDataShortcutKey* newKey,
                                                const VrelDataShortcutValue* newValue) {
    return m_impl->updateDataShortcut(pair, newKey, newValue);
}

bool VrelDataSharingManager::removeShortcuts(const VrelShortcutList& pairs) {
    return m_impl->removeShortcuts(pairs);
}

bool VrelDataSharingManager::removeDrawingShortcuts(const std::wstring& drawingPath) {
    return m_impl->removeDrawingShortcuts(drawingPath);
}

bool VrelDataSharingManager::publishDataShortcuts(ZkDbDatabase* drawing, const ZkDbObjectIdArray& objects) {
    return m_impl->publishDataShortcuts(drawing, objects);
}

// In VrelDataObjectCreator::selectByMask a mask has one byte for each candidate, in the order of
// the candidates, and a byte other than 0 asks for that candidate.
bool VrelDataSharingManager::publishDataShortcuts(VrelDataObjectCreator* creator,
                                                  const std::vector<std::uint8_t>& mask) {
    return m_impl->publishDataShortcuts(creator, mask);
}

bool VrelDataSharingManager::publishDataShortcuts(ZkDbDatabase* drawing) {
    return m_impl->publishDataShortcuts(drawing);
}

// VrelDataObjectCreator::isPublished asks this, with reconcile on, about candidates whose source
// is its own drawing; for others it searches the stored shortcuts instead.
bool VrelDataSharingManager::hasShortcut(const VrelShortcutPair& pair, bool reconcile) {
    return m_impl->hasShortcut(pair, reconcile);
}

std::vector<ZkRxClass*> VrelDataSharingManager::getSupportedClasses() {
    return m_impl->getSupportedClasses();
}

std::vector<ZkRxClass*> VrelDataSharingManager::getSupportedDependencyClasses() {
    return m_impl->getSupportedDependencyClasses();
}

// Two paths depend on this answer: the shared-class test that the module registers as a callback,
// and the collecting of candidates, where an object whose class is refused here is left out.
bool VrelDataSharingManager::isRegisteredClass(ZkRxClass* cls) { return m_impl->isRegisteredClass(cls); }

// The query carries both the request and the answer. VrelDataObjectCreator::findLinked, for
// example, fills in the database, the candidates and the mode beforehand and takes the shortcuts
// out afterwards, without looking at the returned bool.
bool VrelDataSharingManager::searchDependencies(const VrelShortcutPair& shortcut,
                                                VrelDependencyQuery& query) {
    return m_impl->searchDependencies(shortcut, query);
}

bool VrelDataSharingManager::getDependencies(const ZkDbObjectId& object, ZkDbObjectIdArray& dependencies) {
    return m_impl->getDependencies(object, dependencies);
}

ZkDbObjectId VrelDataSharingManager::getDependency(const ZkDbObjectId& object) {
    return m_impl->getDependency(object);
}

// Works on the caller's array and returns nothing, so a caller that still needs the former order
// must keep a copy.
void VrelDataSharingManager::sortByDependency(ZkDbObjectIdArray& ids) { m_impl->sortByDependency(ids); }

bool VrelDataSharingManager::syncFolderFromObject(const VrelShortcutPair& shortcut, ZkDbObjectId object) {
    return m_impl->syncFolderFromObject(shortcut, object);
}

bool VrelDataSharingManager::syncFolderFromShortcut(ZkDbObjectId reference,
                                                    const VrelShortcutPair& shortcut) {
    return m_impl->syncFolderFromShortcut(reference, shortcut);
}

// Looks up the shortcut for the key first, under the source drawing path that the key itself
// holds, and then joins the path of the overload above. If no valid shortcut is found the result
// is false and no folder is touched.
bool VrelDataSharingManager::syncFolderFromShortcut(ZkDbObjectId reference, const VrelDataShortcutKey& key) {
    const VrelShortcutPair shortcut =
        getUtils()->findShortcutForKey(key, key.getSourceDrawingPath(), /*validate=*/true);
    return shortcut.isValid() && m_impl->syncFolderFromShortcut(reference, shortcut);
}

// Differs from createReferencesNoFlag solely in the setting handed to each create operation. In
// both, true means that no operation failed, not that every shortcut got a reference, since types
// without an operation are passed over.
bool VrelDataSharingManager::createReferences(const VrelShortcutList& shortcuts) {
    return m_impl->createReferences(shortcuts, /*useCommandSettings=*/true);
}

bool VrelDataSharingManager::createReferencesNoFlag(const VrelShortcutList& shortcuts) {
    return m_impl->createReferences(shortcuts, /*useCommandSettings=*/false);
}

// Uses the operations registered as kCreateDataReference, with the command settings off. The
// contextual gets neither times nor a result list from this path, in contrast to createReferences.
bool VrelDataSharingManager::createDataReferences(const VrelShortcutList& shortcuts) {
    return m_impl->createDataReferences(shortcuts, /*useCommandSettings=*/false);
}

// An empty list is a request to promote every data reference in the working drawing. Callers that
// filter a list first should check that something is left before they call, or they promote far
// more than was selected.
bool VrelDataSharingManager::promoteReferences(const VrelShortcutList& shortcuts) {
    return m_impl->promoteReferences(shortcuts);
}

// The caller must give the type that the reference was registered under, because the operation is
// chosen by it and the object is not examined first. An unknown type or a missing working drawing
// gives false.
bool VrelDataSharingManager::promoteReference(const ZkDbObjectId& reference, std::int32_t type) {
    return m_impl->promoteReference(reference, type);
}

bool VrelDataSharingManager::assignShortcut(ZkDbObjectId reference, const VrelShortcutPair& shortcut) {
    return m_impl->assignShortcut(reference, shortcut);
}

// Goes past the assign operation that may be registered for the type, which assignShortcut would
// prefer, and lets the caller choose the two flags. assignShortcut passes true for both when it
// falls back on this.
bool VrelDataSharingManager::doAssignShortcut(ZkDbObjectId reference, const VrelShortcutPair& shortcut,
                                              bool readOnly, bool editable) {
    return m_impl->doAssignShortcut(reference, shortcut, readOnly, editable);
}

bool VrelDataSharingManager::synchronizeReferences(ZkDbDatabase* drawing, const ZkDbObjectId& reference,
                                                   bool force) {
    return m_impl->synchronizeReferences(drawing, reference, force);
}

// Passes a null id because no single reference is meant, and leaves force off. Use the overload
// above to name one reference or to force the update.
bool VrelDataSharingManager::synchronizeReferences(ZkDbDatabase* drawing) {
    return m_impl->synchronizeReferences(drawing, ZkDbObjectId(), /*force=*/false);
}

bool VrelDataSharingManager::validateDataShortcuts() { return m_impl->validateDataShortcuts(); }

bool VrelDataSharingManager::repairReference(ZkDbObjectId reference) {
    return m_impl->repairReference(reference);
}

bool VrelDataSharingManager::repairDataShortcut(const VrelShortcutPair& shortcut, const wchar_t* sourcePath,
                                                VrelShortcutList* repaired) {
    return m_impl->repairDataShortcut(shortcut, sourcePath, repaired);
}

bool VrelDataSharingManager::checkStorage(std::int32_t operation, const VrelFilename& path,
                                          const VrelFilename& otherPath) {
    return m_impl->checkStorage(operation, path, otherPath);
}

bool VrelDataSharingManager::hasTransmittalStorageMismatch(ZkDbDatabase* drawing, const wchar_t* path,
                                                           const VrelParsendFileFilter* filter) {
    return m_impl->hasTransmittalStorageMismatch(drawing, path, filter);
}

bool VrelDataSharingManager::isUsablePath(const VrelFilename& path) { return m_impl->isUsablePath(path); }

bool VrelDataSharingManager::verifyWorkingFolderIsLocal() { return m_impl->verifyWorkingFolderIsLocal(); }

void VrelDataSharingManager::setShortcutCurrent(const VrelShortcutPair& pair, bool current) {
    m_impl->setShortcutCurrent(pair, current);
}

void VrelDataSharingManager::forgetShortcut(const VrelShortcutPair& pair) { m_impl->forgetShortcut(pair); }

}  // namespace VrelDataSharing
