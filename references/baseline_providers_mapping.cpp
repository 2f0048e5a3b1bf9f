// What both baseline providers share: grouping a corridor's baseline objects and mapping them to references.

#include <algorithm>

#include "datashortcut/alignment_ops.h"
#include "datashortcut/baseline_providers.h"
#include "manager/access.h"
#include "platform/base/references.h"
#include "references/appearance.h"
#include "references/objects.h"
#include "references/reference_job.h"

using namespace VrelDataSharing;
using Provider = VrelRefCorridorBaseLineProvider;

namespace {

VrelShortcutPair shortcutOf(const VrelDataShortcutKey& key) {
    return activeUtils()->findShortcutForKey(key, /*name=*/L"", /*validate=*/true);
}

void associate(ZkDbDatabase* drawing) {
    theManager().associateDrawing(drawing, /*onlyIfUnassociated=*/true, /*silent=*/false);
}

void reportUnmapped(const VrelBaseLineGroup& group, const VrelDbCorridor& corridor) {
    // Without the alignment there is no name to put in the message, so nothing is reported then.
    if (const VrelDbObjectPtr<VrelDbAlignment> alignment(group.alignmentId); alignment)
        reportEvent(kEventError, corridor.name(),
                    loadMessage(kMsgBaseLineNotMapped).format(objectName(*alignment)));
}

}  // namespace

// A null id means that the source object has no entry in the map.
ZkDbObjectId Provider::getAlignmentReference(ZkDbObjectId sourceAlignment) const {
    const auto found = m_idMap.find(sourceAlignment);
    return found == m_idMap.end() ? ZkDbObjectId() : found->second;
}

ZkDbObjectId Provider::getProfileReference(ZkDbObjectId sourceProfile) const {
    // Alignments and profiles share one map keyed by source id, so one lookup serves both. The
    // qualified name calls this class's version even where a derived class has its own.
    return Provider::getAlignmentReference(sourceProfile);
}

// This version ignores the kind of object and searches by key alone. The synchronisation provider
// has its own version, which uses the kind and comes here when its narrower search finds nothing.
ZkDbObjectId Provider::findReferenceOfKey(const VrelDataShortcutKey* key, bool /*isAlignment*/) const {
    return key ? findReferenceIn(m_database, *key) : ZkDbObjectId();
}

// Walks the references in the map, not the source ids. Two sources mapped to the same reference
// yield it twice.
void Provider::collectMappedReferences(ZkDbObjectIdArray& ids) const {
    for (const auto& [source, reference] : m_idMap) {
        const ZkRxClass* const cls = reference.objectClass();
        // Feature lines are left out, while an id whose class cannot be determined is kept.
        if (!cls || cls->name() != L"VrelDbFeatureLine")
            ids.push_back(reference);
    }
}

// Groups keep the order in which their alignments first appear. The pairs (A, p1), (B, p2), (A,
// p3) give A with p1 and p3, then B with p2. A null alignment is dropped, but a null member is
// stored, and mapBaseLineGroup() passes over it later.
void Provider::addToBaseLineGroup(Groups& groups, ZkDbObjectId alignment, ZkDbObjectId member) {
    if (alignment.isNull())
        return;
    const auto found = std::ranges::find(groups, alignment, &VrelBaseLineGroup::alignmentId);
    (found == groups.end() ? groups.emplace_back(VrelBaseLineGroup{alignment}) : *found)
        .memberIds.push_back(member);
}

bool Provider::collectBaseLineGroups(const VrelDbCorridor* corridor, Groups& groups) {
    if (!corridor)
        return false;
    // Clearing first lets a caller repeat a failed attempt with the same list, since a failure
    // further down can leave the groups collected so far.
    groups.clear();
    for (std::size_t baseline = 0; baseline < corridor->baselineCount(); ++baseline) {
        ZkDbObjectId alignment;
        ZkDbObjectId member;
        // A baseline must have both a profile and an alignment, or the whole collection fails.
        // Region targets below are optional: one that does not qualify is simply not added.
        if (!corridor->getBaselineProfileId(baseline, member) ||
            !corridor->getBaselineAlignmentId(baseline, alignment))
            return false;
        addToBaseLineGroup(groups, alignment, member);
        for (std::size_t region = 0; region < corridor->regionCount(baseline); ++region) {
            for (const std::wstring& name : corridor->getRegionTargetNames(baseline, region)) {
                // Both calls overwrite the variables that held the baseline's own ids, which is
                // harmless because those were stored before this loop. The target goes into the
                // group of its own alignment, which need not be that of the baseline.
                if (corridor->isRegionTargetUsable(baseline, region, name, alignment) &&
                    corridor->getRegionTargetId(baseline, region, name, member))
                    addToBaseLineGroup(groups, alignment, member);
            }
        }
    }
    return true;
}

// This version groups the source again on each call. The creation provider has its own version
// that remembers its groups and its success.
bool Provider::buildIdMap(IdMap& map, bool useCommandSettings) {
    Groups groups;
    return collectBaseLineGroups(sourceCorridor(), groups) &&
           mapBaseLineGroups(groups, map, useCommandSettings);
}

// No groups counts as a failure, not as an empty success. When a group cannot be mapped, map keeps
// the entries made up to then, so its contents are complete only after true.
bool Provider::mapBaseLineGroups(const Groups& groups, IdMap& map, bool useCommandSettings) {
    if (!m_database || groups.empty())
        return false;
    map.clear();
    for (const VrelBaseLineGroup& group : groups) {
        if (!mapBaseLineGroup(group, map, useCommandSettings)) {
            // The corridor can be dereferenced because groups are collected from a source
            // corridor, and collecting fails without one.
            reportUnmapped(group, *sourceCorridor());
            return false;
        }
    }
    return true;
}

// The alignment comes first because members are compared with it and new profile references are
// created on it. all_of stops at the first member that fails, so later members are not attempted;
// null members pass.
bool Provider::mapBaseLineGroup(const VrelBaseLineGroup& group, IdMap& map, bool useCommandSettings) {
    const IdMap::value_type alignment{group.alignmentId,
                                      provideGroupAlignment(group.alignmentId, useCommandSettings)};
    if (alignment.second.isNull())
        return false;
    // insert leaves an existing entry alone. An earlier group may have mapped this alignment
    // already, by way of provideOtherAlignment().
    map.insert(alignment);
    return std::ranges::all_of(group.memberIds, [&](ZkDbObjectId member) {
        return member.isNull() || mapMember(member, alignment, map, useCommandSettings);
    });
}

// The search by findShortcutOfObject() runs only when the manager does not identify the object.
// Both calls fill in a value as well, which is not needed here.
const VrelDataShortcutKey* Provider::getShortcutKeyOfObject(ZkDbObjectId object) {
    VrelDataShortcutKey* key = nullptr;
    VrelDataShortcutValue* value = nullptr;
    return theManager().identifyShortcut(object, key, value) || findShortcutOfObject(object, key, value)
               ? key
               : nullptr;
}

/// A synchronisation first asks what the reference's drawing remembers of the object.
const VrelDataShortcutKey* Provider::keyOfBaseLineObject(ZkDbObjectId object) const {
    // The result of the query is not tested: a key that is still null shows that nothing was
    // remembered, and the general lookup takes over.
    VrelDataShortcutKey* key = nullptr;
    VrelDataShortcutValue* value = nullptr;
    if (referenceCorridor())
        getShortcutOfReference(object, referenceCorridor()->database(), key, value);
    return key ? key : getShortcutKeyOfObject(object);
}

// Reuses a reference that already exists for the key and creates one otherwise, so mapping a
// corridor whose alignments are already referenced adds no second set.
ZkDbObjectId Provider::provideGroupAlignment(ZkDbObjectId alignment, bool useCommandSettings) {
    const VrelDataShortcutKey* const key = keyOfBaseLineObject(alignment);
    if (!key)
        return {};
    if (const ZkDbObjectId existing = findReferenceOfKey(key, /*isAlignment=*/true); !existing.isNull())
        return existing;
    ZkDbObjectIdArray created;
    const bool succeeded = VrelAlignmentOps::createDataReferenceSilently(shortcutOf(*key), m_database,
                                                                         created, useCommandSettings);
    // Exactly one created object is accepted. With none, or with two, it would not be clear which
    // one stands for the alignment, so the null id makes the group fail.
    return succeeded && created.size() == 1 ? created.front() : ZkDbObjectId();
}

/// For a profile that lies along another alignment than its group's.
ZkDbObjectId Provider::provideOtherAlignment(const VrelDbVAlignment& profile, IdMap& map,
                                             bool useCommandSettings) {
    // This goes straight to the general lookup, without first asking the reference's drawing as
    // keyOfBaseLineObject() does.
    const VrelDataShortcutKey* const key = getShortcutKeyOfObject(profile.getAlignmentId());
    if (!key)
        return {};
    ZkDbObjectId reference = findReferenceOfKey(key, /*isAlignment=*/true);
    if (reference.isNull())
        reference = createAlignmentReference(profile, *key, useCommandSettings);
    // The alignment gets its own entry beside that of the group. For group A with a profile that
    // lies along B, the map ends up with A, B and the profile. emplace keeps an entry made earlier
    // for B.
    if (!reference.isNull())
        map.emplace(profile.getAlignmentId(), reference);
    return reference;
}

// Settles the alignment before the profile, because createProfileReference() needs the alignment
// reference to attach the new profile to. A missing key, or a member that does not open as a
// profile, fails the member and with it the whole mapping.
bool Provider::mapMember(ZkDbObjectId member, const IdMap::value_type& groupAlignment, IdMap& map,
                         bool useCommandSettings) {
    const VrelDataShortcutKey* const key = keyOfBaseLineObject(member);
    const VrelDbObjectPtr<VrelDbVAlignment> profile(member);
    if (!key || !profile)
        return false;
    const ZkDbObjectId alignmentReference = profile->getAlignmentId() == groupAlignment.first
                                                ? groupAlignment.second
                                                : provideOtherAlignment(*profile, map, useCommandSettings);
    if (alignmentReference.isNull())
        return false;

    // An existing profile reference is preferred, as with alignments, and a new one is created
    // only when the search gives a null id.
    ZkDbObjectId reference = findReferenceOfKey(key, /*isAlignment=*/false);
    if (reference.isNull())
        reference = createProfileReference(*profile, alignmentReference, *key);
    if (reference.isNull())
        return false;
    map.emplace(member, reference);
    const VrelDbObjectPtr<VrelDbVAlignment> mapped(reference);
    // A reference found by key may lie along a different alignment in the target. If the source
    // profile lies along A, mapped to A2, but the found reference lies along A3, the answer is
    // false, even though its entry is already in the map.
    return mapped && mapped->getAlignmentId() == alignmentReference;
}

// The drawing is associated and the reference recorded only after creation has succeeded, since
// those steps need the new id. On failure a null id is returned and none of them runs.
ZkDbObjectId Provider::createAlignmentReference(const VrelDbVAlignment& profile,
                                                const VrelDataShortcutKey& key, bool useCommandSettings) {
    const VrelDbTreeOid node = findSettingsNode(m_database, VrelLand::kAlignmentSettings.command);
    const VrelAppearance appearance = alignmentAppearance(m_database, node, alignmentLayerOf(m_database));
    ZkDbObjectId reference;
    if (VrelLand::createBaselineAlignmentReference(profile, appearance, m_database, reference,
                                                   useCommandSettings) != Tolv::eOk)
        return {};
    associate(m_database);
    theManager().syncFolderFromShortcut(reference, shortcutOf(key));
    activeUtils()->addReference(key.getSourceDrawingPath(), reference);
    return reference;
}

ZkDbObjectId Provider::createProfileReference(const VrelDbVAlignment& profile,
                                              ZkDbObjectId alignmentReference,
                                              const VrelDataShortcutKey& key) {
    const VrelDbTreeOid node = findSettingsNode(m_database, VrelLand::kProfileSettings.command);
    VrelAppearance appearance = profileAppearance(node, alignmentLayerOf(m_database));
    // Without a settings node the style and the label set come from the drawing's defaults, which
    // are created if need be.
    if (!node) {
        appearance.styleId = VrelLand::getDefaultProfileStyleId(m_database, /*create=*/true);
        appearance.labelSetId = VrelLand::getDefaultProfileLabelSetId(m_database, /*create=*/true);
    }
    ZkDbObjectId reference;
    if (VrelLand::createProfileReference(key, m_database, profile.name(), profile.description(), appearance,
                                         alignmentReference, reference) != Tolv::eOk)
        return {};
    // As with alignments, the bookkeeping follows a successful creation, though no folder is
    // synchronised for a profile.
    associate(m_database);
    activeUtils()->addReference(key.getSourceDrawingPath(), reference);
    return reference;
}
