#include <algorithm>
#include <cwchar>

#include "datashortcut/folder_manager.h"
#include "datashortcut/merge_strategy.h"
#include "shortcuts/folder_tree.h"

using Folder = VrelDataShortcutFolder;

namespace {

/// Folders meet here by name as the user's language sorts names, which need not be code unit by code unit.
Folder* findCollatingSubFolder(const Folder* folder, const std::wstring& name) {
    const auto found = std::ranges::find_if(folder->m_children, [&](const std::unique_ptr<Folder>& child) {
        return std::wcscoll(child->m_name.c_str(), name.c_str()) == 0;
    });
    return found == folder->m_children.end() ? nullptr : found->get();
}

/// Follows the links that the tree really has: a folder taken out of its parent still points to it.
bool hangsBelow(const Folder& folder, const Folder& ancestor) {
    for (const Folder* child = &folder; const Folder* const parent = child->m_parent; child = parent) {
        if (std::ranges::none_of(parent->m_children,
                                 [&](const auto& sibling) { return sibling.get() == child; }))
            return false;
        if (parent == &ancestor)
            return true;
    }
    return false;
}

/// A folder cannot take in itself, what holds it, or what it holds: the source would meet itself among the
/// target's namesakes. Nor what would then lie deeper than the tree file holds.
bool canReceive(const Folder* target, const Folder* source) {
    return target && source && target != source &&
           !VrelDataShortcutFolderManager::isAncestorOf(source, target) && !hangsBelow(*source, *target) &&
           fitsBelow(*target, *source);
}

void copyEntries(Folder& target, const Folder& source) {
    if (target.m_parent)
        target.m_shortcuts.insert(source.m_shortcuts.begin(), source.m_shortcuts.end());
}

}  // namespace

int heightOf(const Folder& folder) {
    // Without recursion: a tree that a caller put together may be deeper than any the manager builds.
    int height = 0;
    std::vector<std::pair<const Folder*, int>> open{{&folder, 0}};
    while (!open.empty()) {
        const auto [next, depth] = open.back();
        open.pop_back();
        height = std::max(height, depth);
        for (const auto& child : next->m_children)
            open.emplace_back(child.get(), depth + 1);
    }
    return height;
}

void adoptUnderFreeName(Folder& parent, std::unique_ptr<Folder> child, NamesakeFinder findNamesake) {
    const std::wstring name = child->m_name;
    for (int number = 2; findNamesake(&parent, child->m_name); ++number)
        child->m_name = name + L" (" + std::to_wstring(number) + L")";
    adoptFolder(parent, std::move(child));
}

ShortcutFolderMergeStrategy::~ShortcutFolderMergeStrategy() = default;

void ShortcutFolderMergeSameName::merge(Folder* target, Folder* source) {
    if (!canReceive(target, source))
        return;
    for (std::unique_ptr<Folder>& child : source->m_children) {
        if (Folder* const namesake = findCollatingSubFolder(target, child->m_name)) {
            merge(namesake, child.get());
        } else {
            adoptFolder(*target, std::move(child));
        }
    }
    std::erase(source->m_children, nullptr);
    copyEntries(*target, *source);
}

void ShortcutFolderKeepBoth::merge(Folder* target, Folder* source) {
    if (!canReceive(target, source))
        return;
    for (std::unique_ptr<Folder>& child : source->m_children)
        adoptUnderFreeName(*target, std::move(child), findCollatingSubFolder);
    source->m_children.clear();
    copyEntries(*target, *source);
}
