#include "platform/base/entity_base.h"

#include "platform/base/drawing_settings.h"
#include "platform/base/reference_registry.h"
#include "platform/base/references.h"
#include "platform/base/shortcut_element.h"
#include "platform/base/source_object_access.h"
#include "platform/base/value_store.h"
#include "platform/host/filer.h"
#include "platform/os/uuid.h"

ZK_DEFINE_CLASS(VrelDbEntityBase);

namespace {

VrelReferenceRegistry* registryOf(const ZkDbObject& object) {
    return object.database() ? getReferenceRegistry(object.database()) : nullptr;
}

VrelShortcutValueStore* storeOf(const ZkDbObject& object) {
    return object.database() ? VrelShortcutValueStore::getStore(object.database()) : nullptr;
}

void transferKey(ZkDbFiler& filer, std::optional<VrelDataShortcutKey>& key) {
    std::vector<VrelDataShortcutKey> keys;
    if (key)
        keys.push_back(*key);
    filer.list("Reference", keys, [](ZkDbFiler& item, VrelDataShortcutKey& itemKey) {
        VrelDataShortcutValue value(itemKey);
        transferShortcut(item, itemKey, value);
    });
    if (filer.isReading() && !keys.empty())
        key = keys.front();
}

}  // namespace

VrelDbEntityBase::VrelDbEntityBase() : m_stamp(VrelOs::randomNumber()) {}

ZkDbObjectId VrelDbEntityBase::findObjectIdByName(const ZkRxClass* cls, const std::wstring& name,
                                                  const ZkDbDatabase* drawing) {
    ZkDbObjectIdArray ids;
    QelBase::collectObjectIdsOfClass(drawing, cls, ids, /*exactClass=*/false);
    for (const ZkDbObjectId id : ids) {
        const auto* const entity = id.peek<VrelDbEntityBase>();
        if (entity && entity->name() == name)
            return id;
    }
    return {};
}

void VrelDbEntityBase::setUpBeforeAdding() {
    if (layer().empty())
        setLayer(kDefaultLayer);
}

void VrelDbEntityBase::setUpAfterAdding() { prepareLayer(database(), layer()); }

void VrelDbEntityBase::setDatabaseDefaults(ZkDbDatabase& drawing) {
    ZkDbEntity::setDatabaseDefaults(drawing);
    VrelAttribute nameTemplate(kNameTemplateAttribute);
    if (findClassSettingsObject(&drawing, isA()).getAttribute(nameTemplate))
        writeAttribute(nameTemplate);
}

void VrelDbEntityBase::markEdited() {
    assertWriteEnabled();
    if (!isDataReference())
        m_stamp = VrelOs::randomNumber();
}

void VrelDbEntityBase::onAttributeChanging(VrelAttributeId id) {
    assertWriteEnabled();
    if (id == kObjectNameAttribute)
        markEdited();
}

void VrelDbEntityBase::setDescription(std::wstring description) {
    markEdited();
    m_description = std::move(description);
}

void VrelDbEntityBase::setPoints(VrelPoints points) {
    markEdited();
    m_points = std::move(points);
}

bool VrelDbEntityBase::setFolderId(ZkDbObjectId folder) {
    if (!folder.isKindOf(VrelDbTreeFolder::desc()) || folder.database() != database())
        return false;
    change(m_folderId, folder);
    return true;
}

Tolv::ErrorStatus VrelDbEntityBase::getChangeStamp(std::uint64_t& stamp) const {
    return readOwnChangeStamp(stamp);
}

Tolv::ErrorStatus VrelDbEntityBase::readOwnChangeStamp(std::uint64_t& stamp) const {
    stamp = m_stamp;
    return Tolv::eOk;
}

void VrelDbEntityBase::setReferenceFlags(bool readOnly, bool editable) {
    change(m_firstReferenceFlag, readOnly);
    change(m_secondReferenceFlag, editable);
}

bool VrelDbEntityBase::copyContentFrom(const VrelDbEntityBase& source) {
    change(m_points, source.m_points);
    setSourceObject(source);
    return true;
}

void VrelDbEntityBase::setSourceObject(const VrelDbEntityBase& source) {
    setReferenceRelinked(false);
    if (source.getChangeStamp(m_stamp) != Tolv::eOk)
        m_stamp = 0;
}

void VrelDbEntityBase::setReferenceKey(const VrelDataShortcutKey& key) {
    assertWriteEnabled();
    if (!m_key)
        return becomeReference(key);

    const VrelDataShortcutKey previous = *m_key;
    m_key = key;
    referenceKeyChanged();
    if (VrelShortcutValueStore* const store = storeOf(*this))
        store->carryOver(previous, *m_key);
    releaseStoreEntry(previous);
}

void VrelDbEntityBase::becomeReference(const VrelDataShortcutKey& key) {
    m_key = key;
    const VrelDataSharing::VrelShortcutPair shortcut = shortcutOfKey(*m_key);
    VrelSourceObjectAccess access(*shortcut.getValue());
    VrelDbEntityBase* source = nullptr;
    const bool copied =
        access.openSourceObject(source) == Tolv::eOk && source->isA() == isA() && copyContentFrom(*source);
    if (!copied)
        m_stamp = 0;  // No source has this stamp, so the reference is out of date.
    referenceKeyChanged();
    if (VrelShortcutValueStore* const store = storeOf(*this))
        store->put(*m_key, *shortcut.getValue());
}

void VrelDbEntityBase::referenceKeyChanged() {
    if (VrelReferenceRegistry* const registry = m_key ? registryOf(*this) : nullptr)
        registry->recordReference(objectId(), m_key->getRegistryValue(), m_key->getRegistryCode());
}

void VrelDbEntityBase::promote() {
    setReferenceFlags(/*readOnly=*/false, /*editable=*/false);
    dropReferenceKey();
    markEdited();
}

void VrelDbEntityBase::dropReferenceKey() {
    if (!m_key)
        return;
    if (VrelReferenceRegistry* const registry = registryOf(*this))
        registry->removeReference(objectId());
    releaseStoreEntry(*m_key);
    m_key.reset();
}

void VrelDbEntityBase::releaseStoreEntry(const VrelDataShortcutKey& key) {
    const VrelReferenceRegistry* const registry = registryOf(*this);
    VrelShortcutValueStore* const store = storeOf(*this);
    if (registry && store && registry->findReference(key).isNull())
        store->remove(key);
}

void VrelDbEntityBase::transfer(ZkDbFiler& filer) {
    ZkDbEntity::transfer(filer);
    filer.field("description", m_description);
    filer.field("stamp", m_stamp);
    filer.field("style", m_styleId);
    filer.field("folder", m_folderId);
    filer.field("option", m_optionFlag);
    filer.field("secondOption", m_secondOptionFlag);
    filer.field("locked", m_firstReferenceFlag);
    filer.field("editable", m_secondReferenceFlag);
    filer.field("relinked", m_relinked);
    transferAttributes(filer);
    transferKey(filer, m_key);
    filer.list("Point", m_points, [](ZkDbFiler& item, VrelPoint& point) {
        item.field("x", point.x);
        item.field("y", point.y);
        item.field("z", point.z);
    });
}
