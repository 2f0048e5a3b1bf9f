#pragma once

#include "platform/base/entity_base.h"
#include "platform/base/object_pointer.h"
#include "platform/base/shortcut_value.h"

/// The way between an object and its shortcut value, in both directions.
class VrelSourceObjectAccess {
public:
    /// Visits every object of the drawing, in the order of their creation, until the visitor answers false.
    static void forEachObject(const ZkDbDatabase* drawing, bool (*visit)(const ZkDbObjectId&, void*),
                              void* context);

    /// Describes an object as lying in the drawing file of that name. The value stays empty for anything but
    /// a product object.
    VrelSourceObjectAccess(ZkDbObjectId object, const std::wstring& sourceDrawingName);
    /// Leads to the object that a value describes.
    explicit VrelSourceObjectAccess(VrelDataShortcutValue value) : m_value(std::move(value)) {}

    const VrelDataShortcutValue& getValue() const { return m_value; }
    /// The key of a new publication of the value.
    VrelDataShortcutKey makeKey() const;

    /// Opens the object for read, in a side drawing, until `close` or the end of this access. It must be of
    /// the value's type, and is looked for in the ways that the value allows.
    Tolv::ErrorStatus openSourceObject(VrelDbEntityBase*& object);
    void close();

private:
    ZkDbObjectId findSourceObject() const;

    VrelDataShortcutValue m_value;
    std::shared_ptr<ZkDbDatabase> m_drawing;
    VrelDbObjectPtr<VrelDbEntityBase> m_object;
};
