#pragma once

#include "datashortcut/operations.h"

namespace VrelDataSharing {

/// Finds or creates the reference of the profile's alignment too, and appends it after the profile's.
class VREL_EXPORT VrelProfileOps : public Operations {
public:
    bool createReference(const VrelShortcutPair& shortcut, ZkDbDatabase* target,
                         ZkDbObjectIdArray& ids) override;

    static bool createDataReference(int enabled, const VrelShortcutPair& shortcut, bool reserved,
                                    ZkDbDatabase* target, ZkDbObjectIdArray& ids, bool useCommandSettings);
    /// Appends the reference and its alignment. False for an object of another class.
    static bool collectDependencies(ZkDbObjectIdArray& ids, ZkDbObjectId reference);
};

}  // namespace VrelDataSharing
