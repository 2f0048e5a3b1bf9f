#include "platform/base/value_store.h"

#include <algorithm>

#include "platform/base/shortcut_element.h"
#include "platform/host/application.h"
#include "platform/host/database.h"
#include "platform/host/filer.h"

ZK_DEFINE_CLASS(VrelShortcutValueStore);

VrelShortcutValueStore* VrelShortcutValueStore::getStore(ZkDbDatabase* drawing) {
    if (!drawing)
        drawing = zkdbHostApplicationServices()->workingDatabase();
    return drawing ? drawing->findService<VrelShortcutValueStore>(desc()->name()) : nullptr;
}

std::vector<VrelShortcutValueStore*> VrelShortcutValueStore::all() {
    std::vector<VrelShortcutValueStore*> stores{getStore(nullptr)};
    for (ZkDbDatabase* const drawing : ZkDbDatabase::all()) {
        if (drawing != zkdbHostApplicationServices()->workingDatabase())
            stores.push_back(getStore(drawing));
    }
    std::erase(stores, nullptr);
    return stores;
}

bool VrelShortcutValueStore::findValue(const VrelDataShortcutKey& key, VrelDataShortcutValue*& value,
                                       VrelShortcutValueStore*& store) {
    for (VrelShortcutValueStore* const candidate : all()) {
        if (VrelDataShortcutValue* const found = candidate->getValue(key, /*create=*/false)) {
            value = found;
            store = candidate;
            return true;
        }
    }
    return false;
}

template <class Predicate>
VrelShortcutValueStore::Entry* VrelShortcutValueStore::findEntry(Predicate matches) {
    const auto found = std::ranges::find_if(m_entries, matches);
    return found == m_entries.end() ? nullptr : &*found;
}

VrelShortcutValueStore::Entry* VrelShortcutValueStore::findEqual(const VrelDataShortcutKey& key) {
    return findEntry([&](const Entry& entry) { return entry.key == key; });
}

VrelDataShortcutValue* VrelShortcutValueStore::getValue(const VrelDataShortcutKey& key, bool create) {
    Entry* found = findEqual(key);
    if (!found)
        found = findEntry([&](const Entry& entry) { return entry.key.sharesPublicationWith(key); });
    if (!found && create) {
        put(key, VrelDataShortcutValue(key));
        found = &m_entries.back();
    }
    return found ? &found->value : nullptr;
}

VrelDataShortcutValue* VrelShortcutValueStore::getValueOfObject(const std::wstring& drawingPath,
                                                                ZkDbHandle handle) {
    Entry* const found = findEntry([&](const Entry& entry) {
        return entry.key.getHandle() == handle &&
               VrelOs::equalsNoCase(entry.key.getSourceDrawingPath(), drawingPath);
    });
    return found ? &found->value : nullptr;
}

VrelDataShortcutKey* VrelShortcutValueStore::getKey(const VrelDataShortcutValue* value) {
    Entry* const found = findEntry([&](const Entry& entry) { return &entry.value == value; });
    return found ? &found->key : nullptr;
}

void VrelShortcutValueStore::put(const VrelDataShortcutKey& key, const VrelDataShortcutValue& value) {
    recordUndo();
    Entry entry{key, value};
    entry.value.follow(key);
    Entry* const existing = findEqual(key);
    (existing ? *existing : m_entries.emplace_back()) = std::move(entry);
}

void VrelShortcutValueStore::remove(const VrelDataShortcutKey& key) {
    recordUndo();
    m_entries.remove_if([&](const Entry& entry) { return entry.key == key; });
}

void VrelShortcutValueStore::carryOver(const VrelDataShortcutKey& previous, const VrelDataShortcutKey& key) {
    const Entry* known = findEqual(key);
    if (!known && VrelOs::equalsNoCase(previous.getRecordedPath(), key.getRecordedPath()))
        known = findEqual(previous);
    put(key, known ? known->value : VrelDataShortcutValue(key));
}

void VrelShortcutValueStore::transfer(ZkDbFiler& filer) {
    filer.list("Entry", m_entries,
               [](ZkDbFiler& item, Entry& entry) { transferShortcut(item, entry.key, entry.value); });
}

void transferShortcut(ZkDbFiler& filer, VrelDataShortcutKey& key, VrelDataShortcutValue& value) {
    if (!filer.isReading())
        return writeShortcutElement(filer.element(), key, value);
    const auto elements = filer.element().children("Shortcut");
    if (elements.empty() || !readShortcutElement(elements.front(), L"", L"", L"", key, value))
        throw ZkDbBadDrawing();
}
