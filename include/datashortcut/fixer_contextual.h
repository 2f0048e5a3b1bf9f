#pragma once

#include "datashortcut/utils.h"
#include "platform/base/reference_registry.h"

namespace VrelDataSharing {

/// From the handle that a shortcut recorded to the one under which the user accepted its object.
using VrelHandleMap = std::map<ZkDbHandle, ZkDbHandle>;

enum VrelUnresolvedAnswer : int {
    kUnresolvedRemove = 0,  ///< Deletes the shortcut; where the project has none, erases the reference.
    kUnresolvedRetry = 1,   ///< Tries the next drawing, or asks for one.
    kUnresolvedLeave = 2,   ///< As does any value not named here.
};

/// The reference is renamed exactly for the codes above 0.
enum VrelReferenceRepairCode : int {
    kReferenceNameKept = -1,
    kReferenceNameUnchanged = 0,
    kReferenceRenamed = 1,
    kReferenceRenamedOverride = 2,
};

/// The questions and reports of a repair. The defaults ask nobody: they repair what is certain and leave the
/// rest.
class VREL_EXPORT VrelDataReferenceFixerContextual {
public:
    virtual ~VrelDataReferenceFixerContextual();

    /// Points the working drawing's references at the repaired shortcuts that they belong to.
    virtual void updateReferences(const VrelShortcutList& repaired, VrelHandleMap& handleMap);
    /// Asked where the shortcut allows references their own names; true.
    virtual bool keepReferenceName(const VrelDataShortcutValue* value, const std::wstring& referenceName,
                                   const std::wstring& sourceName);
    virtual void onReferenceRepaired(VrelReferenceRepairCode code, const std::wstring& referenceName,
                                     const std::wstring& sourceName, const VrelDataShortcutValue* value);
    /// Another drawing to try, for a reference without a shortcut in the project; the suggested one.
    virtual VrelFilename getSourceDrawingPath(const VrelFilename& tried);
    /// Nothing is known of the reference's source.
    virtual void onReferenceUnresolved();
    /// Another drawing to try, for a shortcut; the suggested one. `path` comes as the recorded drawing when
    /// nothing has been tried yet, and else empty.
    virtual void browseForSourceDrawing(VrelFilename& path, bool& cancelled);
    /// The search ends.
    virtual void onSourceDrawingNotOpened();
    virtual void onShortcutRemoved(const VrelShortcutPair& shortcut);
    /// Shortcuts had to be published for these objects, joined by " , ", that a corridor is built on.
    virtual void onDependenciesMissing(const VrelShortcutPair& corridor, const std::wstring& names);
    /// The suggested drawing; empty at first.
    virtual void setSourceDrawingPath(const VrelFilename& path);
    /// The answer of `shouldRepairOtherShortcuts`; false at first.
    virtual void setRepairOtherShortcuts(bool repair);
    /// No source object was found; `kUnresolvedLeave`.
    virtual VrelUnresolvedAnswer askUnresolvedShortcut(const VrelDataShortcutValue* value,
                                                       bool fixingOneReference);
    /// Whether the other shortcuts of the old drawing follow to the new one.
    virtual bool shouldRepairOtherShortcuts(bool fixingOneReference);
    /// Whether an object that was only partly identified is the right one; false.
    virtual bool confirmSourceObject(const std::wstring& message);

    /// As the virtual form, for the references given.
    void updateReferences(VrelRegisteredReferences references, const VrelShortcutList& repaired,
                          VrelHandleMap& handleMap);

    /// Whether a reference's key belongs to a shortcut; a partial match is put to `confirmSourceObject`.
    VREL_INTERNAL bool matchesKey(const VrelDataShortcutKey& key, const VrelDataShortcutValue* value,
                                  const std::wstring& name, VrelHandleRemap* replacement);

protected:
    VrelFilename m_sourceDrawingPath;
    bool m_repairOtherShortcuts = false;
};

}  // namespace VrelDataSharing
