#pragma once

#include "datashortcut/operations.h"
#include "platform/objects/networks.h"

namespace VrelDataSharing {

/// A missing settings node is no failure.
class VREL_EXPORT VrelPipeNetworkOps : public Operations {
public:
    bool createReference(const VrelShortcutPair& shortcut, ZkDbDatabase* target,
                         ZkDbObjectIdArray& ids) override;

    static bool createDataReference(int enabled, const VrelShortcutPair& shortcut, bool reserved,
                                    ZkDbDatabase* target, ZkDbObjectIdArray& ids, bool useCommandSettings);
    /// The worker without its two opening tests.
    static bool createDataReferenceImpl(const VrelShortcutPair& shortcut, bool reserved, ZkDbDatabase* target,
                                        ZkDbObjectIdArray& ids, bool useCommandSettings);
    /// Fills the request from the shortcut and the target's settings.
    static void gatherCreationParameters(const VrelShortcutPair& shortcut, ZkDbDatabase* target,
                                         VrelPipeNetworkReferenceRequest& request, bool useCommandSettings);
};

}  // namespace VrelDataSharing
