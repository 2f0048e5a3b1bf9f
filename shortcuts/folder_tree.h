#pragma once

#include "datashortcut/folder.h"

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

/// Visits a folder and then its descendants, depth first.
template <class Visitor>
void forEachFolder(VrelDataShortcutFolder& folder, const Visitor& visit) {
    visit(folder);
    for (const auto& child : folder.m_children)
        forEachFolder(*child, visit);
}
