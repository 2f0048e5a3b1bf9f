#pragma once

#include <array>

#include "platform/base/drawing_settings.h"
#include "platform/base/entity_base.h"

class VrelDbViewFrameGroup : public ZkDbDerived<VrelDbViewFrameGroup, VrelDbEntityBase> {
public:
    static ZkRxClass* desc();
};

namespace VrelPlanProd {

inline constexpr VrelSettingsPaths kSettings{L"VrelViewFrameGroup\\VrelCreateViewFrames",
                                             L"VrelViewFrameGroup"};
/// The styles of the frames, their labels, the match lines and their two labels. A group carries them under
/// the same ids, and the first is its own style.
inline constexpr std::array<VrelAttributeId, 5> kStyleSettings{0x1006b001, 0x10070002, 0x1006e001, 0x10070010,
                                                               0x10070011};
inline constexpr VrelAttributeId kMatchLineLayerAttribute = 0x0406e000;

void registerDependencies();

/// View frames and match lines, each with class settings of its own.
ZkRxClass* objectKindClass1();
ZkRxClass* objectKindClass2();

Tolv::ErrorStatus createViewFrameGroupReference(const VrelDataShortcutKey& key, ZkDbDatabase* target,
                                                const std::wstring& name, const std::wstring& description,
                                                const std::array<ZkDbObjectId, 5>& styleIds,
                                                const std::wstring& frameLayer,
                                                const std::wstring& matchLineLayer, ZkDbObjectId& reference);

}  // namespace VrelPlanProd
