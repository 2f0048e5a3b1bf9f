#include "references/value_lookup.h"

#include <algorithm>
#include <functional>

#include "platform/os/text.h"

namespace VrelDataSharing {
namespace {

template <class Found>
VrelShortcutPair ofClass(const Found& found, const Found& end, const VrelDataShortcutValue& value) {
    return found != end && found->second->getClassName() == value.getClassName() ? *found->second
                                                                                 : VrelShortcutPair();
}

}  // namespace

template <class Identity>
bool ShortcutValueLookup::Place<Identity>::operator==(const Place& other) const {
    return identity == other.identity && VrelOs::equalsNoCase(drawing, other.drawing);
}

template <class Identity>
std::size_t ShortcutValueLookup::PlaceHash<Identity>::operator()(const Place<Identity>& place) const {
    return std::hash<Identity>()(place.identity) * 31 + VrelOs::hashNoCase(place.drawing);
}

ShortcutValueLookup::ShortcutValueLookup(VrelShortcutList shortcuts) : m_shortcuts(std::move(shortcuts)) {
    m_byHandle.reserve(m_shortcuts.size());
    for (const VrelShortcutPair& pair : m_shortcuts)
        m_byHandle.try_emplace({pair.getHandle(), pair.getSourceDrawingPath()}, &pair);
    // Few shortcuts allow lookup by name, and without one there is nothing to find that way.
    if (std::ranges::none_of(m_shortcuts,
                             [](const VrelShortcutPair& pair) { return pair.getValue()->matchesByName(); }))
        return;
    m_byName.reserve(m_shortcuts.size());
    for (const VrelShortcutPair& pair : m_shortcuts)
        m_byName.try_emplace({pair.getName(), pair.getSourceDrawingPath()}, &pair);
}

VrelShortcutPair ShortcutValueLookup::find(const VrelDataShortcutValue& value) const {
    // Handle 0 names no object, so two shortcuts without one are not the same object.
    if (value.getHandle() != 0) {
        const VrelShortcutPair found = ofClass(
            m_byHandle.find({value.getHandle(), value.getSourceDrawingPath()}), m_byHandle.end(), value);
        if (found.isValid())
            return found;
    }
    const VrelShortcutPair namesake =
        ofClass(m_byName.find({value.getName(), value.getSourceDrawingPath()}), m_byName.end(), value);
    return namesake.isValid() && namesake.getValue()->matchesByName() ? namesake : VrelShortcutPair();
}

}  // namespace VrelDataSharing
