#include "platform/base/registries.h"

#include "platform/os/immortal.h"

namespace {

template <class Registry>
Registry& theOne() {
    static VrelOs::Immortal<Registry> registry;
    return *registry;
}

}  // namespace

std::map<ZkRxClass*, VrelSharedClassRecord>& getClassTypeRegistry() {
    return theOne<std::map<ZkRxClass*, VrelSharedClassRecord>>();
}

std::map<ZkRxClass*, std::int32_t>& getClassTypeMap() { return theOne<std::map<ZkRxClass*, std::int32_t>>(); }

std::map<std::int32_t, VrelDependencyCallback>& getDependencyHandlerRegistry() {
    return theOne<std::map<std::int32_t, VrelDependencyCallback>>();
}

std::multimap<std::int32_t, VrelShortcutOperationRecord>& getOperationRegistry() {
    return theOne<std::multimap<std::int32_t, VrelShortcutOperationRecord>>();
}
