/*
 * Creates references to pressure-pipe networks in a target drawing. It shares the request builder
 * and the setup step with pipe networks but drives the ReferenceJob itself, calling its steps one
 * by one. The settings node is fetched once, before creation, and serves both the request and the
 * text settings copied afterwards.
 */
#include "datashortcut/pressure_pipe_network_ops.h"

#include "manager/access.h"
#include "references/network_ops.h"

namespace VrelDataSharing {
namespace {

VrelPressureNetworkReferenceRequest makePressureRequest(const ReferenceJob& job, const VrelDbTreeOid& node) {
    using namespace VrelPressurePipes;
    // Seven entries give fourteen layer texts. The fourth class fills entries 3 to 5, so texts 6
    // to 11 repeat its settings three times.
    const std::array partKinds{objectKindClass1(), objectKindClass2(), objectKindClass3(), objectKindClass4(),
                               objectKindClass4(), objectKindClass4(), objectKindClass5()};
    return makeRequest(job.shortcut(), job.target(), partKinds, node, kStyleSetting);
}

}  // namespace

bool VrelPressurePipeNetworkOps::createReference(const VrelShortcutPair& shortcut, ZkDbDatabase* target,
                                                 ZkDbObjectIdArray& ids) {
    return createWithTypeSettings<VrelPressurePipeNetworkOps>(shortcut, target, ids);
}

bool VrelPressurePipeNetworkOps::createDataReference(int enabled, const VrelShortcutPair& shortcut,
                                                     bool /*reserved*/, ZkDbDatabase* target,
                                                     ZkDbObjectIdArray& ids, bool useCommandSettings) {
    // Tested before the job exists, so a refused call reports through neither the job nor the ids.
    if (!mayCreate(enabled, shortcut))
        return false;
    const ReferenceJob job(shortcut, target, ids);
    // The existing reference comes before the start: a drawing that has one gets it without the start
    // message, also while the source is not available.
    if (job.answerWithExisting())
        return true;
    if (!job.start())
        return false;

    const VrelDbTreeOid node = job.settingsNode(VrelPressurePipes::kSettings, useCommandSettings);
    // Not const, because creation writes the new network's id into it.
    VrelPressureNetworkReferenceRequest request = makePressureRequest(job, node);
    const Tolv::ErrorStatus creation = VrelPressurePipes::createPressureNetworkReference(job.key(), request);
    if (!setUpNetwork(job, creation, request.createdId, node, VrelPressurePipes::kTextSettings))
        return false;
    theManager().syncFolderFromShortcut(request.createdId, job.key());
    return job.finish(request.createdId);
}

}  // namespace VrelDataSharing
