// Repairing references that have no shortcut in the project, through what their drawing remembers.

#include <algorithm>

#include "datashortcut/fixer.h"
#include "datashortcut/manager.h"
#include "datashortcut/object_creator.h"
#include "platform/base/references.h"
#include "platform/base/services.h"
#include "references/objects.h"

namespace VrelDataSharing {
namespace {

/// The host's, which lives as long as the process.
const ZkRxDictionary& serviceDictionary() {
    // Function-local static: the registry lookup and the cast run once, on the first call, and
    // later calls reuse the pointer.
    static const ZkRxDictionary* const dictionary = [] {
        // A null entry and an entry of another type both give null in the cast, so the one test
        // below covers both.
        const auto* const found =
            dynamic_cast<const ZkRxDictionary*>(zkrxSysRegistry()->at(L"ServiceDictionary"));
        if (!found)
            zkrx_abort(L"Failed to zkrxServiceDictionary pointer!");
        return found;
    }();
    return *dictionary;
}

// The key matters until an id other than 0 has been found; after that the cached id is used
// whatever key is passed. That works because the one caller passes baseServicesKey() each time.
VrelShortcutValueStore* storeFromServices(const std::wstring& serviceKey, ZkDbDatabase* drawing) {
    const ZkRxDictionary& dictionary = serviceDictionary();
    static ZkRxDictionary::Id serviceId = 0;
    // 0 stands for "not looked up yet", so a lookup that yields 0 is tried again on the next call.
    if (serviceId == 0)
        serviceId = dictionary.idAt(serviceKey);
    const auto* const services = dynamic_cast<const VrelBaseServices*>(dictionary.at(serviceId));
    return services ? services->getDrawingServices(drawing).valueStore : nullptr;
}

ZkDbObjectIdArray dependenciesOf(VrelDataSharingManager& manager, ZkDbObjectId object) {
    ZkDbObjectIdArray dependencies;
    manager.getDependencies(object, dependencies);
    return dependencies;
}

// An object that cannot be opened for writing is left as it is, and the caller is not told.
void eraseObject(ZkDbObjectId id) {
    if (const EntityPtr entity(id, kForWrite); entity)
        entity->erase();
}

}  // namespace

const std::wstring& VrelDataReferenceFixer::baseServicesKey() {
    static const std::wstring key = zkrxServiceKey<VrelBaseServices>();
    return key;
}

// The store is both input and output. A store passed in is used as it is; a null one is filled,
// first by the search across stores and then from the drawing's services. It can still be null
// afterwards, and then the pair is empty.
VrelShortcutPair VrelDataReferenceFixer::findShortcutInDrawingStore(const ZkDbObjectId& reference,
                                                                    VrelShortcutValueStore*& store) {
    const EntityPtr entity(reference);
    // This test has to come before the next step, which dereferences the key pointer without
    // checking it.
    if (!entity || !entity->isDataReference())
        return {};
    const VrelDataShortcutKey& key = *entity->getReferenceKey();

    VrelDataShortcutValue* value = nullptr;
    if (!store && !VrelShortcutValueStore::findValue(key, value, store))
        store = storeFromServices(baseServicesKey(), reference.database());
    // Reached with no value when the caller supplied the store or the services did. Creation is
    // requested, so a key the store does not know yet can still give a pair to repair.
    if (!value && store)
        value = store->getValue(key, /*create=*/true);
    return value ? VrelShortcutPair(key, *value) : VrelShortcutPair();
}

// The result starts with the reference itself, so it is never empty, and a size above 1 means that
// others share the source drawing. Without a registry it stays at that one entry.
VrelDataReferenceFixer::ReferenceShortcuts VrelDataReferenceFixer::findReferencesOfSameSource(
    ZkDbObjectId reference, const VrelShortcutPair& shortcut, VrelShortcutValueStore& store) {
    ReferenceShortcuts entries{{reference, shortcut}};
    const VrelReferenceRegistry* const registry = getReferenceRegistry(reference.database());
    if (!registry)
        return entries;

    const std::vector<ZkRxClass*> classes = m_manager->getSupportedClasses();
    // The lookup takes the store pointer by reference. Since this one is not null, the lookup
    // leaves it alone, and all the references are read from the same store.
    VrelShortcutValueStore* givenStore = &store;
    for (const auto& [id, key] : getRegisteredReferences(*registry)) {
        if (id == reference || std::ranges::count(classes, id.objectClass()) == 0)
            continue;
        const VrelShortcutPair other = findShortcutInDrawingStore(id, givenStore);
        if (other.isValid() &&
            other.getValue()->getSourceDrawingPath() == shortcut.getValue()->getSourceDrawingPath())
            entries.emplace(id, other);
    }
    return entries;
}

// Tries the remembered path first and asks for a drawing after that. If the path exists but the
// repair gives NotFound, round two asks for a drawing; if that fails too, the user decides, and a
// retry asks for a drawing again. If the path does not exist, round one already asks. An outcome
// other than NotFound ends the loop, and Done alone gives true.
bool VrelDataReferenceFixer::repairFromDrawingStore(ZkDbObjectId reference, const VrelShortcutPair& shortcut,
                                                    VrelShortcutValueStore& store,
                                                    ReferenceShortcuts& repaired) {
    const ReferenceShortcuts entries = findReferencesOfSameSource(reference, shortcut, store);
    VrelFilename path(shortcut.getValue()->getSourceDrawingPath());
    for (bool asksForDrawing = !path.exists();; asksForDrawing = true) {
        if (asksForDrawing)
            path = m_contextual->getSourceDrawingPath(path);
        const Outcome outcome = repairStoreEntries(reference, entries, store, path, repaired);
        if (outcome != Outcome::NotFound)
            return outcome == Outcome::Done;
        // The continue runs the loop's own step, which turns asking on, so the user can pick a
        // drawing before being told that the shortcut is unresolved.
        if (!asksForDrawing)
            continue;

        const VrelUnresolvedAnswer answer =
            m_contextual->askUnresolvedShortcut(shortcut.getValue().get(), m_fixingOneReference);
        // Erases just the reference being fixed, not the others of the same source. The result is
        // still false, since nothing was repaired.
        if (answer == kUnresolvedRemove)
            eraseObject(reference);
        if (answer != kUnresolvedRetry)
            return false;
    }
}

VrelDataReferenceFixer::Outcome VrelDataReferenceFixer::repairStoreEntries(ZkDbObjectId reference,
                                                                           const ReferenceShortcuts& entries,
                                                                           VrelShortcutValueStore& store,
                                                                           const VrelFilename& drawingPath,
                                                                           ReferenceShortcuts& repaired) {
    // This pointer keeps the source drawing alive for the whole loop below, where the entries are
    // repaired through a raw pointer to it.
    const std::shared_ptr<ZkDbDatabase> drawing = VrelDataSharingUtils::openSourceDrawing(drawingPath.text());
    if (!drawing)
        return Outcome::NotFound;

    // The size test comes first so that the question is not put when there is nothing else to
    // repair.
    const bool withOthers =
        entries.size() > 1 && m_contextual->shouldRepairOtherShortcuts(m_fixingOneReference);
    ZkDbObjectIdArray ids{reference};
    if (withOthers) {
        for (const auto& [id, shortcut] : entries) {
            if (id != reference)
                ids.push_back(id);
        }
        // The order matters: an entry's repair requires its dependencies to be current, so one
        // handled ahead of its dependencies could be turned down.
        m_manager->sortByDependency(ids);
    }

    for (const ZkDbObjectId id : ids) {
        const Outcome outcome =
            repairStoreEntry(drawing.get(), entries.at(id), store, drawing->originalFileName());
        if (outcome == Outcome::Done)
            repaired.emplace(id, entries.at(id));
        // A lone reference hands back its own outcome. With others, a failed entry does not stop
        // the rest: if one of three succeeds, the result is Done and `repaired` tells which one.
        if (!withOthers)
            return outcome;
    }
    return repaired.empty() ? Outcome::NotFound : Outcome::Done;
}

VrelDataReferenceFixer::Outcome VrelDataReferenceFixer::repairStoreEntry(ZkDbDatabase* drawing,
                                                                         const VrelShortcutPair& shortcut,
                                                                         VrelShortcutValueStore& store,
                                                                         const std::wstring& drawingPath) {
    VrelDataShortcutValue& value = *shortcut.getValue();
    SourceObject source;
    // An outcome other than Done goes back unchanged, so the caller can tell a source that was not
    // found from another reason to stop.
    if (const Outcome outcome = resolveSourceObject(drawing, value, source); outcome != Outcome::Done)
        return outcome;

    // The dependencies are looked for where the repair moves the entry: there their own entries went first.
    const bool dependenciesCurrent = value.usesStoreDependencyCheck()
                                         ? areDependenciesCurrent(source.id, store, drawingPath)
                                         : haveDependenciesCurrentShortcuts(source.id);
    // The entry is written after the dependency test has passed; a failed test leaves it
    // untouched. Both a failed test and a failed update count as NotFound, which lets the caller
    // try another drawing.
    return dependenciesCurrent && updateStoreEntry(*shortcut.getKey(), value, store, drawingPath, source.name)
               ? Outcome::Done
               : Outcome::NotFound;
}

// An object without dependencies passes, as all_of is true for an empty list; a null source fails.
bool VrelDataReferenceFixer::areDependenciesCurrent(ZkDbObjectId source, VrelShortcutValueStore& store,
                                                    const std::wstring& drawingPath) {
    return !source.isNull() &&
           std::ranges::all_of(dependenciesOf(*m_manager, source), [&](ZkDbObjectId dependency) {
               VrelShortcutPair pair;
               VrelDataObjectCreator::newShortcutPair(dependency, pair, drawingPath);
               // Looks up without creating, so that testing a dependency adds no entry to the
               // store. A dependency with no entry counts as not current.
               const VrelDataShortcutValue* const value =
                   pair.isKeyCurrent() ? store.getValue(*pair.getKey(), /*create=*/false) : nullptr;
               return value && value->isCurrent();
           });
}

// The counterpart of areDependenciesCurrent for values that do not use the store check: it asks
// for each dependency's shortcut instead of an entry in the drawing's store.
bool VrelDataReferenceFixer::haveDependenciesCurrentShortcuts(ZkDbObjectId source) {
    return !source.isNull() &&
           std::ranges::all_of(dependenciesOf(*m_manager, source), [](ZkDbObjectId dependency) {
               VrelDataShortcutKey* key = nullptr;
               VrelDataShortcutValue* value = nullptr;
               return findShortcutOfObject(dependency, key, value) && value->isCurrent();
           });
}

}  // namespace VrelDataSharing
