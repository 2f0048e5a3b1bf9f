/*
 * Entries of a listed folder pass one shared test of kind, link and name, and the finder variants
 * differ only in how they answer the two virtual questions the walk asks.
 */
#include "platform/utility/finders.h"

#include <algorithm>

#include "platform/os/text.h"

namespace {

bool matches(std::wstring_view name, std::wstring_view pattern) {
    const std::size_t star = pattern.find(L'*');
    if (star == std::wstring_view::npos)
        return VrelOs::equalsNoCase(name, pattern);
    const std::wstring_view ending = pattern.substr(star + 1);
    // The length check keeps the two halves from sharing characters: "ab*ba" refuses "aba", whose
    // 3 characters are fewer than 2 + 2. It also keeps the subtraction below from wrapping.
    return name.size() >= star + ending.size() && VrelOs::startsWithNoCase(name, pattern.substr(0, star)) &&
           VrelOs::equalsNoCase(name.substr(name.size() - ending.size()), ending);
}

}  // namespace

std::vector<VrelFilename> VrelFileFinder::find(const VrelFilename& folder, std::wstring_view pattern,
                                               VrelFindFilter filter) const {
    using VrelOs::FileKind;
    const auto entries = VrelOs::listFolder(folder.text());
    if (!entries)
        return {};

    std::vector<VrelFilename> found;
    for (const VrelOs::FolderEntry& entry : *entries) {
        if (takes(entry, pattern, filter))
            found.push_back(folder + entry.name);
        // A subfolder is searched even when its own name misses the pattern. Passing over links
        // keeps the walk out of cycles.
        if (recurses() && entry.kind == FileKind::Folder && !entry.isLink)
            std::ranges::move(find(folder + entry.name, pattern, filter), std::back_inserter(found));
    }
    return found;
}

bool VrelFileFinder::takes(const VrelOs::FolderEntry& entry, std::wstring_view pattern,
                           VrelFindFilter filter) const {
    const VrelOs::FileKind wanted =
        filter == kFindFolders ? VrelOs::FileKind::Folder : VrelOs::FileKind::File;
    return entry.kind == wanted && (!entry.isLink || reportsLinks()) && matches(entry.name, pattern);
}
