#include "references/value_lookup.h"

#include <algorithm>
#include <functional>

#include "platform/os/text.h"

namespace VrelDataSharing {
namespace {

template <class Identity>
std::size_t placeHash(const Identity& identity, std::wstring_view drawing) {
    return std::hash<Identity>()(identity) * 31 + VrelOs::hashNoCase(drawing);
}

}  // namespace

ShortcutValueLookup::ShortcutValueLookup(VrelShortcutList shortcuts) : m_shortcuts(std::move(shortcuts)) {
    const auto places = [this](const auto& hashOf) {
        Places found;
        found.reserve(m_shortcuts.size());
        for (std::uint32_t i = 0; i < m_shortcuts.size(); ++i)
            found.emplace_back(hashOf(m_shortcuts[i]), i);
        std::sort(found.begin(), found.end());
        return found;
    };
    m_byHandle = places([](const VrelShortcutPair& pair) {
        return placeHash(pair.getHandle(), std::wstring_view(pair.getSourceDrawingPath()));
    });
    // Few shortcuts allow lookup by name, and without one there is nothing to find that way.
    if (std::ranges::any_of(m_shortcuts,
                            [](const VrelShortcutPair& pair) { return pair.getValue()->matchesByName(); })) {
        m_byName = places([](const VrelShortcutPair& pair) {
            return placeHash(std::wstring_view(pair.getName()),
                             std::wstring_view(pair.getSourceDrawingPath()));
        });
    }
}

template <class Matches>
VrelShortcutPair ShortcutValueLookup::first(const Places& places, std::size_t hash,
                                            const Matches& matches) const {
    const auto byHash = [](const Places::value_type& a, const Places::value_type& b) {
        return a.first < b.first;
    };
    const auto [from, to] =
        std::equal_range(places.begin(), places.end(), Places::value_type(hash, 0), byHash);
    for (auto place = from; place != to; ++place) {
        if (matches(m_shortcuts[place->second]))
            return m_shortcuts[place->second];
    }
    return {};
}

VrelShortcutPair ShortcutValueLookup::find(const VrelDataShortcutValue& value) const {
    const std::wstring_view drawing = value.getSourceDrawingPath();
    const auto ofClass = [&](const VrelShortcutPair& found) {
        return found.isValid() && found.getClassName() == value.getClassName() ? found : VrelShortcutPair();
    };
    // Handle 0 names no object, so two shortcuts without one are not the same object.
    if (value.getHandle() != 0) {
        const VrelShortcutPair found = ofClass(
            first(m_byHandle, placeHash(value.getHandle(), drawing), [&](const VrelShortcutPair& pair) {
                return pair.getHandle() == value.getHandle() &&
                       VrelOs::equalsNoCase(pair.getSourceDrawingPath(), drawing);
            }));
        if (found.isValid())
            return found;
    }
    const std::wstring_view name = value.getName();
    const VrelShortcutPair namesake =
        ofClass(first(m_byName, placeHash(name, drawing), [&](const VrelShortcutPair& pair) {
            return pair.getName() == name && VrelOs::equalsNoCase(pair.getSourceDrawingPath(), drawing);
        }));
    return namesake.isValid() && namesake.getValue()->matchesByName() ? namesake : VrelShortcutPair();
}

}  // namespace VrelDataSharing
