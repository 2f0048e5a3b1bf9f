#pragma once

#include <map>
#include <set>
#include <tuple>

#include "platform/base/shortcut_key.h"
#include "platform/host/object.h"

/// The data references of a drawing, each with a copy of its key.
using VrelRegisteredReferences = std::map<ZkDbObjectId, VrelDataShortcutKey>;

class VrelReferenceRegistry : public ZkDbDerived<VrelReferenceRegistry, ZkDbObject> {
public:
    static ZkRxClass* desc();

    /// Enters the reference with the key it has now, filed under the key's registry value and code.
    void recordReference(ZkDbObjectId reference, std::uint64_t value, int code);
    void removeReference(ZkDbObjectId reference);

    const VrelRegisteredReferences& references() const { return m_references; }
    /// Those that are filed like the key: the same handle and type, in whatever drawing.
    ZkDbObjectIdArray referencesFiledLike(const VrelDataShortcutKey& key) const;
    /// The first with an equal key; null when there is none.
    ZkDbObjectId findReference(const VrelDataShortcutKey& key) const;

    /// Whether the user may change locked references. Off in a new drawing.
    bool allowsReferenceChanges() const { return m_allowsChanges; }
    void setAllowsReferenceChanges(bool allow);

    /// The entries are not saved: each reference enters itself when it has been read.
    void transfer(ZkDbFiler& filer) override;

private:
    VrelRegisteredReferences m_references;
    std::set<std::tuple<std::uint64_t, int, ZkDbObjectId>> m_filing;
    bool m_allowsChanges = false;
};

/// That of the working drawing when none is given; null when the drawing has none.
VrelReferenceRegistry* getReferenceRegistry(ZkDbDatabase* drawing = nullptr);

inline const VrelRegisteredReferences& getRegisteredReferences(const VrelReferenceRegistry& registry) {
    return registry.references();
}
