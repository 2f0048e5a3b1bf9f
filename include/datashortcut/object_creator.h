#pragma once

#include <map>

#include "datashortcut/export.h"
#include "platform/base/shortcut_pair.h"

namespace VrelDataSharing {

class VrelDataSharingManager;

/// Gathers what one drawing can publish. To let the user choose: `prepare`, show `m_candidates`, and hand the
/// creator with a mask to `VrelDataSharingManager::publishDataShortcuts`. Main thread only.
class VREL_EXPORT VrelDataObjectCreator {
public:
    /// Manager and drawing must outlive the creator.
    VrelDataObjectCreator(VrelDataSharingManager* manager, ZkDbDatabase* drawing);
    virtual ~VrelDataObjectCreator();

    /// Both reconcile every candidate with the project, pass over those that are published already, and
    /// answer whether anything is selected. A mask of the wrong length selects nothing; the second collects
    /// by itself.
    virtual bool selectByMask(const std::vector<std::uint8_t>& mask);
    virtual bool selectByObjectIds(const ZkDbObjectIdArray& ids);
    /// Collects the candidates and links them to what they depend on. False when there are none.
    virtual bool prepare();
    /// Writes the selection, and files each shortcut like its object. What was written is filed even when a
    /// later write throws. Answers how many were written.
    std::size_t sendSelection();

    // The steps of the above.

    int collectCandidates();
    /// Always answers true, so that a walk over the drawing goes on.
    static bool collectObject(const ZkDbObjectId& object, void* creator);
    /// Adds the source of each alignment reference that candidates are built on, as a candidate of its own.
    void mapReferenceSources();
    void mapDependencies();
    void syncFolders(const VrelShortcutList& pairs);
    /// Empty for a drawing that was never saved, which has no candidates.
    const std::wstring& getSourceDrawingName();

    // Building and linking pairs.

    /// False for an object without a source drawing, and for a restricted alignment with its profiles.
    static bool newShortcutPair(ZkDbObjectId object, VrelShortcutPair& pair,
                                const std::wstring& sourceDrawingName);
    /// The shortcut of a data reference, built from its key if the project has none; else the empty pair.
    VrelShortcutPair makeShortcutPair(const ZkDbObjectId& reference);
    /// Replaces the dependences of `source`, unless the list is empty.
    static void setDependents(const VrelShortcutPair& source, const VrelShortcutList& dependents);
    /// Records the parent alignment. `referenceHandle` is that of its reference, when it lies in another
    /// drawing.
    static void setSourceOfDependent(const VrelShortcutPair& dependent, const VrelShortcutPair& source,
                                     const ZkDbHandle* referenceHandle);

    VrelDataSharingManager* m_manager;
    ZkDbDatabase* m_database;
    /// The drawing's shareable objects in the order of their creation, then the sources of references.
    VrelShortcutList m_candidates;
    /// The drawing's alignment references.
    VrelShortcutList m_references;
    /// For each candidate, after `selectByMask`: it has a shortcut already.
    std::vector<bool> m_published;
    VrelShortcutList m_selection;
    /// For an alignment what is built on it, for a corridor what it is built on.
    std::map<VrelShortcutPair, VrelShortcutList> m_dependents;
    std::wstring m_sourceDrawingName;

private:
    VREL_INTERNAL bool isOwn(const VrelShortcutPair& candidate);
    VREL_INTERNAL bool isPublished(const VrelShortcutPair& candidate);
    VREL_INTERNAL VrelShortcutList ownCandidates();
    VREL_INTERNAL VrelShortcutList findLinked(const VrelShortcutPair& pair, const VrelShortcutList& among);
};

}  // namespace VrelDataSharing
