// The fixer itself, and the default answers of its callback object.

#include "datashortcut/fixer.h"

#include "datashortcut/manager.h"
#include "shortcuts/write_failures.h"

namespace VrelDataSharing {

using Defaults = VrelDataReferenceFixerContextual;

Defaults::~VrelDataReferenceFixerContextual() = default;

bool Defaults::keepReferenceName(const VrelDataShortcutValue*, const std::wstring&, const std::wstring&) {
    return true;
}

void Defaults::onReferenceRepaired(VrelReferenceRepairCode, const std::wstring&, const std::wstring&,
                                   const VrelDataShortcutValue*) {}

VrelFilename Defaults::getSourceDrawingPath(const VrelFilename&) { return m_sourceDrawingPath; }

void Defaults::onReferenceUnresolved() {}

void Defaults::browseForSourceDrawing(VrelFilename& path, bool& cancelled) {
    path = m_sourceDrawingPath;
    cancelled = false;
}

void Defaults::onSourceDrawingNotOpened() {}

void Defaults::onShortcutRemoved(const VrelShortcutPair&) {}

void Defaults::onDependenciesMissing(const VrelShortcutPair&, const std::wstring&) {}

void Defaults::setSourceDrawingPath(const VrelFilename& path) { m_sourceDrawingPath = path; }

void Defaults::setRepairOtherShortcuts(bool repair) { m_repairOtherShortcuts = repair; }

VrelUnresolvedAnswer Defaults::askUnresolvedShortcut(const VrelDataShortcutValue*, bool) {
    return kUnresolvedLeave;
}

bool Defaults::shouldRepairOtherShortcuts(bool) { return m_repairOtherShortcuts; }

bool Defaults::confirmSourceObject(const std::wstring&) { return false; }

VrelDataReferenceFixerFlag::VrelDataReferenceFixerFlag() : m_set(false) {}

VrelDataReferenceFixer::VrelDataReferenceFixer(VrelDataSharingManager* manager)
    : m_manager(manager), m_contextual(std::make_unique<Defaults>()) {}

VrelDataReferenceFixer::~VrelDataReferenceFixer() = default;

void VrelDataReferenceFixer::setContextual(std::unique_ptr<VrelDataReferenceFixerContextual> contextual) {
    m_contextual = contextual ? std::move(contextual) : std::make_unique<Defaults>();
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
