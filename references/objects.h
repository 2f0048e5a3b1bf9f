#pragma once

#include <optional>

#include "platform/base/entity_base.h"
#include "platform/base/object_pointer.h"
#include "platform/base/shortcut_pair.h"

// Small questions about the objects of a drawing, asked all over the module.
namespace VrelDataSharing {

using EntityPtr = VrelDbObjectPtr<VrelDbEntityBase>;

/// None when it cannot be read.
std::optional<std::wstring> readObjectName(const VrelDbEntityBase& object);
/// Empty when it cannot be read.
std::wstring objectName(const VrelDbEntityBase& object);

/// The attribute can be read and is not 0.
bool hasFlag(const VrelAttributeHost& object, VrelAttributeId attribute);

/// The type that the class registry holds for exactly the object's class; `kTypeNone` when it holds none.
std::int32_t registeredTypeOf(ZkDbObjectId object);

/// The project's shortcut for a data reference; the empty pair when there is none, or the object is no
/// reference.
VrelShortcutPair findShortcutOf(const VrelDbEntityBase& reference);

/// The drawing's reference to the source of a key; null when it has none.
ZkDbObjectId findReferenceIn(ZkDbDatabase* drawing, const VrelDataShortcutKey& key);

/// Joined by " , ".
std::wstring joinNames(const std::vector<std::wstring>& names);

}  // namespace VrelDataSharing
