// The provider of a creation and that of a synchronisation.

#include "datashortcut/baseline_providers.h"

#include <algorithm>

#include "references/objects.h"

using namespace VrelDataSharing;

namespace {

/// The alignments, or the profiles, of a corridor's baselines and region targets.
ZkDbObjectIdArray baselineObjectsOf(const VrelDbCorridor& corridor, bool alignments) {
    // An object shared by several baselines or regions appears here more than once. The caller
    // stops at its first match, so duplicates do no harm.
    ZkDbObjectIdArray ids;
    for (std::size_t baseline = 0; baseline < corridor.baselineCount(); ++baseline) {
        ZkDbObjectId id;
        if (alignments ? corridor.getBaselineAlignmentId(baseline, id)
                       : corridor.getBaselineProfileId(baseline, id))
            ids.push_back(id);
        for (std::size_t region = 0; region < corridor.regionCount(baseline); ++region) {
            for (const std::wstring& name : corridor.getRegionTargetNames(baseline, region)) {
                // For alignments the usability query is also the getter: it puts the target's
                // alignment into id. A target that is not usable adds no alignment, while the
                // profile branch does not ask about usability.
                if (alignments ? corridor.isRegionTargetUsable(baseline, region, name, id)
                               : corridor.getRegionTargetId(baseline, region, name, id))
                    ids.push_back(id);
            }
        }
    }
    return ids;
}

}  // namespace

// Keeps the address of the shortcut, which must outlive the provider. Nothing is opened yet; that
// waits for the first call to sourceCorridor().
VrelRefCorridorCreateProvider::VrelRefCorridorCreateProvider(ZkDbDatabase* target,
                                                             const VrelShortcutPair* shortcut)
    : VrelRefCorridorBaseLineProvider(target), m_shortcut(shortcut) {}

// Opens the source on first use and remembers the pointer, with the reader that produced it held
// in a member beside it. A failure is not remembered, so the next call makes a new reader and
// tries again. An object that is not a corridor gives null through the dynamic_cast.
const VrelDbCorridor* VrelRefCorridorCreateProvider::sourceCorridor() {
    if (!m_sourceCorridor && m_shortcut && m_shortcut->isValid()) {
        m_sourceReader = std::make_unique<VrelSourceObjectAccess>(*m_shortcut->getValue());
        VrelDbEntityBase* source = nullptr;
        if (m_sourceReader->openSourceObject(source) == Tolv::eOk)
            m_sourceCorridor = dynamic_cast<const VrelDbCorridor*>(source);
    }
    return m_sourceCorridor;
}

// Success is remembered but failure is not: as long as m_groupsBuilt is false, a call collects the
// groups again.
bool VrelRefCorridorCreateProvider::buildBaseLineGroups() {
    m_groupsBuilt = m_groupsBuilt || collectBaseLineGroups(sourceCorridor(), m_groups);
    return m_groupsBuilt;
}

// After one success, later calls return true without touching map, so the result lies in the map
// passed to the successful call. The groups must exist before they can be mapped, hence the order
// of the two conditions.
bool VrelRefCorridorCreateProvider::buildIdMap(IdMap& map, bool useCommandSettings) {
    m_mapBuilt =
        m_mapBuilt || (buildBaseLineGroups() && mapBaseLineGroups(m_groups, map, useCommandSettings));
    return m_mapBuilt;
}

const wchar_t* VrelRefCorridorCreateProvider::getCorridorName() {
    return sourceCorridor() ? sourceCorridor()->name().c_str() : nullptr;
}

// Triggers the grouping itself and needs no earlier call. Without a source corridor the count is
// 0.
int VrelRefCorridorCreateProvider::getBaseLineCount() {
    buildBaseLineGroups();
    return static_cast<int>(m_groups.size());
}

bool VrelRefCorridorCreateProvider::getBaseLineNames(int index, std::wstring& alignmentName,
                                                     std::vector<std::wstring>& profileNames) {
    // getBaseLineCount() also builds m_groups, so this check has to come before the list is
    // indexed.
    if (index < 0 || index >= getBaseLineCount())
        return false;
    const VrelBaseLineGroup& group = m_groups[static_cast<std::size_t>(index)];
    const VrelDbObjectPtr<VrelDbAlignment> alignment(group.alignmentId);
    if (!alignment || hasFlag(*alignment, kAlignmentFlagAttribute))
        return false;

    // The outputs are written from here on, so a false return leaves both as the caller had them.
    alignmentName = alignment->name();
    profileNames.clear();
    for (const ZkDbObjectId member : group.memberIds) {
        // Members that do not open as profiles are passed over, so there can be fewer names than
        // member ids.
        if (const VrelDbObjectPtr<VrelDbVAlignment> profile(member); profile)
            profileNames.push_back(profile->name());
    }
    return true;
}

// Stores the addresses of both corridors, which must outlive the provider. The target drawing is
// the one that holds the reference.
VrelRefCorridorSyncProvider::VrelRefCorridorSyncProvider(const VrelDbCorridor& source,
                                                         const VrelDbCorridor& reference)
    : VrelRefCorridorBaseLineProvider(reference.database()),
      m_sourceCorridor(&source),
      m_referenceCorridor(&reference) {}

// Looks first among the objects that the reference corridor already uses, then falls back to the
// base class's search of the drawing. If two references in the drawing have the same key, the one
// in use by this corridor therefore wins, and a synchronisation does not switch to the other.
ZkDbObjectId VrelRefCorridorSyncProvider::findReferenceOfKey(const VrelDataShortcutKey* key,
                                                             bool isAlignment) const {
    const ZkDbObjectIdArray own = baselineObjectsOf(*m_referenceCorridor, isAlignment);
    const auto found =
        std::ranges::find_if(own, [key](ZkDbObjectId id) { return isReferenceOfKey(key, id); });
    return found == own.end() ? VrelRefCorridorBaseLineProvider::findReferenceOfKey(key, isAlignment)
                              : *found;
}

bool VrelRefCorridorSyncProvider::isReferenceOfKey(const VrelDataShortcutKey* key, ZkDbObjectId object) {
    // The tests run in this order so that the reference key is read from an opened data reference
    // and nothing else.
    const EntityPtr entity(object);
    return key && entity && entity->isDataReference() && *entity->getReferenceKey() == *key;
}
