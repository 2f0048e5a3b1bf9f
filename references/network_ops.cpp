// The workers of pipe networks and pressure-pipe networks.

#include "references/network_ops.h"

#include "datashortcut/pipe_network_ops.h"
#include "datashortcut/pressure_pipe_network_ops.h"
#include "manager/access.h"
#include "platform/base/object_pointer.h"

namespace VrelDataSharing {
namespace {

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

VrelPressureNetworkReferenceRequest makePressureRequest(const ReferenceJob& job, const VrelDbTreeOid& node) {
    using namespace VrelPressurePipes;
    const std::array partKinds{objectKindClass1(), objectKindClass2(), objectKindClass3(), objectKindClass4(),
                               objectKindClass4(), objectKindClass4(), objectKindClass5()};
    return makeRequest(job.shortcut(), job.target(), partKinds, node, kStyleSetting);
}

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
    if (const auto settled = job.begin())
        return *settled;

    VrelPipeNetworkReferenceRequest request;
    gatherCreationParameters(shortcut, target, request, useCommandSettings);
    const Tolv::ErrorStatus creation = VrelNetwork::createPipeNetworkReference(job.key(), request);
    const VrelDbTreeOid node = job.settingsNode(VrelNetwork::kSettings, useCommandSettings);
    if (!setUpNetwork(job, creation, request.createdId, node, VrelNetwork::kTextSettings))
        return false;
    theManager().syncFolderFromShortcut(request.createdId, shortcut);
    return job.finish(request.createdId);
}

void VrelPipeNetworkOps::gatherCreationParameters(const VrelShortcutPair& shortcut, ZkDbDatabase* target,
                                                  VrelPipeNetworkReferenceRequest& request,
                                                  bool useCommandSettings) {
    using namespace VrelNetwork;
    const std::array partKinds{objectKindClass1(), objectKindClass2(), objectKindClass3(), objectKindClass3(),
                               objectKindClass4()};
    request = makeRequest(shortcut, target, partKinds,
                          findSettingsNode(target, kSettings.choose(useCommandSettings)), kStyleSetting);
}

bool VrelPressurePipeNetworkOps::createReference(const VrelShortcutPair& shortcut, ZkDbDatabase* target,
                                                 ZkDbObjectIdArray& ids) {
    return createWithTypeSettings<VrelPressurePipeNetworkOps>(shortcut, target, ids);
}

bool VrelPressurePipeNetworkOps::createDataReference(int enabled, const VrelShortcutPair& shortcut,
                                                     bool /*reserved*/, ZkDbDatabase* target,
                                                     ZkDbObjectIdArray& ids, bool useCommandSettings) {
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
    VrelPressureNetworkReferenceRequest request = makePressureRequest(job, node);
    const Tolv::ErrorStatus creation = VrelPressurePipes::createPressureNetworkReference(job.key(), request);
    if (!setUpNetwork(job, creation, request.createdId, node, VrelPressurePipes::kTextSettings))
        return false;
    theManager().syncFolderFromShortcut(request.createdId, job.key());
    return job.finish(request.createdId);
}

}  // namespace VrelDataSharing
