#pragma once

#include "platform/base/shortcut_pair.h"

namespace VrelDataSharing {

/// Finds, among some shortcuts, the one that a value stands for. Each search takes logarithmic time, which
/// matters when every entry of a large folder tree is to be resolved.
class ShortcutValueLookup {
public:
    explicit ShortcutValueLookup(VrelShortcutList shortcuts);

    /// The first one of the value's drawing and handle, unless that is 0, or else the first of its drawing
    /// and name if that allows lookup by name. Either must be of the value's class.
    VrelShortcutPair find(const VrelDataShortcutValue& value) const;

private:
    /// Both sorted by drawing second, and otherwise in the order given.
    VrelShortcutList m_byHandle;
    VrelShortcutList m_byName;
};

}  // namespace VrelDataSharing
