#pragma once

#include "platform/base/tree.h"

// What a drawing keeps for the product besides its design objects. Every lookup answers null for a null
// drawing.

/// On class settings: the layer of new objects, and a modifier that `expandNameTemplate` adds to it.
inline constexpr VrelAttributeId kLayerTextAttribute = 0x04028000;
inline constexpr VrelAttributeId kLayerModifierAttribute = 0x01028001;
inline constexpr VrelAttributeId kLayerModifierTextAttribute = 0x04028002;
/// On settings nodes: the option flag of new objects.
inline constexpr VrelAttributeId kOptionFlagAttribute = 0x030343D2;

inline constexpr const wchar_t* kDefaultLayer = L"0";

enum VrelLayerModifier { kNoModifier = 0, kPrefixModifier = 1, kSuffixModifier = 2 };

/// The two settings nodes of an object type: that of the command that creates its references, and its own.
struct VrelSettingsPaths {
    const wchar_t* command;
    const wchar_t* feature;

    const wchar_t* choose(bool useCommandSettings) const { return useCommandSettings ? command : feature; }
};

/// Gives a blank drawing its model space, data record, reference registry and value store.
void addBaseObjects(ZkDbDatabase& drawing);
VrelDbTreeOid addSettingsNode(ZkDbDatabase& drawing, const std::wstring& path);
VrelDbTreeOid addClassSettingsObject(ZkDbDatabase& drawing, const ZkRxClass* cls);

VrelDbTreeOid findDrawingDataRecord(const ZkDbDatabase* drawing);
/// The top of the drawing's tree, which is its data record.
inline VrelDbTreeOid findTreeNodeOfDatabase(const ZkDbDatabase* drawing) {
    return findDrawingDataRecord(drawing);
}
/// With `orParent`, a missing node is stood in for by the one above it.
VrelDbTreeOid findSettingsNode(const ZkDbDatabase* drawing, const std::wstring& path, bool orParent = false);
VrelDbTreeOid findClassSettingsObject(const ZkDbDatabase* drawing, const ZkRxClass* cls);

/// The category folder of a class, created when it is missing.
VrelDbTreeOid getClassRootFolder(ZkDbDatabase* drawing, const ZkRxClass* cls);
/// The style of that name; with `create`, a new one when it is missing.
ZkDbObjectId findStyle(ZkDbDatabase* drawing, const std::wstring& name, bool create);
/// The layer of that name, created when it is missing.
ZkDbObjectId prepareLayer(ZkDbDatabase* drawing, const std::wstring& name);

std::wstring expandNameTemplate(const std::wstring& text, std::int32_t modifier,
                                const std::wstring& modifierText);
