#include "platform/base/source_object_access.h"

#include "platform/base/drawing_loader.h"
#include "platform/os/path_text.h"
#include "platform/os/uuid.h"

void VrelSourceObjectAccess::forEachObject(const ZkDbDatabase* drawing,
                                           bool (*visit)(const ZkDbObjectId&, void*), void* context) {
    if (!drawing)
        return;
    for (const ZkDbObjectId id : drawing->objectIds(ZkDbObject::desc())) {
        if (!visit(id, context))
            return;
    }
}

VrelSourceObjectAccess::VrelSourceObjectAccess(ZkDbObjectId object, const std::wstring& sourceDrawingName) {
    const auto* const entity = object.peek<VrelDbEntityBase>();
    if (!entity)
        return;
    m_value.setName(entity->name());
    m_value.setDescription(entity->description());
    m_value.setClassName(entity->getClassName());
    m_value.setSourceDrawingPath(sourceDrawingName);
    m_value.setHandle(object.handle());
    m_value.setSecondParentHandle(entity->parentId().handle());
}

VrelDataShortcutKey VrelSourceObjectAccess::makeKey() const {
    const std::wstring& path = m_value.getSourceDrawingPath();
    VrelDataShortcutKey key;
    key.setShortcutId(path + L':' + m_value.getName());
    key.setClassName(m_value.getClassName());
    key.setSourceDrawingPath(path);
    key.setHandle(m_value.getHandle());
    key.setRecordedPath(VrelOs::joinPath(path, std::to_wstring(VrelOs::randomNumber())));
    return key;
}

ZkDbObjectId VrelSourceObjectAccess::findSourceObject() const {
    const auto isOfType = [this](const VrelDbEntityBase* entity) {
        return entity && VrelDataShortcutValue::typeOfClass(entity->getClassName()) == m_value.getType();
    };
    const ZkDbObjectId byHandle = m_drawing->getZkDbObjectId(m_value.getHandle());
    if (m_value.matchesByHandle() && isOfType(byHandle.peek<VrelDbEntityBase>()))
        return byHandle;
    if (!m_value.matchesByName())
        return {};

    for (const ZkDbObjectId id : m_drawing->objectIds(VrelDbEntityBase::desc())) {
        const auto* const entity = id.peek<VrelDbEntityBase>();
        if (isOfType(entity) && !entity->isDataReference() && entity->name() == m_value.getName())
            return id;
    }
    return {};
}

Tolv::ErrorStatus VrelSourceObjectAccess::openSourceObject(VrelDbEntityBase*& object) {
    close();
    object = nullptr;
    const Tolv::ErrorStatus status =
        getDrawingLoader().openSideDrawing(m_drawing, m_value.getSourceDrawingPath());
    if (status != Tolv::eOk)
        return status;
    if (!m_object.open(findSourceObject(), kForRead))
        return Tolv::eKeyNotFound;
    object = m_object.get();
    return Tolv::eOk;
}

void VrelSourceObjectAccess::close() {
    m_object.close();
    m_drawing.reset();
}
