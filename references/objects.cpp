/*
 * Reads names, flags, types and references from drawing objects, turning the platform's status
 * results and output parameters into plain return values. Failure shows as an empty optional,
 * string or pair, a null id, false or kTypeNone, so callers test the result instead of a status.
 */
#include "references/objects.h"

#include <fmt/xchar.h>

#include "manager/access.h"
#include "platform/base/references.h"
#include "platform/base/registries.h"

namespace VrelDataSharing {

std::optional<std::wstring> readObjectName(const VrelDbEntityBase& object) {
    VrelAttribute name(kObjectNameAttribute);
    if (!object.readAttribute(name))
        return std::nullopt;
    return handleToString(name.as<VrelStringHandle>());
}

std::wstring objectName(const VrelDbEntityBase& object) { return readObjectName(object).value_or(L""); }

bool hasFlag(const VrelAttributeHost& object, VrelAttributeId attribute) {
    VrelAttribute flag(attribute);
    // The read must succeed before the value is looked at, so an unreadable attribute counts as
    // not set.
    return object.readAttribute(flag) && flag.as<std::int32_t>() != 0;
}

std::int32_t registeredTypeOf(ZkDbObjectId object) {
    const auto found = getClassTypeRegistry().find(object.objectClass());
    return found == getClassTypeRegistry().end() ? kTypeNone : found->second.type;
}

VrelShortcutPair findShortcutOf(const VrelDbEntityBase& reference) {
    const VrelDataShortcutKey* const key = reference.getReferenceKey();
    return key ? activeUtils()->findShortcutForKey(*key, objectName(reference), /*validate=*/true)
               : VrelShortcutPair();
}

ZkDbObjectId findReferenceIn(ZkDbDatabase* drawing, const VrelDataShortcutKey& key) {
    ZkDbObjectId reference;
    bool mayLackParts = false;
    // The parts test is skipped and its output dropped, so a reference that lacks parts can still
    // be returned.
    return findReferenceOfKey(key, reference, drawing, mayLackParts, /*skipPartsTest=*/true) ? reference
                                                                                             : ZkDbObjectId();
}

std::wstring joinNames(const std::vector<std::wstring>& names) {
    return fmt::format(L"{}", fmt::join(names, L" , "));
}

}  // namespace VrelDataSharing
