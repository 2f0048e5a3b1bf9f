/*
 * Stores typed attributes on drawing objects and converts names between two forms. Outside an
 * object a name is a handle, an index into a process-wide table of texts; inside, and when filed,
 * it is the text itself. Writing goes through `keptForm` and reading through `attributeConverter`,
 * its counterpart. The type in the id's highest byte decides which value an attribute may hold.
 */
#include "platform/base/attributes.h"

#include <unordered_map>

#include "platform/host/filer.h"
#include "platform/os/immortal.h"

namespace {

using Value = VrelAttribute::Value;

enum AttributeType {
    kTextType = 0x04,
    kNameType = 0x0A,
    kStyleIdType = 0x0F,
    kObjectIdType = 0x10,
    kForeignIdType = 0x13,
};

// Drops the highest bit of the type byte: 0x0A001003 gives 0x0A, and 0x8A001003 would give the
// same.
unsigned typeOf(VrelAttributeId id) { return id >> 24 & 0x7F; }

struct StringTable {
    // The empty text takes index 0, so a default handle stands for it. The list points at the
    // map's keys, which stay where they are when the map grows.
    StringTable() { texts.push_back(&handles.try_emplace(L"").first->first); }

    std::unordered_map<std::wstring, VrelStringHandle> handles;
    std::vector<const std::wstring*> texts;
};

StringTable& strings() {
    static VrelOs::Immortal<StringTable> table;
    return *table;
}

/// Objects keep names as texts, since a handle means nothing to the next process.
Value attributeConverter(VrelAttributeId id, const Value& kept) {
    const auto* const text = std::get_if<std::wstring>(&kept);
    return text && typeOf(id) == kNameType ? stringToHandle(*text) : kept;
}

// The value's present alternative selects what is transferred, so it must be set before reading. A
// string handle is not transferred; callers pass the kept form.
void transferValue(ZkDbFiler& filer, Value& value) {
    if (auto* const number = std::get_if<std::int32_t>(&value))
        filer.field("number", *number);
    if (auto* const text = std::get_if<std::wstring>(&value))
        filer.field("text", *text);
    if (auto* const id = std::get_if<ZkDbObjectId>(&value))
        filer.field("object", *id);
}

Value keptForm(const Value& value) {
    const auto* const handle = std::get_if<VrelStringHandle>(&value);
    return handle ? handleToString(*handle) : value;
}

}  // namespace

VrelStringHandle stringToHandle(const std::wstring& text) {
    // The list's size is the next free index: with only the empty text present, a new text gets 1.
    // For a known text the proposed number is discarded.
    const auto [entry, isNew] =
        strings().handles.try_emplace(text, static_cast<VrelStringHandle>(strings().texts.size()));
    if (isNew)
        strings().texts.push_back(&entry->first);
    return entry->second;
}

const std::wstring& handleToString(VrelStringHandle handle) {
    // A handle beyond the table throws `std::out_of_range`.
    return *strings().texts.at(static_cast<std::size_t>(handle));
}

VrelAttribute::VrelAttribute(VrelAttributeId id) : m_id(id) {
    switch (typeOf(id)) {
        case kTextType: m_value = std::wstring(); break;
        case kNameType: m_value = VrelStringHandle(); break;
        case kStyleIdType:
        case kObjectIdType:
        case kForeignIdType: m_value = ZkDbObjectId(); break;
        // Other types keep the variant's first alternative, the number 0.
        default: break;
    }
}

bool VrelAttributeHost::readAttribute(VrelAttribute& attribute) const {
    const auto found = m_attributes.find(attribute.id());
    if (found == m_attributes.end())
        return false;
    attribute = VrelAttribute(attribute.id(), attributeConverter(attribute.id(), found->second));
    return true;
}

void VrelAttributeHost::writeAttribute(const VrelAttribute& attribute) {
    Value kept = keptForm(attribute.value());
    // Compares the kept forms, so a name is accepted as a handle or as a text. A mismatch throws
    // before the object is told of a change.
    if (kept.index() != keptForm(VrelAttribute(attribute.id()).value()).index())
        throw std::invalid_argument("the value is not of the attribute's type");
    // Called while the old value is still in place.
    onAttributeChanging(attribute.id());
    m_attributes[attribute.id()] = std::move(kept);
}

// The reference may point into the stored attribute, so copy the text before that attribute is
// written again.
const std::wstring& VrelAttributeHost::getString(VrelAttributeId id) const {
    const auto found = m_attributes.find(id);
    const auto* const text =
        found == m_attributes.end() ? nullptr : std::get_if<std::wstring>(&found->second);
    return text ? *text : handleToString({});
}

void VrelAttributeHost::expandName(std::wstring& name) const {
    constexpr std::wstring_view kPlaceholder = L"<name>";
    std::wstring expanded = getString(kNameTemplateAttribute);
    // Only the first placeholder is replaced: "A-<name>" turns "Road" into "A-Road". Without a
    // template or placeholder the name stays as it is.
    if (const std::size_t at = expanded.find(kPlaceholder); at != std::wstring::npos)
        name = expanded.replace(at, kPlaceholder.size(), name);
}

void VrelAttributeHost::transferAttributes(ZkDbFiler& filer) {
    // A copy, because the map's keys are constant and the filer must be able to fill in ids.
    std::vector<std::pair<VrelAttributeId, Value>> attributes(m_attributes.begin(), m_attributes.end());
    filer.list("Attribute", attributes, [](ZkDbFiler& item, auto& attribute) {
        item.field("id", attribute.first);
        // The id has just been read, and its type now prepares the right alternative for the value
        // that follows.
        if (item.isReading())
            attribute.second = keptForm(VrelAttribute(attribute.first).value());
        transferValue(item, attribute.second);
    });
    m_attributes.insert(attributes.begin(), attributes.end());
}
