/*
 * Finds and creates the named objects that hold a drawing's settings, folders, styles and layers.
 * Each kind has its own name prefix, so a settings path and a class of the same name don't
 * collide. The adding functions go through `findOrAdd` and can be repeated without making
 * duplicates; the finding ones give a null id when the object or the drawing is absent.
 */
#include "platform/base/drawing_settings.h"

#include "platform/base/reference_registry.h"
#include "platform/base/value_store.h"
#include "platform/host/database.h"

namespace {

constexpr const wchar_t* kDataRecordName = L"DrawingData";

std::wstring settingsName(const std::wstring& path) { return L"Settings\\" + path; }

// Reads the class's name at once, so `cls` must not be null even where a null drawing is allowed.
std::wstring classSettingsName(const ZkRxClass* cls) { return L"ClassSettings\\" + cls->name(); }

VrelDbTreeOid findNode(const ZkDbDatabase* drawing, const std::wstring& name) {
    return VrelDbTreeOid(drawing ? drawing->findNamedObject(name) : ZkDbObjectId());
}

// An object already under the name is returned as it is: its class is not checked, and the
// arguments count only when a new one is made.
template <class Object, class... Arguments>
ZkDbObjectId findOrAdd(ZkDbDatabase* drawing, const std::wstring& name, const Arguments&... arguments) {
    if (!drawing)
        return {};
    const ZkDbObjectId found = drawing->findNamedObject(name);
    return found.isNull() ? drawing->addNamedObject(name, std::make_unique<Object>(arguments...)) : found;
}

}  // namespace

// Can be run on a drawing that already has some of these objects; those are kept and the rest
// added.
void addBaseObjects(ZkDbDatabase& drawing) {
    findOrAdd<ZkDbRecord>(&drawing, kModelSpace);
    findOrAdd<VrelDbTreeNode>(&drawing, kDataRecordName);
    findOrAdd<VrelReferenceRegistry>(&drawing, VrelReferenceRegistry::desc()->name());
    findOrAdd<VrelShortcutValueStore>(&drawing, VrelShortcutValueStore::desc()->name());
    prepareLayer(&drawing, kDefaultLayer);
}

VrelDbTreeOid addSettingsNode(ZkDbDatabase& drawing, const std::wstring& path) {
    return VrelDbTreeOid(findOrAdd<VrelDbTreeNode>(&drawing, settingsName(path)));
}

VrelDbTreeOid addClassSettingsObject(ZkDbDatabase& drawing, const ZkRxClass* cls) {
    return VrelDbTreeOid(findOrAdd<VrelDbSettingsObject>(&drawing, classSettingsName(cls)));
}

VrelDbTreeOid findDrawingDataRecord(const ZkDbDatabase* drawing) {
    return findNode(drawing, kDataRecordName);
}

VrelDbTreeOid findSettingsNode(const ZkDbDatabase* drawing, const std::wstring& path, bool orParent) {
    const VrelDbTreeOid node = findNode(drawing, settingsName(path));
    // The parent is the path up to its last backslash: "Surface\Create" falls back to "Surface".
    // Only one level is tried, and a path without a backslash is simply looked up again.
    return node || !orParent ? node : findNode(drawing, settingsName(path.substr(0, path.rfind(L'\\'))));
}

VrelDbTreeOid findClassSettingsObject(const ZkDbDatabase* drawing, const ZkRxClass* cls) {
    return findNode(drawing, classSettingsName(cls));
}

// Adds the folder on first use, so asking for it can change the drawing; a null drawing gives a
// null id.
VrelDbTreeOid getClassRootFolder(ZkDbDatabase* drawing, const ZkRxClass* cls) {
    return VrelDbTreeOid(findOrAdd<VrelDbTreeFolder>(drawing, L"Folders\\" + cls->name(), cls->name(),
                                                     ZkDbObjectId(), /*isRoot=*/true));
}

ZkDbObjectId findStyle(ZkDbDatabase* drawing, const std::wstring& name, bool create) {
    const std::wstring fullName = L"Styles\\" + name;
    // Without `create` the drawing is left unchanged and a missing style gives a null id.
    return create ? findOrAdd<ZkDbRecord>(drawing, fullName) : findNode(drawing, fullName).id();
}

ZkDbObjectId prepareLayer(ZkDbDatabase* drawing, const std::wstring& name) {
    return findOrAdd<ZkDbRecord>(drawing, L"Layers\\" + name);
}

// With the text "Road" and modifier text "A-", the prefix case gives "A-Road" and the suffix case
// "RoadA-"; no separator is put in. Other modifiers leave the text unchanged.
std::wstring expandNameTemplate(const std::wstring& text, std::int32_t modifier,
                                const std::wstring& modifierText) {
    switch (modifier) {
        case kPrefixModifier: return modifierText + text;
        case kSuffixModifier: return text + modifierText;
        default: return text;
    }
}
