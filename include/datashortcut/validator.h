#pragma once

#include "datashortcut/validator_contextual.h"

namespace VrelDataSharing {

class VrelDataSharingManager;

enum VrelShortcutCheckResult {
    kShortcutChecked = 0,
    kCheckAborted = 1,
    kSourceObjectMissing = 2,
    kSourceDrawingMissing = 3,
};

/// Checks the active project's shortcuts against their source drawings. Main thread only.
class VREL_EXPORT VrelDataObjectValidator {
public:
    VrelDataObjectValidator();
    virtual ~VrelDataObjectValidator();

    /// Takes ownership; null puts a default object in place.
    void setContextual(std::unique_ptr<VrelDataObjectValidatorContextual> contextual);

    /// Drops the shortcuts whose file is gone, reads each source drawing once, saves every verdict that
    /// changed and relinks the working drawing's references to those shortcuts. False only when there are no
    /// shortcuts. A verdict whose file cannot be written costs only itself: the run goes on, and then the
    /// first such failure leaves as the store's callback raised it.
    virtual bool validate();

    /// Points a shortcut at another object, marks it current and writes it. After a failure it is as it was.
    static bool relinkShortcut(const VrelShortcutPair& shortcut, ZkDbHandle handle,
                               const std::wstring& sourceDrawingPath);

private:
    struct Run;

    VREL_INTERNAL void dropShortcutsWithoutFile();
    VREL_INTERNAL void validateGroup(const std::wstring& drawingPath, const VrelShortcutList& group,
                                     Run& run);
    VREL_INTERNAL VrelShortcutCheckResult validateShortcut(ZkDbDatabase* sourceDrawing,
                                                           const VrelShortcutPair& shortcut, bool& changed,
                                                           Run& run);
    VREL_INTERNAL void renameShortcut(const VrelShortcutPair& shortcut, std::wstring name, Run& run);
    VREL_INTERNAL void checkCorridorDependencies(ZkDbDatabase* sourceDrawing,
                                                 const VrelShortcutPair& shortcut,
                                                 const VrelShortcutList* group, bool& changed);
    VREL_INTERNAL bool findMissingDependencies(ZkDbDatabase* sourceDrawing, const VrelShortcutPair& shortcut,
                                               const VrelShortcutList* group, ZkDbObjectIdArray& missingIds,
                                               VrelShortcutList& missingShortcuts);
    /// Answers whether the value's flag has changed.
    VREL_INTERNAL static bool setShortcutCurrent(const VrelShortcutPair& shortcut, bool current);

    VrelDataSharingManager* m_manager;
    int m_answerMemory = 0;
    std::unique_ptr<VrelDataObjectValidatorContextual> m_contextual;
};

}  // namespace VrelDataSharing
