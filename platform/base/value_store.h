#pragma once

#include <list>

#include "platform/base/shortcut_key.h"
#include "platform/base/shortcut_value.h"
#include "platform/host/object.h"

/// What a drawing remembers of the shortcuts that its references were made from, so that they can do without
/// the project. The keys and values it hands out are its own, and may be changed in place.
class VrelShortcutValueStore : public ZkDbDerived<VrelShortcutValueStore, ZkDbObject> {
public:
    static ZkRxClass* desc();

    /// That of the working drawing when null is given; null when the drawing has none.
    static VrelShortcutValueStore* getStore(ZkDbDatabase* drawing);
    /// The stores of all drawings, the working drawing's first.
    static std::vector<VrelShortcutValueStore*> all();
    /// Looks in all stores. The outputs change only when the answer is true.
    static bool findValue(const VrelDataShortcutKey& key, VrelDataShortcutValue*& value,
                          VrelShortcutValueStore*& store);

    /// The entry with an equal key, else one of the same publication. With `create`, a missing one is made
    /// from the key.
    VrelDataShortcutValue* getValue(const VrelDataShortcutKey& key, bool create);
    VrelDataShortcutValue* getValueOfObject(const std::wstring& drawingPath, ZkDbHandle handle);
    /// The key that goes with one of this store's values.
    VrelDataShortcutKey* getKey(const VrelDataShortcutValue* value);

    /// These three go by equal keys alone.
    void put(const VrelDataShortcutKey& key, const VrelDataShortcutValue& value);
    void remove(const VrelDataShortcutKey& key);
    /// Makes sure of an entry for `key`, starting from what is known under `previous`.
    void carryOver(const VrelDataShortcutKey& previous, const VrelDataShortcutKey& key);

    void transfer(ZkDbFiler& filer) override;

private:
    struct Entry {
        VrelDataShortcutKey key;
        VrelDataShortcutValue value;
    };

    template <class Predicate>
    Entry* findEntry(Predicate matches);
    Entry* findEqual(const VrelDataShortcutKey& key);

    std::list<Entry> m_entries;  ///< Unordered, since keys change in place.
};

/// Carries a "Shortcut" element between a drawing file and a key with its value.
void transferShortcut(ZkDbFiler& filer, VrelDataShortcutKey& key, VrelDataShortcutValue& value);
