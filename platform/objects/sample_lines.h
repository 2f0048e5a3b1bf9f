#pragma once

#include "platform/base/entity_base.h"

/// On the sample lines of a reference: the foreign id of the line that each is a copy of.
inline constexpr VrelAttributeId kSourceSampleLineAttribute = 0x1302a060;

class VrelDbSampleLine : public ZkDbDerived<VrelDbSampleLine, VrelDbEntityBase> {
public:
    static ZkRxClass* desc();
};

/// An object that a sample-line group can sample.
struct VrelSampledObjectInfo {
    ZkDbObjectId m_objectId;
    bool m_enabled = false;
};

class VrelSampledObjectInfoVector : public std::vector<VrelSampledObjectInfo> {
public:
    /// Lists the surfaces, switched off, of the drawing of `anyObject`; of the working drawing when that is
    /// null.
    void fill(ZkDbObjectId anyObject);
};

class VrelDbSampleLineGroup : public ZkDbDerived<VrelDbSampleLineGroup, VrelDbEntityBase> {
public:
    static ZkRxClass* desc();

    explicit VrelDbSampleLineGroup(ZkDbObjectId alignment = {}) : m_alignmentId(alignment) {}

    ZkDbObjectId getParentAlignmentId() const { return m_alignmentId; }
    ZkDbObjectId parentId() const override { return m_alignmentId; }
    const ZkDbObjectIdArray& sampledObjectIds() const { return m_sampledIds; }
    void setSampledObjectIds(ZkDbObjectIdArray ids) { change(m_sampledIds, std::move(ids)); }

    ZkDbObjectIdArray getSampleLineIds() const;
    /// For a group that is in a drawing.
    ZkDbObjectId addSampleLine(const std::wstring& name, VrelPoints points);

    /// Upgrades a group that is open for read, so that lines can be added.
    bool prepareForAdding() { return isWriteEnabled() || upgradeOpen() == Tolv::eOk; }
    /// For a reference: copies those of its source's lines that the foreign ids name.
    bool addSampleLines(const ZkDbObjectIdArray& sourceIds);

    /// An edit of a line counts as one of its group.
    Tolv::ErrorStatus getChangeStamp(std::uint64_t& stamp) const override;
    bool mayLackParts() const override;
    bool copyContentFrom(const VrelDbEntityBase& source) override;
    void transfer(ZkDbFiler& filer) override;

private:
    ZkDbObjectId findCopyOf(ZkDbObjectId sourceLine) const;
    bool copyLine(ZkDbObjectId sourceLine);

    ZkDbObjectId m_alignmentId;
    ZkDbObjectIdArray m_lineIds;
    ZkDbObjectIdArray m_sampledIds;
};
