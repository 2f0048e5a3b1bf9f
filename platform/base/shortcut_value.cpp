#include "platform/base/shortcut_value.h"

#include "platform/base/shortcut_key.h"

VrelDataShortcutValue::VrelDataShortcutValueTypes VrelDataShortcutValue::typeOfClass(
    const std::wstring& className) {
    static constexpr std::pair<std::wstring_view, VrelDataShortcutValueTypes> kTypes[] = {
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
    for (const auto& [name, type] : kTypes) {
        if (name == className)
            return type;
    }
    return kTypeNone;
}

VrelDataShortcutValue::VrelDataShortcutValue(const VrelDataShortcutKey& key) : m_name(key.getObjectName()) {
    follow(key);
}

void VrelDataShortcutValue::follow(const VrelDataShortcutKey& key) {
    setSourceDrawingPath(key.getSourceDrawingPath());
    setHandle(key.getHandle());
    setClassName(key.getClassName());
    setCurrent(key.isCurrent());
}

void VrelDataShortcutValue::setClassName(std::wstring name) {
    m_className = std::move(name);
    m_type = typeOfClass(m_className);
}
