#pragma once

#include "datashortcut/export.h"
#include "platform/base/shortcut_pair.h"
#include "platform/utility/filename.h"

namespace VrelDataSharing {

enum VrelRenameAnswer : int {
    kRenameAbort = 0,  ///< Ends the validation; what it has found so far is kept.
    kRenameShortcut = 1,
    kRenameKeep = 2,  ///< As does any value not named here.
    kRenameRemoveShortcut = 3,
};

/// The findings and the one question of a validation. The defaults do nothing and answer `kRenameAbort`.
class VREL_EXPORT VrelDataObjectValidatorContextual {
public:
    virtual ~VrelDataObjectValidatorContextual();

    virtual void onValidationStart();
    virtual void onShortcutFileMissing(const std::wstring& shortcutFilePath, const std::wstring& objectName);
    virtual void onProgressStart(std::uint64_t& total);
    virtual void onValidationEnd(std::uint64_t& checked, std::uint64_t& total);
    /// Only for a drawing that vanishes during the run: one that does not open is not reported.
    virtual void onSourceDrawingMissing(const VrelFilename& sourceDrawing, const VrelShortcutPair& shortcut);
    virtual void onSourceObjectMissing(const VrelShortcutPair& shortcut);
    virtual void onShortcutRemoved(const VrelShortcutPair& shortcut);
    /// Before the renaming, which takes the name as this call leaves it.
    virtual void onShortcutRenamed(std::wstring& newName, const VrelShortcutPair& shortcut);
    /// What a corridor is built on that has no current shortcut, joined by " , ".
    virtual void onDependenciesMissing(const VrelShortcutPair& shortcut, const std::wstring& names);
    /// `answerMemory` is 0 at the start of a run and the callback's own for the rest of it.
    virtual VrelRenameAnswer askSourceObjectRenamed(const std::wstring& shortcutName,
                                                    const std::wstring& sourceObjectName,
                                                    const VrelShortcutPair& shortcut, int& answerMemory);
};

}  // namespace VrelDataSharing
