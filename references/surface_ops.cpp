#include "datashortcut/surface_ops.h"

#include "platform/base/source_object_access.h"
#include "platform/objects/land.h"
#include "references/reference_job.h"

namespace VrelDataSharing {
namespace {

std::unique_ptr<VrelDbSurface> makeSurface(const ReferenceJob& job, const VrelDbTreeOid& node) {
    auto surface = job.shortcut().getType() == kTypeSurfaceTin ? VrelLand::constructType1Surface()
                                                               : VrelLand::constructType2Surface();
    surface->setUpBeforeAdding();
    surface->setName(job.name());
    surface->setDescription(job.description());
    surface->setStyleId(node.getObjectId(VrelLand::kSurfaceStyleSetting));
    const std::wstring layer = layerTextOf(job.target(), VrelLand::surfaceBaseClass());
    prepareLayer(job.target(), layer);
    surface->setLayer(layer);
    surface->writeAttribute(
        {VrelLand::kSurfaceMaterialSetting, node.getObjectId(VrelLand::kSurfaceMaterialSetting)});
    surface->setOptionFlag(node.getBoolean(kOptionFlagAttribute));
    return surface;
}

/// Null when the drawing refuses the surface.
ZkDbObjectId addSurface(const ReferenceJob& job, const VrelDbTreeOid& node) {
    const auto surface = QelBase::addToDatabase(makeSurface(job, node), *job.target());
    if (!surface)
        return {};
    surface->setUpAfterAdding();
    const bool editable = node.getBoolean(VrelLand::kSurfaceEditableSetting);
    surface->setReferenceFlags(/*readOnly=*/!editable, /*editable=*/editable);
    surface->setReferenceKey(job.key());
    return surface->objectId();
}

}  // namespace

bool VrelSurfaceOps::createReference(const VrelShortcutPair& shortcut, ZkDbDatabase* target,
                                     ZkDbObjectIdArray& ids) {
    return createWithTypeSettings<VrelSurfaceOps>(shortcut, target, ids);
}

bool VrelSurfaceOps::createDataReference(int enabled, const VrelShortcutPair& shortcut, bool reserved,
                                         ZkDbDatabase* target, ZkDbObjectIdArray& ids,
                                         bool useCommandSettings) {
    return createIfAllowed<VrelSurfaceOps>(enabled, shortcut, reserved, target, ids, useCommandSettings);
}

bool VrelSurfaceOps::createDataReferenceImpl(const VrelShortcutPair& shortcut, bool /*reserved*/,
                                             ZkDbDatabase* target, ZkDbObjectIdArray& ids,
                                             bool useCommandSettings) {
    const ReferenceJob job(shortcut, target, ids);
    if (const auto settled = job.begin())
        return *settled;
    if (shortcut.getType() != kTypeSurfaceTin && shortcut.getType() != kTypeSurfaceGrid)
        return job.fail();

    VrelSourceObjectAccess access(*shortcut.getValue());
    VrelDbEntityBase* source = nullptr;
    if (access.openSourceObject(source) != Tolv::eOk)
        return job.fail();
    const VrelDbTreeOid node = job.settingsNode(VrelLand::kSurfaceSettings, useCommandSettings);
    const ZkDbObjectId reference = node ? addSurface(job, node) : ZkDbObjectId();
    return reference.isNull() ? job.fail() : job.registerAndFinish(reference);
}

}  // namespace VrelDataSharing
