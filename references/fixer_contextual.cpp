// What the fixer's callback object does unless a calling module says otherwise.

#include "datashortcut/fixer_contextual.h"
#include "datashortcut/fixer.h"
#include "manager/access.h"
#include "platform/base/references.h"
#include "platform/host/application.h"
#include "platform/host/database.h"
#include "references/objects.h"
#include "shortcuts/project_file.h"

namespace VrelDataSharing {
namespace {

std::wstring nameOf(ZkDbObjectId object) {
    const EntityPtr entity(object);
    return entity ? objectName(*entity) : L"";
}

/// Whether the working drawing lies in the active project's folder.
bool workingDrawingIsInActiveProject() {
    const ZkDbDatabase* const drawing = zkdbHostApplicationServices()->workingDatabase();
    return drawing &&
           folderHolds(theManager().getActiveProjectFolder(), VrelFilename(drawing->originalFileName()));
}

/// Whether the folder is a listed project that the active project was copied from: one with the active
/// project's id. Without an id (association off, or a folder that is no listed project) nothing tells a copy
/// from a stranger, so none is taken for one.
bool isOriginalOfActiveProject(VrelDataSharingManager& manager, const VrelFilename& folder) {
    const std::wstring id = manager.getShortcutProjectUuid();
    return !id.empty() && VrelOs::equalsNoCase(manager.getShortcutProjectUuidByFolder(folder.text()), id);
}

/// A project folder copied whole takes its drawings along, and with its history file the original's id; the
/// references of its drawings still name the drawings at the same places in the original. So a key of a
/// drawing in the active project that names a drawing in a project beside it under the same id is looked up
/// as naming the drawing at that place in the active project: a repair in a copy relinks the copy's
/// references, while the lookup keeps the references of drawings elsewhere to the original.
const VrelDataShortcutKey& asCopiedAlong(const VrelDataShortcutKey& key, VrelDataShortcutKey& scratch) {
    VrelDataSharingManager& manager = theManager();
    const VrelFilename project = manager.getActiveProjectFolder();
    const VrelFilename source(key.getSourceDrawingPath());
    for (VrelFilename above = source.folder(); !above.empty() && above.folder() != above;
         above = above.folder()) {
        if (!isSameFolder(above.folder(), project.folder()))
            continue;
        if (isSameFolder(above, project) || !isOriginalOfActiveProject(manager, above))
            return key;
        scratch = key;
        scratch.setSourceDrawingPath((project + source.text().substr(above.text().size())).text());
        return scratch;
    }
    return key;
}

}  // namespace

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

void VrelDataReferenceFixerContextual::updateReferences(const VrelShortcutList& repaired,
                                                        VrelHandleMap& handleMap) {
    if (const VrelReferenceRegistry* const registry = getReferenceRegistry())
        updateReferences(getRegisteredReferences(*registry), repaired, handleMap);
}

// NOLINTNEXTLINE(performance-unnecessary-value-param): a copy, since relinking changes the registry.
void VrelDataReferenceFixerContextual::updateReferences(VrelRegisteredReferences references,
                                                        const VrelShortcutList& repaired,
                                                        VrelHandleMap& handleMap) {
    const bool copiedAlong = workingDrawingIsInActiveProject();
    for (const auto& [reference, key] : references) {
        bool remapped = false;
        VrelDataShortcutKey scratch;
        const VrelShortcutPair shortcut = VrelDataReferenceFixer::findRepairedShortcut(
            remapped, copiedAlong ? asCopiedAlong(key, scratch) : key, &handleMap, repaired,
            nameOf(reference), this);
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

}  // namespace VrelDataSharing
