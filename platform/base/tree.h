#pragma once

#include "platform/base/attributes.h"
#include "platform/host/object.h"

/// On the folders below the alignments' category folder: the kind of alignment that each is for.
inline constexpr VrelAttributeId kTreeNodeAlignmentKindAttribute = 0x0D00D008;

/// A node of a drawing's tree: its data record, a settings node or a folder.
class VrelDbTreeNode : public ZkDbDerived<VrelDbTreeNode, ZkDbObject>, public VrelAttributeHost {
public:
    static ZkRxClass* desc();
    void transfer(ZkDbFiler& filer) override { transferAttributes(filer); }

private:
    void onAttributeChanging(VrelAttributeId) override { assertWriteEnabled(); }
};

/// The settings that a drawing has for one class of objects.
class VrelDbSettingsObject : public ZkDbDerived<VrelDbSettingsObject, VrelDbTreeNode> {
public:
    static ZkRxClass* desc();
};

class VrelDbTreeFolder : public ZkDbDerived<VrelDbTreeFolder, VrelDbTreeNode> {
public:
    static ZkRxClass* desc();

    /// How many folders a chain may hold, its outermost one included. A drawing whose folders nest deeper
    /// is neither read nor saved, so nothing that walks a chain runs away.
    static constexpr int kDeepestNesting = 1'000;

    VrelDbTreeFolder() = default;
    VrelDbTreeFolder(const std::wstring& name, ZkDbObjectId parent, bool isRoot);

    /// The product's own folders are roots; the user's folders lie below them.
    bool isRoot() const { return m_isRoot; }
    ZkDbObjectId parentId() const { return m_parentId; }
    /// 1 for a folder whose parent is no folder.
    int nesting() const { return m_nesting; }
    ZkDbObjectIdArray childIds() const;
    /// Null when there is none.
    ZkDbObjectId findChild(VrelStringHandle name) const;
    /// Null when the drawing is read-only, or this folder is `kDeepestNesting` deep already.
    ZkDbObjectId addChildFolder(const std::wstring& name);

    void transfer(ZkDbFiler& filer) override;
    void onLoaded() override;

private:
    /// One more than the parent's; the parent must be known by then.
    int nestingBelowParent() const;

    ZkDbObjectId m_parentId;
    bool m_isRoot = false;
    int m_nesting = 1;
};

class VrelDbTreeOid;
using VrelDbTreeOidList = std::vector<VrelDbTreeOid>;

/// Takes every node, unless overridden.
class VrelTreeoidFilter {
public:
    virtual ~VrelTreeoidFilter() = default;
    virtual bool accept(const VrelDbTreeOid&) const { return true; }
};

/// The id of a tree node, with its attributes at hand. Those of a missing node are all absent, and an absent
/// attribute reads as empty, 0, false or null.
class VrelDbTreeOid {
public:
    VrelDbTreeOid() = default;
    explicit VrelDbTreeOid(ZkDbObjectId id) : m_id(id) {}

    explicit operator bool() const { return node() != nullptr; }
    ZkDbObjectId id() const { return m_id; }
    ZkRxClass* getObjectClass() const { return m_id.objectClass(); }
    VrelDbTreeOid getParent() const;
    VrelStringHandle getNameHandle() const { return get<VrelStringHandle>(kObjectNameAttribute); }
    /// Appends the folders below this one, the nearest first. False when this is no folder.
    bool collectTree(VrelDbTreeOidList& nodes, const VrelTreeoidFilter& filter) const;

    bool getAttribute(VrelAttribute& attribute) const { return node() && node()->readAttribute(attribute); }
    std::wstring getString(VrelAttributeId id) const { return get<std::wstring>(id); }
    std::int32_t getInteger(VrelAttributeId id) const { return get<std::int32_t>(id); }
    bool getBoolean(VrelAttributeId id) const { return getInteger(id) != 0; }
    ZkDbObjectId getObjectId(VrelAttributeId id) const { return get<ZkDbObjectId>(id); }
    /// The object that hangs from the node under a key.
    ZkDbObjectId getEntryId(std::uint16_t key) const { return getObjectId(entryAttribute(key)); }
    static constexpr VrelAttributeId entryAttribute(std::uint16_t key) { return 0x10FF0000U | key; }

    /// False when the node does not open for write.
    bool setAttribute(const VrelAttribute& attribute) const;
    bool setString(VrelAttributeId id, const std::wstring& text) const { return setAttribute({id, text}); }

private:
    const VrelDbTreeNode* node() const { return m_id.peek<VrelDbTreeNode>(); }

    template <class T>
    T get(VrelAttributeId id) const {
        VrelAttribute attribute(id);
        getAttribute(attribute);
        return attribute.as<T>();
    }

    ZkDbObjectId m_id;
};
