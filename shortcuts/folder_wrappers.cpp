/*
 * Gives two sorts of folder one interface: the shortcut folders of the manager, held by pointer,
 * and the folders of a drawing's tree, held by object id and opened anew in the calls that need
 * them. Callers can so build paths and file items without knowing which sort they have.
 */
#include "datashortcut/folder_wrappers.h"

#include "manager/access.h"
#include "platform/base/entity_base.h"
#include "platform/base/object_pointer.h"
#include "platform/base/tree.h"

using VrelDataSharing::theManager;
using Ptr = VrelFolderWrapperImp::Ptr;

VrelFolderWrapperImp::~VrelFolderWrapperImp() = default;

bool VrelDataShortcutFolderWrapperImp::isValid() const { return m_folder != nullptr; }

bool VrelDataShortcutFolderWrapperImp::isRoot() const { return m_folder && !m_folder->m_parent; }

// An existing child is returned rather than doubled. After adding, the child is looked up again,
// and the wrapper is made from that result.
Ptr VrelDataShortcutFolderWrapperImp::getOrCreateChild(const std::wstring& name) {
    VrelDataShortcutFolderManager& tree = theManager().getShortcutFolderManager();
    if (!tree.findSubFolder(m_folder, name) && !tree.addFolder(m_folder, name))
        return nullptr;
    return makeDataShortcutFolderWrapper(tree.findSubFolder(m_folder, name));
}

Ptr VrelDataShortcutFolderWrapperImp::parent() const {
    return makeDataShortcutFolderWrapper(m_folder ? m_folder->m_parent : nullptr);
}

std::wstring VrelDataShortcutFolderWrapperImp::name() const { return m_folder ? m_folder->m_name : L""; }

// Accepts only items that carry a shortcut, the opposite of the drawing object folder below.
bool VrelDataShortcutFolderWrapperImp::addItem(const VrelFolderItem& item) {
    return item.kind != kItemDrawingObject && item.shortcut &&
           theManager().getShortcutFolderManager().moveShortcut(*item.shortcut, m_folder);
}

bool VrelObjectFolderWrapperImp::isValid() const {
    return VrelDbTreeOid(m_folderId).getObjectClass() == VrelDbTreeFolder::desc();
}

bool VrelObjectFolderWrapperImp::isRoot() const {
    const VrelDbObjectPtr<VrelDbTreeFolder> folder(m_folderId);
    return folder && folder->isRoot();
}

// Returns null when the folder cannot be opened, or when the child is missing and cannot be added.
Ptr VrelObjectFolderWrapperImp::getOrCreateChild(const std::wstring& name) {
    const VrelDbObjectPtr<VrelDbTreeFolder> folder(m_folderId);
    if (!folder)
        return nullptr;
    ZkDbObjectId child = folder->findChild(stringToHandle(name));
    // Write access is asked for only when a child has to be added, so finding an existing one
    // works with the folder open for reading.
    if (child.isNull() && folder->upgradeOpen() == Tolv::eOk)
        child = folder->addChildFolder(name);
    return child.isNull() ? nullptr : makeObjectFolderWrapper(child);
}

Ptr VrelObjectFolderWrapperImp::parent() const {
    return makeObjectFolderWrapper(VrelDbTreeOid(m_folderId).getParent().id());
}

std::wstring VrelObjectFolderWrapperImp::name() const {
    return handleToString(VrelDbTreeOid(m_folderId).getNameHandle());
}

bool VrelObjectFolderWrapperImp::addItem(const VrelFolderItem& item) {
    if (item.kind != kItemDrawingObject)
        return false;
    // Membership is recorded on the object, not in the folder, so it is the object that is opened
    // for writing.
    const VrelDbObjectPtr<VrelDbEntityBase> object(item.object, kForWrite);
    return object && object->setFolderId(m_folderId);
}
