#pragma once

#include "platform/base/references.h"
#include "platform/base/source_object_access.h"

// What the object modules share. Private to this folder, and not installed.

/// The source object of a key, open for read; null when it cannot be had or is no `T`.
template <class T>
class VrelOpenSource {
public:
    explicit VrelOpenSource(const VrelDataShortcutKey& key) : m_access(*shortcutOfKey(key).getValue()) {
        VrelDbEntityBase* object = nullptr;
        m_access.openSourceObject(object);
        m_object = dynamic_cast<const T*>(object);
    }

    explicit operator bool() const { return m_object != nullptr; }
    const T* operator->() const { return m_object; }

private:
    VrelSourceObjectAccess m_access;
    const T* m_object = nullptr;
};

struct VrelNewReference {
    std::wstring name;
    std::wstring description;
    ZkDbObjectId styleId;
    std::wstring layer;
};

/// Adds a prepared object to the target as a locked reference. Nothing is added when the source cannot be
/// had.
Tolv::ErrorStatus addAsReference(std::unique_ptr<VrelDbEntityBase> object, const VrelDataShortcutKey& key,
                                 ZkDbDatabase* target, const VrelNewReference& properties,
                                 ZkDbObjectId& reference);

/// Changes whenever one of the objects is edited or erased.
std::uint64_t combinedStampOf(const ZkDbObjectIdArray& objects);
