#pragma once

// The members of `VrelDataReferenceFixer` are defined by topic, in references/:
//
//   topic                                             source
//   construction, repairing a shortcut or reference   fixer.cpp
//   bringing a reference object in line               fixer_reference.cpp
//   relinking references to repaired shortcuts        fixer_relinking.cpp
//   repairing through the project                     fixer_shortcuts.cpp
//   repairing through a drawing's value store         fixer_value_store.cpp
// The defaults of its callback object are in fixer_contextual.cpp.

#include "datashortcut/fixer_contextual.h"

class VrelShortcutValueStore;

namespace VrelDataSharing {

class VrelDataSharingManager;
class VrelWriteFailures;

/// A flag that calling modules keep for themselves.
struct VREL_EXPORT VrelDataReferenceFixerFlag {
    VrelDataReferenceFixerFlag();

    bool m_set;
};

/// Mends the links between shortcuts, source drawings and references. One fixer serves one request, on the
/// main thread. A repair that finds no source, or is declined, changes nothing.
class VREL_EXPORT VrelDataReferenceFixer {
public:
    explicit VrelDataReferenceFixer(VrelDataSharingManager* manager);
    virtual ~VrelDataReferenceFixer();

    /// Takes ownership; null puts a default object in place.
    void setContextual(std::unique_ptr<VrelDataReferenceFixerContextual> contextual);
    VrelDataReferenceFixerContextual& getContextual() const { return *m_contextual; }

    /// Looks for the shortcut's source in the suggested drawing, the recorded one, the one that its relative
    /// path leads to, and those that the callback object names; then relinks the working drawing's
    /// references. True when the shortcut was stored, or removed at the user's wish. Every shortcut that was
    /// repaired is appended to the list. Path and list may be null. A shortcut of the run whose file cannot
    /// be written is left out of the list, the others are repaired and relinked, and then that failure
    /// leaves.
    bool repairShortcut(const VrelShortcutPair& shortcut, const wchar_t* suggestedDrawing,
                        VrelShortcutList* repaired);
    /// The same for the shortcut of a reference, but true only where the reference then holds the repaired
    /// shortcut's key, current: one that the relink of the working drawing passes by is relinked to it where
    /// that needs no question, and a shortcut removed at the user's wish answers false. Where the project has
    /// none, the drawing's value store is repaired instead, and no file is written; the entries of other
    /// references that come along do not make up for this reference's own.
    bool fixReference(ZkDbObjectId reference);
    /// Brings the names and the shortcut's path in line with the source, asking for no drawing. False when
    /// the source object is not found.
    bool repairReferenceObject(const ZkDbObjectId& reference);
    /// The same within a run over many references: a shortcut file that cannot be written is kept among the
    /// run's failures, and the reference is still renamed and reported.
    VREL_INTERNAL bool repairReferenceObject(const ZkDbObjectId& reference, VrelWriteFailures& writeFailures);
    /// Relinks the working drawing's references to shortcuts that have changed.
    void updateReferences(const VrelShortcutList& changed);

    // The steps of relinking. `remapped` turns true once the key has been given a new handle, which happens
    // only once. A handle map may be null.

    /// The candidate that a reference's key belongs to, or the empty pair. The candidates are asked about in
    /// turn until one matches through which the lookup finds the key's shortcut.
    static VrelShortcutPair findRepairedShortcut(bool& remapped, const VrelDataShortcutKey& key,
                                                 const VrelHandleMap* handleMap,
                                                 const VrelShortcutList& candidates, const std::wstring& name,
                                                 VrelDataReferenceFixerContextual* contextual);
    /// Answers `key`, or `scratch` holding it with its new handle.
    static const VrelDataShortcutKey& remapKeyHandle(bool& remapped, const VrelDataShortcutKey& key,
                                                     VrelDataShortcutKey& scratch,
                                                     const VrelHandleMap* handleMap);
    /// Gives a reference the key, unless it does not open for write. A remapped one counts as out of date.
    static void relinkReferenceObject(bool& remapped, const VrelDataShortcutKey& key,
                                      const ZkDbObjectId& reference, const VrelHandleMap* handleMap);
    static void updateReference(const VrelDataShortcutKey& key, const ZkDbObjectId& reference,
                                const VrelHandleMap* handleMap);

private:
    enum class Outcome { Done, NotFound, Declined, NotStored };

    struct SourceObject {
        std::wstring name;
        ZkDbObjectId id;
    };

    struct Repair;
    using ReferenceShortcuts = std::map<ZkDbObjectId, VrelShortcutPair>;

    VREL_INTERNAL Outcome resolveSourceObject(ZkDbDatabase* drawing, const VrelDataShortcutValue& value,
                                              SourceObject& source);
    VREL_INTERNAL static VrelShortcutPair findShortcutForRemappedKey(bool& remapped,
                                                                     const VrelDataShortcutKey& key,
                                                                     const VrelHandleMap* handleMap,
                                                                     const VrelShortcutList& candidates,
                                                                     const std::wstring& name);

    // Through the project.
    VREL_INTERNAL VrelShortcutPair findShortcutOfReference(const ZkDbObjectId& reference);
    /// The reference, where one is given, is the one asked for: the answer is true only where it then follows
    /// the repaired shortcut.
    VREL_INTERNAL bool repairAndRelink(const VrelShortcutPair& shortcut, const wchar_t* suggestedDrawing,
                                       VrelShortcutList* repaired, ZkDbObjectId reference = {});
    /// The relink of the working drawing matches a key by its publication, or by handle or name in its old
    /// drawing. A reference made from another project's shortcut of the object, or not in the working
    /// drawing, is relinked here to the shortcut that was taken for its own, where that needs no question.
    VREL_INTERNAL bool followsRepairOf(const VrelShortcutPair& shortcut, const VrelShortcutList& repaired,
                                       const ZkDbObjectId& reference);
    VREL_INTERNAL void relinkWithoutAsking(const ZkDbObjectId& reference, const VrelShortcutPair& shortcut);
    VREL_INTERNAL bool searchSourceDrawing(const VrelShortcutPair& shortcut, VrelShortcutList& repaired,
                                           const wchar_t* suggestedDrawing, VrelWriteFailures& writeFailures);
    VREL_INTERNAL bool relinkToNamesake(const VrelShortcutPair& shortcut, const VrelShortcutList& candidates,
                                        const VrelFilename& drawingPath);
    VREL_INTERNAL bool removeUnresolved(const VrelShortcutPair& shortcut);
    VREL_INTERNAL Outcome repairFromDrawing(const VrelShortcutPair& shortcut, ZkDbDatabase* drawing,
                                            const VrelFilename& oldPath, VrelShortcutList& repaired,
                                            VrelWriteFailures& writeFailures);
    VREL_INTERNAL void resolveSourceObjects(ZkDbDatabase* drawing, const VrelShortcutList& shortcuts,
                                            std::vector<Repair>& repairs);
    VREL_INTERNAL bool storeRepair(const Repair& repair, const std::vector<Repair>& all,
                                   ZkDbDatabase* drawing, const VrelFilename& oldPath);
    VREL_INTERNAL bool repairCorridorDependencies(const VrelShortcutPair& corridor,
                                                  const VrelShortcutList& known, ZkDbDatabase* drawing);
    VREL_INTERNAL void linkToAlignment(const VrelShortcutPair& profile, const VrelShortcutList& known,
                                       ZkDbDatabase* drawing);
    VREL_INTERNAL VrelShortcutList collectProfilesByParentDrawing(const VrelFilename& drawingPath);
    VREL_INTERNAL static void updateChildShortcuts(const VrelShortcutList& profiles,
                                                   ZkDbHandle alignmentHandle, const std::wstring& newPath);

    // Through a drawing's value store.
    VREL_INTERNAL static const std::wstring& baseServicesKey();
    VREL_INTERNAL static VrelShortcutPair findShortcutInDrawingStore(const ZkDbObjectId& reference,
                                                                     VrelShortcutValueStore*& store);
    VREL_INTERNAL bool repairFromDrawingStore(ZkDbObjectId reference, const VrelShortcutPair& shortcut,
                                              VrelShortcutValueStore& store, ReferenceShortcuts& repaired);
    VREL_INTERNAL ReferenceShortcuts findReferencesOfSameSource(ZkDbObjectId reference,
                                                                const VrelShortcutPair& shortcut,
                                                                VrelShortcutValueStore& store);
    VREL_INTERNAL Outcome repairStoreEntries(ZkDbObjectId reference, const ReferenceShortcuts& entries,
                                             VrelShortcutValueStore& store, const VrelFilename& drawingPath,
                                             ReferenceShortcuts& repaired);
    VREL_INTERNAL Outcome repairStoreEntry(ZkDbDatabase* drawing, const VrelShortcutPair& shortcut,
                                           VrelShortcutValueStore& store, const std::wstring& drawingPath);
    /// Every dependency of the source object has a current entry in the store under `drawingPath`, the
    /// drawing that holds the source now.
    VREL_INTERNAL bool areDependenciesCurrent(ZkDbObjectId source, VrelShortcutValueStore& store,
                                              const std::wstring& drawingPath);
    VREL_INTERNAL bool haveDependenciesCurrentShortcuts(ZkDbObjectId source);
    VREL_INTERNAL bool updateStoreEntry(VrelDataShortcutKey& key, VrelDataShortcutValue& value,
                                        VrelShortcutValueStore& store, const std::wstring& drawingPath,
                                        const std::wstring& newName);

    VrelDataSharingManager* m_manager;
    bool m_fixingOneReference = false;
    std::unique_ptr<VrelDataReferenceFixerContextual> m_contextual;
    VrelHandleMap m_handleMap;
};

}  // namespace VrelDataSharing
