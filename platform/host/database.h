#pragma once

#include <map>
#include <memory>
#include <string>

#include "platform/host/object.h"
#include "platform/host/transaction_manager.h"
#include "platform/utility/filename.h"

inline constexpr const wchar_t* kModelSpace = L"*Model_Space";

/// A drawing. A constructed one is blank; `VrelDrawings::create` makes one that is ready for the product.
class ZkDbDatabase {
public:
    ZkDbDatabase();
    ZkDbDatabase(const ZkDbDatabase&) = delete;
    ZkDbDatabase& operator=(const ZkDbDatabase&) = delete;
    ~ZkDbDatabase();

    /// Null when the file is missing, unreadable or damaged. `readFrom`, when given, receives the status of
    /// the file that was read.
    static std::unique_ptr<ZkDbDatabase> readFile(const VrelFilename& file,
                                                  VrelOs::FileStatus* readFrom = nullptr);
    /// The drawings that exist in the process, oldest first.
    static std::vector<ZkDbDatabase*> all();

    /// All or nothing. After a success the drawing goes by the new name.
    Tolv::ErrorStatus saveAs(const VrelFilename& file);
    Tolv::ErrorStatus save() { return m_fileName.empty() ? Tolv::eNoFileName : saveAs(m_fileName); }
    /// Empty for a drawing that was never saved.
    const std::wstring& originalFileName() const { return m_fileName.text(); }
    Tolv::ErrorStatus getFilename(std::wstring& name) const;

    /// No object of a read-only drawing opens for write, and none can be added.
    bool isReadOnly() const { return m_readOnly; }
    void makeReadOnly() { m_readOnly = true; }
    ZkDbTransactionManager* transactionManager() { return &m_transactions; }
    void disableUndoRecording(bool disable) { m_transactions.m_recordsUndo = !disable; }

    /// Gives the object a handle that this drawing never gave before. Null when the drawing is read-only.
    ZkDbObjectId addObject(std::unique_ptr<ZkDbObject> object);
    /// Null when there is no such object, or it is erased.
    ZkDbObjectId getZkDbObjectId(ZkDbHandle handle) const;
    /// The objects of a class and its subclasses, in the order of their creation.
    ZkDbObjectIdArray objectIds(const ZkRxClass* cls) const;

    /// Blocks, layers, styles, settings and whatever else a drawing has one of are found by name.
    ZkDbObjectId addNamedObject(const std::wstring& name, std::unique_ptr<ZkDbObject> object);
    ZkDbObjectId findNamedObject(const std::wstring& name) const;

    /// A named object that is used without being opened, and looks after its own undo.
    template <class Service>
    Service* findService(const std::wstring& name) {
        return dynamic_cast<Service*>(findNamedObject(name).object());
    }

private:
    friend class ZkDbFiler;
    friend class ZkDbObject;
    friend class ZkDbObjectId;

    static ZkDbDatabase* withNumber(std::uint64_t number);
    ZkDbObjectId idOf(ZkDbHandle handle) const {
        return handle == 0 ? ZkDbObjectId() : ZkDbObjectId(m_number, handle);
    }
    ZkDbObject* find(ZkDbHandle handle) const;
    ZkDbObject& insert(ZkDbHandle handle, std::unique_ptr<ZkDbObject> object);
    void transfer(ZkDbFiler& filer);
    void transferObject(ZkDbFiler& filer, ZkDbObjectId id);

    std::uint64_t m_number;
    VrelFilename m_fileName;
    bool m_readOnly = false;
    ZkDbHandle m_lastHandle = 0;
    std::map<ZkDbHandle, std::unique_ptr<ZkDbObject>> m_objects;
    std::map<std::wstring, ZkDbObjectId> m_namedObjects;
    ZkDbTransactionManager m_transactions;
};
