#include "platform/host/runtime_class.h"

#include <cstdlib>

#include "platform/os/immortal.h"
#include "platform/os/sink.h"

namespace {

struct SystemRegistry : ZkRxDictionary {
    SystemRegistry() {
        atPut(L"ClassDictionary", std::make_unique<ZkRxDictionary>());
        atPut(L"ServiceDictionary", std::make_unique<ZkRxDictionary>());
    }
};

ZkRxDictionary& classDictionary() {
    return dynamic_cast<ZkRxDictionary&>(*zkrxSysRegistry()->at(L"ClassDictionary"));
}

}  // namespace

ZkRxObject::~ZkRxObject() = default;

ZkRxClass::ZkRxClass(std::wstring name, const ZkRxClass* parent, Factory factory)
    : m_name(std::move(name)), m_parent(parent), m_factory(factory) {}

ZkRxClass* ZkRxClass::define(const std::wstring& name, const ZkRxClass* parent, Factory factory) {
    if (!find(name))
        classDictionary().atPut(name, std::make_unique<ZkRxClass>(name, parent, factory));
    return find(name);
}

ZkRxClass* ZkRxClass::find(const std::wstring& name) {
    return dynamic_cast<ZkRxClass*>(classDictionary().at(name));
}

bool ZkRxClass::isDerivedFrom(const ZkRxClass* other) const {
    return this == other || (m_parent && m_parent->isDerivedFrom(other));
}

ZkRxDictionary::Id ZkRxDictionary::idAt(const std::wstring& name) const {
    const auto found = m_ids.find(name);
    return found == m_ids.end() ? 0 : found->second;
}

ZkRxObject* ZkRxDictionary::at(Id id) const {
    return id == 0 || id > m_entries.size() ? nullptr : m_entries[id - 1].get();
}

void ZkRxDictionary::atPut(const std::wstring& name, std::unique_ptr<ZkRxObject> entry) {
    const Id id = m_ids.try_emplace(name, m_ids.size() + 1).first->second;
    m_entries.resize(m_ids.size());
    m_entries[id - 1] = std::move(entry);
}

ZkRxDictionary* zkrxSysRegistry() {
    static VrelOs::Immortal<SystemRegistry> registry;
    return &*registry;
}

void zkrx_abort(const std::wstring& message) {
    VrelOs::printErrorLine(message);
    std::abort();
}
