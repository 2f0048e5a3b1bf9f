// Pointing the references of the working drawing at repaired shortcuts.

#include <algorithm>

#include "datashortcut/fixer.h"
#include "manager/access.h"
#include "platform/base/references.h"
#include "references/objects.h"

namespace VrelDataSharing {
namespace {

std::wstring nameOf(ZkDbObjectId object) {
    const EntityPtr entity(object);
    return entity ? objectName(*entity) : L"";
}

}  // namespace

void VrelDataReferenceFixer::updateReferences(const VrelShortcutList& changed) {
    m_contextual->updateReferences(changed, m_handleMap);
}

void VrelDataReferenceFixerContextual::updateReferences(const VrelShortcutList& repaired,
                                                        VrelHandleMap& handleMap) {
    if (const VrelReferenceRegistry* const registry = getReferenceRegistry())
        updateReferences(getRegisteredReferences(*registry), repaired, handleMap);
}

// NOLINTNEXTLINE(performance-unnecessary-value-param): a copy, since relinking changes the registry.
void VrelDataReferenceFixerContextual::updateReferences(VrelRegisteredReferences references,
                                                        const VrelShortcutList& repaired,
                                                        VrelHandleMap& handleMap) {
    for (const auto& [reference, key] : references) {
        bool remapped = false;
        const VrelShortcutPair shortcut = VrelDataReferenceFixer::findRepairedShortcut(
            remapped, key, &handleMap, repaired, nameOf(reference), this);
        if (shortcut.isValid())
            VrelDataReferenceFixer::relinkReferenceObject(remapped, *shortcut.getKey(), reference,
                                                          /*handleMap=*/nullptr);
    }
}

bool VrelDataReferenceFixerContextual::matchesKey(const VrelDataShortcutKey& key,
                                                  const VrelDataShortcutValue* value,
                                                  const std::wstring& name, VrelHandleRemap* replacement) {
    if (!value)
        return false;
    const bool sameHandle = value->getHandle() == key.getHandle();
    const bool sameNameAndClass = value->getName() == name && value->getClassName() == key.getClassName();
    if ((sameHandle && value->matchesByHandle()) || (sameNameAndClass && value->matchesByName()))
        return true;
    if (!sameHandle && !sameNameAndClass)
        return false;

    std::wstring message;
    activeUtils()->formatSourceObjectMessage(name, value->getName(), sameHandle, message, key.getHandle(),
                                             value->getHandle(), replacement);
    return confirmSourceObject(message);
}

VrelShortcutPair VrelDataReferenceFixer::findRepairedShortcut(bool& remapped, const VrelDataShortcutKey& key,
                                                              const VrelHandleMap* handleMap,
                                                              const VrelShortcutList& candidates,
                                                              const std::wstring& name,
                                                              VrelDataReferenceFixerContextual* contextual) {
    VrelShortcutPair found = findShortcutForRemappedKey(remapped, key, handleMap, candidates, name);
    if (found.isValid() || !contextual)
        return found;

    for (const VrelShortcutPair& candidate : candidates) {
        VrelHandleRemap replacement;
        if (!contextual->matchesKey(key, candidate.getValue().get(), name, &replacement))
            continue;
        // The lookup has the last word, so a like object of another drawing is never taken.
        const VrelHandleMap accepted{{replacement.recorded, replacement.found}};
        return findShortcutForRemappedKey(remapped, key, &accepted, candidates, name);
    }
    return {};
}

VrelShortcutPair VrelDataReferenceFixer::findShortcutForRemappedKey(bool& remapped,
                                                                    const VrelDataShortcutKey& key,
                                                                    const VrelHandleMap* handleMap,
                                                                    const VrelShortcutList& candidates,
                                                                    const std::wstring& name) {
    VrelDataShortcutKey scratch;
    return activeUtils()->findShortcutInList(remapKeyHandle(remapped, key, scratch, handleMap), candidates,
                                             name, /*validate=*/false,
                                             /*acceptAnyNameMatch=*/false);
}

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
    const EntityPtr entity(reference, kForWrite);
    if (!entity)
        return;

    entity->setReferenceRelinked(true);
    entity->setReferenceKey(newKey);
    notifyReferenceKeyChanged(reference);
    entity->referenceKeyChanged();
    if (remapped)
        entity->setChangeStamp(0);
    activeUtils()->reservedQuery2(reference);
    activeUtils()->addReference(entity->getReferenceKey()->getSourceDrawingPath(), reference);
}

void VrelDataReferenceFixer::updateReference(const VrelDataShortcutKey& key, const ZkDbObjectId& reference,
                                             const VrelHandleMap* handleMap) {
    bool remapped = false;
    relinkReferenceObject(remapped, key, reference, handleMap);
}

}  // namespace VrelDataSharing
