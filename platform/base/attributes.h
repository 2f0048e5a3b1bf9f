#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <variant>

#include "platform/host/object_id.h"

class ZkDbFiler;

/// The highest byte of an attribute's id is its type.
using VrelAttributeId = std::uint32_t;

inline constexpr VrelAttributeId kObjectNameAttribute = 0x0A001003;
/// A text in which "<name>" stands for the name that a new object was asked to have.
inline constexpr VrelAttributeId kNameTemplateAttribute = 0x04001004;

/// Stands for a text, for the life of the process.
enum class VrelStringHandle : std::uint32_t {};

VrelStringHandle stringToHandle(const std::wstring& text);
const std::wstring& handleToString(VrelStringHandle handle);

/// An attribute's id with a value. Names travel as string handles.
class VrelAttribute {
public:
    using Value = std::variant<std::int32_t, std::wstring, ZkDbObjectId, VrelStringHandle>;

    /// With the empty value of the id's type.
    explicit VrelAttribute(VrelAttributeId id);
    VrelAttribute(VrelAttributeId id, Value value) : m_id(id), m_value(std::move(value)) {}

    VrelAttributeId id() const { return m_id; }
    const Value& value() const { return m_value; }

    /// The empty value of `T` when the attribute holds something else.
    template <class T>
    T as() const {
        const T* const held = std::get_if<T>(&m_value);
        return held ? *held : T{};
    }

private:
    VrelAttributeId m_id;
    Value m_value;
};

/// The attributes of a drawing object.
class VrelAttributeHost {
public:
    virtual ~VrelAttributeHost() = default;

    /// False, and no change, when the object has no attribute of the holder's id.
    bool readAttribute(VrelAttribute& attribute) const;
    void writeAttribute(const VrelAttribute& attribute);

    /// Empty when absent.
    const std::wstring& getString(VrelAttributeId id) const;
    /// Puts a name through the object's name template, when it has one.
    void expandName(std::wstring& name) const;

protected:
    void transferAttributes(ZkDbFiler& filer);

private:
    virtual void onAttributeChanging(VrelAttributeId id) = 0;

    std::map<VrelAttributeId, VrelAttribute::Value> m_attributes;
};
