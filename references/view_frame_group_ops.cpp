#include "datashortcut/view_frame_group_ops.h"

#include <algorithm>

#include "platform/objects/plan_production.h"
#include "references/reference_job.h"

namespace VrelDataSharing {

bool VrelViewFrameGroupOps::createReference(const VrelShortcutPair& shortcut, ZkDbDatabase* target,
                                            ZkDbObjectIdArray& ids) {
    return createWithTypeSettings<VrelViewFrameGroupOps>(shortcut, target, ids);
}

bool VrelViewFrameGroupOps::createDataReference(int enabled, const VrelShortcutPair& shortcut,
                                                bool /*reserved*/, ZkDbDatabase* target,
                                                ZkDbObjectIdArray& ids, bool useCommandSettings) {
    if (!mayCreate(enabled, shortcut))
        return false;
    const ReferenceJob job(shortcut, target, ids);
    if (const auto settled = job.begin())
        return *settled;

    const VrelDbTreeOid node = job.settingsNode(VrelPlanProd::kSettings, useCommandSettings);
    if (!node)
        return job.fail();
    std::array<ZkDbObjectId, VrelPlanProd::kStyleSettings.size()> styles;
    std::ranges::transform(VrelPlanProd::kStyleSettings, styles.begin(),
                           [&](VrelAttributeId id) { return node.getObjectId(id); });
    const std::wstring frameLayer = layerTextOf(target, VrelPlanProd::objectKindClass1());
    const std::wstring matchLineLayer = layerTextOf(target, VrelPlanProd::objectKindClass2());

    ZkDbObjectId reference;
    if (VrelPlanProd::createViewFrameGroupReference(job.key(), target, job.name(), job.description(), styles,
                                                    frameLayer, matchLineLayer, reference) != Tolv::eOk)
        return job.fail();
    return job.registerAndFinish(reference);
}

}  // namespace VrelDataSharing
