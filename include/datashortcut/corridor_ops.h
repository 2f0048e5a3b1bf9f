#pragma once

#include "datashortcut/operations.h"
#include "platform/objects/roadway.h"

namespace VrelDataSharing {

/// Brings along references of the alignments and profiles that the corridor is built on, all in one
/// transaction. The corridor's id goes to the front of `ids`, and theirs to the end.
class VREL_EXPORT VrelCorridorOps : public Operations {
public:
    bool createReference(const VrelShortcutPair& shortcut, ZkDbDatabase* target,
                         ZkDbObjectIdArray& ids) override;

    static bool createDataReference(int enabled, const VrelShortcutPair& shortcut, bool reserved,
                                    ZkDbDatabase* target, ZkDbObjectIdArray& ids, bool useCommandSettings);
    /// The worker, for a valid shortcut. With `useCommandSettings`, a null target means the working drawing.
    static bool createDataReferenceImpl(const VrelShortcutPair& shortcut, ZkDbDatabase* target,
                                        ZkDbObjectIdArray& ids, ZkDbObjectId& corridor,
                                        bool useCommandSettings);
    /// Appends the corridor, and what it is built on unless `ids` has that. False for an object of another
    /// class.
    static bool collectDependencies(ZkDbObjectIdArray& ids, ZkDbObjectId corridor);
    /// Copies the source into a reference that is open for write. After false the drawing is as it was.
    static bool synchronizeCorridorReference(const VrelCorridorSyncOptions& options,
                                             const VrelDbCorridor* source, VrelDbCorridor* reference);
};

}  // namespace VrelDataSharing
