#include "platform/base/references.h"

#include "platform/base/callbacks.h"
#include "platform/base/reference_registry.h"
#include "platform/base/source_object_access.h"
#include "platform/base/value_store.h"
#include "platform/os/immortal.h"

using VrelDataSharing::VrelShortcutPair;

namespace {

VrelDataShortcutValue* projectValueOf(const VrelDataShortcutKey& key, const std::wstring& name) {
    const auto& provider = shortcutCallbacks().valueProvider;
    return provider ? provider(key, name) : nullptr;
}

VrelDataShortcutKey* projectKeyOf(const VrelDataShortcutValue& value) {
    const auto& provider = shortcutCallbacks().keyProvider;
    return provider ? provider(value) : nullptr;
}

VrelShortcutPair projectShortcutOf(const VrelDataShortcutKey& key, const std::wstring& name) {
    const VrelDataShortcutValue* const value = projectValueOf(key, name);
    const VrelDataShortcutKey* const storedKey = value ? projectKeyOf(*value) : nullptr;
    return storedKey ? VrelShortcutPair(*storedKey, *value) : VrelShortcutPair();
}

VrelShortcutPair shortcutOfReference(const VrelDbEntityBase& reference) {
    const VrelDataShortcutKey& key = *reference.getReferenceKey();
    if (VrelShortcutPair stored = projectShortcutOf(key, reference.name()); stored.isValid())
        return stored;
    VrelShortcutValueStore* const store = VrelShortcutValueStore::getStore(reference.database());
    const VrelDataShortcutValue* const value = store ? store->getValue(key, /*create=*/false) : nullptr;
    return value ? VrelShortcutPair(*store->getKey(value), *value)
                 : VrelShortcutPair(key, VrelDataShortcutValue(key));
}

VrelSourceObjectAccess describe(const VrelDbEntityBase& object) {
    return {object.objectId(), object.database() ? object.database()->originalFileName() : L""};
}

ZkDbObjectId findReferenceWithStaleKey(const VrelReferenceRegistry& registry,
                                       const VrelDataShortcutKey& key) {
    for (const ZkDbObjectId reference : registry.referencesFiledLike(key)) {
        const VrelDataShortcutKey own = registry.references().at(reference);
        if (!own.sharesPublicationWith(key))
            continue;
        // A copied project shares its recorded paths with the original, so the project has the last word.
        const VrelShortcutPair stored = projectShortcutOf(own, L"");
        if (stored.isValid() && *stored.getKey() == key)
            return reference;
    }
    return {};
}

bool copyContent(VrelDbEntityBase& source, VrelDbEntityBase& reference) {
    return reference.copyContentFrom(source);
}

bool copyIfChanged(VrelDbEntityBase& source, VrelDbEntityBase& reference) {
    std::uint64_t sourceStamp = 0;
    std::uint64_t ownStamp = 0;
    const bool unchanged = source.getChangeStamp(sourceStamp) == Tolv::eOk &&
                           reference.getChangeStamp(ownStamp) == Tolv::eOk && sourceStamp == ownStamp;
    return unchanged || copyContent(source, reference);
}

bool copyFrom(const VrelDataShortcutValue& value, VrelDbEntityBase& reference,
              const VrelReferenceCopier& copier) {
    VrelSourceObjectAccess access(value);
    VrelDbEntityBase* source = nullptr;
    const VrelWriteAccess writable(reference);
    return writable && access.openSourceObject(source) == Tolv::eOk && source->isA() == reference.isA() &&
           copier(*source, reference);
}

}  // namespace

VrelShortcutPair shortcutOfKey(const VrelDataShortcutKey& key) {
    const VrelShortcutPair stored = projectShortcutOf(key, L"");
    return stored.isValid() ? stored : VrelShortcutPair(key, VrelDataShortcutValue(key));
}

VrelDataShortcutKey referenceKeyForObject(const VrelDbEntityBase& object) {
    if (object.isDataReference())
        return *shortcutOfReference(object).getKey();
    const VrelSourceObjectAccess access = describe(object);
    if (const VrelDataShortcutKey* const stored = projectKeyOf(access.getValue()))
        return *stored;
    VrelDataShortcutKey key = access.makeKey();
    key.setCurrent(true);
    return key;
}

bool findReferenceOfKey(const VrelDataShortcutKey& key, ZkDbObjectId& reference, ZkDbDatabase* drawing,
                        bool& mayLackParts, bool skipPartsTest) {
    const VrelReferenceRegistry* const registry = drawing ? getReferenceRegistry(drawing) : nullptr;
    if (!registry)
        return false;
    reference = registry->findReference(key);
    if (reference.isNull())
        reference = findReferenceWithStaleKey(*registry, key);
    const auto* const found = reference.peek<VrelDbEntityBase>();
    mayLackParts = found && !skipPartsTest && found->mayLackParts();
    return found != nullptr;
}

bool findShortcutOfObject(ZkDbObjectId object, VrelDataShortcutKey*& key, VrelDataShortcutValue*& value) {
    key = nullptr;
    value = nullptr;
    const auto* const entity = object.peek<VrelDbEntityBase>();
    if (!entity)
        return false;

    const VrelDataShortcutKey* const known =
        entity->isDataReference() ? entity->getReferenceKey() : projectKeyOf(describe(*entity).getValue());
    value = known ? projectValueOf(*known, entity->name()) : nullptr;
    key = value ? projectKeyOf(*value) : nullptr;
    if (key)
        return true;

    for (const VrelShortcutValueStore* const store : VrelShortcutValueStore::all()) {
        getShortcutOfReference(object, store->database(), key, value);
        if (key)
            return true;
    }
    return false;
}

void getShortcutOfReference(ZkDbObjectId object, ZkDbDatabase* drawing, VrelDataShortcutKey*& key,
                            VrelDataShortcutValue*& value) {
    key = nullptr;
    value = nullptr;
    const auto* const entity = object.peek<VrelDbEntityBase>();
    VrelShortcutValueStore* const store = VrelShortcutValueStore::getStore(drawing);
    if (!entity || !store)
        return;
    value = entity->isDataReference()
                ? store->getValue(*entity->getReferenceKey(), /*create=*/false)
                : store->getValueOfObject(object.database()->originalFileName(), object.handle());
    key = store->getKey(value);
}

bool synchronizeReference(ZkDbObjectId reference, const VrelReferenceCopier& copier) {
    const VrelDbObjectPtr<VrelDbEntityBase> entity(reference, kForWrite);
    if (!entity || !entity->isDataReference())
        return false;
    const VrelShortcutPair shortcut = shortcutOfReference(*entity);
    if (!copyFrom(*shortcut.getValue(), *entity, copier ? copier : copyContent))
        return false;

    entity->setReferenceKey(*shortcut.getKey());
    if (VrelShortcutValueStore* const store = VrelShortcutValueStore::getStore(reference.database()))
        store->put(*shortcut.getKey(), *shortcut.getValue());
    return true;
}

bool updateReferenceFromValue(VrelDbEntityBase& reference, const VrelDataShortcutValue& value, bool force) {
    return copyFrom(value, reference, force ? copyContent : copyIfChanged);
}

bool updateReferenceFromKey(VrelDbEntityBase& reference, const VrelDataShortcutKey& key, bool force) {
    return updateReferenceFromValue(reference, VrelDataShortcutValue(key), force);
}

bool promoteToObject(ZkDbObjectId reference) {
    const VrelDbObjectPtr<VrelDbEntityBase> entity(reference, kForWrite);
    if (!entity || !entity->isDataReference())
        return false;
    entity->promote();
    return true;
}

bool referenceDiffersFromSource(const VrelDbEntityBase& source, const VrelDbEntityBase& reference) {
    return source.points() != reference.points();
}

VrelOs::Sink<ZkDbObjectId, VrelReferenceNotice>& referenceNoticeSink() {
    static VrelOs::Immortal<VrelOs::Sink<ZkDbObjectId, VrelReferenceNotice>> sink;
    return *sink;
}

void notifyReferenceKeyChanged(ZkDbObjectId reference) {
    referenceNoticeSink().send(reference, VrelReferenceNotice::KeyChanged);
}

void referenceSynchronized(ZkDbObjectId reference) {
    referenceNoticeSink().send(reference, VrelReferenceNotice::Synchronized);
}
