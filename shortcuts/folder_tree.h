#pragma once

#include "datashortcut/folder_manager.h"

// What the editing, the merging and the file of the folder tree share.

/// Appends a folder to a parent, whose types it takes.
inline VrelDataShortcutFolder& adoptFolder(VrelDataShortcutFolder& parent,
                                           std::unique_ptr<VrelDataShortcutFolder> child) {
    child->m_parent = &parent;
    child->m_entityType = parent.m_entityType;
    child->m_alignType = parent.m_alignType;
    return *parent.m_children.emplace_back(std::move(child));
}

inline VrelDataShortcutFolder& appendFolder(VrelDataShortcutFolder& parent, const std::wstring& name) {
    return adoptFolder(parent,
                       std::make_unique<VrelDataShortcutFolder>(VrelDataShortcutFolder{.m_name = name}));
}

/// The child of a folder that bears a name, in one sense of bearing it; null when none does.
using NamesakeFinder = VrelDataShortcutFolder* (*)(const VrelDataShortcutFolder* folder,
                                                   const std::wstring& name);

/// As `adoptFolder`; where the name is taken, under the first free one of "name (2)", "name (3)" and so on.
void adoptUnderFreeName(VrelDataShortcutFolder& parent, std::unique_ptr<VrelDataShortcutFolder> child,
                        NamesakeFinder findNamesake);

/// How many levels below its root the folder lies: 0 for a root.
inline int depthOf(const VrelDataShortcutFolder& folder) {
    int depth = 0;
    for (const VrelDataShortcutFolder* above = folder.m_parent; above; above = above->m_parent)
        ++depth;
    return depth;
}

/// How many levels of folders lie below it: 0 for a folder without sub-folders.
int heightOf(const VrelDataShortcutFolder& folder);

/// Whether the folders below `source` may go below `target`, at the same distance from it as from `source`,
/// without lying deeper than the tree file holds.
inline bool fitsBelow(const VrelDataShortcutFolder& target, const VrelDataShortcutFolder& source) {
    return depthOf(target) + heightOf(source) <= VrelDataShortcutFolderManager::kDeepestFolder;
}

/// Visits a folder and then its descendants, depth first.
template <class Visitor>
void forEachFolder(VrelDataShortcutFolder& folder, const Visitor& visit) {
    visit(folder);
    for (const auto& child : folder.m_children)
        forEachFolder(*child, visit);
}
