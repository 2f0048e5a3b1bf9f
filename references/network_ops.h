#pragma once

#include <array>
#include <span>

#include "platform/objects/networks.h"
#include "references/reference_job.h"

namespace VrelDataSharing {

/// One part kind for each entry of the request's parameters.
template <std::size_t Entries>
VrelNetworkReferenceRequest<VrelNetworkReferenceParams<Entries>> makeRequest(
    const VrelShortcutPair& shortcut, ZkDbDatabase* target, const std::array<ZkRxClass*, Entries>& partKinds,
    const VrelDbTreeOid& node, VrelAttributeId styleSetting) {
    VrelNetworkReferenceParams<Entries> parameters;
    for (std::size_t i = 0; i < Entries; ++i) {
        const VrelDbTreeOid settings = findClassSettingsObject(target, partKinds[i]);
        parameters.layerTexts[2 * i] = settings.getString(kLayerTextAttribute);
        parameters.layerTexts[2 * i + 1] = settings.getString(kLayerModifierTextAttribute);
        parameters.layerModifiers[i] = settings.getInteger(kLayerModifierAttribute);
    }
    return {.targetDatabase = target,
            .networkName = shortcut.getName(),
            .networkDescription = shortcut.getValue() ? shortcut.getValue()->getDescription() : L"",
            .styleId = node.getObjectId(styleSetting),
            .parameters = std::move(parameters),
            .optionFlag = !node || node.getBoolean(kOptionFlagAttribute)};
}

/// Follows the creation of a network of either kind: associates the drawing and gives the network the text
/// settings of the node. Fails the job when the creation has left no network, whatever it reported.
bool setUpNetwork(const ReferenceJob& job, Tolv::ErrorStatus creation, ZkDbObjectId reference,
                  const VrelDbTreeOid& node, std::span<const VrelAttributeId> textSettings);

}  // namespace VrelDataSharing
