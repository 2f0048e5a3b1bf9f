#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/base/shared_text.h"
#include "platform/base/shortcut_pair.h"

namespace VrelDataSharing {

/// What one load of a store read and derived, kept so that a refresh can tell whether loading again would
/// rebuild the store exactly as it stands.
struct VrelLoadRecord {
    /// One distinct source drawing: what the load knew of it and what it made of that. The paths are the
    /// texts that its shortcuts share.
    struct Drawing {
        VrelSharedText lookupPath;
        VrelSharedText resolvedPath;  ///< The path the load gave those shortcuts.
        /// The source drawing path of the first shortcut with that lookup path, where it is not the resolved
        /// path.
        std::wstring statedPath;
        bool statedIsResolved = false;
        bool exists = false;

        const std::wstring& stated() const { return statedIsResolved ? resolvedPath.text() : statedPath; }
    };

    /// One listed file, in the order of listing: what a refresh needs to take it as this load read it.
    struct File {
        /// Of its path, its folder's type and its status (size, file number and change time in nanoseconds,
        /// which every write and rename moves on).
        std::uint64_t signature = 0;
        /// Of its path and its folder's type alone, so that a file not listed before is read without a look
        /// at its status first.
        std::uint64_t place = 0;
        /// Read to its end, and changed long enough before it was listed that no later write can leave its
        /// signature as it was: otherwise only reading it again tells what it holds.
        bool reusable = false;
        bool ok = false;  ///< It gave a shortcut.
        /// That shortcut as the load left it, sharing its key and value with the store, and a digest of every
        /// field it then had, which tells whether it has been changed in memory since.
        VrelShortcutPair pair;
        std::uint64_t content = 0;
        /// What the load's merge replaced in it, where it did: the source drawing path the file stated, and
        /// the parent's drawing path and handle before it was linked to its alignment.
        struct Unmerged {
            VrelSharedText statedPath;
            bool linked = false;
            VrelSharedText parentDrawingPath;
            ZkDbHandle parentHandle = 0;
        };
        std::unique_ptr<Unmerged> unmerged;
    };

    std::wstring projectFolder;
    std::vector<File> files;
    std::vector<Drawing> drawings;
    /// The container's change count when the load ended.
    std::uint64_t storeChanges = 0;
};

}  // namespace VrelDataSharing
