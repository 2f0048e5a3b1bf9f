#include "platform/base/object_pointer.h"

void QelBase::collectObjectIdsOfClass(const ZkDbDatabase* drawing, const ZkRxClass* cls,
                                      ZkDbObjectIdArray& out, bool exactClass) {
    if (!drawing)
        return;
    for (const ZkDbObjectId id : drawing->objectIds(cls)) {
        if (!exactClass || id.objectClass() == cls)
            out.push_back(id);
    }
}

ZkDbObjectId QelBase::getBlockRecordId(const ZkDbDatabase* drawing, const std::wstring& name) {
    return drawing ? drawing->findNamedObject(name) : ZkDbObjectId();
}
