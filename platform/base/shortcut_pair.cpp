#include "platform/base/shortcut_pair.h"

#include "platform/os/immortal.h"

namespace VrelDataSharing {

VrelShortcutPair::VrelShortcutPair(const VrelDataShortcutKey& key, const VrelDataShortcutValue& value)
    : m_key(std::make_shared<VrelDataShortcutKey>(key)),
      m_value(std::make_shared<VrelDataShortcutValue>(value)) {}

const VrelShortcutPair& VrelShortcutPair::blank() {
    static VrelOs::Immortal<VrelShortcutPair> pair(VrelDataShortcutKey{}, VrelDataShortcutValue{});
    return *pair;
}

}  // namespace VrelDataSharing
