// Checking shortcuts and references against their source drawings.

#include "datashortcut/reference_modes.h"
#include "manager/access.h"
#include "platform/base/drawing_loader.h"
#include "platform/base/references.h"
#include "platform/host/application.h"
#include "platform/os/scope_exit.h"
#include "references/messages.h"
#include "references/objects.h"

using VrelOs::equalsNoCase;

namespace VrelDataSharing {
namespace {

/// A search by name may look shortcuts up, and those lookups must not open further drawings.
bool gFindingSourceByName = false;

bool findSourceByName(VrelDataSharingUtils& utils, ZkDbDatabase* drawing, const VrelDataShortcutValue& value,
                      ZkDbObjectId& id) {
    const VrelOs::ScopeExit restore(
        [before = std::exchange(gFindingSourceByName, true)] { gFindingSourceByName = before; });
    return utils.findObjectByName(drawing, value.getType(), value.getName(), &id);
}

/// Handles repeat between drawings, so what another drawing holds under the handle is not the source when it
/// is of another type, or a data reference, which only copies a source.
bool findSourceByHandle(ZkDbDatabase* drawing, const VrelDataShortcutValue& value, std::wstring& name,
                        ZkDbObjectId& id) {
    const ZkDbObjectId object = drawing ? drawing->getZkDbObjectId(value.getHandle()) : ZkDbObjectId();
    return registeredTypeOf(object) == value.getType() && !VrelDataSharingUtils::isDataReference(object) &&
           VrelDataSharingUtils::findObjectByHandle(drawing, value.getHandle(), name, &id);
}

bool isSameFile(const VrelFilename& a, const VrelFilename& b) {
    return equalsNoCase(a.text(), b.text()) || equalsNoCase(a.canonical().text(), b.canonical().text());
}

bool isSourceInItsDrawing(VrelDataSharingUtils& utils, const VrelShortcutPair& shortcut) {
    ZkDbDatabase* const working = zkdbHostApplicationServices()->workingDatabase();
    if (gFindingSourceByName || !working || working->originalFileName().empty())
        return false;

    const bool isWorking = equalsNoCase(working->originalFileName(), shortcut.getSourceDrawingPath());
    const std::shared_ptr<ZkDbDatabase> side =
        isWorking ? nullptr : VrelDataSharingUtils::openSourceDrawing(shortcut.getSourceDrawingPath());
    ZkDbDatabase* const drawing = isWorking ? working : side.get();
    if (!drawing)
        return false;
    const ZkDbWorkingDatabaseScope scope(drawing);
    std::wstring name;
    return utils.isSourceObjectValid(drawing, *shortcut.getValue(), name, /*id=*/nullptr);
}

bool isReference(const VrelDbEntityBase* object) { return object && object->isDataReference(); }

bool hasStamp(const VrelDbEntityBase& source, std::uint64_t expected) {
    std::uint64_t stamp = 0;
    const bool read = source.getChangeStamp(stamp) == Tolv::eOk ||
                      (!source.getStampFallbackFlag() && source.readOwnChangeStamp(stamp) == Tolv::eOk);
    return read && stamp == expected;
}

}  // namespace

bool VrelDataSharingUtils::findObjectByHandle(ZkDbDatabase* drawing, ZkDbHandle handle, std::wstring& name,
                                              ZkDbObjectId* id) {
    const ZkDbObjectId found = drawing ? drawing->getZkDbObjectId(handle) : ZkDbObjectId();
    if (!theManager().isRegisteredClass(found.objectClass()))
        return false;
    const EntityPtr entity(found);
    if (!entity)
        return false;
    if (std::optional<std::wstring> read = readObjectName(*entity); read)
        name = std::move(*read);
    if (id)
        *id = found;
    return true;
}

bool VrelDataSharingUtils::validateSourceObject(ZkDbDatabase* drawing, const VrelDataShortcutValue& value,
                                                std::wstring& name, bool& partlyFound, std::wstring& message,
                                                ZkDbObjectId* id, VrelHandleRemap* remap) {
    const VrelDataReferencesValidating validating;
    ZkDbObjectId unwanted;
    ZkDbObjectId& found = id ? *id : unwanted;
    found = {};

    const bool foundByHandle = findSourceByHandle(drawing, value, name, found);
    if (foundByHandle && value.matchesByHandle())
        return true;
    const bool foundByName = findSourceByName(*this, drawing, value, found);
    if (foundByName)
        name = value.getName();
    if (foundByName && value.matchesByName())
        return true;

    partlyFound = foundByHandle || foundByName;
    if (partlyFound)
        formatSourceObjectMessage(name, value.getName(), foundByHandle, message, value.getHandle(),
                                  found.handle(), remap);
    return false;
}

bool VrelDataSharingUtils::isSourceObjectValid(ZkDbDatabase* drawing, const VrelDataShortcutValue& value,
                                               std::wstring& name, ZkDbObjectId* id) {
    bool partlyFound = false;
    std::wstring message;
    return validateSourceObject(drawing, value, name, partlyFound, message, id, /*remap=*/nullptr);
}

void VrelDataSharingUtils::formatSourceObjectMessage(const std::wstring& name,
                                                     const std::wstring& fallbackName, bool foundByHandle,
                                                     std::wstring& message, ZkDbHandle recordedHandle,
                                                     ZkDbHandle foundHandle, VrelHandleRemap* remap) {
    const std::wstring& known = name.empty() ? fallbackName : name;
    message = loadMessage(foundByHandle ? kMsgSourceObjectFoundByHandle : kMsgSourceObjectFoundByName)
                  .format(known.empty() ? L"NoName" : known);
    if (!foundByHandle && remap)
        *remap = {recordedHandle, foundHandle};
}

bool VrelDataSharingUtils::shortcutMatchesReference(const VrelShortcutPair& shortcut,
                                                    const VrelDataShortcutKey& key,
                                                    const std::wstring& name) {
    // Within a run over many references, each drawing is looked at once.
    const VrelFilename source(shortcut.getSourceDrawingPath());
    if (!shortcut.isValid() || !getDrawingLoader().exists(source.text()))
        return false;
    if (shortcut.getValue()->matchesByHandle()) {
        if (shortcut.getHandle() == key.getHandle() &&
            isSameFile(VrelFilename(key.getSourceDrawingPath()), source))
            return true;
        if (isSourceInItsDrawing(*this, shortcut))
            return true;
    }
    return shortcut.getValue()->matchesByName() && (name.empty() || name == shortcut.getName());
}

std::shared_ptr<ZkDbDatabase> VrelDataSharingUtils::openSourceDrawing(const std::wstring& drawingPath) {
    const ZkDbWorkingDatabaseScope keepWorkingDrawing(zkdbHostApplicationServices()->workingDatabase());
    std::shared_ptr<ZkDbDatabase> drawing;
    if (getDrawingLoader().openSideDrawing(drawing, drawingPath) != Tolv::eOk)
        return nullptr;
    drawing->disableUndoRecording(true);
    return drawing;
}

bool VrelDataSharingUtils::isSourceObjectRenamed(const VrelDbEntityBase* reference) {
    if (!isReference(reference))
        return false;
    const VrelDataShortcutKey& key = *reference->getReferenceKey();
    std::shared_ptr<ZkDbDatabase> drawing;
    return getDrawingLoader().openSideDrawing(drawing, key.getSourceDrawingPath()) == Tolv::eOk &&
           isSourceObjectRenamedIn(reference, drawing.get(), key.getHandle());
}

bool VrelDataSharingUtils::isSourceObjectRenamedIn(const VrelDbEntityBase* reference,
                                                   ZkDbDatabase* sourceDrawing, ZkDbHandle sourceHandle) {
    if (!isReference(reference) || !sourceDrawing)
        return false;
    const EntityPtr source(sourceDrawing->getZkDbObjectId(sourceHandle));
    return !source || objectName(*source) != objectName(*reference);
}

bool VrelDataSharingUtils::isReferenceOutOfDate(const VrelDbEntityBase* reference,
                                                ZkDbDatabase* sourceDrawing, ZkDbHandle sourceHandle) {
    return checkReferenceOutOfDate(reference, sourceDrawing, sourceHandle);
}

bool VrelDataSharingUtils::checkReferenceOutOfDate(const VrelDbEntityBase* reference,
                                                   ZkDbDatabase* sourceDrawing, ZkDbHandle sourceHandle) {
    std::uint64_t stamp = 0;
    if (!isReference(reference) || !sourceDrawing || reference->getChangeStamp(stamp) != Tolv::eOk)
        return false;
    const EntityPtr source(sourceDrawing->getZkDbObjectId(sourceHandle));
    return !source || (source->isA() == reference->isA() && !hasStamp(*source, stamp));
}

bool VrelDataSharingUtils::applyShortcutToReference(VrelDbEntityBase* reference, bool force) {
    if (!isReference(reference))
        return false;
    const VrelDataShortcutKey& key = *reference->getReferenceKey();
    const VrelDataShortcutValue* const value = getValueForKey(key, objectName(*reference));
    return value ? updateReferenceFromValue(*reference, *value, force)
                 : updateReferenceFromKey(*reference, key, force);
}

}  // namespace VrelDataSharing
