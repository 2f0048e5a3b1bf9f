#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <type_traits>
#include <typeinfo>
#include <vector>

#include "platform/os/text.h"

// The host, and everything that stands on its drawings, is for the main thread only.

/// Anything that can stand in one of the host's dictionaries.
class ZkRxObject {
public:
    virtual ~ZkRxObject();
};

/// The runtime class of a drawing object.
class ZkRxClass : public ZkRxObject {
public:
    using Factory = std::unique_ptr<ZkRxObject> (*)();

    /// Enters a class in the class dictionary, which owns it from then on.
    static ZkRxClass* define(const std::wstring& name, const ZkRxClass* parent, Factory factory = nullptr);
    /// Null when no class has the name.
    static ZkRxClass* find(const std::wstring& name);

    ZkRxClass(std::wstring name, const ZkRxClass* parent, Factory factory);

    const std::wstring& name() const { return m_name; }
    /// True for the class itself too.
    bool isDerivedFrom(const ZkRxClass* other) const;
    /// Null for a class that has no objects of its own.
    std::unique_ptr<ZkRxObject> create() const { return m_factory ? m_factory() : nullptr; }

private:
    std::wstring m_name;
    const ZkRxClass* m_parent;
    Factory m_factory;
};

/// Entries by name. A name keeps its id for good, and 0 is no id.
class ZkRxDictionary : public ZkRxObject {
public:
    using Id = std::size_t;

    Id idAt(const std::wstring& name) const;
    ZkRxObject* at(Id id) const;
    ZkRxObject* at(const std::wstring& name) const { return at(idAt(name)); }
    /// Replaces the entry of that name; null takes it away.
    void atPut(const std::wstring& name, std::unique_ptr<ZkRxObject> entry);

private:
    std::map<std::wstring, Id> m_ids;
    std::vector<std::unique_ptr<ZkRxObject>> m_entries;
};

/// Holds the "ClassDictionary", the "ServiceDictionary" and the services of the host itself.
ZkRxDictionary* zkrxSysRegistry();

/// The name under which a service of that type is registered.
template <class Service>
std::wstring zkrxServiceKey() {
    return VrelOs::fromUtf8(typeid(Service).name());
}

/// Ends the host.
[[noreturn]] void zkrx_abort(const std::wstring& message);
