#include "datashortcut/folder_linker.h"

#include "manager/access.h"
#include "platform/base/drawing_settings.h"
#include "platform/base/object_pointer.h"
#include "platform/objects/alignment.h"

using namespace VrelDataSharing;
using Ptr = VrelFolderWrapperImp::Ptr;

namespace {

bool isUsable(const Ptr& folder) { return folder && folder->isValid(); }

ZkDbObjectId findFolderOfKind(const VrelDbTreeOid& category, std::int32_t alignmentKind) {
    VrelDbTreeOidList nodes;
    category.collectTree(nodes, VrelTreeoidFilter());
    for (const VrelDbTreeOid& node : nodes) {
        VrelAttribute kind(kTreeNodeAlignmentKindAttribute);
        if (node.getAttribute(kind) && kind.as<std::int32_t>() == alignmentKind)
            return node.id();
    }
    return {};
}

}  // namespace

Ptr VrelFolderMirror::mirror(const Ptr& source, const Ptr& targetRoot) const {
    return isUsable(targetRoot) ? mirrorPath(source, targetRoot) : nullptr;
}

Ptr VrelFolderMirror::mirrorPath(const Ptr& source, const Ptr& targetRoot) const {
    if (!isUsable(source))
        return nullptr;
    if (source->isRoot())
        return targetRoot;
    const Ptr parent = mirrorPath(source->parent(), targetRoot);
    return isUsable(parent) ? parent->getOrCreateChild(source->name()) : parent;
}

VrelDataShortcutFolder* VrelFolderLinker::getShortcutRootFolder(const VrelShortcutPair& shortcut) const {
    std::int32_t type = kTypeNone;
    std::int32_t alignType = kAlignTypeNone;
    if (!activeUtils()->getShortcutTypes(shortcut, type, alignType) || type == kTypeProfile)
        return nullptr;
    return theManager().getShortcutFolderManager().getRootFolder(type, alignType);
}

ZkDbObjectId VrelFolderLinker::getObjectRootFolder(ZkDbObjectId object) const {
    const VrelDbObjectPtr<ZkDbObject> opened(object);
    if (!opened)
        return {};
    const VrelDbTreeOid category = getClassRootFolder(opened->database(), opened->isA());
    if (opened->isA() != VrelDbAlignment::desc())
        return category.id();
    return findFolderOfKind(category, static_cast<const VrelDbAlignment&>(*opened).getAlignmentKind());
}

bool VrelFolderLinker::fileShortcutByObjectFolder(const VrelShortcutPair& shortcut,
                                                  ZkDbObjectId object) const {
    const VrelDbObjectPtr<VrelDbEntityBase> entity(object);
    if (!entity)
        return false;
    if (entity->getFolderId().isNull())
        return true;
    const Ptr folder = m_mirror.mirror(makeObjectFolderWrapper(entity->getFolderId()),
                                       makeDataShortcutFolderWrapper(getShortcutRootFolder(shortcut)));
    return folder && folder->addItem({.kind = kItemShortcut, .shortcut = &shortcut});
}

bool VrelFolderLinker::fileObjectByShortcutFolder(ZkDbObjectId object,
                                                  const VrelShortcutPair& shortcut) const {
    VrelDataShortcutFolder* const source = theManager().getShortcutFolderManager().findFolderOfShortcut(
        shortcut.getKey(), getShortcutRootFolder(shortcut));
    if (!source)
        return true;
    const Ptr folder = m_mirror.mirror(makeDataShortcutFolderWrapper(source),
                                       makeObjectFolderWrapper(getObjectRootFolder(object)));
    return folder && folder->addItem({.kind = kItemDrawingObject, .object = object});
}
