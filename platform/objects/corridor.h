#pragma once

#include "platform/base/entity_base.h"

/// A profile or a surface that a region of a corridor is tied to.
struct VrelRegionTarget {
    std::wstring name;
    ZkDbObjectId targetId;
};

using VrelCorridorRegion = std::vector<VrelRegionTarget>;

struct VrelCorridorBaseline {
    ZkDbObjectId alignmentId;
    ZkDbObjectId profileId;
    std::vector<VrelCorridorRegion> regions;
};

/// The accessors answer false, 0 or nothing for an index or name that does not exist.
class VrelDbCorridor : public ZkDbDerived<VrelDbCorridor, VrelDbEntityBase> {
public:
    static ZkRxClass* desc();

    const std::vector<VrelCorridorBaseline>& baselines() const { return m_baselines; }
    /// Also builds the corridor on them.
    void setBaselines(std::vector<VrelCorridorBaseline> baselines);

    std::size_t baselineCount() const { return m_baselines.size(); }
    /// A baseline on anything but an alignment counts as a feature line.
    bool getBaseline(std::size_t baseline, ZkDbObjectId& alignment, bool& isFeatureLine) const;
    bool getBaselineAlignmentId(std::size_t baseline, ZkDbObjectId& alignment) const;
    bool getBaselineProfileId(std::size_t baseline, ZkDbObjectId& profile) const;
    std::size_t regionCount(std::size_t baseline) const;
    std::vector<std::wstring> getRegionTargetNames(std::size_t baseline, std::size_t region) const;
    bool getRegionTargetId(std::size_t baseline, std::size_t region, const std::wstring& name,
                           ZkDbObjectId& target) const;
    /// A profile target gives its alignment, a surface target itself.
    bool getRegionTargetState(std::size_t baseline, std::size_t region, const std::wstring& name,
                              ZkDbObjectId& alignment, ZkDbObjectId& surface) const;
    /// True for a profile target, with its alignment. A reference carries no other targets.
    bool isRegionTargetUsable(std::size_t baseline, std::size_t region, const std::wstring& name,
                              ZkDbObjectId& alignment) const;

    /// Its alignments, profiles and target surfaces, each once.
    ZkDbObjectIdArray dependencyIds() const;
    /// One of them has changed since the corridor was built.
    bool isOutOfDate() const;
    void rebuild();
    /// Builds a corridor whose definition has just been copied.
    void update() { rebuild(); }
    /// Drops the definition that a synchronisation is about to replace.
    void prepareForSync() { change(m_baselines, {}); }
    /// With true, drops the targets that a reference cannot carry.
    void setDataReference(bool isReference);

    ZkDbObjectId codeSetId() const { return m_codeSetId; }
    void setCodeSetId(ZkDbObjectId codeSet) { change(m_codeSetId, codeSet); }
    ZkDbObjectId sectionStyleId() const { return m_sectionStyleId; }
    void setSectionStyleId(ZkDbObjectId style) { change(m_sectionStyleId, style); }

    /// False: its baselines must be mapped too, which `VrelRoadway::copyCorridor` does.
    bool copyContentFrom(const VrelDbEntityBase&) override { return false; }
    void transfer(ZkDbFiler& filer) override;

private:
    std::vector<VrelCorridorBaseline> m_baselines;
    std::uint64_t m_builtFrom = 0;
    ZkDbObjectId m_codeSetId;
    ZkDbObjectId m_sectionStyleId;
};
