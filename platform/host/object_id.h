#pragma once

#include <compare>
#include <cstdint>
#include <vector>

class ZkDbDatabase;
class ZkDbObject;
class ZkRxClass;

/// Names an object within its drawing, in every session. 0 names none.
using ZkDbHandle = std::uint64_t;

constexpr std::uint32_t lowHalf(ZkDbHandle handle) { return static_cast<std::uint32_t>(handle); }
constexpr std::uint32_t highHalf(ZkDbHandle handle) { return static_cast<std::uint32_t>(handle >> 32); }
constexpr ZkDbHandle joinHalves(std::uint32_t low, std::uint32_t high) {
    return ZkDbHandle{high} << 32 | low;
}

/// Names an object of an open drawing. The ids of a drawing order by creation. An id stays safe to use when
/// its object is erased or its drawing closed: it is then no longer valid.
class ZkDbObjectId {
public:
    ZkDbObjectId() = default;

    /// Stands for an object of some other drawing file, by its handle alone. It is never valid.
    static ZkDbObjectId foreign(ZkDbHandle handle) { return {0, handle}; }

    bool isNull() const { return m_handle == 0; }
    bool isForeign() const { return !isNull() && m_drawing == 0; }
    bool isValid() const { return object() != nullptr; }
    ZkDbHandle handle() const { return m_handle; }
    ZkDbDatabase* database() const;
    /// Null when the id is not valid.
    ZkRxClass* objectClass() const;
    bool isKindOf(const ZkRxClass* cls) const;

    /// A look at the object, whoever has it open. For the platform's own bookkeeping: modules open objects.
    template <class T>
    const T* peek() const {
        return dynamic_cast<const T*>(object());
    }

    // clang-tidy 14 takes the defaulted comparison for a literal 0 compared with a pointer.
    auto operator<=>(const ZkDbObjectId&) const = default;  // NOLINT(modernize-use-nullptr)

private:
    friend class ZkDbDatabase;
    friend class ZkDbObject;

    ZkDbObjectId(std::uint64_t drawing, ZkDbHandle handle) : m_drawing(drawing), m_handle(handle) {}
    ZkDbObject* object() const;

    std::uint64_t m_drawing = 0;
    ZkDbHandle m_handle = 0;
};

using ZkDbObjectIdArray = std::vector<ZkDbObjectId>;
