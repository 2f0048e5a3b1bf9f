/*
 * Builds a reference to a view frame group: the group gets its five styles and the match line
 * layer as attributes, and `addAsReference` then checks the source and adds it.
 */
#include "platform/objects/plan_production.h"

#include "platform/base/registries.h"
#include "platform/objects/reference_creation.h"

ZK_DEFINE_CLASS(VrelDbViewFrameGroup);

namespace VrelPlanProd {

void registerDependencies() { getClassTypeRegistry()[VrelDbViewFrameGroup::desc()] = {kTypeViewFrameGroup}; }

ZkRxClass* objectKindClass1() { return ZkRxClass::define(L"VrelDbViewFrame", VrelDbEntityBase::desc()); }

ZkRxClass* objectKindClass2() { return ZkRxClass::define(L"VrelDbMatchLine", VrelDbEntityBase::desc()); }

Tolv::ErrorStatus createViewFrameGroupReference(const VrelDataShortcutKey& key, ZkDbDatabase* target,
                                                const std::wstring& name, const std::wstring& description,
                                                const std::array<ZkDbObjectId, 5>& styleIds,
                                                const std::wstring& frameLayer,
                                                const std::wstring& matchLineLayer, ZkDbObjectId& reference) {
    auto group = std::make_unique<VrelDbViewFrameGroup>();
    // Styles and ids are paired by position alone, so `styleIds` must keep the order of
    // `kStyleSettings`; a swapped pair would go unnoticed here.
    for (std::size_t i = 0; i < styleIds.size(); ++i)
        group->writeAttribute({kStyleSettings[i], styleIds[i]});
    group->writeAttribute({kMatchLineLayerAttribute, matchLineLayer});
    // The first style is used twice, as an attribute above and as the group's own style. The frame
    // layer becomes the group's own layer.
    return addAsReference(std::move(group), key, target, {name, description, styleIds.front(), frameLayer},
                          reference);
}

}  // namespace VrelPlanProd
