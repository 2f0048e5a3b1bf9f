#pragma once

#include "datashortcut/export.h"
#include "platform/base/shortcut_pair.h"

namespace VrelDataSharing {

/// Creates the data references of one object type. The module calls none of the subclasses itself: the
/// product registers them, through `getOperationRegistry`. Main thread only.
///
/// Each subclass has a static worker, `createDataReference`, that `createReference` runs with the settings of
/// the object type; with `useCommandSettings` it takes those of the creating command. The worker answers
/// false at once when `enabled` is 0 or the shortcut is invalid, and ignores `reserved`. It reports on the
/// command line.
class VREL_EXPORT Operations {
public:
    virtual ~Operations();

    /// Appends the id of the shortcut's reference in the target, be it new or found. False when the shortcut
    /// is not current or the creation fails. What was created by then stays in the drawing, except for a
    /// corridor.
    virtual bool createReference(const VrelShortcutPair& shortcut, ZkDbDatabase* target,
                                 ZkDbObjectIdArray& ids) = 0;
};

}  // namespace VrelDataSharing
