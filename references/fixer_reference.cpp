// Bringing one reference and its shortcut in line with the source object, before a synchronisation.

#include "datashortcut/fixer.h"
#include "platform/base/value_store.h"
#include "references/candidate_drawings.h"
#include "references/objects.h"
#include "shortcuts/pairs.h"
#include "shortcuts/write_failures.h"

using VrelOs::equalsNoCase;

namespace VrelDataSharing {
namespace {

// What findSource hands back: the candidate path that was opened and the name which the validity
// check filled in. The repair compares and writes this name, not the one recorded in the shortcut.
struct FoundSource {
    std::wstring drawingPath;
    std::wstring name;
};

// Tries the candidates in their order and stops at the first drawing that opens and holds a valid
// source object. A drawing that does not open is passed over. Only text is returned, so no drawing
// has to stay open afterwards.
std::optional<FoundSource> findSource(VrelDataSharingManager& manager, const VrelShortcutPair& shortcut) {
    for (const VrelFilename& path : candidateDrawings(manager, shortcut)) {
        const std::shared_ptr<ZkDbDatabase> drawing = VrelDataSharingUtils::openSourceDrawing(path.text());
        std::wstring name;
        if (drawing && manager.getUtils()->isSourceObjectValid(drawing.get(), *shortcut.getValue(), name,
                                                               /*id=*/nullptr))
            return FoundSource{path.text(), name};
    }
    return std::nullopt;
}

// Picks the repair code without changing anything. Say the reference is called "A" and the source
// "B": a value without its own reference name gives kReferenceRenamed at once, while one with its
// own name leaves the choice to keepReferenceName, whose default is to keep "A".
VrelReferenceRepairCode decideName(VrelDataReferenceFixerContextual& contextual,
                                   const VrelDataShortcutValue& value, const std::wstring& referenceName,
                                   const std::wstring& sourceName) {
    if (sourceName == referenceName)
        return kReferenceNameUnchanged;
    if (!value.hasOwnReferenceName())
        return kReferenceRenamed;
    return contextual.keepReferenceName(&value, referenceName, sourceName) ? kReferenceNameKept
                                                                           : kReferenceRenamedOverride;
}

void updateProjectShortcut(VrelDataSharingManager& manager, const VrelShortcutPair& shortcut,
                           const FoundSource& source) {
    // The changes go into a clone, so that updateDataShortcut gets the pair as it is stored
    // together with the new key and value.
    const VrelShortcutPair work = cloneShortcutPair(shortcut);
    work.getValue()->setName(source.name);
    work.getValue()->setSourceDrawingPath(source.drawingPath);
    if (!equalsNoCase(source.drawingPath, work.getSourceDrawingPath())) {
        work.getKey()->setSourceDrawingPath(source.drawingPath);
        setRelativePathTo(*work.getKey(), source.drawingPath);
    }
    manager.updateDataShortcut(shortcut, work.getKey().get(), work.getValue().get());
}

void rename(VrelDbEntityBase& reference, const std::wstring& name) {
    // The write access lasts until the end of the if statement and so covers the write. Without
    // access the name stays as it is.
    if (const VrelWriteAccess writable(reference); writable)
        reference.writeAttribute({kObjectNameAttribute, stringToHandle(name)});
}

}  // namespace

bool VrelDataReferenceFixer::repairReferenceObject(const ZkDbObjectId& reference) {
    VrelWriteFailures writeFailures;
    // The failures are rethrown only after the whole repair has run, so a shortcut that could not
    // be written does not stop the rename or the callback.
    const bool found = repairReferenceObject(reference, writeFailures);
    writeFailures.rethrowFirst();
    return found;
}

// Returns true once a source object was found, even if writing the shortcut failed; such a failure
// is only in writeFailures.
bool VrelDataReferenceFixer::repairReferenceObject(const ZkDbObjectId& reference,
                                                   VrelWriteFailures& writeFailures) {
    const EntityPtr entity(reference);
    if (!entity || !entity->isDataReference())
        return false;
    // Read before the rename, because the callback still needs the old name.
    const std::wstring referenceName = objectName(*entity);

    VrelShortcutPair shortcut = findShortcutOf(*entity);
    VrelShortcutValueStore* store = nullptr;
    if (!shortcut.isValid()) {
        VrelDataShortcutValue* remembered = nullptr;
        // With no project shortcut, the value remembered in a value store serves instead. From
        // here on a non-null store means that the store entry is to be updated, not a project
        // shortcut.
        if (!VrelShortcutValueStore::findValue(*entity->getReferenceKey(), remembered, store))
            return false;
        shortcut = VrelShortcutPair(*entity->getReferenceKey(), *remembered);
    }
    const std::optional<FoundSource> source = findSource(*m_manager, shortcut);
    if (!source)
        return false;

    VrelDataShortcutValue& value = *shortcut.getValue();
    const VrelReferenceRepairCode code = decideName(*m_contextual, value, referenceName, source->name);
    // Relies on the order of the enumerators: every code above kReferenceNameUnchanged renames the
    // reference and puts the new name into the shortcut.
    const bool renames = code > kReferenceNameUnchanged;
    if (renames || !equalsNoCase(source->drawingPath, value.getSourceDrawingPath())) {
        if (store) {
            updateStoreEntry(*shortcut.getKey(), value, *store, source->drawingPath,
                             renames ? source->name : L"");
        } else {
            writeFailures.attempt([&] { updateProjectShortcut(*m_manager, shortcut, *source); });
        }
    }
    if (renames)
        rename(*entity, source->name);
    m_contextual->onReferenceRepaired(code, referenceName, source->name, &value);
    return true;
}

bool VrelDataReferenceFixer::updateStoreEntry(VrelDataShortcutKey& key, VrelDataShortcutValue& value,
                                              VrelShortcutValueStore& store, const std::wstring& drawingPath,
                                              const std::wstring& newName) {
    // Looked up while the key is still unchanged. Without an entry nothing is altered.
    VrelDataShortcutValue* const storedValue = store.getValue(key, /*create=*/false);
    if (!storedValue)
        return false;
    // Found through the old handle before the loops overwrite it. If the map holds 2A to 3F and
    // the value has 2A, both keys and both values get 3F.
    const auto replacement = m_handleMap.find(value.getHandle());

    for (VrelDataShortcutKey* const changed : {store.getKey(storedValue), &key}) {
        if (!equalsNoCase(drawingPath, changed->getSourceDrawingPath()))
            changed->setSourceDrawingPath(drawingPath);
        if (replacement != m_handleMap.end())
            changed->setHandle(replacement->second);
        changed->setCurrent(true);
    }
    for (VrelDataShortcutValue* const changed : {storedValue, &value}) {
        changed->setSourceDrawingPath(drawingPath);
        if (!newName.empty())
            changed->setName(newName);
        if (replacement != m_handleMap.end())
            changed->setHandle(replacement->second);
        changed->setCurrent(true);
    }
    return true;
}

}  // namespace VrelDataSharing
