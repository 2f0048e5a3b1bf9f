#include "references/value_lookup.h"

#include <algorithm>

#include "platform/os/text.h"

namespace VrelDataSharing {
namespace {

// Each compares a pair with another pair or with a value.

template <class Other>
std::weak_ordering thenByDrawing(std::weak_ordering order, const VrelShortcutPair& pair, const Other& other) {
    return std::is_neq(order)
               ? order
               : VrelOs::compareNoCase(pair.getSourceDrawingPath(), other.getSourceDrawingPath()) <=> 0;
}

constexpr auto kByHandle = [](const VrelShortcutPair& pair, const auto& other) {
    return thenByDrawing(pair.getHandle() <=> other.getHandle(), pair, other);
};

constexpr auto kByName = [](const VrelShortcutPair& pair, const auto& other) {
    return thenByDrawing(pair.getName() <=> other.getName(), pair, other);
};

template <class Order>
auto lessBy(Order order) {
    return
        [order](const VrelShortcutPair& pair, const auto& other) { return std::is_lt(order(pair, other)); };
}

template <class Order>
VrelShortcutPair findFirst(const VrelShortcutList& sorted, const VrelDataShortcutValue& value, Order order) {
    const auto found = std::lower_bound(sorted.begin(), sorted.end(), value, lessBy(order));
    const bool matches = found != sorted.end() && std::is_eq(order(*found, value)) &&
                         found->getClassName() == value.getClassName();
    return matches ? *found : VrelShortcutPair();
}

}  // namespace

ShortcutValueLookup::ShortcutValueLookup(VrelShortcutList shortcuts) : m_byHandle(std::move(shortcuts)) {
    // Few shortcuts allow lookup by name, and without one there is nothing to find that way.
    if (std::ranges::any_of(m_byHandle,
                            [](const VrelShortcutPair& pair) { return pair.getValue()->matchesByName(); }))
        m_byName = m_byHandle;
    std::stable_sort(m_byHandle.begin(), m_byHandle.end(), lessBy(kByHandle));
    std::stable_sort(m_byName.begin(), m_byName.end(), lessBy(kByName));
}

VrelShortcutPair ShortcutValueLookup::find(const VrelDataShortcutValue& value) const {
    // Handle 0 names no object, so two shortcuts without one are not the same object.
    if (value.getHandle() != 0) {
        if (VrelShortcutPair found = findFirst(m_byHandle, value, kByHandle); found.isValid())
            return found;
    }
    const VrelShortcutPair namesake = findFirst(m_byName, value, kByName);
    return namesake.isValid() && namesake.getValue()->matchesByName() ? namesake : VrelShortcutPair();
}

}  // namespace VrelDataSharing
