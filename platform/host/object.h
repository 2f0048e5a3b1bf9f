#pragma once

#include <functional>
#include <stdexcept>

#include "platform/host/error_status.h"
#include "platform/host/object_id.h"
#include "platform/host/runtime_class.h"

class ZkDbFiler;

enum ZkDbOpenMode { kForRead, kForWrite };

/// Thrown when an object of a drawing is changed without being open for write.
class ZkDbNotOpenForWrite : public std::logic_error {
public:
    ZkDbNotOpenForWrite() : std::logic_error("the object is not open for write") {}
};

/// An object of a drawing. It can be open for many readers or for one writer; until it is added to a drawing
/// it can be changed freely.
class ZkDbObject : public ZkRxObject {
public:
    static ZkRxClass* desc();
    virtual ZkRxClass* isA() const = 0;

    /// Null when the id is not valid, or the object cannot be had in that mode. Prefer `VrelDbObjectPtr`.
    static ZkDbObject* open(ZkDbObjectId id, ZkDbOpenMode mode);
    /// Harmless when the drawing has been closed meanwhile.
    static void close(ZkDbObjectId id);
    /// How many opens, in all drawings, have not been closed.
    static std::size_t openCount();

    ZkDbObjectId objectId() const { return m_residence.id; }
    ZkDbHandle getZkDbHandle() const { return objectId().handle(); }
    ZkDbDatabase* database() const { return objectId().database(); }
    bool isErased() const { return m_residence.erased; }

    bool isWriteEnabled() const { return objectId().isNull() || m_residence.writable; }
    /// Every change begins with this: it enforces the open mode and lets an aborted transaction undo the
    /// change.
    void assertWriteEnabled();
    /// For the only reader.
    Tolv::ErrorStatus upgradeOpen();
    void downgradeOpen() { m_residence.writable = false; }
    void erase();

    /// Reads or writes, as the filer has it, the fields that are saved with the drawing.
    virtual void transfer(ZkDbFiler& filer);

protected:
    /// Keeps the present state for the running transaction, if there is one.
    void recordUndo();
    /// When all objects of the drawing have been read.
    virtual void onLoaded() {}
    virtual void onErasing() {}

private:
    friend class ZkDbDatabase;
    friend Tolv::ErrorStatus accessZkDbObjectForWrite(ZkDbObject& object);

    /// Answers an action that brings back the present state.
    virtual std::function<void()> snapshot() = 0;

    /// Where the object lives and who holds it: no part of its state, so neither copied nor restored.
    struct Residence {
        Residence() = default;
        Residence(const Residence&) {}
        Residence& operator=(const Residence&) { return *this; }  // NOLINT(*-self-assignment)

        ZkDbObjectId id;
        int opens = 0;
        bool writable = false;
        bool erased = false;
    } m_residence;
};

/// Makes an open object writable even while others read it, until `revertZkDbObjectFromWrite`.
Tolv::ErrorStatus accessZkDbObjectForWrite(ZkDbObject& object);
inline void revertZkDbObjectFromWrite(ZkDbObject& object) { object.downgradeOpen(); }

/// What a class of drawing objects derives through. `Self` declares a static `desc`, which
/// `ZK_DEFINE_CLASS` defines, and is copyable.
template <class Self, class Base>
class ZkDbDerived : public Base {
public:
    using Parent = Base;
    ZkRxClass* isA() const override { return Self::desc(); }

private:
    std::function<void()> snapshot() override {
        auto* const self = static_cast<Self*>(this);
        return [self, saved = *self] { *self = saved; };
    }
};

/// Defines `Class::desc` and makes the class known at load time, so that drawings that hold it can be read.
#define ZK_DEFINE_CLASS(Class)                                                                            \
    ZkRxClass* Class::desc() {                                                                            \
        static ZkRxClass* const cls =                                                                     \
            ZkRxClass::define(L"" #Class, Parent::desc(),                                                 \
                              []() -> std::unique_ptr<ZkRxObject> { return std::make_unique<Class>(); }); \
        return cls;                                                                                       \
    }                                                                                                     \
    [[maybe_unused]] static const ZkRxClass* const kLoaded##Class = Class::desc()

/// An object that has nothing but its identity: a block, a layer, a style.
class ZkDbRecord : public ZkDbDerived<ZkDbRecord, ZkDbObject> {
public:
    static ZkRxClass* desc();
};

/// An object that lies on a layer, in a block.
class ZkDbEntity : public ZkDbDerived<ZkDbEntity, ZkDbObject> {
public:
    static ZkRxClass* desc();

    const std::wstring& layer() const { return m_layer; }
    void setLayer(std::wstring layer);
    ZkDbObjectId blockId() const { return m_blockId; }
    void setBlockId(ZkDbObjectId block);
    /// Prepares a new entity for a drawing: it goes into the model space.
    virtual void setDatabaseDefaults(ZkDbDatabase& drawing);

    void transfer(ZkDbFiler& filer) override;

private:
    std::wstring m_layer;
    ZkDbObjectId m_blockId;
};
