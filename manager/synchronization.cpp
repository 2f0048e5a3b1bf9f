// Synchronising references, and the ways into validation and repair.

#include "datashortcut/fixer.h"
#include "datashortcut/manager_impl.h"
#include "datashortcut/validator.h"
#include "platform/base/drawing_loader.h"
#include "platform/base/references.h"
#include "platform/host/application.h"
#include "platform/objects/corridor.h"
#include "references/objects.h"
#include "shortcuts/write_failures.h"

namespace VrelDataSharing {
namespace {

/// In the order in which they must be synchronised.
ZkDbObjectIdArray listReferences(VrelDataSharingManagerImpl& manager, ZkDbDatabase* drawing,
                                 ZkDbObjectId reference) {
    // A null reference asks for the whole drawing; otherwise the list holds the one reference and,
    // for a corridor, what it depends on.
    ZkDbObjectIdArray references;
    if (reference.isNull()) {
        VrelDataSharingUtils::collectDataReferences(references, drawing, /*sharedClassesOnly=*/true);
    } else {
        if (reference.isKindOf(VrelDbCorridor::desc()))
            manager.getDependencies(reference, references);
        // Dependencies may also be objects that belong to this drawing; they have no source to
        // copy from, so they are dropped.
        std::erase_if(references, [](ZkDbObjectId id) { return !VrelDataSharingUtils::isDataReference(id); });
        // Added after the filter, so the requested reference is in the list whatever the filter
        // removes.
        references.push_back(reference);
    }
    manager.sortByDependency(references);
    return references;
}

// Opens for writing only once the corridor is known to be out of date. An id that opens no
// corridor, such as the null id of a run over the whole drawing, passes through without effect.
void rebuildIfOutOfDate(ZkDbObjectId id) {
    const VrelDbObjectPtr<VrelDbCorridor> corridor(id);
    if (corridor && corridor->isOutOfDate() && corridor->upgradeOpen() == Tolv::eOk)
        corridor->rebuild();
}

/// The sources of the references of one run, their drawings held open for as long as this lives.
class Sources {
public:
    // Records nothing when the object has no reference key or the source drawing can't be opened.
    // `isCurrent` then finds no entry and answers false, which sends the reference to repair
    // instead of stopping the run.
    void find(ZkDbObjectId reference, VrelDataSharingUtils& utils) {
        const EntityPtr entity(reference);
        const VrelDataShortcutKey* const ownKey = entity ? entity->getReferenceKey() : nullptr;
        if (!ownKey)
            return;
        // A valid shortcut decides where the source is; the location in the reference's own key
        // serves only when no such shortcut is found.
        const VrelShortcutPair shortcut = utils.findShortcutForKey(*ownKey, /*name=*/L"", /*validate=*/true);
        const auto [path, handle] = shortcut.isValid() ? whereIs(*shortcut.getValue()) : whereIs(*ownKey);
        Source source{.handle = handle};
        if (getDrawingLoader().openSideDrawing(source.drawing, path) == Tolv::eOk)
            m_sources[reference] = source;
    }

    /// Only what has been compared with its source, and found the same, is current.
    bool isCurrent(ZkDbObjectId reference) const {
        const auto found = m_sources.find(reference);
        const EntityPtr entity(reference);
        if (found == m_sources.end() || !entity)
            return false;
        const auto& [drawing, handle] = found->second;
        // The handle is looked up in the side drawing, so a source erased from it, or replaced by
        // an object of another class, makes the reference not current.
        const EntityPtr source(drawing->getZkDbObjectId(handle));
        if (!source || source->isA() != entity->isA())
            return false;

        const bool isNetwork = reference.isKindOf(ZkRxClass::find(L"VrelDbNetworkBase"));
        // One difference is enough for false. Networks have a comparison of their own, which runs
        // first and is skipped for other classes.
        return !(isNetwork && referenceDiffersFromSource(*source, *entity)) &&
               !VrelDataSharingUtils::isReferenceOutOfDate(entity.get(), drawing.get(), handle) &&
               !VrelDataSharingUtils::isSourceObjectRenamedIn(entity.get(), drawing.get(), handle);
    }

private:
    /// The source's drawing and handle, as a shortcut's value or a reference's own key records them.
    template <class Record>
    static std::pair<std::wstring, ZkDbHandle> whereIs(const Record& record) {
        return {record.getSourceDrawingPath(), record.getHandle()};
    }

    // The loader itself keeps only a weak pointer to a side drawing, so this shared one is what
    // holds it open after the cache scope has ended.
    struct Source {
        std::shared_ptr<ZkDbDatabase> drawing;
        ZkDbHandle handle = 0;
    };

    std::map<ZkDbObjectId, Source> m_sources;
};

bool repairAndCopy(VrelDataSharingManagerImpl& manager, VrelDataReferenceFixer& fixer, ZkDbObjectId reference,
                   VrelWriteFailures& writeFailures) {
    // Repair comes first, and a reference that can't be repaired is not copied.
    if (!fixer.repairReferenceObject(reference, writeFailures))
        return false;
    // The operation is looked up by the reference's registered type and may be empty, which counts
    // as failure.
    const VrelShortcutOperation synchronize =
        manager.getShortcutOperation(registeredTypeOf(reference), kSynchronizeReference);
    return synchronize &&
           synchronize(/*drawing=*/nullptr, VrelShortcutPair(), reference, /*useCommandSettings=*/true);
}

}  // namespace

// Runs in three steps: list the references in dependency order, find their sources unless `force`
// is set, then repair and copy those that are not current. True means that no reference failed.
bool VrelDataSharingManagerImpl::synchronizeReferences(ZkDbDatabase* drawing, const ZkDbObjectId& reference,
                                                       bool force) {
    if (!m_contextual->synchronizeReferencesEnabled(drawing, reference, force))
        return false;
    const ZkDbObjectIdArray references = listReferences(*this, drawing, reference);
    // Nothing to do counts as success, and returns before the start and done notices.
    if (references.empty()) {
        zkutPrintf(L"%s", m_contextual->synchronizeReferencesNoneFound());
        return true;
    }

    Sources sources;
    // Must exist before the first source is opened: while it lasts, drawings that are read stay
    // shared and file statuses are remembered, so the search for sources and the later copying
    // don't read the same file twice.
    const VrelDatabaseGlobalCacheScope cache(
        VrelDatabaseGlobalCacheScope::getGlobalCacheService(zkrxServiceKey<VrelDatabaseGlobalCache>()));
    m_contextual->synchronizeReferencesStart(references);
    if (!force) {
        for (const ZkDbObjectId id : references)
            sources.find(id, *m_utils);
    }

    const auto fixer = m_utils->createDataReferenceFixer();
    VrelWriteFailures writeFailures;
    bool all = true;
    for (const ZkDbObjectId id : references) {
        // With `force` no sources were collected, and the comparison is skipped so that each
        // reference is copied again.
        const bool current = !force && sources.isCurrent(id);
        if (current || repairAndCopy(*this, *fixer, id, writeFailures)) {
            rebuildIfOutOfDate(current ? id : reference);
            referenceSynchronized(id);
        } else {
            // A failure is reported and remembered, but the remaining references still get their
            // turn.
            all = false;
            m_contextual->synchronizeReferencesReport().show();
        }
    }

    m_contextual->synchronizeReferencesDone();
    refreshActiveProject();
    m_contextual->updateView();
    // Comes after the closing steps, so that the project and the view are refreshed even if a
    // collected write failure is thrown from here.
    writeFailures.rethrowFirst();
    return all;
}

// This and the two repairs below make a new helper that lives for the one call.
bool VrelDataSharingManagerImpl::validateDataShortcuts() {
    return m_utils->createDataObjectValidator()->validate();
}

bool VrelDataSharingManagerImpl::repairReference(ZkDbObjectId reference) {
    return m_utils->createDataReferenceFixer()->fixReference(reference);
}

bool VrelDataSharingManagerImpl::repairDataShortcut(const VrelShortcutPair& shortcut,
                                                    const wchar_t* sourcePath, VrelShortcutList* repaired) {
    return m_utils->createDataReferenceFixer()->repairShortcut(shortcut, sourcePath, repaired);
}

}  // namespace VrelDataSharing
