#include "platform/base/tree.h"

#include "platform/base/object_pointer.h"
#include "platform/host/filer.h"

ZK_DEFINE_CLASS(VrelDbTreeNode);
ZK_DEFINE_CLASS(VrelDbSettingsObject);
ZK_DEFINE_CLASS(VrelDbTreeFolder);

VrelDbTreeFolder::VrelDbTreeFolder(const std::wstring& name, ZkDbObjectId parent, bool isRoot)
    : m_parentId(parent), m_isRoot(isRoot), m_nesting(nestingBelowParent()) {
    writeAttribute({kObjectNameAttribute, name});
}

int VrelDbTreeFolder::nestingBelowParent() const {
    const auto* const parent = m_parentId.peek<VrelDbTreeFolder>();
    return parent ? parent->m_nesting + 1 : 1;
}

ZkDbObjectIdArray VrelDbTreeFolder::childIds() const {
    ZkDbObjectIdArray children;
    QelBase::collectObjectIdsOfClass(database(), desc(), children, /*exactClass=*/true);
    std::erase_if(children,
                  [this](ZkDbObjectId id) { return id.peek<VrelDbTreeFolder>()->m_parentId != objectId(); });
    return children;
}

ZkDbObjectId VrelDbTreeFolder::findChild(VrelStringHandle name) const {
    for (const ZkDbObjectId child : childIds()) {
        if (VrelDbTreeOid(child).getNameHandle() == name)
            return child;
    }
    return {};
}

ZkDbObjectId VrelDbTreeFolder::addChildFolder(const std::wstring& name) {
    assertWriteEnabled();
    if (!database() || m_nesting >= kDeepestNesting)
        return {};
    return database()->addObject(std::make_unique<VrelDbTreeFolder>(name, objectId(), /*isRoot=*/false));
}

void VrelDbTreeFolder::transfer(ZkDbFiler& filer) {
    VrelDbTreeNode::transfer(filer);
    filer.field("parent", m_parentId);
    filer.field("root", m_isRoot);
    // A folder is younger than its parent, which rules out circles.
    if (filer.isReading() && m_parentId.handle() >= getZkDbHandle())
        throw ZkDbBadDrawing();
    if (!filer.isReading() && m_nesting > kDeepestNesting)
        throw ZkDbBadDrawing();
}

void VrelDbTreeFolder::onLoaded() {
    // Objects are told in the order of their handles, so the parent, which is older, knows its own.
    m_nesting = nestingBelowParent();
    if (m_nesting > kDeepestNesting)
        throw ZkDbBadDrawing();
}

VrelDbTreeOid VrelDbTreeOid::getParent() const {
    const auto* const folder = m_id.peek<VrelDbTreeFolder>();
    return VrelDbTreeOid(folder ? folder->parentId() : ZkDbObjectId());
}

bool VrelDbTreeOid::collectTree(VrelDbTreeOidList& nodes, const VrelTreeoidFilter& filter) const {
    if (!m_id.peek<VrelDbTreeFolder>())
        return false;
    ZkDbObjectIdArray folders{m_id};
    for (std::size_t next = 0; next < folders.size(); ++next) {
        for (const ZkDbObjectId child : folders[next].peek<VrelDbTreeFolder>()->childIds()) {
            folders.push_back(child);
            if (filter.accept(VrelDbTreeOid(child)))
                nodes.emplace_back(child);
        }
    }
    return true;
}

bool VrelDbTreeOid::setAttribute(const VrelAttribute& attribute) const {
    const VrelDbObjectPtr<VrelDbTreeNode> opened(m_id, kForWrite);
    if (opened)
        opened->writeAttribute(attribute);
    return static_cast<bool>(opened);
}
