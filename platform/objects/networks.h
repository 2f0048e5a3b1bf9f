#pragma once

#include <array>

#include "platform/base/drawing_settings.h"
#include "platform/base/entity_base.h"

class VrelDbNetworkBase : public ZkDbDerived<VrelDbNetworkBase, VrelDbEntityBase> {
public:
    static ZkRxClass* desc();

    /// The layers that the network's parts are drawn on, one for each entry of its creation parameters.
    const std::vector<std::wstring>& partLayers() const { return m_partLayers; }
    void setPartLayers(std::vector<std::wstring> layers) { change(m_partLayers, std::move(layers)); }

    void transfer(ZkDbFiler& filer) override;

private:
    std::vector<std::wstring> m_partLayers;
};

class VrelDbNetwork : public ZkDbDerived<VrelDbNetwork, VrelDbNetworkBase> {
public:
    static ZkRxClass* desc();
};

class VrelDbPressurePipeNetwork : public ZkDbDerived<VrelDbPressurePipeNetwork, VrelDbNetworkBase> {
public:
    static ZkRxClass* desc();
};

/// For each entry a modifier, and two texts: the layer text and the modifier's.
template <std::size_t Entries>
struct VrelNetworkReferenceParams {
    std::array<std::int32_t, Entries> layerModifiers{};
    std::array<std::wstring, 2 * Entries> layerTexts;
};

using VrelPipeNetworkReferenceParams = VrelNetworkReferenceParams<5>;
using VrelPressureNetworkReferenceParams = VrelNetworkReferenceParams<7>;

template <class Params>
struct VrelNetworkReferenceRequest {
    ZkDbDatabase* targetDatabase = nullptr;
    std::wstring networkName;
    std::wstring networkDescription;
    ZkDbObjectId styleId;
    Params parameters;
    bool optionFlag = true;
    ZkDbObjectId createdId;  ///< The answer.
};

using VrelPipeNetworkReferenceRequest = VrelNetworkReferenceRequest<VrelPipeNetworkReferenceParams>;
using VrelPressureNetworkReferenceRequest = VrelNetworkReferenceRequest<VrelPressureNetworkReferenceParams>;

namespace VrelNetwork {

inline constexpr VrelSettingsPaths kSettings{L"VrelPipeNetwork\\VrelCreateNetworkReference",
                                             L"VrelPipeNetwork"};
inline constexpr VrelAttributeId kStyleSetting = 0x0f061014;
/// The name templates of the parts; a network carries them under the same ids.
inline constexpr std::array<VrelAttributeId, 2> kTextSettings{0x0405a116, 0x0405b10b};

void registerDependencies();

/// The kinds of part, each with class settings of its own.
ZkRxClass* objectKindClass1();
ZkRxClass* objectKindClass2();
ZkRxClass* objectKindClass3();
ZkRxClass* objectKindClass4();

/// The network itself goes onto the layer of the first entry.
Tolv::ErrorStatus createPipeNetworkReference(const VrelDataShortcutKey& key,
                                             VrelPipeNetworkReferenceRequest& request);

}  // namespace VrelNetwork

/// As `VrelNetwork`, for pressure pipes.
namespace VrelPressurePipes {

inline constexpr VrelSettingsPaths kSettings{L"VrelPressurePipeNetwork\\VrelCreatePressureNetworkRef",
                                             L"VrelPressurePipeNetwork"};
inline constexpr VrelAttributeId kStyleSetting = 0x0f09d00a;
inline constexpr std::array<VrelAttributeId, 3> kTextSettings{0x04096100, 0x04098100, 0x0409a100};

void registerDependencies();

ZkRxClass* objectKindClass1();
ZkRxClass* objectKindClass2();
ZkRxClass* objectKindClass3();
ZkRxClass* objectKindClass4();
ZkRxClass* objectKindClass5();

Tolv::ErrorStatus createPressureNetworkReference(const VrelDataShortcutKey& key,
                                                 VrelPressureNetworkReferenceRequest& request);

}  // namespace VrelPressurePipes
