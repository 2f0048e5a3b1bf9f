/*
 * Creates references to profiles in a target drawing. A profile needs its parent alignment there,
 * so the parent is looked up first and created if missing, and its id is then passed to the
 * profile's creation. The ids receive the parent as well as the profile. A parent created on the
 * way is registered before the profile is attempted, so it stays recorded even if the profile then
 * fails.
 */
#include "datashortcut/profile_ops.h"

#include "manager/access.h"
#include "platform/base/object_pointer.h"
#include "platform/host/application.h"
#include "references/appearance.h"
#include "references/reference_job.h"

namespace VrelDataSharing {
namespace {

// The land module finds and creates the parent in the working drawing, which the target need not be.

ZkDbObjectId findParent(const ReferenceJob& job) {
    // The scope object covers the call below and ends with the function, so the target is the
    // working database just for the lookup.
    const ZkDbWorkingDatabaseScope inTarget(job.target());
    ZkDbObjectId parent;
    VrelLand::findProfileAlignmentReference(job.key(), parent);
    return parent;
}

bool createParent(const ReferenceJob& job, const std::wstring& layer, bool useCommandSettings,
                  ZkDbObjectId& parent) {
    const ZkDbWorkingDatabaseScope inTarget(job.target());
    const VrelAppearance defaults = alignmentAppearance(job.target(), VrelDbTreeOid(), layer);
    return VrelLand::createProfileAlignmentReference(job.key(), defaults, parent, useCommandSettings) ==
           Tolv::eOk;
}

void registerParent(const ReferenceJob& job, ZkDbObjectId parent) {
    job.associate();
    const VrelShortcutPair stored =
        activeUtils()->findShortcutForKey(job.key(), /*name=*/L"", /*validate=*/true);
    // A parent without a shortcut of its own is still recorded; just the folder sync is left out.
    if (const VrelShortcutPair alignment = VrelDataSharingUtils::findParentAlignmentShortcut(stored);
        alignment.isValid())
        theManager().syncFolderFromShortcut(parent, alignment);
    job.record(parent);
}

}  // namespace

bool VrelProfileOps::createReference(const VrelShortcutPair& shortcut, ZkDbDatabase* target,
                                     ZkDbObjectIdArray& ids) {
    return createWithTypeSettings<VrelProfileOps>(shortcut, target, ids);
}

bool VrelProfileOps::createDataReference(int enabled, const VrelShortcutPair& shortcut, bool /*reserved*/,
                                         ZkDbDatabase* target, ZkDbObjectIdArray& ids,
                                         bool useCommandSettings) {
    if (!mayCreate(enabled, shortcut))
        return false;
    const ReferenceJob job(shortcut, target, ids);
    // For a reference that already exists, the callback adds its alignment too, so the caller gets
    // both ids as after a creation.
    if (const auto settled =
            job.begin([&](ZkDbObjectId existing) { return collectDependencies(ids, existing); }))
        return *settled;

    ZkDbObjectId parent = findParent(job);
    // Remembered now because creation fills `parent`, after which the two cases could not be told
    // apart.
    const bool parentExisted = !parent.isNull();
    const std::wstring layer = alignmentLayerOf(target);
    if (!parentExisted) {
        if (!createParent(job, layer, useCommandSettings, parent))
            return job.fail();
        registerParent(job, parent);
    }

    const VrelDbTreeOid node = job.settingsNode(VrelLand::kProfileSettings, useCommandSettings);
    ZkDbObjectId reference;
    // The profile's look is read from the node, so a missing node fails the job before anything is
    // created from it.
    if (!node ||
        VrelLand::createProfileReference(job.key(), target, job.name(), job.description(),
                                         profileAppearance(node, layer), parent, reference) != Tolv::eOk)
        return job.fail();
    // A newly created parent has already associated the drawing in registerParent; this covers the
    // other case, so it happens once either way.
    if (parentExisted)
        job.associate();
    if (!job.finish(reference))
        return false;
    ids.push_back(parent);
    return true;
}

// False when the profile cannot be opened, and then the ids are left unchanged.
bool VrelProfileOps::collectDependencies(ZkDbObjectIdArray& ids, ZkDbObjectId reference) {
    const VrelDbObjectPtr<VrelDbVAlignment> profile(reference);
    if (!profile)
        return false;
    ids.insert(ids.end(), {reference, profile->getAlignmentId()});
    return true;
}

}  // namespace VrelDataSharing
