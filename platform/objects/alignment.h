#pragma once

#include "platform/base/entity_base.h"

/// On alignments: not 0 for one that the product made for its own purposes.
inline constexpr VrelAttributeId kAlignmentFlagAttribute = 0x03001030;
inline constexpr VrelAttributeId kLabelSetAttribute = 0x0F001031;
inline constexpr VrelAttributeId kSiteAttribute = 0x10001032;

/// All five kinds share this runtime class; `getClassName` answers the kind's own name.
class VrelDbAlignment : public ZkDbDerived<VrelDbAlignment, VrelDbEntityBase> {
public:
    enum Kind : std::int32_t { kCenterLine = 1, kOffset = 2, kCurbReturn = 3, kRail = 4, kMiscellaneous = 5 };

    static ZkRxClass* desc();

    explicit VrelDbAlignment(Kind kind = kCenterLine) : m_kind(kind) {}

    std::int32_t getAlignmentKind() const { return m_kind; }
    std::wstring getClassName() const override;

    /// A restricted alignment, and the profiles on it, are not meant to be published.
    bool isShareRestricted() const { return m_shareRestricted; }
    void setShareRestricted(bool restricted) { change(m_shareRestricted, restricted); }

    bool copyContentFrom(const VrelDbEntityBase& source) override;
    void transfer(ZkDbFiler& filer) override;

private:
    std::int32_t m_kind;
    bool m_shareRestricted = false;
};

/// A profile.
class VrelDbVAlignment : public ZkDbDerived<VrelDbVAlignment, VrelDbEntityBase> {
public:
    static ZkRxClass* desc();

    explicit VrelDbVAlignment(ZkDbObjectId alignment = {}) : m_alignmentId(alignment) {}

    ZkDbObjectId getAlignmentId() const { return m_alignmentId; }
    ZkDbObjectId parentId() const override { return m_alignmentId; }

    void transfer(ZkDbFiler& filer) override;

private:
    ZkDbObjectId m_alignmentId;
};
