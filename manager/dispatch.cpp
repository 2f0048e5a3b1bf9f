// Creating, promoting and assigning references through the operations that the product has registered.

#include <set>

#include "datashortcut/manager_impl.h"
#include "manager/stopwatch.h"
#include "platform/base/drawing_loader.h"
#include "platform/base/reference_registry.h"
#include "platform/base/references.h"
#include "platform/host/application.h"
#include "references/objects.h"

namespace VrelDataSharing {
namespace {

/// Keeps every source drawing that is read while it lasts, so that the references of one call share it.
VrelDatabaseGlobalCacheScope holdSourceDrawings() {
    // Returning the scope object unnamed builds it directly in the caller's variable, so it lasts
    // until the caller's function ends and not just until this one returns.
    return VrelDatabaseGlobalCacheScope(
        VrelDatabaseGlobalCacheScope::getGlobalCacheService(zkrxServiceKey<VrelDatabaseGlobalCache>()));
}

}  // namespace

// Scans the records registered for the type and takes the first whose kind matches, since one type
// can have an operation for each of several kinds. With no match the result is an empty operation,
// and calling that would fail, so callers test it first.
VrelShortcutOperation VrelDataSharingManagerImpl::getShortcutOperation(std::int32_t type, std::int32_t kind) {
    for (auto [record, last] = getOperationRegistry().equal_range(type); record != last; ++record) {
        if (record->second.kind == kind)
            return record->second.operation;
    }
    return {};
}

// Runs the registered create operation for each shortcut and carries on after a failure. A
// shortcut whose type has no such operation is passed over and does not count as a failure. With
// three shortcuts, of which one succeeds, one fails and one has no operation, the contextual is
// told of one created reference and the result is false. An empty list gives true.
bool VrelDataSharingManagerImpl::createReferences(const VrelShortcutList& shortcuts,
                                                  bool useCommandSettings) {
    // This has to be a named local: a temporary would end at the semicolon, before the loop has
    // read a drawing.
    const VrelDatabaseGlobalCacheScope sourceDrawings = holdSourceDrawings();
    bool all = true;
    VrelShortcutList created;
    for (const VrelShortcutPair& shortcut : shortcuts) {
        const VrelShortcutOperation create = getShortcutOperation(shortcut.getType(), kCreateReference);
        if (!create)
            continue;
        const Stopwatch stopwatch;
        if (create(/*drawing=*/nullptr, shortcut, ZkDbObjectId(), useCommandSettings)) {
            // The time is taken before the project is looked up and the contextual is called, so
            // that neither is counted as creation time.
            const std::int64_t elapsedMs = stopwatch.elapsedMs();
            m_contextual->createReferencesTime(shortcut, elapsedMs, getShortcutProjectUuid());
            created.push_back(shortcut);
        } else {
            all = false;
        }
    }
    // Sent once for each call, even when nothing was created, and it lists the successes alone.
    m_contextual->createReferencesResult(created);
    return all;
}

bool VrelDataSharingManagerImpl::createDataReferences(const VrelShortcutList& shortcuts,
                                                      bool useCommandSettings) {
    const VrelDatabaseGlobalCacheScope sourceDrawings = holdSourceDrawings();
    bool all = true;
    for (const VrelShortcutPair& shortcut : shortcuts) {
        // The operation stands to the left of "&& all" so that it runs even after an earlier
        // failure. The other way round, the first false would skip every later shortcut.
        if (const VrelShortcutOperation create =
                getShortcutOperation(shortcut.getType(), kCreateDataReference))
            all = create(/*drawing=*/nullptr, shortcut, ZkDbObjectId(), useCommandSettings) && all;
    }
    return all;
}

// Splits the list in two: shortcuts that already have a reference in the working drawing are
// promoted in the loop, and the rest are collected and created at the end. Without a working
// drawing nothing is tried and the result is false.
bool VrelDataSharingManagerImpl::promoteReferences(const VrelShortcutList& shortcuts) {
    ZkDbDatabase* const drawing = zkdbHostApplicationServices()->workingDatabase();
    if (!drawing)
        return false;
    // An empty list means every data reference of the drawing, not none.
    if (shortcuts.empty())
        return promoteAllReferences(*drawing);

    bool all = true;
    VrelShortcutList unreferenced;
    // A shortcut listed again would find its reference promoted, and get a second object of its name.
    std::set<VrelShortcutPair> seen;
    for (const VrelShortcutPair& shortcut : shortcuts) {
        if (!seen.insert(shortcut).second)
            continue;
        // The key is dereferenced only for a valid shortcut. An invalid one gets a null id and so
        // joins the list to be created.
        const ZkDbObjectId reference =
            shortcut.isValid() ? findReferenceIn(drawing, *shortcut.getKey()) : ZkDbObjectId();
        if (reference.isNull()) {
            unreferenced.push_back(shortcut);
        } else if (const VrelShortcutOperation promote =
                       getShortcutOperation(shortcut.getType(), kPromoteReference)) {
            all = promote(drawing, shortcut, reference, /*flag=*/false) && all;
        }
    }
    // The creation comes first in the expression, so a failed promotion does not keep the
    // remaining shortcuts from being created.
    return createReferences(unreferenced, /*useCommandSettings=*/true) && all;
}

// Works from the objects of the drawing and not from shortcuts, so each type comes from the
// reference itself and the operation receives an empty pair. Finding nothing to promote counts as
// failure and prints a message.
bool VrelDataSharingManagerImpl::promoteAllReferences(ZkDbDatabase& drawing) {
    ZkDbObjectIdArray references;
    if (VrelDataSharingUtils::collectDataReferences(references, &drawing, /*sharedClassesOnly=*/true)
            .empty()) {
        // The message is passed as an argument and not as the format, so a percent sign in it is
        // printed as it stands.
        zkutPrintf(L"%s", m_contextual->getNoReferencesForPromotionMessage());
        return false;
    }
    bool all = true;
    for (const ZkDbObjectId reference : references) {
        if (const VrelShortcutOperation promote =
                getShortcutOperation(registeredTypeOf(reference), kPromoteReference))
            all = promote(&drawing, VrelShortcutPair(), reference, /*flag=*/false) && all;
    }
    return all;
}

bool VrelDataSharingManagerImpl::promoteReference(const ZkDbObjectId& reference, std::int32_t type) {
    ZkDbDatabase* const drawing = zkdbHostApplicationServices()->workingDatabase();
    const VrelShortcutOperation promote = getShortcutOperation(type, kPromoteReference);
    return drawing && promote && promote(drawing, VrelShortcutPair(), reference, /*flag=*/false);
}

// The object is opened for reading just for this check, and the pointer's scope ends with the if
// statement, before doAssignShortcut opens the same object for writing. A type with its own assign
// operation takes that route instead.
bool VrelDataSharingManagerImpl::assignShortcut(ZkDbObjectId reference, const VrelShortcutPair& shortcut) {
    // An object of the drawing's own would be overwritten by its source at the next synchronisation.
    if (const EntityPtr entity(reference); !entity || !entity->isDataReference())
        return false;
    if (const VrelShortcutOperation assign = getShortcutOperation(shortcut.getType(), kAssignShortcut))
        return assign(/*drawing=*/nullptr, shortcut, reference, /*flag=*/false);
    return doAssignShortcut(reference, shortcut, /*readOnly=*/true, /*editable=*/true);
}

bool VrelDataSharingManagerImpl::doAssignShortcut(ZkDbObjectId reference, const VrelShortcutPair& shortcut,
                                                  bool readOnly, bool editable) {
    if (!shortcut.isValid())
        return false;
    // The checks come before the first change, so a refused assignment leaves the object and the
    // registry as they were. An empty class name in the shortcut matches an object of any class;
    // otherwise the names must agree apart from case.
    const EntityPtr entity(reference, kForWrite);
    const std::wstring& className = shortcut.getClassName();
    if (!entity || !entity->isDataReference() ||
        (!className.empty() && !VrelOs::equalsNoCase(className, entity->getClassName())))
        return false;

    const VrelDataShortcutKey& key = *shortcut.getKey();
    entity->setReferenceFlags(readOnly, editable);
    entity->setReferenceKey(key);
    if (VrelReferenceRegistry* const registry = getReferenceRegistry(reference.database())) {
        // The old record goes first, so that the reference does not stay listed under its former
        // key beside the new one.
        registry->removeReference(reference);
        registry->recordReference(reference, key.getRegistryValue(), key.getRegistryCode());
    }
    m_utils->addReference(key.getSourceDrawingPath(), reference);
    notifyReferenceKeyChanged(reference);
    entity->referenceKeyChanged();
    if (isAssociateEnabled())
        associateDrawing(reference.database(), /*onlyIfUnassociated=*/true, /*silent=*/false);
    return true;
}

}  // namespace VrelDataSharing
