#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/base/shared_text.h"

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

    std::wstring projectFolder;
    /// Of every listed file, in the order of listing: its path and its signature (size, file number and
    /// change time in nanoseconds, which every write and rename moves on).
    std::uint64_t files = 0;
    /// False when a folder could not be listed, a listed file could not be read, or one changed so shortly
    /// before it was looked at that a later write could leave its signature as it was: then only reading the
    /// files again tells what they hold.
    bool trusted = true;
    std::vector<Drawing> drawings;
    /// The container's change count, and a digest of every stored pair's content, when the load ended.
    std::uint64_t storeChanges = 0;
    std::uint64_t content = 0;
};

}  // namespace VrelDataSharing
