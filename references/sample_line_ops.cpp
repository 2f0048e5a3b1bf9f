#include "datashortcut/sample_line_ops.h"

#include <algorithm>

#include "platform/base/object_pointer.h"
#include "platform/base/references.h"
#include "platform/host/application.h"
#include "references/appearance.h"
#include "references/reference_job.h"

namespace VrelDataSharing {
namespace {

ZkDbObjectIdArray findMissingLines(const VrelDbSampleLineGroup& group, const VrelDataShortcutKey& key) {
    ZkDbObjectIdArray missing = VrelLand::getSampleLineGroupSourceIds(key);
    for (const ZkDbObjectId id : group.getSampleLineIds()) {
        const VrelDbObjectPtr<VrelDbSampleLine> line(id);
        VrelAttribute source(kSourceSampleLineAttribute);
        if (line && line->readAttribute(source))
            std::erase(missing, source.as<ZkDbObjectId>());
    }
    return missing;
}

bool addMissingLines(ZkDbObjectId reference, const VrelDataShortcutKey& key) {
    const VrelDbObjectPtr<VrelDbSampleLineGroup> group(reference);
    if (!group)
        return false;
    const ZkDbObjectIdArray missing = findMissingLines(*group, key);
    return !missing.empty() && group->prepareForAdding() && group->addSampleLines(missing);
}

VrelSampleLineReferenceParams gatherParams(const ReferenceJob& job, const VrelDbTreeOid& node,
                                           const std::wstring& layer) {
    VrelSampleLineReferenceParams params{
        .groupName = job.name(),
        .groupDescription = job.description(),
        .layerName = layer,
        .layerText = layerTextOf(job.target(), VrelDbAlignment::desc()),
        .firstObjectId = node.getObjectId(VrelLand::kSampleLineStyleSetting),
        .secondObjectId = node.getObjectId(VrelLand::kSampleLineLabelSetSetting),
        .optionFlag = node.getBoolean(kOptionFlagAttribute)};
    params.sampledObjects.fill(ZkDbObjectId());
    for (VrelSampledObjectInfo& sampled : params.sampledObjects)
        sampled.m_enabled = true;
    return params;
}

bool createGroup(const ReferenceJob& job, bool useCommandSettings, ZkDbObjectId& reference,
                 ZkDbObjectId& parent) {
    // The land module looks for the parent and the sampled objects in the working drawing.
    const ZkDbWorkingDatabaseScope inTarget(job.target());
    const bool parentExists =
        VrelLand::findSampleLineGroupAlignmentReference(job.key(), parent) == Tolv::eOk && !parent.isNull();
    const std::wstring layer = alignmentLayerOf(job.target());
    if (!parentExists &&
        VrelLand::createSampleLineGroupAlignmentReference(
            job.key(), alignmentAppearance(job.target(), VrelDbTreeOid(), layer), parent) != Tolv::eOk)
        return false;

    const VrelDbTreeOid node = job.settingsNode(VrelLand::kSampleLineSettings, useCommandSettings);
    return node &&
           VrelLand::createSampleLineGroupReference(job.key(), job.target(), gatherParams(job, node, layer),
                                                    parent, reference) == Tolv::eOk;
}

}  // namespace

bool VrelSampleLineOps::createReference(const VrelShortcutPair& shortcut, ZkDbDatabase* target,
                                        ZkDbObjectIdArray& ids) {
    return createWithTypeSettings<VrelSampleLineOps>(shortcut, target, ids);
}

bool VrelSampleLineOps::createDataReference(int enabled, const VrelShortcutPair& shortcut, bool /*reserved*/,
                                            ZkDbDatabase* target, ZkDbObjectIdArray& ids,
                                            bool useCommandSettings) {
    if (!mayCreate(enabled, shortcut))
        return false;
    const ReferenceJob job(shortcut, target, ids);
    if (!job.start())
        return false;

    // Its own test of an existing reference: asked without the parts test, it also finds a group that lacks
    // some of its source's sample lines, which is then brought up to date rather than made twice.
    ZkDbObjectId reference;
    bool mayLackLines = false;
    if (findReferenceOfKey(job.key(), reference, target, mayLackLines, /*skipPartsTest=*/false)) {
        if (!mayLackLines)
            job.print(kMsgReferenceAlreadyExists);
        return (!mayLackLines || addMissingLines(reference, job.key())) &&
               collectDependencies(ids, reference);
    }

    ZkDbObjectId parent;
    if (!createGroup(job, useCommandSettings, reference, parent))
        return job.fail();
    job.associate();
    job.record(reference);
    job.succeed(reference);
    ids.push_back(parent);
    return true;
}

bool VrelSampleLineOps::collectDependencies(ZkDbObjectIdArray& ids, ZkDbObjectId reference) {
    const VrelDbObjectPtr<VrelDbSampleLineGroup> group(reference);
    if (!group)
        return false;
    ids.insert(ids.end(), {reference, group->getParentAlignmentId()});
    return true;
}

}  // namespace VrelDataSharing
