#include "platform/host/object.h"

#include "platform/host/database.h"
#include "platform/host/filer.h"

namespace {

std::size_t gOpenCount = 0;

}  // namespace

ZK_DEFINE_CLASS(ZkDbRecord);
ZK_DEFINE_CLASS(ZkDbEntity);

ZkDbObject* ZkDbObjectId::object() const {
    const ZkDbDatabase* const drawing = database();
    ZkDbObject* const found = drawing ? drawing->find(m_handle) : nullptr;
    return found && !found->isErased() ? found : nullptr;
}

ZkDbDatabase* ZkDbObjectId::database() const { return ZkDbDatabase::withNumber(m_drawing); }

ZkRxClass* ZkDbObjectId::objectClass() const {
    const ZkDbObject* const found = object();
    return found ? found->isA() : nullptr;
}

bool ZkDbObjectId::isKindOf(const ZkRxClass* cls) const {
    const ZkRxClass* const own = objectClass();
    return own && own->isDerivedFrom(cls);
}

ZkRxClass* ZkDbObject::desc() {
    static ZkRxClass* const cls = ZkRxClass::define(L"ZkDbObject", nullptr);
    return cls;
}

ZkDbObject* ZkDbObject::open(ZkDbObjectId id, ZkDbOpenMode mode) {
    ZkDbObject* const object = id.object();
    if (!object || object->m_residence.writable)
        return nullptr;
    if (mode == kForWrite && (object->m_residence.opens > 0 || id.database()->isReadOnly()))
        return nullptr;
    object->m_residence.writable = mode == kForWrite;
    ++object->m_residence.opens;
    ++gOpenCount;
    return object;
}

void ZkDbObject::close(ZkDbObjectId id) {
    --gOpenCount;
    const ZkDbDatabase* const drawing = id.database();
    ZkDbObject* const object = drawing ? drawing->find(id.handle()) : nullptr;
    if (object && --object->m_residence.opens == 0)
        object->downgradeOpen();
}

std::size_t ZkDbObject::openCount() { return gOpenCount; }

void ZkDbObject::assertWriteEnabled() {
    if (!isWriteEnabled())
        throw ZkDbNotOpenForWrite();
    recordUndo();
}

void ZkDbObject::recordUndo() {
    ZkDbDatabase* const drawing = database();
    if (drawing && drawing->transactionManager()->isFirstChangeOf(getZkDbHandle()))
        drawing->transactionManager()->onAbort(snapshot());
}

Tolv::ErrorStatus ZkDbObject::upgradeOpen() {
    return m_residence.opens == 1 ? accessZkDbObjectForWrite(*this) : Tolv::eNotOpenForWrite;
}

Tolv::ErrorStatus accessZkDbObjectForWrite(ZkDbObject& object) {
    if (object.m_residence.opens == 0 || object.database()->isReadOnly())
        return Tolv::eNotOpenForWrite;
    object.m_residence.writable = true;
    return Tolv::eOk;
}

void ZkDbObject::erase() {
    assertWriteEnabled();
    onErasing();
    m_residence.erased = true;
    if (ZkDbDatabase* const drawing = database())
        drawing->transactionManager()->onAbort([this] { m_residence.erased = false; });
}

void ZkDbObject::transfer(ZkDbFiler&) {}

void ZkDbEntity::setLayer(std::wstring layer) {
    assertWriteEnabled();
    m_layer = std::move(layer);
}

void ZkDbEntity::setBlockId(ZkDbObjectId block) {
    assertWriteEnabled();
    m_blockId = block;
}

void ZkDbEntity::setDatabaseDefaults(ZkDbDatabase& drawing) {
    setBlockId(drawing.findNamedObject(kModelSpace));
}

void ZkDbEntity::transfer(ZkDbFiler& filer) {
    filer.field("layer", m_layer);
    filer.field("block", m_blockId);
}
