// What the workers of pipe networks and pressure-pipe networks share.

#include "references/network_ops.h"

#include "platform/base/object_pointer.h"

namespace VrelDataSharing {
namespace {

/// The network is unlocked while they are written.
void copyTextSettings(VrelDbNetworkBase& network, const VrelDbTreeOid& node,
                      std::span<const VrelAttributeId> settings) {
    const bool readOnly = network.getFirstReferenceFlag();
    const bool editable = network.getSecondReferenceFlag();
    network.setReferenceFlags(/*readOnly=*/false, /*editable=*/false);
    for (const VrelAttributeId id : settings)
        network.writeAttribute({id, node.getString(id)});
    network.setReferenceFlags(readOnly, editable);
}

}  // namespace

bool setUpNetwork(const ReferenceJob& job, Tolv::ErrorStatus creation, ZkDbObjectId reference,
                  const VrelDbTreeOid& node, std::span<const VrelAttributeId> textSettings) {
    if (creation != Tolv::eOk || reference.isNull())
        return job.fail();
    job.associate();
    if (const VrelDbObjectPtr<VrelDbNetworkBase> network(reference, kForWrite); network)
        copyTextSettings(*network, node, textSettings);
    return true;
}

}  // namespace VrelDataSharing
