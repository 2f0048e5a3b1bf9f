// Searching for the source drawing of a shortcut, and pointing shortcuts at it.

#include <algorithm>

#include "datashortcut/fixer.h"
#include "datashortcut/object_creator.h"
#include "datashortcut/validator.h"
#include "references/candidate_drawings.h"
#include "references/objects.h"
#include "shortcuts/pairs.h"
#include "shortcuts/write_failures.h"

namespace VrelDataSharing {
namespace {

VrelShortcutList shortcutsOfDrawing(VrelDataSharingManager& manager, const std::wstring& drawingPath) {
    // A list of the caller's own: repairFromDrawing takes the shortcut under repair out of it, and
    // storeRepair adds further pairs.
    VrelShortcutList shortcuts;
    manager.getDataShortcuts(shortcuts, drawingPath, kTypeNone);
    return shortcuts;
}

/// A reload may have resolved the shortcut's drawing to another path, and then only its file identifies it.
VrelShortcutPair findAgain(VrelDataSharingManager& manager, const VrelShortcutPair& shortcut) {
    // The reload in question is the one in saveAndReload, which a corridor repair can trigger
    // before its own shortcut, or those of later repairs, are stored.
    if (manager.hasShortcut(shortcut, /*reconcile=*/false))
        return shortcut;
    VrelShortcutList all;
    manager.getDataShortcuts(all, shortcut.getType(), /*filter=*/nullptr);
    const auto found = std::ranges::find_if(all, [&](const VrelShortcutPair& stored) {
        return stored.getValue()->getShortcutFilePath() == shortcut.getValue()->getShortcutFilePath();
    });
    // Without a match the pair goes back unchanged, and updateDataShortcut decides what becomes of
    // it.
    return found == all.end() ? shortcut : *found;
}

/// The store learns of every file that was written, whatever became of the others.
bool saveAndReload(VrelDataSharingManager& manager, const VrelShortcutList& created) {
    bool saved = false;
    try {
        saved = manager.saveValidShortcuts(created);
    } catch (...) {
        manager.refreshActiveProject();
        // The exception travels on to the attempt in repairFromDrawing, so the remaining repairs
        // still get their turn.
        throw;
    }
    manager.refreshActiveProject();
    return saved;
}

}  // namespace

/// A shortcut, with a copy that points at the source object that was found for it.
struct VrelDataReferenceFixer::Repair {
    Repair(const VrelShortcutPair& shortcut, const SourceObject& source, const std::wstring& drawingPath)
        : stored(shortcut), work(cloneShortcutPair(shortcut)) {
        setPairSourcePath(work, drawingPath);
        // Comes after the source path has been set, on the clone only; the stored pair keeps its
        // old paths.
        setRelativePathTo(*work.getKey(), drawingPath);
        setPairCurrent(work, true);
        // Without an id the clone keeps the handle it was copied with.
        if (!source.id.isNull())
            setPairHandle(work, source.id.handle());
        if (!source.name.empty() && source.name != work.getName()) {
            work.getValue()->setName(source.name);
            // References still carry the old name, so a comparison by name would miss them. With
            // this flag, matchesKey accepts a key with the same handle even though the names
            // differ.
            work.getValue()->setMatchByHandle(true);
        }
    }

    // The pair before the repair. storeRepair needs it to find the entry to replace and to know
    // the old handle.
    VrelShortcutPair stored;
    // The pair that is written, and that goes on the list of repaired shortcuts used for
    // relinking.
    VrelShortcutPair work;
};

VrelShortcutPair VrelDataReferenceFixer::findShortcutOfReference(const ZkDbObjectId& reference) {
    const EntityPtr entity(reference);
    if (!entity || !entity->isDataReference())
        return {};
    const VrelDataShortcutKey& key = *entity->getReferenceKey();
    const std::wstring name = objectName(*entity);
    VrelShortcutList candidates;
    m_manager->getDataShortcutsOfKey(candidates, key, name);
    // Looser than the lookup used for relinking, which passes false for acceptAnyNameMatch. An
    // object that is no data reference never gets this far and yields an invalid pair.
    return m_manager->getUtils()->findShortcutInList(key, candidates, name, /*validate=*/false,
                                                     /*acceptAnyNameMatch=*/true);
}

// Works through the candidate drawings and then asks for one by browsing, until the shortcut is
// repaired, given up or removed. True means that it was repaired, relinked to a namesake or
// removed; in the last case nothing is added to repaired.
bool VrelDataReferenceFixer::searchSourceDrawing(const VrelShortcutPair& shortcut, VrelShortcutList& repaired,
                                                 const wchar_t* suggestedDrawing,
                                                 VrelWriteFailures& writeFailures) {
    const VrelFilename oldPath(shortcut.getSourceDrawingPath());
    std::deque<VrelFilename> queue = candidateDrawings(*m_manager, shortcut, suggestedDrawing);
    // The old path is only a starting value for browsing, and only in the first round; later
    // rounds begin with an empty path.
    for (VrelFilename path = oldPath;; path = {}) {
        // Settled before the queue is popped, so the last queued drawing does not count as
        // browsed.
        const bool browsed = queue.empty();
        if (browsed) {
            bool cancelled = false;
            m_contextual->browseForSourceDrawing(path, cancelled);
            if (cancelled)
                return false;
        } else {
            path = queue.front();
            queue.pop_front();
        }

        const std::shared_ptr<ZkDbDatabase> drawing = VrelDataSharingUtils::openSourceDrawing(path.text());
        if (!drawing) {
            m_contextual->onSourceDrawingNotOpened();
            return false;
        }
        // Only NotFound lets the search go on. An object that was found but not stored ends it
        // with false, since another drawing would not help.
        if (const Outcome outcome =
                repairFromDrawing(shortcut, drawing.get(), oldPath, repaired, writeFailures);
            outcome != Outcome::NotFound)
            return outcome == Outcome::Done;

        const auto creator = m_manager->getUtils()->createDataObjectCreator(drawing.get());
        // A queued drawing without candidate objects is passed over silently. One that was browsed
        // for is not, so the user gets an answer about the drawing just chosen.
        if (creator->collectCandidates() == 0 && !browsed)
            continue;
        if (relinkToNamesake(shortcut, creator->m_candidates, path)) {
            // Here the shortcut itself was relinked, so it goes on the list, not a work copy as in
            // repairFromDrawing.
            repaired.push_back(shortcut);
            return true;
        }
        const VrelUnresolvedAnswer answer =
            m_contextual->askUnresolvedShortcut(shortcut.getValue().get(), m_fixingOneReference);
        // Retry moves on to the next queued drawing, or to browsing once the queue is empty. Every
        // other answer ends the search, and only a removal that succeeded counts as true.
        if (answer != kUnresolvedRetry)
            return answer == kUnresolvedRemove && removeUnresolved(shortcut);
    }
}

bool VrelDataReferenceFixer::relinkToNamesake(const VrelShortcutPair& shortcut,
                                              const VrelShortcutList& candidates,
                                              const VrelFilename& drawingPath) {
    // Type and name are compared first, so the manager is asked only about candidates that already
    // agree in both.
    const auto namesake = std::ranges::find_if(candidates, [&](const VrelShortcutPair& candidate) {
        return candidate.getType() == shortcut.getType() && candidate.getName() == shortcut.getName() &&
               m_manager->hasShortcut(candidate, /*reconcile=*/true);
    });
    return namesake != candidates.end() &&
           VrelDataObjectValidator::relinkShortcut(shortcut, namesake->getHandle(), drawingPath.text());
}

bool VrelDataReferenceFixer::removeUnresolved(const VrelShortcutPair& shortcut) {
    // The callback hears of a removal only after it has taken place.
    if (!m_manager->removeShortcuts({shortcut}))
        return false;
    m_contextual->onShortcutRemoved(shortcut);
    return true;
}

VrelDataReferenceFixer::Outcome VrelDataReferenceFixer::repairFromDrawing(const VrelShortcutPair& shortcut,
                                                                          ZkDbDatabase* drawing,
                                                                          const VrelFilename& oldPath,
                                                                          VrelShortcutList& repaired,
                                                                          VrelWriteFailures& writeFailures) {
    SourceObject source;
    if (const Outcome outcome = resolveSourceObject(drawing, *shortcut.getValue(), source);
        outcome != Outcome::Done)
        return outcome;
    const std::wstring& newPath = drawing->originalFileName();
    // The requested shortcut must stay first: the loop below recognises it by its position when it
    // sets the outcome.
    std::vector<Repair> repairs{Repair(shortcut, source, newPath)};

    // Collected before anything is stored, because storing moves shortcuts away from the old path.
    // The requested one is taken out so that it is not repaired twice.
    VrelShortcutList others = shortcutsOfDrawing(*m_manager, oldPath.text());
    std::erase(others, shortcut);
    // The question is put only if there are other shortcuts and the drawing really has another
    // path; a difference in case alone is none.
    if (!others.empty() && !VrelOs::equalsNoCase(oldPath.text(), newPath) &&
        m_contextual->shouldRepairOtherShortcuts(m_fixingOneReference))
        resolveSourceObjects(drawing, others, repairs);

    Outcome outcome = Outcome::NotStored;
    for (const Repair& repair : repairs) {
        bool stored = false;
        // If storeRepair throws, stored remains false and the loop continues. With three repairs
        // of which the second throws, the first and third are listed and the outcome is Done. If
        // only the first fails, the others are still listed, but the outcome is NotStored.
        writeFailures.attempt([&] { stored = storeRepair(repair, repairs, drawing, oldPath); });
        if (!stored)
            continue;
        repaired.push_back(repair.work);
        if (&repair == &repairs.front())
            outcome = Outcome::Done;
    }
    return outcome;
}

void VrelDataReferenceFixer::resolveSourceObjects(ZkDbDatabase* drawing, const VrelShortcutList& shortcuts,
                                                  std::vector<Repair>& repairs) {
    for (const VrelShortcutPair& shortcut : shortcuts) {
        SourceObject source;
        // A shortcut whose object is not in this drawing is left as it is, without a question.
        if (resolveSourceObject(drawing, *shortcut.getValue(), source) == Outcome::Done)
            repairs.emplace_back(shortcut, source, drawing->originalFileName());
    }
}

// For a corridor the dependencies come first; if they cannot be completed, its own shortcut is not
// written.
bool VrelDataReferenceFixer::storeRepair(const Repair& repair, const std::vector<Repair>& all,
                                         ZkDbDatabase* drawing, const VrelFilename& oldPath) {
    const VrelShortcutPair& work = repair.work;
    if (work.getType() == kTypeCorridor) {
        // Handles repeat between drawings, so no third drawing's shortcut may stand in for a dependency.
        VrelShortcutList known = shortcutsOfDrawing(*m_manager, work.getSourceDrawingPath());
        // These copies already carry the new path and handles although some are not stored yet, so
        // dependencies repaired in the same run are found and not created a second time.
        std::ranges::transform(all, std::back_inserter(known), &Repair::work);
        std::ranges::copy(shortcutsOfDrawing(*m_manager, oldPath.text()), std::back_inserter(known));
        if (!repairCorridorDependencies(work, known, drawing))
            return false;
    }

    // Taken before the update, because the profiles still name their alignment by this handle.
    const ZkDbHandle oldHandle = repair.stored.getHandle();
    if (!m_manager->updateDataShortcut(findAgain(*m_manager, repair.stored), work.getKey().get(),
                                       work.getValue().get()))
        return false;
    // The profiles are looked up under the old path, as the update of the alignment is only now
    // passed on to them.
    if (work.getType() == kTypeAlignment)
        updateChildShortcuts(collectProfilesByParentDrawing(oldPath), oldHandle, work.getSourceDrawingPath());
    return true;
}

bool VrelDataReferenceFixer::repairCorridorDependencies(const VrelShortcutPair& corridor,
                                                        const VrelShortcutList& known,
                                                        ZkDbDatabase* drawing) {
    // The query only points to known, which must outlive it. Its ids and shortcuts run in
    // parallel: an invalid pair at index i means that object i has no shortcut.
    VrelDependencyQuery query{.database = drawing, .candidates = &known, .mode = kQueryEverything};
    if (!m_manager->searchDependencies(corridor, query))
        return true;

    VrelShortcutList created;
    for (std::size_t i = 0; i < query.ids.size(); ++i) {
        if (query.shortcuts[i].isValid())
            continue;
        // The new pair is written into its slot of the query, so that the list handed to
        // setDependents below is complete.
        if (!VrelDataObjectCreator::newShortcutPair(query.ids[i], query.shortcuts[i],
                                                    corridor.getSourceDrawingPath()))
            return false;
        created.push_back(query.shortcuts[i]);
    }
    if (created.empty())
        return true;

    std::vector<std::wstring> names;
    for (const VrelShortcutPair& shortcut : created) {
        // Done in a second pass, when all pairs exist: a profile may belong to an alignment whose
        // shortcut was created in the same run.
        if (shortcut.getType() == kTypeProfile)
            linkToAlignment(shortcut, query.shortcuts, drawing);
        names.push_back(shortcut.getName());
    }
    VrelDataObjectCreator::setDependents(corridor, query.shortcuts);
    // Only the new shortcuts are saved here. The corridor itself follows in storeRepair, which
    // looks it up again because of the reload.
    if (!saveAndReload(*m_manager, created))
        return false;
    m_contextual->onDependenciesMissing(corridor, joinNames(names));
    return true;
}

void VrelDataReferenceFixer::linkToAlignment(const VrelShortcutPair& profile, const VrelShortcutList& known,
                                             ZkDbDatabase* drawing) {
    VrelDependencyQuery query{.database = drawing, .candidates = &known, .mode = kQueryEverything};
    if (!m_manager->searchDependencies(profile, query))
        return;
    const VrelShortcutPair& alignment = query.shortcuts.front();
    const ZkDbHandle localHandle = query.ids.front().handle();
    const bool isReference = VrelDataSharingUtils::isDataReference(query.ids.front());
    // The local handle is passed on only if it says more than the alignment's own. With 2A on both
    // sides and a real alignment it is null; with 51 against 2A it is passed. A reference always
    // passes it, since an equal handle there would be mere coincidence.
    VrelDataObjectCreator::setSourceOfDependent(
        profile, alignment, isReference || localHandle != alignment.getHandle() ? &localHandle : nullptr);
}

VrelShortcutList VrelDataReferenceFixer::collectProfilesByParentDrawing(const VrelFilename& drawingPath) {
    VrelShortcutList profiles;
    m_manager->getDataShortcuts(profiles, kTypeProfile, /*filter=*/nullptr);
    // Profiles are selected by the drawing of their parent, not by their own source path.
    std::erase_if(profiles, [&](const VrelShortcutPair& profile) {
        return !isSameDrawingPath(profile.getParentDrawingPath(), drawingPath.text());
    });
    return profiles;
}

/// In memory only: every load links profiles to their alignments anew.
void VrelDataReferenceFixer::updateChildShortcuts(const VrelShortcutList& profiles,
                                                  ZkDbHandle alignmentHandle, const std::wstring& newPath) {
    for (const VrelShortcutPair& profile : profiles) {
        // One drawing can hold several alignments, so the path by which the list was collected is
        // not enough; the handle picks the profiles of this one.
        if (profile.getValue()->getParentHandle() == alignmentHandle)
            profile.getValue()->setParentDrawingPath(newPath);
    }
}

}  // namespace VrelDataSharing
