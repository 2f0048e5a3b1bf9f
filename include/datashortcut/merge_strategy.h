#pragma once

#include "datashortcut/export.h"
#include "datashortcut/folder.h"

enum ShortcutFolderMergeKind : std::int32_t { kMergeSameName = 0, kKeepBoth = 1 };

/// Decides what happens when a folder's contents meet a folder of the same name.
class VREL_EXPORT ShortcutFolderMergeStrategy {
public:
    virtual ~ShortcutFolderMergeStrategy();

    /// Brings the source's sub-folders into the target, and its entries too unless the target is a root. What
    /// is left of the source is the caller's to delete. Nothing happens when either is null, the target is
    /// the source or lies inside it, or the source still hangs below the target; a source taken out of its
    /// parent first is merged. Folders are namesakes when the process's locale collates their names as
    /// equal, with case.
    virtual void merge(VrelDataShortcutFolder* target, VrelDataShortcutFolder* source) = 0;
};

/// Merges namesakes, to any depth.
class VREL_EXPORT ShortcutFolderMergeSameName : public ShortcutFolderMergeStrategy {
public:
    void merge(VrelDataShortcutFolder* target, VrelDataShortcutFolder* source) override;
};

/// Gives the arriving folder the first free name of "name (2)", "name (3)" and so on.
class VREL_EXPORT ShortcutFolderKeepBoth : public ShortcutFolderMergeStrategy {
public:
    void merge(VrelDataShortcutFolder* target, VrelDataShortcutFolder* source) override;
};
