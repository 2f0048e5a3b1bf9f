/*
 * Creates alignment references in a target drawing. The entry points set a shared message flag,
 * and the common routine hands it to a job that checks the request, finds the settings and
 * registers the result. The flag must therefore be set before the job is constructed.
 */
#include "datashortcut/alignment_ops.h"

#include "platform/os/scope_exit.h"
#include "references/appearance.h"
#include "references/reference_job.h"

namespace VrelDataSharing {
namespace {

// One flag for the whole process, so a silent creation on one thread would also affect another.
bool gReferenceMessagesOn = true;

}  // namespace

bool VrelAlignmentOps::createReference(const VrelShortcutPair& shortcut, ZkDbDatabase* target,
                                       ZkDbObjectIdArray& ids) {
    gReferenceMessagesOn = true;
    return createWithTypeSettings<VrelAlignmentOps>(shortcut, target, ids);
}

bool VrelAlignmentOps::createDataReferenceSilently(const VrelShortcutPair& shortcut, ZkDbDatabase* target,
                                                   ZkDbObjectIdArray& ids, bool useCommandSettings) {
    gReferenceMessagesOn = false;
    // Restores messages on every way out, early returns included, so the silence ends with this
    // call.
    const VrelOs::ScopeExit messagesOn([] { gReferenceMessagesOn = true; });
    return createDataReference(/*enabled=*/1, shortcut, /*reserved=*/false, target, ids, useCommandSettings);
}

bool VrelAlignmentOps::createDataReference(int enabled, const VrelShortcutPair& shortcut, bool /*reserved*/,
                                           ZkDbDatabase* target, ZkDbObjectIdArray& ids,
                                           bool useCommandSettings) {
    if (!mayCreate(enabled, shortcut))
        return false;
    const ReferenceJob job(shortcut, target, ids, gReferenceMessagesOn);
    // A value here means the outcome is already decided, true or false, and nothing is created.
    if (const auto settled = job.begin())
        return *settled;

    const std::wstring layer = layerTextOf(target, VrelDbAlignment::desc());
    const VrelDbTreeOid node = job.settingsNode(VrelLand::kAlignmentSettings, useCommandSettings);
    if (!node)
        return job.fail();
    const VrelAppearance appearance = alignmentAppearance(target, node, layer);
    // The site comes from the target drawing's own tree, not from the shortcut's source.
    const ZkDbObjectId site = findTreeNodeOfDatabase(target).getEntryId(VrelLand::kSiteEntryKey);

    ZkDbObjectId reference;
    if (VrelLand::createAlignmentReference(job.key(), target, job.name(), job.description(), site, appearance,
                                           reference) != Tolv::eOk)
        return job.fail();
    return job.registerAndFinish(reference);
}

}  // namespace VrelDataSharing
