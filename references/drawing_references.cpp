// The data references inside one drawing, and the services of the base module that go with them.

#include <algorithm>

#include "manager/access.h"
#include "platform/base/services.h"
#include "platform/host/application.h"
#include "platform/objects/alignment.h"
#include "references/objects.h"

namespace VrelDataSharing {
namespace {

// Matches the exact class, so objects of derived classes are not included. Source paths are added
// to the caller's set without clearing it, and each path appears there once however many
// references share it.
ZkDbObjectIdArray referencesInModelSpace(const ZkRxClass* cls, const ZkDbDatabase* drawing,
                                         std::set<std::wstring>* sourcePaths) {
    ZkDbObjectIdArray objects;
    QelBase::collectObjectIdsOfClass(drawing, cls, objects, /*exactClass=*/true);
    const ZkDbObjectId modelSpace = QelBase::getBlockRecordId(drawing, kModelSpace);

    ZkDbObjectIdArray references;
    for (const ZkDbObjectId id : objects) {
        const EntityPtr entity(id);
        // Objects that do not open, lie in another block or are not data references are skipped.
        // The last test must precede the reading of the reference key below.
        if (!entity || entity->blockId() != modelSpace || !entity->isDataReference())
            continue;
        references.push_back(id);
        if (sourcePaths)
            sourcePaths->insert(entity->getReferenceKey()->getSourceDrawingPath());
    }
    return references;
}

}  // namespace

int VrelDataSharingUtils::countDataReferences(ZkRxClass* cls, ZkDbDatabase* drawing,
                                              std::set<std::wstring>* sourcePaths) {
    return static_cast<int>(referencesInModelSpace(cls, drawing, sourcePaths).size());
}

// Sorts the references in model space by kind and returns five of the counts. With two centre
// lines and one rail, the result is centerLine 2, rail 1 and 0 for the other three.
VrelAlignmentReferenceCounts VrelDataSharingUtils::countAlignmentReferences(
    ZkDbDatabase* drawing, std::set<std::wstring>* sourcePaths) {
    std::map<std::int32_t, std::uint32_t> byKind;
    // The id has just been opened by referencesInModelSpace() and is exactly of the alignment
    // class, so the pointer is used without a further test.
    for (const ZkDbObjectId id : referencesInModelSpace(VrelDbAlignment::desc(), drawing, sourcePaths))
        ++byKind[VrelDbObjectPtr<VrelDbAlignment>(id)->getAlignmentKind()];
    // The map's operator[] adds a zero for a kind that did not occur, so no separate check is
    // needed. Alignments of other kinds are counted in the map but not reported.
    return {.centerLine = byKind[kAlignTypeCenterLine],
            .curbReturn = byKind[kAlignTypeCurbReturn],
            .rail = byKind[kAlignTypeRail],
            .offset = byKind[kAlignTypeOffset],
            .miscellaneous = byKind[kAlignTypeMiscellaneous]};
}

// Replaces the contents of the caller's array and returns that same array. Unlike the counting
// methods, it includes derived classes and is not limited to model space.
ZkDbObjectIdArray& VrelDataSharingUtils::collectDataReferences(ZkDbObjectIdArray& references,
                                                               ZkDbDatabase* drawing,
                                                               bool sharedClassesOnly) {
    references.clear();
    QelBase::collectObjectIdsOfClass(drawing, VrelDbEntityBase::desc(), references, /*exactClass=*/false);
    std::erase_if(references, [&](ZkDbObjectId id) {
        // The class can be tested from the id alone, so this comes first and saves opening objects
        // that are dropped anyway.
        if (sharedClassesOnly && !isShortcutClass(id.objectClass()))
            return true;
        const EntityPtr entity(id);
        return !entity || !entity->isDataReference();
    });
    return references;
}

// An object that cannot be opened also gives true. A false answer therefore means that the object
// was opened and is not a reference.
bool VrelDataSharingUtils::isDataReference(const ZkDbObjectId& object) {
    const EntityPtr entity(object);
    return !entity || entity->isDataReference();
}

bool VrelDataSharingUtils::isShortcutClass(ZkRxClass* cls) { return theManager().isRegisteredClass(cls); }

std::wstring VrelDataSharingUtils::getReferenceSourcePath(const ZkDbObjectId& reference) {
    const EntityPtr entity(reference);
    // The key is read only after the entity has opened and proved to be a data reference.
    return entity && entity->isDataReference() ? entity->getReferenceKey()->getSourceDrawingPath() : L"";
}

void VrelDataSharingUtils::registerReferenceInStore(ZkDbObjectId object) {
    const EntityPtr entity(object);
    if (!entity || !entity->getReferenceKey() || !entity->allowsValueStoreEntry())
        return;
    // getValue() is called for its effect of creating a missing entry, and its result is not used.
    // If there is no store, nothing happens.
    if (VrelShortcutValueStore* const store = VrelShortcutValueStore::getStore(/*drawing=*/nullptr))
        store->getValue(*entity->getReferenceKey(), /*create=*/true);
}

void VrelDataSharingUtils::showMessageDialog(const std::wstring& firstText, const std::wstring& secondText) {
    VrelMessageDialog{VrelMessageDialog::kInformation, firstText, secondText, VrelMessageDialog::kOkButton}
        .show();
}

// Tells whether the service answered the query, not whether the drawing is checked out. The
// check-out state and the user are filled in because the call demands them, and are then dropped.
bool VrelDataSharingUtils::queryDrawingService(const std::wstring& drawingPath) {
    bool usable = false;
    // The service must exist and be usable, and a working drawing must be open, before the drawing
    // itself is queried.
    if (!getDrawingServiceState(usable) || !usable || !zkdbHostApplicationServices()->workingDatabase())
        return false;
    VrelDrawingService* const service = getDrawingService();
    bool checkedOut = false;
    std::wstring user;
    return service && service->queryDrawing(drawingPath, checkedOut, user);
}

// The return value says that a service exists, while state says whether it is usable. A caller has
// to test both, as queryDrawingService() does. The state is refreshed on each call.
bool VrelDataSharingUtils::getDrawingServiceState(bool& state) {
    VrelDrawingService* const service = getDrawingService();
    state = service && service->queryState(/*refresh=*/true);
    return service != nullptr;
}

}  // namespace VrelDataSharing
