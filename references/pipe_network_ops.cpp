/*
 * Creates references to pipe networks in a target drawing. The public entry points pass through
 * shared templates, which take this class as their argument, while the implementation runs a
 * ReferenceJob: begin, gather the request, create, set up, sync the folder, finish. The request
 * carries data both ways, as the created network's id comes back in it.
 */
#include "datashortcut/pipe_network_ops.h"

#include "manager/access.h"
#include "references/network_ops.h"

namespace VrelDataSharing {

bool VrelPipeNetworkOps::createReference(const VrelShortcutPair& shortcut, ZkDbDatabase* target,
                                         ZkDbObjectIdArray& ids) {
    return createWithTypeSettings<VrelPipeNetworkOps>(shortcut, target, ids);
}

bool VrelPipeNetworkOps::createDataReference(int enabled, const VrelShortcutPair& shortcut, bool reserved,
                                             ZkDbDatabase* target, ZkDbObjectIdArray& ids,
                                             bool useCommandSettings) {
    return createIfAllowed<VrelPipeNetworkOps>(enabled, shortcut, reserved, target, ids, useCommandSettings);
}

bool VrelPipeNetworkOps::createDataReferenceImpl(const VrelShortcutPair& shortcut, bool /*reserved*/,
                                                 ZkDbDatabase* target, ZkDbObjectIdArray& ids,
                                                 bool useCommandSettings) {
    const ReferenceJob job(shortcut, target, ids);
    // A value here means the job is already decided, and it is returned without creating anything.
    if (const auto settled = job.begin())
        return *settled;

    VrelPipeNetworkReferenceRequest request;
    gatherCreationParameters(shortcut, target, request, useCommandSettings);
    const Tolv::ErrorStatus creation = VrelNetwork::createPipeNetworkReference(job.key(), request);
    const VrelDbTreeOid node = job.settingsNode(VrelNetwork::kSettings, useCommandSettings);
    // Has to precede the folder sync and the finish, which use the created id: it fails the job
    // when that id is null, even if creation reported success.
    if (!setUpNetwork(job, creation, request.createdId, node, VrelNetwork::kTextSettings))
        return false;
    theManager().syncFolderFromShortcut(request.createdId, shortcut);
    return job.finish(request.createdId);
}

void VrelPipeNetworkOps::gatherCreationParameters(const VrelShortcutPair& shortcut, ZkDbDatabase* target,
                                                  VrelPipeNetworkReferenceRequest& request,
                                                  bool useCommandSettings) {
    using namespace VrelNetwork;
    // Position matters, as entry i fills layer texts 2i and 2i+1. The third class stands twice, so
    // entries 2 and 3 put the same settings into texts 4 to 7.
    const std::array partKinds{objectKindClass1(), objectKindClass2(), objectKindClass3(), objectKindClass3(),
                               objectKindClass4()};
    request = makeRequest(shortcut, target, partKinds,
                          findSettingsNode(target, kSettings.choose(useCommandSettings)), kStyleSetting);
}

}  // namespace VrelDataSharing
