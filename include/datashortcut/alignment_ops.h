/*
 * Creates references to alignment shortcuts in a target drawing, through the common Operations
 * interface or through static functions that also take a choice about the command settings.
 */
#pragma once

#include "datashortcut/operations.h"

namespace VrelDataSharing {

class VREL_EXPORT VrelAlignmentOps : public Operations {
public:
    // Can be called through an Operations pointer, without knowing the object type.
    bool createReference(const VrelShortcutPair& shortcut, ZkDbDatabase* target,
                         ZkDbObjectIdArray& ids) override;

    static bool createDataReference(int enabled, const VrelShortcutPair& shortcut, bool reserved,
                                    ZkDbDatabase* target, ZkDbObjectIdArray& ids, bool useCommandSettings);
    /// The worker, printing nothing.
    static bool createDataReferenceSilently(const VrelShortcutPair& shortcut, ZkDbDatabase* target,
                                            ZkDbObjectIdArray& ids, bool useCommandSettings);
};

}  // namespace VrelDataSharing
