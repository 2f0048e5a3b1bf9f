#pragma once

#include "platform/base/shortcut_pair.h"

// Small things done to pairs all over the module. Those that change a pair change it in place: a stored one
// goes through the store.
namespace VrelDataSharing {

/// A copy that shares nothing with the original. A part that is null stays null.
VrelShortcutPair cloneShortcutPair(const VrelShortcutPair& pair);

/// These set key and value alike.
void setPairCurrent(const VrelShortcutPair& pair, bool current);
void setPairHandle(const VrelShortcutPair& pair, ZkDbHandle handle);
void setPairSourcePath(const VrelShortcutPair& pair, const std::wstring& path);

/// Gives a key the way from the working folder to a drawing, or an empty text where there is none.
void setRelativePathTo(VrelDataShortcutKey& key, const std::wstring& drawingPath);

/// The key's source drawing, or else, for a key without one, what its identity text has before the last
/// colon.
std::wstring sourceDrawingPathOf(const VrelDataShortcutKey& key);

/// Ignores case and one trailing separator.
bool isSameDrawingPath(std::wstring_view a, std::wstring_view b);

/// Profiles and sample-line groups lie along an alignment.
inline bool hasParentAlignment(std::int32_t type) {
    return type == kTypeProfile || type == kTypeSampleLineGroup;
}

/// Copies new content into a pair's own key and value, so that all who share them see it. Null leaves a part
/// alone.
struct VrelShortcutContentSetter {
    void operator()(const VrelShortcutPair& pair) const;

    const VrelDataShortcutKey* key;
    const VrelDataShortcutValue* value;
};

/// Remembers the content of a pair, to put it back later.
class VrelShortcutContentRestorer {
public:
    explicit VrelShortcutContentRestorer(const VrelShortcutPair& pair) : m_backup(cloneShortcutPair(pair)) {}

    void operator()(const VrelShortcutPair& pair) const {
        VrelShortcutContentSetter{m_backup.getKey().get(), m_backup.getValue().get()}(pair);
    }

private:
    VrelShortcutPair m_backup;
};

}  // namespace VrelDataSharing
