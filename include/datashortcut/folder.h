#pragma once

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "platform/base/shortcut_pair.h"

/// A folder of the project tree. Read it freely; change it through `VrelDataShortcutFolderManager`, which
/// owns it. A pointer to it lasts until it is removed or a project is loaded.
struct VrelDataShortcutFolder {
    std::wstring m_name;  ///< Empty for a root.
    std::int32_t m_entityType = 0;
    std::int32_t m_alignType = 0;
    std::vector<std::unique_ptr<VrelDataShortcutFolder>> m_children;
    std::set<VrelDataSharing::VrelShortcutPair> m_shortcuts;
    VrelDataShortcutFolder* m_parent = nullptr;  ///< Null for a root.
};
