#pragma once

#include <string_view>
#include <unordered_map>

#include "platform/base/shortcut_pair.h"

namespace VrelDataSharing {

/// Finds, among some shortcuts, the one that a value stands for. Each search takes constant time, which
/// matters when every entry of a large folder tree is to be resolved. The shortcuts must not change while
/// it is in use.
class ShortcutValueLookup {
public:
    explicit ShortcutValueLookup(VrelShortcutList shortcuts);
    /// It points into its own list.
    ShortcutValueLookup(const ShortcutValueLookup&) = delete;
    ShortcutValueLookup& operator=(const ShortcutValueLookup&) = delete;

    /// The first one of the value's drawing and handle, unless that is 0, or else the first of its drawing
    /// and name if that allows lookup by name. Either must be of the value's class.
    VrelShortcutPair find(const VrelDataShortcutValue& value) const;

private:
    /// A handle or a name, and a drawing path without case: views into the shortcut that the key leads to.
    template <class Identity>
    struct Place {
        Identity identity;
        std::wstring_view drawing;
        bool operator==(const Place& other) const;
    };
    template <class Identity>
    struct PlaceHash {
        std::size_t operator()(const Place<Identity>& place) const;
    };
    template <class Identity>
    using FirstAt = std::unordered_map<Place<Identity>, const VrelShortcutPair*, PlaceHash<Identity>>;

    VrelShortcutList m_shortcuts;
    FirstAt<ZkDbHandle> m_byHandle;
    FirstAt<std::wstring_view> m_byName;
};

}  // namespace VrelDataSharing
