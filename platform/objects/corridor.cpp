/*
 * Holds a corridor's definition as baselines, their regions and the named targets of each region,
 * and tells whether the objects it rests on have changed. `dependencyIds` gathers those objects,
 * `rebuild` stores their combined stamp, and `isOutOfDate` compares that with a fresh one.
 * `alignmentOfTarget` resolves a profile target to its alignment, which is also how the code tells
 * profiles from other targets. Changing the baselines by any way but `setBaselines` leaves the
 * stored stamp as it was until `rebuild` or `update` runs.
 */
#include "platform/objects/corridor.h"

#include <algorithm>

#include "platform/host/filer.h"
#include "platform/objects/alignment.h"
#include "platform/objects/reference_creation.h"

ZK_DEFINE_CLASS(VrelDbCorridor);

namespace {

ZkDbObjectId alignmentOfTarget(ZkDbObjectId target) {
    // The result is null for a surface, but also for a profile that has no alignment itself.
    const auto* const profile = target.peek<VrelDbVAlignment>();
    return profile ? profile->getAlignmentId() : ZkDbObjectId();
}

void transferRegion(ZkDbFiler& filer, VrelCorridorRegion& region) {
    filer.list("Target", region, [](ZkDbFiler& item, VrelRegionTarget& target) {
        item.field("name", target.name);
        item.field("object", target.targetId);
    });
}

}  // namespace

void VrelDbCorridor::setBaselines(std::vector<VrelCorridorBaseline> baselines) {
    markEdited();
    m_baselines = std::move(baselines);
    // Has to follow the assignment, because the stamp is taken over the objects that `m_baselines`
    // names now.
    rebuild();
}

bool VrelDbCorridor::getBaseline(std::size_t baseline, ZkDbObjectId& alignment, bool& isFeatureLine) const {
    if (!getBaselineAlignmentId(baseline, alignment))
        return false;
    // A baseline without a valid alignment id still succeeds and is not a feature line; that takes
    // a valid id of another class.
    isFeatureLine = alignment.isValid() && !alignment.isKindOf(VrelDbAlignment::desc());
    return true;
}

bool VrelDbCorridor::getBaselineAlignmentId(std::size_t baseline, ZkDbObjectId& alignment) const {
    // On failure the output parameter keeps whatever the caller had in it.
    if (baseline >= baselineCount())
        return false;
    alignment = m_baselines[baseline].alignmentId;
    return true;
}

bool VrelDbCorridor::getBaselineProfileId(std::size_t baseline, ZkDbObjectId& profile) const {
    if (baseline >= baselineCount())
        return false;
    profile = m_baselines[baseline].profileId;
    return true;
}

std::size_t VrelDbCorridor::regionCount(std::size_t baseline) const {
    return baseline < baselineCount() ? m_baselines[baseline].regions.size() : 0;
}

std::vector<std::wstring> VrelDbCorridor::getRegionTargetNames(std::size_t baseline,
                                                               std::size_t region) const {
    std::vector<std::wstring> names;
    // `regionCount` gives 0 for a baseline that does not exist, so this one test guards both
    // indices.
    if (region >= regionCount(baseline))
        return names;
    for (const VrelRegionTarget& target : m_baselines[baseline].regions[region])
        names.push_back(target.name);
    return names;
}

bool VrelDbCorridor::getRegionTargetId(std::size_t baseline, std::size_t region, const std::wstring& name,
                                       ZkDbObjectId& target) const {
    if (region >= regionCount(baseline))
        return false;
    const VrelCorridorRegion& targets = m_baselines[baseline].regions[region];
    // If two targets share a name, the first one is found.
    const auto found = std::ranges::find(targets, name, &VrelRegionTarget::name);
    if (found != targets.end())
        target = found->targetId;
    return found != targets.end();
}

bool VrelDbCorridor::getRegionTargetState(std::size_t baseline, std::size_t region, const std::wstring& name,
                                          ZkDbObjectId& alignment, ZkDbObjectId& surface) const {
    ZkDbObjectId target;
    if (!getRegionTargetId(baseline, region, name, target))
        return false;
    alignment = alignmentOfTarget(target);
    // At most one of the two outputs is set. A target whose id is null still counts as found and
    // leaves both null.
    surface = alignment.isNull() ? target : ZkDbObjectId();
    return true;
}

bool VrelDbCorridor::isRegionTargetUsable(std::size_t baseline, std::size_t region, const std::wstring& name,
                                          ZkDbObjectId& alignment) const {
    ZkDbObjectId surface;
    // `alignment` may be read only after the call has set it, which the order of `&&` ensures.
    return getRegionTargetState(baseline, region, name, alignment, surface) && !alignment.isNull();
}

ZkDbObjectIdArray VrelDbCorridor::dependencyIds() const {
    ZkDbObjectIdArray ids;
    const auto add = [&ids](ZkDbObjectId id) {
        // Skips null ids and repeats, so the ids stand in the order in which they first appear.
        if (id.isValid() && std::ranges::count(ids, id) == 0)
            ids.push_back(id);
    };
    for (const VrelCorridorBaseline& baseline : m_baselines) {
        add(baseline.alignmentId);
        add(baseline.profileId);
        for (const VrelCorridorRegion& region : baseline.regions) {
            for (const VrelRegionTarget& target : region) {
                // A profile target brings in its alignment as well. A baseline on alignment A with
                // profile P, and a target profile Q that lies on alignment B, gives A, P, B, Q.
                add(alignmentOfTarget(target.targetId));
                add(target.targetId);
            }
        }
    }
    return ids;
}

bool VrelDbCorridor::isOutOfDate() const { return m_builtFrom != combinedStampOf(dependencyIds()); }

void VrelDbCorridor::rebuild() { change(m_builtFrom, combinedStampOf(dependencyIds())); }

void VrelDbCorridor::setDataReference(bool isReference) {
    assertWriteEnabled();
    if (!isReference)
        return;
    for (VrelCorridorBaseline& baseline : m_baselines) {
        // A region with one surface and one profile target keeps just the profile. A region that
        // ends up empty stays in the list, so region indices still hold.
        for (VrelCorridorRegion& region : baseline.regions)
            std::erase_if(region, [](const VrelRegionTarget& target) {
                return alignmentOfTarget(target.targetId).isNull();
            });
    }
}

void VrelDbCorridor::transfer(ZkDbFiler& filer) {
    VrelDbEntityBase::transfer(filer);
    filer.field("builtFrom", m_builtFrom);
    filer.field("codeSet", m_codeSetId);
    filer.field("sectionStyle", m_sectionStyleId);
    // The lists nest as baseline, region, target. A region has no fields of its own, so its item
    // holds nothing but the target list.
    filer.list("Baseline", m_baselines, [](ZkDbFiler& item, VrelCorridorBaseline& baseline) {
        item.field("alignment", baseline.alignmentId);
        item.field("profile", baseline.profileId);
        item.list("Region", baseline.regions, transferRegion);
    });
}
