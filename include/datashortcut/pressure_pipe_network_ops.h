#pragma once

#include "datashortcut/operations.h"

namespace VrelDataSharing {

/// A missing settings node is no failure, and an existing reference is found even when its source is not
/// available.
class VREL_EXPORT VrelPressurePipeNetworkOps : public Operations {
public:
    bool createReference(const VrelShortcutPair& shortcut, ZkDbDatabase* target,
                         ZkDbObjectIdArray& ids) override;

    static bool createDataReference(int enabled, const VrelShortcutPair& shortcut, bool reserved,
                                    ZkDbDatabase* target, ZkDbObjectIdArray& ids, bool useCommandSettings);
};

}  // namespace VrelDataSharing
