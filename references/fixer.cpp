// The fixer itself.

#include "datashortcut/fixer.h"

#include <algorithm>

#include "datashortcut/manager.h"
#include "references/objects.h"
#include "shortcuts/write_failures.h"

namespace VrelDataSharing {
namespace {

/// The reference holds the shortcut's key, current.
bool follows(const ZkDbObjectId& reference, const VrelShortcutPair& shortcut) {
    const EntityPtr entity(reference);
    const VrelDataShortcutKey* const key =
        entity && entity->isDataReference() ? entity->getReferenceKey() : nullptr;
    return key && key->isCurrent() && *key == *shortcut.getKey();
}

/// The answers of the relink that need no question: the same object of the same class, by handle or by name
/// as the shortcut allows. Its drawing may differ, where the fixer took the shortcut for the reference's own.
/// Handle 0 names no object.
bool belongsWithoutAsking(const VrelDataShortcutKey& key, const VrelDataShortcutValue& value,
                          const std::wstring& name) {
    if (value.getClassName() != key.getClassName())
        return false;
    // Either route is enough. With equal handles and matching by handle allowed, the object
    // belongs even if it has been renamed; with different handles, the same name suffices where
    // the shortcut matches by name.
    return (key.getHandle() != 0 && value.getHandle() == key.getHandle() && value.matchesByHandle()) ||
           (value.getName() == name && value.matchesByName());
}

}  // namespace

VrelDataReferenceFixerFlag::VrelDataReferenceFixerFlag() : m_set(false) {}

VrelDataReferenceFixer::VrelDataReferenceFixer(VrelDataSharingManager* manager)
    : m_manager(manager), m_contextual(std::make_unique<VrelDataReferenceFixerContextual>()) {}

VrelDataReferenceFixer::~VrelDataReferenceFixer() = default;

// Null restores the default object, as the constructor sets it, so m_contextual can be used
// elsewhere without a null test.
void VrelDataReferenceFixer::setContextual(std::unique_ptr<VrelDataReferenceFixerContextual> contextual) {
    m_contextual = contextual ? std::move(contextual) : std::make_unique<VrelDataReferenceFixerContextual>();
}

// Leaves m_handleMap as it stands, while fixReference() starts with an empty one.
bool VrelDataReferenceFixer::repairShortcut(const VrelShortcutPair& shortcut, const wchar_t* suggestedDrawing,
                                            VrelShortcutList* repaired) {
    m_fixingOneReference = false;
    return shortcut.isValid() && repairAndRelink(shortcut, suggestedDrawing, repaired);
}

// Takes one of two routes. If the reference's shortcut can be found, that shortcut is repaired and
// relinked; otherwise the repair starts from what the drawing's own store remembers of it. If
// neither yields a shortcut, the contextual object is told and the result is false.
bool VrelDataReferenceFixer::fixReference(ZkDbObjectId reference) {
    if (reference.isNull())
        return false;
    m_fixingOneReference = true;
    // Replacements confirmed during an earlier repair must not be applied to this reference.
    m_handleMap.clear();
    if (const VrelShortcutPair shortcut = findShortcutOfReference(reference); shortcut.isValid())
        return repairAndRelink(shortcut, /*suggestedDrawing=*/nullptr, /*repaired=*/nullptr, reference);

    VrelShortcutValueStore* store = nullptr;
    const VrelShortcutPair remembered = findShortcutInDrawingStore(reference, store);
    if (!remembered.isValid()) {
        m_contextual->onReferenceUnresolved();
        return false;
    }
    ReferenceShortcuts repaired;
    if (!repairFromDrawingStore(reference, remembered, *store, repaired))
        return false;
    // These keys have their new handles already, and one of those may be another object's old one: no map.
    for (const auto& [id, shortcut] : repaired)
        updateReference(*shortcut.getKey(), id, /*handleMap=*/nullptr);
    // The others that came along are relinked, but do not stand in for the reference that was asked for.
    return repaired.contains(reference);
}

// Relinks whatever was mended even if the search as a whole failed, because part of the shortcuts
// may have been repaired. When a reference is given, success also requires that it follows the
// repaired shortcut.
bool VrelDataReferenceFixer::repairAndRelink(const VrelShortcutPair& shortcut,
                                             const wchar_t* suggestedDrawing, VrelShortcutList* repaired,
                                             ZkDbObjectId reference) {
    VrelShortcutList mended;
    VrelWriteFailures writeFailures;
    bool succeeded = searchSourceDrawing(shortcut, mended, suggestedDrawing, writeFailures);
    if (!mended.empty())
        updateReferences(mended);
    if (succeeded && !reference.isNull())
        succeeded = followsRepairOf(shortcut, mended, reference);
    if (repaired)
        repaired->insert(repaired->end(), mended.begin(), mended.end());
    // Write failures are gathered during the search and thrown last, so that the relinking is done
    // and the caller's list is filled before an exception leaves the method.
    writeFailures.rethrowFirst();
    return succeeded;
}

bool VrelDataReferenceFixer::followsRepairOf(const VrelShortcutPair& shortcut,
                                             const VrelShortcutList& repaired,
                                             const ZkDbObjectId& reference) {
    // The repaired counterpart is recognised by its shortcut file path, as the repair may have
    // changed the handle.
    const auto own = std::ranges::find_if(repaired, [&](const VrelShortcutPair& pair) {
        return pair.getValue()->getShortcutFilePath() == shortcut.getValue()->getShortcutFilePath();
    });
    if (own == repaired.end())
        return false;
    // The general update may have relinked the reference already, in which case nothing more is
    // done. The final check looks at what the reference now holds instead of relying on the relink
    // having worked.
    if (!follows(reference, *own))
        relinkWithoutAsking(reference, *own);
    return follows(reference, *own);
}

void VrelDataReferenceFixer::relinkWithoutAsking(const ZkDbObjectId& reference,
                                                 const VrelShortcutPair& shortcut) {
    VrelDataShortcutKey key;
    std::wstring name;
    {
        // Read and closed again before the relink opens it for write.
        const EntityPtr entity(reference);
        if (!entity || !entity->isDataReference())
            return;
        key = *entity->getReferenceKey();
        name = objectName(*entity);
    }
    bool remapped = false;
    VrelDataShortcutKey scratch;
    // The key returned may be scratch or the original, so both must live as long as remappedKey is
    // used.
    const VrelDataShortcutKey& remappedKey = remapKeyHandle(remapped, key, scratch, &m_handleMap);
    const VrelDataShortcutValue& value = *shortcut.getValue();
    if (!belongsWithoutAsking(remappedKey, value, name))
        return;
    // A match by name can join different handles. If the key has 42 after remapping and the
    // shortcut's value has 77, the handle changes with the relink and has to be reported as
    // remapped.
    remapped = remapped || remappedKey.getHandle() != value.getHandle();
    relinkReferenceObject(remapped, *shortcut.getKey(), reference, /*handleMap=*/nullptr);
}

// Done means that the object was validated, or partly found and then confirmed. Without a partial
// find nobody is asked and the outcome is NotFound; a refused confirmation gives Declined.
VrelDataReferenceFixer::Outcome VrelDataReferenceFixer::resolveSourceObject(
    ZkDbDatabase* drawing, const VrelDataShortcutValue& value, SourceObject& source) {
    bool partlyFound = false;
    std::wstring message;
    VrelHandleRemap replacement;
    if (m_manager->getUtils()->validateSourceObject(drawing, value, source.name, partlyFound, message,
                                                    &source.id, &replacement))
        return Outcome::Done;
    if (!partlyFound)
        return Outcome::NotFound;
    if (!m_contextual->confirmSourceObject(message))
        return Outcome::Declined;
    // Remembers the confirmed replacement, so that relinkWithoutAsking() can translate old keys.
    // With recorded 42 and found 77, a key holding 42 can be matched to 77. A recorded handle of 0
    // means there is nothing to replace, and try_emplace keeps the first replacement for a handle.
    if (replacement.recorded != 0)
        m_handleMap.try_emplace(replacement.recorded, replacement.found);
    return Outcome::Done;
}

}  // namespace VrelDataSharing
