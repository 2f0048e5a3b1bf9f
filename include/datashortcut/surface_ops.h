/*
 * Creates data references to surfaces: the virtual entry runs a static worker, which tests its
 * input before `createDataReferenceImpl` does the work.
 */
#pragma once

#include "datashortcut/operations.h"

namespace VrelDataSharing {

/// For TIN and grid surfaces.
class VREL_EXPORT VrelSurfaceOps : public Operations {
public:
    bool createReference(const VrelShortcutPair& shortcut, ZkDbDatabase* target,
                         ZkDbObjectIdArray& ids) override;

    // With `enabled` 0 or an invalid shortcut, `ids` stays as it was, since the answer comes
    // before any work.
    static bool createDataReference(int enabled, const VrelShortcutPair& shortcut, bool reserved,
                                    ZkDbDatabase* target, ZkDbObjectIdArray& ids, bool useCommandSettings);
    /// The worker without its two opening tests.
    static bool createDataReferenceImpl(const VrelShortcutPair& shortcut, bool reserved, ZkDbDatabase* target,
                                        ZkDbObjectIdArray& ids, bool useCommandSettings);
};

}  // namespace VrelDataSharing
