/*
 * Copies pairs and changes them in place. Cloning builds new key and value objects, while the
 * setters write through the pair's pointers, so every holder of those objects sees the change. The
 * path helpers work out a key's drawing and compare drawing paths.
 */
#include "shortcuts/pairs.h"

#include "datashortcut/utils.h"
#include "platform/os/path_text.h"
#include "platform/os/text.h"

namespace VrelDataSharing {

VrelShortcutPair cloneShortcutPair(const VrelShortcutPair& pair) {
    VrelShortcutPair clone;
    if (pair.getKey())
        clone.setKey(std::make_shared<VrelDataShortcutKey>(*pair.getKey()));
    if (pair.getValue())
        clone.setValue(std::make_shared<VrelDataShortcutValue>(*pair.getValue()));
    return clone;
}

// Key and value must both be non-null here, as in the two setters below; only cloning allows for a
// null part.
void setPairCurrent(const VrelShortcutPair& pair, bool current) {
    pair.getKey()->setCurrent(current);
    pair.getValue()->setCurrent(current);
}

void setPairHandle(const VrelShortcutPair& pair, ZkDbHandle handle) {
    pair.getKey()->setHandle(handle);
    pair.getValue()->setHandle(handle);
}

void setPairSourcePath(const VrelShortcutPair& pair, const std::wstring& path) {
    pair.getKey()->setSourceDrawingPath(path);
    pair.getValue()->setSourceDrawingPath(path);
}

void setRelativePathTo(VrelDataShortcutKey& key, const std::wstring& drawingPath) {
    // The conversion overwrites its argument, hence the copy.
    std::wstring path = drawingPath;
    key.setRelativeSourcePath(VrelDataSharingUtils::makeRelativeToWorkingFolder(path) ? path : L"");
}

std::wstring sourceDrawingPathOf(const VrelDataShortcutKey& key) {
    if (!key.getSourceDrawingPath().empty())
        return key.getSourceDrawingPath();
    // The last colon is sought because a drive letter brings one of its own: "C:\P\a.dwg:Road"
    // gives "C:\P\a.dwg".
    const std::size_t colon = key.getShortcutId().rfind(L':');
    return colon == std::wstring::npos ? L"" : key.getShortcutId().substr(0, colon);
}

bool isSameDrawingPath(std::wstring_view a, std::wstring_view b) {
    return VrelOs::equalsNoCase(VrelOs::withoutTrailingSeparator(a), VrelOs::withoutTrailingSeparator(b));
}

void VrelShortcutContentSetter::operator()(const VrelShortcutPair& pair) const {
    if (key)
        *pair.getKey() = *key;
    if (value)
        *pair.getValue() = *value;
}

}  // namespace VrelDataSharing
