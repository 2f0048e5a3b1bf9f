/*
 * Holds the last step that the object modules share when they create a reference, and the stamp by
 * which a set of objects is compared.
 */
#include "platform/objects/reference_creation.h"

#include <bit>

Tolv::ErrorStatus addAsReference(std::unique_ptr<VrelDbEntityBase> object, const VrelDataShortcutKey& key,
                                 ZkDbDatabase* target, const VrelNewReference& properties,
                                 ZkDbObjectId& reference) {
    // Cleared before any check, so that a failed call leaves a null id and not an old one.
    reference = {};
    const VrelOpenSource<VrelDbEntityBase> source(key);
    if (!source)
        return Tolv::eKeyNotFound;
    // The classes must be equal, not just related: a pressure network prepared for the key of a
    // plain network is refused.
    if (!target || source->isA() != object->isA())
        return Tolv::eInvalidInput;

    object->setName(properties.name);
    object->setDescription(properties.description);
    object->setStyleId(properties.styleId);
    object->setLayer(properties.layer);
    object->setUpBeforeAdding();
    const auto added = QelBase::addToDatabase(std::move(object), *target);
    if (!added)
        return Tolv::eNotOpenForWrite;
    added->setUpAfterAdding();
    added->setReferenceFlags(/*readOnly=*/true, /*editable=*/false);
    added->setReferenceKey(key);
    reference = added->objectId();
    return Tolv::eOk;
}

std::uint64_t combinedStampOf(const ZkDbObjectIdArray& objects) {
    std::uint64_t combined = 0;
    for (const ZkDbObjectId id : objects) {
        std::uint64_t stamp = 0;
        if (const auto* const entity = id.peek<VrelDbEntityBase>())
            entity->getChangeStamp(stamp);
        // The rotation makes order count: stamps 1 and 2 give 4, while 2 and 1 give 5. An object
        // that cannot be read adds 0 but still shifts the rest.
        combined = std::rotl(combined, 1) + stamp;
    }
    return combined;
}
