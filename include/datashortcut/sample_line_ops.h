#pragma once

#include "datashortcut/operations.h"

namespace VrelDataSharing {

/// Finds or creates the reference of the group's alignment too, and appends it after the group's. An existing
/// reference that lags behind its source gets the lines it lacks; the answer is false when it lacks none.
class VREL_EXPORT VrelSampleLineOps : public Operations {
public:
    bool createReference(const VrelShortcutPair& shortcut, ZkDbDatabase* target,
                         ZkDbObjectIdArray& ids) override;

    static bool createDataReference(int enabled, const VrelShortcutPair& shortcut, bool reserved,
                                    ZkDbDatabase* target, ZkDbObjectIdArray& ids, bool useCommandSettings);
    /// Appends the reference and its alignment. False for an object of another class.
    static bool collectDependencies(ZkDbObjectIdArray& ids, ZkDbObjectId reference);
};

}  // namespace VrelDataSharing
