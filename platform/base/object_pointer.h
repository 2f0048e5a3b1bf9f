#pragma once

#include <utility>

#include "platform/host/database.h"

/// Holds an object open, and closes it when it goes. It is null when the id is not valid, the object is no
/// `T`, or the object cannot be had in that mode.
template <class T>
class VrelDbObjectPtr {
public:
    VrelDbObjectPtr() = default;
    explicit VrelDbObjectPtr(ZkDbObjectId id, ZkDbOpenMode mode = kForRead) { open(id, mode); }
    VrelDbObjectPtr(VrelDbObjectPtr&& other) noexcept
        : m_id(other.m_id), m_object(std::exchange(other.m_object, nullptr)) {}
    VrelDbObjectPtr& operator=(VrelDbObjectPtr&&) = delete;
    ~VrelDbObjectPtr() { close(); }

    bool open(ZkDbObjectId id, ZkDbOpenMode mode) {
        close();
        m_id = id;
        if (id.isKindOf(T::desc()))
            m_object = static_cast<T*>(ZkDbObject::open(id, mode));
        return m_object != nullptr;
    }

    void close() {
        if (std::exchange(m_object, nullptr))
            ZkDbObject::close(m_id);
    }

    explicit operator bool() const { return m_object != nullptr; }
    T* get() const { return m_object; }
    T* operator->() const { return m_object; }
    T& operator*() const { return *m_object; }

private:
    ZkDbObjectId m_id;
    T* m_object = nullptr;
};

/// Makes an open object writable for the length of a scope, even while others read it.
class [[nodiscard]] VrelWriteAccess {
public:
    explicit VrelWriteAccess(ZkDbObject& object)
        : m_object(object),
          m_granted(!object.isWriteEnabled() &&
                    (object.upgradeOpen() == Tolv::eOk || accessZkDbObjectForWrite(object) == Tolv::eOk)) {}
    VrelWriteAccess(const VrelWriteAccess&) = delete;
    VrelWriteAccess& operator=(const VrelWriteAccess&) = delete;
    ~VrelWriteAccess() {
        if (m_granted)
            revertZkDbObjectFromWrite(m_object);
    }

    explicit operator bool() const { return m_object.isWriteEnabled(); }

private:
    ZkDbObject& m_object;
    bool m_granted;
};

namespace QelBase {

/// Adds an entity, to the model space unless it has a block, and hands it back open for write. One that the
/// drawing refuses is destroyed, and the answer is null.
template <class Entity>
VrelDbObjectPtr<Entity> addToDatabase(std::unique_ptr<Entity> entity, ZkDbDatabase& drawing) {
    if (entity->blockId().isNull())
        entity->setDatabaseDefaults(drawing);
    return VrelDbObjectPtr<Entity>(drawing.addObject(std::move(entity)), kForWrite);
}

/// Appends, in the order of their creation. A null drawing has none.
void collectObjectIdsOfClass(const ZkDbDatabase* drawing, const ZkRxClass* cls, ZkDbObjectIdArray& out,
                             bool exactClass);

ZkDbObjectId getBlockRecordId(const ZkDbDatabase* drawing, const std::wstring& name);

}  // namespace QelBase
