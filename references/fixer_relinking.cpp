// Pointing the references of the working drawing at repaired shortcuts.

#include <algorithm>

#include "datashortcut/fixer.h"
#include "manager/access.h"
#include "platform/base/references.h"
#include "references/objects.h"

namespace VrelDataSharing {

void VrelDataReferenceFixer::updateReferences(const VrelShortcutList& changed) {
    // By default this goes through the registered references and comes back to
    // findRepairedShortcut and relinkReferenceObject for each of them.
    m_contextual->updateReferences(changed, m_handleMap);
}

VrelShortcutPair VrelDataReferenceFixer::findRepairedShortcut(bool& remapped, const VrelDataShortcutKey& key,
                                                              const VrelHandleMap* handleMap,
                                                              const VrelShortcutList& candidates,
                                                              const std::wstring& name,
                                                              VrelDataReferenceFixerContextual* contextual) {
    // The plain lookup goes first, so the callback object, which may have to ask for confirmation,
    // is consulted only when that finds nothing.
    VrelShortcutPair found = findShortcutForRemappedKey(remapped, key, handleMap, candidates, name);
    if (found.isValid() || !contextual)
        return found;

    const bool remappedBefore = remapped;
    for (const VrelShortcutPair& candidate : candidates) {
        VrelHandleRemap replacement;
        if (!contextual->matchesKey(key, candidate.getValue().get(), name, &replacement))
            continue;
        // The lookup has the last word, so a like object of another drawing is never taken. A match through
        // which it finds nothing, such as a shortcut of another drawing under the key's handle, ends no
        // search: the key's own shortcut may come later.
        const VrelHandleMap accepted{{replacement.recorded, replacement.found}};
        // Put back before each try: a try that replaced the handle leaves the flag set, and
        // remapKeyHandle does not touch a key while it is set.
        remapped = remappedBefore;
        if (found = findShortcutForRemappedKey(remapped, key, &accepted, candidates, name); found.isValid())
            return found;
    }
    remapped = remappedBefore;
    return {};
}

VrelShortcutPair VrelDataReferenceFixer::findShortcutForRemappedKey(bool& remapped,
                                                                    const VrelDataShortcutKey& key,
                                                                    const VrelHandleMap* handleMap,
                                                                    const VrelShortcutList& candidates,
                                                                    const std::wstring& name) {
    // Has to live through the lookup, since remapKeyHandle may return a reference to it.
    VrelDataShortcutKey scratch;
    return activeUtils()->findShortcutInList(remapKeyHandle(remapped, key, scratch, handleMap), candidates,
                                             name, /*validate=*/false,
                                             /*acceptAnyNameMatch=*/false);
}

// Returns either key itself or scratch, so both must outlive the result. The flag keeps a handle
// from being mapped twice: with 2A to 3F and 3F to 51 in the map, key 2A becomes 3F, and a later
// call with the same flag leaves it at 3F instead of going on to 51.
const VrelDataShortcutKey& VrelDataReferenceFixer::remapKeyHandle(bool& remapped,
                                                                  const VrelDataShortcutKey& key,
                                                                  VrelDataShortcutKey& scratch,
                                                                  const VrelHandleMap* handleMap) {
    if (!handleMap || remapped || !handleMap->contains(key.getHandle()))
        return key;
    scratch = key;
    scratch.setHandle(handleMap->at(key.getHandle()));
    remapped = true;
    return scratch;
}

void VrelDataReferenceFixer::relinkReferenceObject(bool& remapped, const VrelDataShortcutKey& key,
                                                   const ZkDbObjectId& reference,
                                                   const VrelHandleMap* handleMap) {
    VrelDataShortcutKey scratch;
    const VrelDataShortcutKey& newKey = remapKeyHandle(remapped, key, scratch, handleMap);
    // A reference that cannot be opened for writing is skipped, although remapped may already have
    // been set.
    const EntityPtr entity(reference, kForWrite);
    if (!entity)
        return;

    entity->setReferenceRelinked(true);
    // The new key must be in place before the notifications and before the path is read back for
    // addReference below.
    entity->setReferenceKey(newKey);
    notifyReferenceKeyChanged(reference);
    entity->referenceKeyChanged();
    // The flag may come in already set by findRepairedShortcut, in which case handleMap is null.
    // The stamp is therefore reset for a handle replaced there as well as for one replaced here.
    if (remapped)
        entity->setChangeStamp(0);
    activeUtils()->reservedQuery2(reference);
    activeUtils()->addReference(entity->getReferenceKey()->getSourceDrawingPath(), reference);
}

void VrelDataReferenceFixer::updateReference(const VrelDataShortcutKey& key, const ZkDbObjectId& reference,
                                             const VrelHandleMap* handleMap) {
    // Starts false so that the handle map is applied; the caller does not learn whether it was.
    bool remapped = false;
    relinkReferenceObject(remapped, key, reference, handleMap);
}

}  // namespace VrelDataSharing
