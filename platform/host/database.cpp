#include "platform/host/database.h"

#include <limits>

#include "platform/host/application.h"
#include "platform/host/filer.h"
#include "platform/os/files.h"
#include "platform/os/immortal.h"

namespace {

constexpr const char* kDrawingElement = "Drawing";
constexpr ZkDbHandle kHighestHandleRead = std::numeric_limits<ZkDbHandle>::max() / 2;

std::uint64_t gLastDrawingNumber = 0;

std::map<std::uint64_t, ZkDbDatabase*>& drawingsByNumber() {
    static VrelOs::Immortal<std::map<std::uint64_t, ZkDbDatabase*>> drawings;
    return *drawings;
}

std::unique_ptr<ZkDbObject> createObject(const std::wstring& className) {
    const ZkRxClass* const cls = ZkRxClass::find(className);
    std::unique_ptr<ZkRxObject> object = cls ? cls->create() : nullptr;
    if (!dynamic_cast<ZkDbObject*>(object.get()))
        throw ZkDbBadDrawing();
    return std::unique_ptr<ZkDbObject>(static_cast<ZkDbObject*>(object.release()));
}

/// The host cannot tell such a drawing from its twin, so neither is opened or saved under that name.
bool isAmbiguous(const VrelFilename& file) {
    switch (VrelOs::caseTwinOf(file.text())) {
        case VrelOs::CaseTwin::None: return false;
        case VrelOs::CaseTwin::OfName:
            zkutPrintf(
                L"The drawing %s cannot be used: another file in its folder has the same name in other "
                L"letter case. Rename one of them.",
                file.text());
            return true;
        case VrelOs::CaseTwin::AmongFolders:
            zkutPrintf(
                L"The drawing %s cannot be used: another file has the same path, with a folder's name "
                L"in other letter case. Rename one of the folders.",
                file.text());
            return true;
    }
    return true;
}

}  // namespace

ZkDbDatabase::ZkDbDatabase() : m_number(++gLastDrawingNumber) { drawingsByNumber()[m_number] = this; }

ZkDbDatabase::~ZkDbDatabase() {
    drawingsByNumber().erase(m_number);
    if (zkdbHostApplicationServices()->workingDatabase() == this)
        zkdbHostApplicationServices()->setWorkingDatabase(nullptr);
}

ZkDbDatabase* ZkDbDatabase::withNumber(std::uint64_t number) {
    const auto found = drawingsByNumber().find(number);
    return found == drawingsByNumber().end() ? nullptr : found->second;
}

std::vector<ZkDbDatabase*> ZkDbDatabase::all() {
    std::vector<ZkDbDatabase*> drawings;
    for (const auto& [number, drawing] : drawingsByNumber())
        drawings.push_back(drawing);
    return drawings;
}

std::unique_ptr<ZkDbDatabase> ZkDbDatabase::readFile(const VrelFilename& file, VrelOs::FileStatus* readFrom) {
    VrelXmlDocument document;
    if (isAmbiguous(file) || !document.load(file, readFrom))
        return nullptr;
    auto drawing = std::make_unique<ZkDbDatabase>();
    try {
        ZkDbFiler filer(*drawing, document.node().selectSingleNode(kDrawingElement), ZkDbFiler::kReading);
        drawing->transfer(filer);
        drawing->m_fileName = file;
        drawing->m_fileName.normalize();
        for (const auto& [handle, object] : drawing->m_objects)
            object->onLoaded();
    } catch (const ZkDbBadDrawing&) {
        return nullptr;
    }
    return drawing;
}

Tolv::ErrorStatus ZkDbDatabase::saveAs(const VrelFilename& file) {
    if (isAmbiguous(file))
        return Tolv::eAmbiguousFileName;
    VrelXmlDocument document;
    document.appendDeclaration();
    try {
        ZkDbFiler filer(*this, VrelWin32Utils::appendXmlElement(document.node(), kDrawingElement),
                        ZkDbFiler::kWriting);
        transfer(filer);
    } catch (const ZkDbBadDrawing&) {
        return Tolv::eFileAccessErr;
    }
    if (document.saveReplacing(file) != VrelOs::SaveResult::Saved)
        return Tolv::eFileAccessErr;
    m_fileName = file;
    m_fileName.normalize();
    return Tolv::eOk;
}

void ZkDbDatabase::transfer(ZkDbFiler& filer) {
    filer.field("lastHandle", m_lastHandle);
    if (filer.isReading() && m_lastHandle > kHighestHandleRead)
        throw ZkDbBadDrawing();

    std::vector<std::pair<std::wstring, ZkDbObjectId>> names(m_namedObjects.begin(), m_namedObjects.end());
    std::erase_if(names, [](const auto& entry) { return !entry.second.isValid(); });
    filer.list("Name", names, [](ZkDbFiler& item, auto& entry) {
        item.field("name", entry.first);
        item.field("object", entry.second);
    });
    m_namedObjects.insert(names.begin(), names.end());

    ZkDbObjectIdArray ids = objectIds(ZkDbObject::desc());
    filer.list("Object", ids, [this](ZkDbFiler& item, ZkDbObjectId id) { transferObject(item, id); });
}

void ZkDbDatabase::transferObject(ZkDbFiler& filer, ZkDbObjectId id) {
    std::wstring className = id.isNull() ? L"" : id.objectClass()->name();
    ZkDbHandle handle = id.handle();
    filer.field("class", className);
    filer.field("handle", handle);
    if (filer.isReading() && (handle == 0 || handle > m_lastHandle || find(handle)))
        throw ZkDbBadDrawing();
    (filer.isReading() ? insert(handle, createObject(className)) : *find(handle)).transfer(filer);
}

Tolv::ErrorStatus ZkDbDatabase::getFilename(std::wstring& name) const {
    name = m_fileName.text();
    return name.empty() ? Tolv::eNoFileName : Tolv::eOk;
}

ZkDbObject* ZkDbDatabase::find(ZkDbHandle handle) const {
    const auto found = m_objects.find(handle);
    return found == m_objects.end() ? nullptr : found->second.get();
}

ZkDbObject& ZkDbDatabase::insert(ZkDbHandle handle, std::unique_ptr<ZkDbObject> object) {
    object->m_residence.id = idOf(handle);
    return *(m_objects[handle] = std::move(object));
}

ZkDbObjectId ZkDbDatabase::addObject(std::unique_ptr<ZkDbObject> object) {
    if (!object || m_readOnly)
        return {};
    ZkDbObject& added = insert(++m_lastHandle, std::move(object));
    m_transactions.onAbort([&added] { added.m_residence.erased = true; });
    return added.objectId();
}

ZkDbObjectId ZkDbDatabase::getZkDbObjectId(ZkDbHandle handle) const {
    return idOf(handle).isValid() ? idOf(handle) : ZkDbObjectId();
}

ZkDbObjectIdArray ZkDbDatabase::objectIds(const ZkRxClass* cls) const {
    ZkDbObjectIdArray ids;
    for (const auto& [handle, object] : m_objects) {
        if (!object->isErased() && object->isA()->isDerivedFrom(cls))
            ids.push_back(object->objectId());
    }
    return ids;
}

ZkDbObjectId ZkDbDatabase::addNamedObject(const std::wstring& name, std::unique_ptr<ZkDbObject> object) {
    const ZkDbObjectId id = addObject(std::move(object));
    if (id.isNull())
        return id;
    m_transactions.onAbort(
        [this, name, previous = m_namedObjects[name]] { m_namedObjects[name] = previous; });
    return m_namedObjects[name] = id;
}

ZkDbObjectId ZkDbDatabase::findNamedObject(const std::wstring& name) const {
    const auto found = m_namedObjects.find(name);
    return found != m_namedObjects.end() && found->second.isValid() ? found->second : ZkDbObjectId();
}
