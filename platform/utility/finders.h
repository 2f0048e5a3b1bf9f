#pragma once

#include <string_view>
#include <vector>

#include "platform/os/files.h"
#include "platform/utility/filename.h"

enum VrelFindFilter { kFindFolders = 16, kFindFiles = 32 };

/// Lists one folder.
class VrelFileFinder {
public:
    virtual ~VrelFileFinder() = default;

    /// The full paths, in name order, of the entries whose name matches the pattern without case. The pattern
    /// may hold one "*". A folder that cannot be read yields nothing.
    std::vector<VrelFilename> find(const VrelFilename& folder, std::wstring_view pattern,
                                   VrelFindFilter filter) const;

private:
    bool takes(const VrelOs::FolderEntry& entry, std::wstring_view pattern, VrelFindFilter filter) const;

    virtual bool reportsLinks() const { return true; }
    virtual bool recurses() const { return false; }
};

/// Lists one folder and leaves links out.
class VrelAlternateFileFinder : public VrelFileFinder {
    bool reportsLinks() const override { return false; }
};

/// Lists a folder and everything below it. Links to folders are not followed.
class VrelRecursiveFileFinder : public VrelFileFinder {
    bool recurses() const override { return true; }
};
