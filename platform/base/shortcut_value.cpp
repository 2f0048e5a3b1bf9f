#include "platform/base/shortcut_value.h"

#include <algorithm>

#include "platform/base/shortcut_key.h"

namespace {

constexpr std::pair<std::wstring_view, VrelDataShortcutValue::VrelDataShortcutValueTypes> kTypes[] = {
    {L"VrelDbSurfaceTin", kTypeSurfaceTin},
    {L"VrelDbSurfaceGrid", kTypeSurfaceGrid},
    {L"VrelDbAlignment", kTypeAlignment},
    {L"VrelDbAlignmentOffset", kTypeAlignment},
    {L"VrelDbAlignmentCurbReturn", kTypeAlignment},
    {L"VrelDbAlignmentRail", kTypeAlignment},
    {L"VrelDbAlignmentMisc", kTypeAlignment},
    {L"VrelDbVAlignment", kTypeProfile},
    {L"VrelDbNetwork", kTypePipeNetwork},
    {L"VrelDbPressurePipeNetwork", kTypePressurePipeNetwork},
    {L"VrelDbViewFrameGroup", kTypeViewFrameGroup},
    {L"VrelDbCorridor", kTypeCorridor},
    {L"VrelDbSampleLineGroup", kTypeSampleLineGroup},
};

}  // namespace

VrelDataShortcutValue::VrelDataShortcutValueTypes VrelDataShortcutValue::typeOfClass(
    const std::wstring& className) {
    for (const auto& [name, type] : kTypes) {
        if (name == className)
            return type;
    }
    return kTypeNone;
}

VrelSharedText VrelDataShortcutValue::shareClassName(std::wstring className) {
    static const std::vector<VrelSharedText> kKnown = [] {
        std::vector<VrelSharedText> known;
        for (const auto& [name, type] : kTypes)
            known.emplace_back(std::wstring(name));
        return known;
    }();
    const auto found = std::ranges::find(kKnown, className, &VrelSharedText::text);
    return found != kKnown.end() ? *found : VrelSharedText(std::move(className));
}

VrelDataShortcutValue::VrelDataShortcutValue(const VrelDataShortcutKey& key) : m_name(key.getObjectName()) {
    follow(key);
}

void VrelDataShortcutValue::follow(const VrelDataShortcutKey& key) {
    setSourceDrawingPath(key.sharedSourceDrawingPath());
    setHandle(key.getHandle());
    m_className = key.sharedClassName();
    m_type = typeOfClass(getClassName());
    setCurrent(key.isCurrent());
}

void VrelDataShortcutValue::setClassName(std::wstring name) {
    m_className = shareClassName(std::move(name));
    m_type = typeOfClass(getClassName());
}
