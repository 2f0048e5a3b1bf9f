#pragma once

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

#include "platform/base/shortcut_pair.h"

namespace VrelDataSharing {

/// Finds, among some shortcuts, the one that a value stands for. Each search takes logarithmic time over a
/// small table of hashes, which matters when every entry of a large folder tree is to be resolved. The
/// shortcuts must not change while it is in use.
class ShortcutValueLookup {
public:
    explicit ShortcutValueLookup(VrelShortcutList shortcuts);

    /// The first one of the value's drawing and handle, unless that is 0, or else the first of its drawing
    /// and name if that allows lookup by name. Either must be of the value's class.
    VrelShortcutPair find(const VrelDataShortcutValue& value) const;

private:
    /// The hash of a handle or a name with a drawing path without case, and the place of a shortcut in the
    /// list, in that order.
    using Places = std::vector<std::pair<std::size_t, std::uint32_t>>;

    /// The first shortcut of the hash that matches, in the order of the list.
    template <class Matches>
    VrelShortcutPair first(const Places& places, std::size_t hash, const Matches& matches) const;

    VrelShortcutList m_shortcuts;
    Places m_byHandle;
    Places m_byName;
};

}  // namespace VrelDataSharing
