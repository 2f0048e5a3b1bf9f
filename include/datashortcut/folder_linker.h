#pragma once

#include "datashortcut/folder_wrappers.h"

class VREL_EXPORT VrelFolderMirror {
public:
    /// The folder that lies below `targetRoot` as `source` lies below its own root, created where it is
    /// missing. Null or not valid on failure.
    VrelFolderWrapperImp::Ptr mirror(const VrelFolderWrapperImp::Ptr& source,
                                     const VrelFolderWrapperImp::Ptr& targetRoot) const;

private:
    VREL_INTERNAL VrelFolderWrapperImp::Ptr mirrorPath(const VrelFolderWrapperImp::Ptr& source,
                                                       const VrelFolderWrapperImp::Ptr& targetRoot) const;
};

/// Files shortcuts like their objects, and references like their shortcuts. Main thread only.
class VREL_EXPORT VrelFolderLinker {
public:
    /// Null for a profile, which has no tree, and for a pair without a type.
    VrelDataShortcutFolder* getShortcutRootFolder(const VrelDataSharing::VrelShortcutPair& shortcut) const;
    /// The category folder of the object's class; for an alignment, that of its kind. Null when there is
    /// none.
    ZkDbObjectId getObjectRootFolder(ZkDbObjectId object) const;

    /// Both answer true, and do nothing, when the one to be followed is in no folder.
    bool fileShortcutByObjectFolder(const VrelDataSharing::VrelShortcutPair& shortcut,
                                    ZkDbObjectId object) const;
    bool fileObjectByShortcutFolder(ZkDbObjectId object,
                                    const VrelDataSharing::VrelShortcutPair& shortcut) const;

private:
    VrelFolderMirror m_mirror;
};
