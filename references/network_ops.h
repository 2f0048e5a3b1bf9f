#pragma once

#include <span>

#include "references/reference_job.h"

namespace VrelDataSharing {

/// Follows the creation of a network of either kind: associates the drawing and gives the network the text
/// settings of the node. Fails the job when the creation has left no network, whatever it reported.
bool setUpNetwork(const ReferenceJob& job, Tolv::ErrorStatus creation, ZkDbObjectId reference,
                  const VrelDbTreeOid& node, std::span<const VrelAttributeId> textSettings);

}  // namespace VrelDataSharing
