#pragma once

#include "platform/base/drawing_settings.h"
#include "platform/objects/corridor.h"

/// Tells a corridor copy which references stand for the objects that the source is built on.
class VrelStaticCorridorBaseLineProvider {
public:
    virtual ~VrelStaticCorridorBaseLineProvider() = default;

    /// Open for read; null when it cannot be had.
    virtual const VrelDbCorridor* sourceCorridor() = 0;
    /// The drawing that the copy goes into.
    virtual ZkDbDatabase* database() const = 0;
    /// Null when the object has no reference there.
    virtual ZkDbObjectId getAlignmentReference(ZkDbObjectId sourceAlignment) const = 0;
    virtual ZkDbObjectId getProfileReference(ZkDbObjectId sourceProfile) const = 0;
};

/// Tells a dialog what a source corridor is built on.
class VrelCorridorBaseLineResolver {
public:
    virtual ~VrelCorridorBaseLineResolver() = default;

    /// Null when the source corridor cannot be had.
    virtual const wchar_t* getCorridorName() = 0;
    virtual int getBaseLineCount() = 0;
    virtual bool getBaseLineNames(int index, std::wstring& alignmentName,
                                  std::vector<std::wstring>& profileNames) = 0;
};

struct VrelCorridorSyncOptions {
    bool useCommandSettings = false;
};

namespace VrelRoadway {

inline constexpr VrelSettingsPaths kSettings{L"VrelCorridor\\VrelCreateCorridorReference", L"VrelCorridor"};
inline constexpr const wchar_t* kCreateCorridorSettings = L"VrelCorridor\\VrelCreateCorridor";
inline constexpr VrelAttributeId kStyleSetting = 0x10047500;
inline constexpr VrelAttributeId kCodeSetSetting = 0x1004a201;
inline constexpr VrelAttributeId kSectionStyleSetting = 0x0f038013;

void registerDependencies();

ZkDbObjectId getDefaultCorridorStyleId(ZkDbDatabase* drawing, bool create);

/// Copies content, stamp and baselines, asking the provider for each baseline object. False, and no change,
/// when it has no reference for one.
bool copyCorridor(const VrelStaticCorridorBaseLineProvider& provider, const VrelDbCorridor& source,
                  VrelDbCorridor& copy);

}  // namespace VrelRoadway
