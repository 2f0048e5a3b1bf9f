#pragma once

#include <functional>
#include <map>

#include "platform/base/shortcut_pair.h"

// What the object modules and the product's commands register, and the data-shortcut module reads.

struct VrelSharedClassRecord {
    std::int32_t type = kTypeNone;
};

/// The classes whose objects can be published.
std::map<ZkRxClass*, VrelSharedClassRecord>& getClassTypeRegistry();

/// The classes whose objects have dependencies, with their types.
std::map<ZkRxClass*, std::int32_t>& getClassTypeMap();

/// Appends the objects that an object is built on. With `withDependents`, an alignment lists those built on
/// it.
using VrelDependencyCallback =
    std::function<void(ZkDbObjectIdArray& out, const ZkDbObjectId& object, bool withDependents)>;

std::map<std::int32_t, VrelDependencyCallback>& getDependencyHandlerRegistry();

enum VrelShortcutOperationKind : std::int32_t {
    kCreateReference = 4,
    kSynchronizeReference = 5,
    kPromoteReference = 6,
    kAssignShortcut = 8,
    kCreateDataReference = 9,
};

/// `flag`: whether a creation or a synchronisation takes the reference command's settings; promoting and
/// assigning are handed false.
using VrelShortcutOperation =
    std::function<bool(ZkDbDatabase* drawing, const VrelDataSharing::VrelShortcutPair& shortcut,
                       const ZkDbObjectId& object, bool flag)>;

struct VrelShortcutOperationRecord {
    std::int32_t kind = 0;
    VrelShortcutOperation operation;
};

/// By object type; of two records of one kind, the one added first counts.
std::multimap<std::int32_t, VrelShortcutOperationRecord>& getOperationRegistry();
