#pragma once

#include "platform/base/shortcut_pair.h"

namespace VrelDataSharing {

enum VrelDependencyQueryMode : std::int32_t {
    /// Fills `ids`. A dependency without a shortcut then gets an empty pair, so that the two lists stay
    /// aligned.
    kQueryIds = 1,
    /// Fills `shortcuts`.
    kQueryShortcuts = 2,
    /// Handed to the type's dependency callback: an alignment then lists what is built on it.
    kQueryCallbackFlag = 4,
    /// A dependency that is a data reference is looked up by its key. `kQueryIds` implies it.
    kQueryReferenceShortcuts = 8,
    kQueryEverything = kQueryIds | kQueryShortcuts | kQueryCallbackFlag | kQueryReferenceShortcuts,
};

/// The question and the answer of `VrelDataSharingManager::searchDependencies`.
struct VrelDependencyQuery {
    VrelShortcutList shortcuts;
    ZkDbObjectIdArray ids;
    /// The drawing that holds the object.
    ZkDbDatabase* database = nullptr;
    /// Where shortcuts are looked up, by handle. Null: among the project's shortcuts of that drawing.
    const VrelShortcutList* candidates = nullptr;
    std::int32_t mode = 0;

    bool has(VrelDependencyQueryMode bit) const { return (mode & bit) != 0; }

    /// Something was found.
    bool valid() const {
        if (!has(kQueryShortcuts))
            return has(kQueryIds) && !ids.empty();
        return !shortcuts.empty() && (!has(kQueryIds) || shortcuts.size() == ids.size());
    }
};

}  // namespace VrelDataSharing
