#include "platform/base/reference_registry.h"

#include "platform/base/entity_base.h"
#include "platform/host/application.h"
#include "platform/host/database.h"
#include "platform/host/filer.h"

ZK_DEFINE_CLASS(VrelReferenceRegistry);

void VrelReferenceRegistry::recordReference(ZkDbObjectId reference, std::uint64_t value, int code) {
    const auto* const entity = reference.peek<VrelDbEntityBase>();
    if (!entity || !entity->isDataReference())
        return;
    removeReference(reference);
    m_references[reference] = *entity->getReferenceKey();
    m_filing.emplace(value, code, reference);
}

void VrelReferenceRegistry::removeReference(ZkDbObjectId reference) {
    recordUndo();
    if (const auto entry = m_references.extract(reference))
        m_filing.erase({entry.mapped().getRegistryValue(), entry.mapped().getRegistryCode(), reference});
}

ZkDbObjectIdArray VrelReferenceRegistry::referencesFiledLike(const VrelDataShortcutKey& key) const {
    const std::uint64_t value = key.getRegistryValue();
    const int code = key.getRegistryCode();
    ZkDbObjectIdArray found;
    for (auto at = m_filing.lower_bound({value, code, {}}); at != m_filing.end(); ++at) {
        const auto& [filedValue, filedCode, reference] = *at;
        if (filedValue != value || filedCode != code)
            break;
        if (m_references.contains(reference))
            found.push_back(reference);
    }
    return found;
}

ZkDbObjectId VrelReferenceRegistry::findReference(const VrelDataShortcutKey& key) const {
    for (const ZkDbObjectId reference : referencesFiledLike(key)) {
        if (m_references.at(reference) == key)
            return reference;
    }
    return {};
}

void VrelReferenceRegistry::setAllowsReferenceChanges(bool allow) {
    recordUndo();
    m_allowsChanges = allow;
}

void VrelReferenceRegistry::transfer(ZkDbFiler& filer) { filer.field("allowsChanges", m_allowsChanges); }

VrelReferenceRegistry* getReferenceRegistry(ZkDbDatabase* drawing) {
    if (!drawing)
        drawing = zkdbHostApplicationServices()->workingDatabase();
    return drawing ? drawing->findService<VrelReferenceRegistry>(VrelReferenceRegistry::desc()->name())
                   : nullptr;
}
