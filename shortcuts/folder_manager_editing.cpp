#include <algorithm>

#include "manager/access.h"
#include "shortcuts/folder_tree.h"

using VrelDataSharing::VrelShortcutPair;
using Folder = VrelDataShortcutFolder;

namespace {

/// Pairs order by their keys alone, so this finds the entry of a key in a folder.
VrelShortcutPair probeFor(const std::shared_ptr<VrelDataShortcutKey>& key) {
    VrelShortcutPair probe;
    probe.setKey(key);
    return probe;
}

std::int32_t alignTypeOf(const VrelShortcutPair& shortcut) {
    if (shortcut.getType() != kTypeAlignment)
        return kAlignTypeNone;
    return VrelDataSharing::activeUtils()->getAlignTypeOfClass(shortcut.getValue()->getClassName());
}

bool isOfTree(std::int32_t type, std::int32_t alignType, const Folder& folder) {
    return type == folder.m_entityType && (type != kTypeAlignment || alignType == folder.m_alignType);
}

bool mayBeFiledIn(const VrelShortcutPair& shortcut, const Folder& folder) {
    return isOfTree(shortcut.getType(), alignTypeOf(shortcut), folder) ||
           (shortcut.getType() == kTypeSurfaceGrid && folder.m_entityType == kTypeSurfaceTin);
}

}  // namespace

void VrelDataShortcutFolderManager::markDirty() {
    m_dirty = true;
    m_dirtyOnlyForMissingFile = false;
}

Folder* VrelDataShortcutFolderManager::getRootFolder(std::int32_t entityType, std::int32_t alignType) {
    std::unique_ptr<Folder>& root = m_rootFolders[{entityType, alignType}];
    if (!root)
        root = std::make_unique<Folder>(Folder{.m_entityType = entityType, .m_alignType = alignType});
    return root.get();
}

Folder* VrelDataShortcutFolderManager::findSubFolder(const Folder* folder, const std::wstring& name) {
    if (!folder)
        return nullptr;
    const auto found = std::ranges::find(folder->m_children, name, &Folder::m_name);
    return found == folder->m_children.end() ? nullptr : found->get();
}

Folder* VrelDataShortcutFolderManager::findFolderOfShortcut(const std::shared_ptr<VrelDataShortcutKey>& key,
                                                            Folder* start) const {
    if (!key || !start)
        return nullptr;
    if (start->m_shortcuts.contains(probeFor(key)))
        return start;
    for (const auto& child : start->m_children) {
        if (Folder* const found = findFolderOfShortcut(key, child.get()))
            return found;
    }
    return nullptr;
}

bool VrelDataShortcutFolderManager::isAncestorOf(const Folder* ancestor, const Folder* folder) {
    for (const Folder* above = folder ? folder->m_parent : nullptr; above; above = above->m_parent) {
        if (above == ancestor)
            return true;
    }
    return false;
}

bool VrelDataShortcutFolderManager::addFolder(Folder* parent, const std::wstring& name) {
    if (!parent || findSubFolder(parent, name) || depthOf(*parent) >= kDeepestFolder)
        return false;
    appendFolder(*parent, name);
    markDirty();
    return true;
}

bool VrelDataShortcutFolderManager::renameFolder(Folder* folder, const std::wstring& newName) {
    if (!folder || !folder->m_parent || findSubFolder(folder->m_parent, newName))
        return false;
    folder->m_name = newName;
    markDirty();
    return true;
}

bool VrelDataShortcutFolderManager::moveFolder(Folder* folder, Folder* newParent,
                                               ShortcutFolderMergeKind kind) {
    if (!folder || !newParent || !isOfTree(folder->m_entityType, folder->m_alignType, *newParent))
        return false;
    if (newParent == folder || isAncestorOf(folder, newParent) || !folder->m_parent)
        return false;
    if (folder->m_parent == newParent)
        return true;
    // The folder goes one level below the new parent, or in place of its namesake there.
    if (depthOf(*newParent) + 1 + heightOf(*folder) > kDeepestFolder)
        return false;

    std::unique_ptr<Folder> moved = removeFromParent(*folder);
    if (Folder* const namesake = kind == kMergeSameName ? findSubFolder(newParent, moved->m_name) : nullptr) {
        ShortcutFolderMergeSameName().merge(namesake, moved.get());
    } else {
        adoptUnderFreeName(*newParent, std::move(moved), findSubFolder);
    }
    markDirty();
    return true;
}

bool VrelDataShortcutFolderManager::removeFolder(Folder* folder) {
    if (!folder || !folder->m_parent)
        return false;
    removeFromParent(*folder);
    markDirty();
    return true;
}

bool VrelDataShortcutFolderManager::removeFolderKeepContents(Folder* folder, ShortcutFolderMergeKind kind) {
    const auto strategy = createMergeStrategy(kind);
    if (!folder || !folder->m_parent || !strategy)
        return false;
    const std::unique_ptr<Folder> removed = removeFromParent(*folder);
    strategy->merge(removed->m_parent, removed.get());
    markDirty();
    return true;
}

std::unique_ptr<Folder> VrelDataShortcutFolderManager::removeFromParent(Folder& folder) {
    auto& siblings = folder.m_parent->m_children;
    const auto place = std::ranges::find(siblings, &folder, &std::unique_ptr<Folder>::get);
    std::unique_ptr<Folder> removed = std::move(*place);
    siblings.erase(place);
    return removed;
}

bool VrelDataShortcutFolderManager::moveShortcut(const VrelShortcutPair& shortcut, Folder* target) {
    if (!target || !shortcut.isValid() || !mayBeFiledIn(shortcut, *target))
        return false;
    Folder* const from =
        findFolderOfShortcut(shortcut.getKey(), getRootFolder(target->m_entityType, target->m_alignType));
    // Where nothing moves, nothing is to be saved: that could only overwrite a colleague's edits.
    if (from == target || (!from && !target->m_parent))
        return true;

    if (target->m_parent)
        target->m_shortcuts.insert(shortcut);
    if (from)
        removeShortcutEntry(*from, shortcut.getKey());
    markDirty();
    return true;
}

bool VrelDataShortcutFolderManager::removeShortcut(const VrelShortcutPair& shortcut, Folder** formerFolder) {
    if (formerFolder)
        *formerFolder = nullptr;
    if (!shortcut.isValid())
        return false;
    Folder* const inOwnTree =
        findFolderOfShortcut(shortcut.getKey(), getRootFolder(shortcut.getType(), alignTypeOf(shortcut)));
    const std::vector<Folder*> folders = takeOut(shortcut);
    if (formerFolder && !folders.empty())
        *formerFolder = inOwnTree ? inOwnTree : folders.front();
    return true;
}

std::vector<Folder*> VrelDataShortcutFolderManager::takeOut(const VrelShortcutPair& shortcut) {
    const VrelShortcutPair probe = probeFor(shortcut.getKey());  // The pair itself may be one of the entries.
    std::vector<Folder*> folders;
    for (const auto& [types, root] : m_rootFolders) {
        forEachFolder(*root, [&](Folder& folder) {
            if (removeShortcutEntry(folder, probe.getKey()))
                folders.push_back(&folder);
        });
    }
    return folders;
}

bool VrelDataShortcutFolderManager::removeShortcutEntry(Folder& folder,
                                                        const std::shared_ptr<VrelDataShortcutKey>& key) {
    return folder.m_shortcuts.erase(probeFor(key)) > 0;
}
