#pragma once

#include "datashortcut/operations.h"

namespace VrelDataSharing {

class VREL_EXPORT VrelViewFrameGroupOps : public Operations {
public:
    bool createReference(const VrelShortcutPair& shortcut, ZkDbDatabase* target,
                         ZkDbObjectIdArray& ids) override;

    static bool createDataReference(int enabled, const VrelShortcutPair& shortcut, bool reserved,
                                    ZkDbDatabase* target, ZkDbObjectIdArray& ids, bool useCommandSettings);
};

}  // namespace VrelDataSharing
