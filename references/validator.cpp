#include "datashortcut/validator.h"

#include <algorithm>

#include "datashortcut/file_checks.h"
#include "datashortcut/fixer.h"
#include "manager/access.h"
#include "platform/base/reference_registry.h"
#include "platform/os/files.h"
#include "platform/os/native_path.h"
#include "platform/os/scope_exit.h"
#include "references/objects.h"
#include "shortcuts/pairs.h"
#include "shortcuts/write_failures.h"

namespace VrelDataSharing {
namespace {

bool isAccessible(const VrelFilename& file) {
    return file.isUNC() || VrelOs::isOnRemoteDrive(file.text()) ? canOpenExclusively(file.text())
                                                                : file.isAccessible();
}

/// A drawing that was read from that very path during the run counts as found there, without looking again.
bool isSourcePresent(const ZkDbDatabase* sourceDrawing, const VrelFilename& source) {
    return (sourceDrawing && sourceDrawing->originalFileName() == source.text()) || source.exists();
}

/// Corridors come last in each group, so that the verdicts on what they are built on are known by then.
std::map<std::wstring, VrelShortcutList> groupBySourceDrawing(const VrelShortcutList& shortcuts) {
    std::map<std::wstring, VrelShortcutList> groups;
    for (const VrelShortcutPair& shortcut : shortcuts)
        groups[shortcut.getSourceDrawingPath()].push_back(shortcut);
    for (auto& [path, group] : groups)
        std::stable_partition(group.begin(), group.end(),
                              [](const VrelShortcutPair& pair) { return pair.getType() != kTypeCorridor; });
    return groups;
}

/// An object without a name is left out.
void appendNameOf(ZkDbObjectId object, std::vector<std::wstring>& names) {
    const EntityPtr entity(object);
    if (std::optional<std::wstring> name = entity ? readObjectName(*entity) : std::nullopt; name)
        names.push_back(std::move(*name));
}

/// Whether the shortcut's file, or a reference of the working drawing, still carries another verdict than the
/// one the shortcut holds in memory: a reload settles the flags in memory alone.
bool isVerdictUnrecorded(const VrelShortcutPair& shortcut) {
    const bool current = shortcut.isValueCurrent();
    if (shortcut.getValue()->isAvailable() != current)
        return true;
    const VrelReferenceRegistry* const registry = getReferenceRegistry();
    if (!registry)
        return false;
    const ZkDbObjectIdArray references = registry->referencesFiledLike(*shortcut.getKey());
    return std::ranges::any_of(references, [&](ZkDbObjectId id) {
        const EntityPtr reference(id);
        const VrelDataShortcutKey* const key = reference ? reference->getReferenceKey() : nullptr;
        return key && *key == *shortcut.getKey() && key->isCurrent() != current;
    });
}

}  // namespace

struct VrelDataObjectValidator::Run {
    void advance(std::uint64_t count) { VrelProgress::setProgressTaskStatus(checked += count); }

    std::uint64_t total = 0;
    std::uint64_t checked = 0;
    bool aborted = false;
    VrelShortcutList changed;
    VrelWriteFailures writeFailures;
};

VrelDataObjectValidator::VrelDataObjectValidator()
    : m_manager(&theManager()), m_contextual(std::make_unique<VrelDataObjectValidatorContextual>()) {}

VrelDataObjectValidator::~VrelDataObjectValidator() = default;

void VrelDataObjectValidator::setContextual(std::unique_ptr<VrelDataObjectValidatorContextual> contextual) {
    m_contextual = contextual ? std::move(contextual) : std::make_unique<VrelDataObjectValidatorContextual>();
}

bool VrelDataObjectValidator::validate() {
    m_contextual->onValidationStart();
    m_answerMemory = 0;
    dropShortcutsWithoutFile();
    VrelShortcutList shortcuts;
    if (!m_manager->getDataShortcuts(shortcuts, /*missingFilesOnly=*/false))
        return false;

    Run run{.total = shortcuts.size()};
    m_contextual->onProgressStart(run.total);
    {
        const VrelOs::ScopeExit endProgress(VrelProgress::setProgressEnd);
        // The drawings of a project mostly share a few folders.
        const VrelOs::FolderListingsKept listings;
        for (const auto& [drawingPath, group] : groupBySourceDrawing(shortcuts)) {
            if (!run.aborted)
                validateGroup(drawingPath, group, run);
        }
    }
    if (!run.changed.empty()) {
        // One at a time, so that a file that cannot be written costs no other verdict.
        for (const VrelShortcutPair& shortcut : run.changed)
            run.writeFailures.attempt([&] { m_manager->saveValidShortcuts({shortcut}); });
        m_manager->getUtils()->createDataReferenceFixer()->updateReferences(run.changed);
    }
    m_contextual->onValidationEnd(run.checked, run.total);
    run.writeFailures.rethrowFirst();
    return true;
}

void VrelDataObjectValidator::dropShortcutsWithoutFile() {
    VrelShortcutList listed;
    m_manager->getDataShortcuts(listed, /*missingFilesOnly=*/true);
    for (const VrelShortcutPair& shortcut : listed) {
        const VrelFilename file(shortcut.getValue()->getShortcutFilePath());
        if (!file.exists() || !isAccessible(file))
            m_contextual->onShortcutFileMissing(file.text(), shortcut.getName());
    }
    for (const VrelShortcutPair& shortcut : listed) {
        if (!VrelFilename(shortcut.getValue()->getShortcutFilePath()).exists())
            m_manager->forgetShortcut(shortcut);
    }
}

void VrelDataObjectValidator::validateGroup(const std::wstring& drawingPath, const VrelShortcutList& group,
                                            Run& run) {
    const std::shared_ptr<ZkDbDatabase> drawing = VrelDataSharingUtils::openSourceDrawing(drawingPath);
    if (!drawing) {
        for (const VrelShortcutPair& shortcut : group) {
            if (setShortcutCurrent(shortcut, false) || isVerdictUnrecorded(shortcut))
                run.changed.push_back(shortcut);
        }
        return run.advance(group.size());
    }

    VrelShortcutList remaining = group;
    for (const VrelShortcutPair& shortcut : group) {
        bool changed = false;
        bool dependencyChanged = false;
        const VrelShortcutCheckResult result = validateShortcut(drawing.get(), shortcut, changed, run);
        if (result == kShortcutChecked)
            checkCorridorDependencies(drawing.get(), shortcut, &remaining, dependencyChanged);

        if (!m_manager->hasShortcut(shortcut, /*reconcile=*/false)) {
            std::erase(remaining, shortcut);  // Removed at the user's wish, and not to be written again.
        } else if (changed != dependencyChanged ||
                   (result != kCheckAborted && isVerdictUnrecorded(shortcut))) {
            run.changed.push_back(shortcut);
        }
        run.advance(1);
        run.aborted = result == kCheckAborted;
        if (run.aborted)
            return;
    }
}

VrelShortcutCheckResult VrelDataObjectValidator::validateShortcut(ZkDbDatabase* sourceDrawing,
                                                                  const VrelShortcutPair& shortcut,
                                                                  bool& changed, Run& run) {
    changed = false;
    if (const VrelFilename source(shortcut.getSourceDrawingPath()); !isSourcePresent(sourceDrawing, source)) {
        m_contextual->onSourceDrawingMissing(source, shortcut);
        changed = setShortcutCurrent(shortcut, false);
        return kSourceDrawingMissing;
    }
    std::wstring name;
    if (!m_manager->getUtils()->isSourceObjectValid(sourceDrawing, *shortcut.getValue(), name,
                                                    /*id=*/nullptr)) {
        m_contextual->onSourceObjectMissing(shortcut);
        changed = setShortcutCurrent(shortcut, false);
        return kSourceObjectMissing;
    }

    switch (name == shortcut.getName()
                ? kRenameKeep
                : m_contextual->askSourceObjectRenamed(shortcut.getName(), name, shortcut, m_answerMemory)) {
        case kRenameAbort: return kCheckAborted;
        case kRenameRemoveShortcut:
            if (m_manager->removeShortcuts({shortcut}))
                m_contextual->onShortcutRemoved(shortcut);
            return kShortcutChecked;
        case kRenameShortcut: renameShortcut(shortcut, name, run); break;
        default: break;
    }
    changed = setShortcutCurrent(shortcut, true);
    return kShortcutChecked;
}

void VrelDataObjectValidator::renameShortcut(const VrelShortcutPair& shortcut, std::wstring name, Run& run) {
    m_contextual->onShortcutRenamed(name, shortcut);
    const VrelShortcutPair renamed = cloneShortcutPair(shortcut);
    renamed.getValue()->setName(name);
    renamed.getKey()->setShortcutId(renamed.getValue()->getSourceDrawingPath() + L':' + name);
    run.writeFailures.attempt(
        [&] { m_manager->updateDataShortcut(shortcut, renamed.getKey().get(), renamed.getValue().get()); });
}

void VrelDataObjectValidator::checkCorridorDependencies(ZkDbDatabase* sourceDrawing,
                                                        const VrelShortcutPair& shortcut,
                                                        const VrelShortcutList* group, bool& changed) {
    changed = false;
    if (!shortcut.isValid() || shortcut.getType() != kTypeCorridor)
        return;
    ZkDbObjectIdArray missingIds;
    VrelShortcutList missingShortcuts;
    const bool complete =
        findMissingDependencies(sourceDrawing, shortcut, group, missingIds, missingShortcuts);
    if (!complete) {
        std::vector<std::wstring> names;
        for (const VrelShortcutPair& missing : missingShortcuts)
            names.push_back(missing.getName());
        for (const ZkDbObjectId id : missingIds)
            appendNameOf(id, names);
        m_contextual->onDependenciesMissing(shortcut, joinNames(names));
    }
    changed = setShortcutCurrent(shortcut, complete);
}

bool VrelDataObjectValidator::findMissingDependencies(ZkDbDatabase* sourceDrawing,
                                                      const VrelShortcutPair& shortcut,
                                                      const VrelShortcutList* group,
                                                      ZkDbObjectIdArray& missingIds,
                                                      VrelShortcutList& missingShortcuts) {
    VrelDependencyQuery query{.database = sourceDrawing, .candidates = group, .mode = kQueryEverything};
    if (!m_manager->searchDependencies(shortcut, query))
        return true;
    for (std::size_t i = 0; i < query.ids.size(); ++i) {
        if (!query.shortcuts[i].isValid()) {
            missingIds.push_back(query.ids[i]);
        } else if (!query.shortcuts[i].isValueCurrent()) {
            missingShortcuts.push_back(query.shortcuts[i]);
        }
    }
    return missingIds.empty() && missingShortcuts.empty();
}

bool VrelDataObjectValidator::setShortcutCurrent(const VrelShortcutPair& shortcut, bool current) {
    if (!shortcut.isValid())
        return false;
    const bool changes = shortcut.isValueCurrent() != current;
    theManager().setShortcutCurrent(shortcut, current);
    return changes;
}

bool VrelDataObjectValidator::relinkShortcut(const VrelShortcutPair& shortcut, ZkDbHandle handle,
                                             const std::wstring& sourceDrawingPath) {
    if (!shortcut.isValid())
        return false;
    const VrelShortcutPair work = cloneShortcutPair(shortcut);
    setPairHandle(work, handle);
    work.getValue()->setMatchByHandle(true);
    setPairSourcePath(work, sourceDrawingPath);
    setRelativePathTo(*work.getKey(), sourceDrawingPath);
    setPairCurrent(work, true);

    const VrelShortcutContentSetter content{work.getKey().get(), work.getValue().get()};
    const bool written = theManager().hasShortcut(shortcut, /*reconcile=*/false)
                             ? theManager().updateDataShortcut(shortcut, content.key, content.value)
                             : theManager().saveValidShortcuts({work});
    if (written)
        content(shortcut);  // The caller's pair may be a copy that the store does not share.
    return written;
}

}  // namespace VrelDataSharing
