// The fixer itself.

#include "datashortcut/fixer.h"

#include "datashortcut/manager.h"
#include "shortcuts/write_failures.h"

namespace VrelDataSharing {

VrelDataReferenceFixerFlag::VrelDataReferenceFixerFlag() : m_set(false) {}

VrelDataReferenceFixer::VrelDataReferenceFixer(VrelDataSharingManager* manager)
    : m_manager(manager), m_contextual(std::make_unique<VrelDataReferenceFixerContextual>()) {}

VrelDataReferenceFixer::~VrelDataReferenceFixer() = default;

void VrelDataReferenceFixer::setContextual(std::unique_ptr<VrelDataReferenceFixerContextual> contextual) {
    m_contextual = contextual ? std::move(contextual) : std::make_unique<VrelDataReferenceFixerContextual>();
}

bool VrelDataReferenceFixer::repairShortcut(const VrelShortcutPair& shortcut, const wchar_t* suggestedDrawing,
                                            VrelShortcutList* repaired) {
    m_fixingOneReference = false;
    return shortcut.isValid() && repairAndRelink(shortcut, suggestedDrawing, repaired);
}

bool VrelDataReferenceFixer::fixReference(ZkDbObjectId reference) {
    if (reference.isNull())
        return false;
    m_fixingOneReference = true;
    m_handleMap.clear();
    if (const VrelShortcutPair shortcut = findShortcutOfReference(reference); shortcut.isValid())
        return repairAndRelink(shortcut, /*suggestedDrawing=*/nullptr, /*repaired=*/nullptr);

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

bool VrelDataReferenceFixer::repairAndRelink(const VrelShortcutPair& shortcut,
                                             const wchar_t* suggestedDrawing, VrelShortcutList* repaired) {
    VrelShortcutList mended;
    VrelWriteFailures writeFailures;
    const bool succeeded = searchSourceDrawing(shortcut, mended, suggestedDrawing, writeFailures);
    if (!mended.empty())
        updateReferences(mended);
    if (repaired)
        repaired->insert(repaired->end(), mended.begin(), mended.end());
    writeFailures.rethrowFirst();
    return succeeded;
}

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
    if (replacement.recorded != 0)
        m_handleMap.try_emplace(replacement.recorded, replacement.found);
    return Outcome::Done;
}

}  // namespace VrelDataSharing
