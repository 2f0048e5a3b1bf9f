#pragma once

#include "platform/base/drawing_settings.h"
#include "platform/objects/alignment.h"
#include "platform/objects/sample_lines.h"
#include "platform/objects/surface.h"

/// How a new alignment or profile is to look.
struct VrelAppearance {
    ZkDbObjectId styleId;
    ZkDbObjectId labelSetId;
    std::wstring layerName;
};

struct VrelSampleLineReferenceParams {
    std::wstring groupName;
    std::wstring groupDescription;
    std::wstring layerName;
    std::wstring layerText;
    ZkDbObjectId firstObjectId;   ///< The style.
    ZkDbObjectId secondObjectId;  ///< The label set.
    VrelSampledObjectInfoVector sampledObjects;
    bool optionFlag = false;
};

/// The land module: alignments, profiles, sample lines and surfaces. An entry that fails adds nothing, and
/// one that takes no drawing works in the working drawing.
namespace VrelLand {

inline constexpr VrelSettingsPaths kAlignmentSettings{L"VrelAlignment\\VrelCreateAlignmentReference",
                                                      L"VrelAlignment"};
inline constexpr VrelAttributeId kAlignmentStyleSetting = 0x1000d000;
inline constexpr VrelAttributeId kAlignmentLabelSetSetting = 0x0f03d001;
/// The entry of a drawing's tree that holds the site for new alignments.
inline constexpr std::uint16_t kSiteEntryKey = 336;

inline constexpr VrelSettingsPaths kProfileSettings{L"VrelVAlignment\\VrelCreateProfileReference",
                                                    L"VrelVAlignment"};
inline constexpr VrelAttributeId kProfileStyleSetting = 0x0f02f003;
inline constexpr VrelAttributeId kProfileLabelSetSetting = 0x0f02f002;

inline constexpr VrelSettingsPaths kSampleLineSettings{L"VrelSampleLine\\VrelCreateSampleLinesReference",
                                                       L"VrelSampleLine"};
inline constexpr VrelAttributeId kSampleLineStyleSetting = 0x1002a00e;
inline constexpr VrelAttributeId kSampleLineLabelSetSetting = 0x1002a00f;

inline constexpr VrelSettingsPaths kSurfaceSettings{L"VrelTerrain\\VrelCreateSurfaceReference",
                                                    L"VrelTerrain"};
inline constexpr VrelAttributeId kSurfaceStyleSetting = 0x0f011002;
inline constexpr VrelAttributeId kSurfaceMaterialSetting = 0x1005e008;
inline constexpr VrelAttributeId kSurfaceEditableSetting = 0x03011007;

/// Makes the module's classes shareable and registers their dependencies.
void registerDependencies();

inline ZkRxClass* surfaceBaseClass() { return VrelDbSurface::desc(); }
inline ZkRxClass* surfaceClassForType1() { return VrelDbSurfaceTin::desc(); }
inline ZkRxClass* surfaceClassForType2() { return VrelDbSurfaceGrid::desc(); }
std::unique_ptr<VrelDbSurface> constructType1Surface();
std::unique_ptr<VrelDbSurface> constructType2Surface();

ZkDbObjectId getDefaultAlignmentStyleId(ZkDbDatabase* drawing, bool create);
ZkDbObjectId getDefaultAlignmentLabelSetId(ZkDbDatabase* drawing, bool create);
ZkDbObjectId getDefaultProfileStyleId(ZkDbDatabase* drawing, bool create);
ZkDbObjectId getDefaultProfileLabelSetId(ZkDbDatabase* drawing, bool create);

Tolv::ErrorStatus createAlignmentReference(const VrelDataShortcutKey& key, ZkDbDatabase* target,
                                           const std::wstring& name, const std::wstring& description,
                                           ZkDbObjectId siteId, const VrelAppearance& appearance,
                                           ZkDbObjectId& reference);

/// The alignment reference must lie in the target.
Tolv::ErrorStatus createProfileReference(const VrelDataShortcutKey& key, ZkDbDatabase* target,
                                         const std::wstring& name, const std::wstring& description,
                                         const VrelAppearance& appearance, ZkDbObjectId alignmentReference,
                                         ZkDbObjectId& reference);
Tolv::ErrorStatus createSampleLineGroupReference(const VrelDataShortcutKey& key, ZkDbDatabase* target,
                                                 const VrelSampleLineReferenceParams& params,
                                                 ZkDbObjectId alignmentReference, ZkDbObjectId& reference);

/// The reference of the alignment that a profile or group lies along in its source drawing. The finders
/// answer `eOk` exactly when they give an id. A new one takes its option flag from the alignment settings.
Tolv::ErrorStatus findProfileAlignmentReference(const VrelDataShortcutKey& profileKey,
                                                ZkDbObjectId& reference);
Tolv::ErrorStatus findSampleLineGroupAlignmentReference(const VrelDataShortcutKey& groupKey,
                                                        ZkDbObjectId& reference);
Tolv::ErrorStatus createProfileAlignmentReference(const VrelDataShortcutKey& profileKey,
                                                  const VrelAppearance& appearance, ZkDbObjectId& reference,
                                                  bool useCommandSettings);
Tolv::ErrorStatus createSampleLineGroupAlignmentReference(const VrelDataShortcutKey& groupKey,
                                                          const VrelAppearance& appearance,
                                                          ZkDbObjectId& reference);
Tolv::ErrorStatus createBaselineAlignmentReference(const VrelDbVAlignment& sourceProfile,
                                                   const VrelAppearance& appearance, ZkDbDatabase* target,
                                                   ZkDbObjectId& reference, bool useCommandSettings);

/// The foreign ids of the source group's lines; none when the source cannot be had.
ZkDbObjectIdArray getSampleLineGroupSourceIds(const VrelDataShortcutKey& groupKey);

}  // namespace VrelLand
