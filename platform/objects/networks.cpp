/*
 * Builds references to pipe networks and pressure pipe networks in a target drawing. Both create
 * functions go through one template, which works out the part layers, sets up a new network and
 * hands it to `addAsReference`, where the source is checked and the object is added. Each
 * namespace also registers its network class under a type and supplies the runtime classes of its
 * parts, which are defined by name.
 */
#include "platform/objects/networks.h"

#include "platform/base/registries.h"
#include "platform/host/filer.h"
#include "platform/objects/reference_creation.h"

ZK_DEFINE_CLASS(VrelDbNetworkBase);
ZK_DEFINE_CLASS(VrelDbNetwork);
ZK_DEFINE_CLASS(VrelDbPressurePipeNetwork);

namespace {

// The parent is the general entity class and not `VrelDbNetworkBase`, so a part is not a kind of
// network.
ZkRxClass* partClass(const wchar_t* name) { return ZkRxClass::define(name, VrelDbEntityBase::desc()); }

// One body serves both networks because their requests differ only in the number of layer entries.
template <class Network, class Request>
Tolv::ErrorStatus createNetworkReference(const VrelDataShortcutKey& key, Request& request) {
    const auto& [modifiers, texts] = request.parameters;
    std::vector<std::wstring> layers;
    // The texts lie in pairs, so entry 2 takes its layer text from index 4 and its modifier text
    // from index 5.
    for (std::size_t i = 0; i < modifiers.size(); ++i)
        layers.push_back(expandNameTemplate(texts[2 * i], modifiers[i], texts[2 * i + 1]));

    auto network = std::make_unique<Network>();
    // Passed as a copy, since `layers.front()` is still needed below.
    network->setPartLayers(layers);
    network->setOptionFlag(request.optionFlag);
    // `layers` is not empty here, as a request has 5 or 7 entries. On failure `createdId` is null,
    // because `addAsReference` clears it first.
    return addAsReference(std::move(network), key, request.targetDatabase,
                          {request.networkName, request.networkDescription, request.styleId, layers.front()},
                          request.createdId);
}

}  // namespace

void VrelDbNetworkBase::transfer(ZkDbFiler& filer) {
    VrelDbEntityBase::transfer(filer);
    filer.list("PartLayer", m_partLayers,
               [](ZkDbFiler& item, std::wstring& layer) { item.field("name", layer); });
}

namespace VrelNetwork {

void registerDependencies() { getClassTypeRegistry()[VrelDbNetwork::desc()] = {kTypePipeNetwork}; }

ZkRxClass* objectKindClass1() { return partClass(L"VrelDbPipe"); }
ZkRxClass* objectKindClass2() { return partClass(L"VrelDbStructure"); }
ZkRxClass* objectKindClass3() { return partClass(L"VrelDbPartInProfile"); }
ZkRxClass* objectKindClass4() { return partClass(L"VrelDbPartInSection"); }

Tolv::ErrorStatus createPipeNetworkReference(const VrelDataShortcutKey& key,
                                             VrelPipeNetworkReferenceRequest& request) {
    return createNetworkReference<VrelDbNetwork>(key, request);
}

}  // namespace VrelNetwork

namespace VrelPressurePipes {

void registerDependencies() {
    getClassTypeRegistry()[VrelDbPressurePipeNetwork::desc()] = {kTypePressurePipeNetwork};
}

ZkRxClass* objectKindClass1() { return partClass(L"VrelDbPressurePipe"); }
ZkRxClass* objectKindClass2() { return partClass(L"VrelDbFitting"); }
ZkRxClass* objectKindClass3() { return partClass(L"VrelDbValve"); }
ZkRxClass* objectKindClass4() { return partClass(L"VrelDbPressurePartInProfile"); }
ZkRxClass* objectKindClass5() { return partClass(L"VrelDbPressurePartInSection"); }

Tolv::ErrorStatus createPressureNetworkReference(const VrelDataShortcutKey& key,
                                                 VrelPressureNetworkReferenceRequest& request) {
    return createNetworkReference<VrelDbPressurePipeNetwork>(key, request);
}

}  // namespace VrelPressurePipes
