/*
 * Copies a corridor into another drawing by exchanging each alignment, profile and target id for
 * the reference that the provider names. It also registers the corridor's type and the handler
 * that lists what a corridor depends on.
 */
#include "platform/objects/roadway.h"

#include "platform/base/registries.h"
#include "platform/objects/alignment.h"

namespace VrelRoadway {
namespace {

// Appends to `out` without clearing it, and adds nothing when the object is no corridor.
void listDependencies(ZkDbObjectIdArray& out, const ZkDbObjectId& object, bool /*withDependents*/) {
    const auto* const corridor = object.peek<VrelDbCorridor>();
    for (const ZkDbObjectId id : corridor ? corridor->dependencyIds() : ZkDbObjectIdArray())
        out.push_back(id);
}

// Keeps replacing ids after a miss, so on false the baseline is half mapped and must be thrown
// away.
bool mapBaseline(const VrelStaticCorridorBaseLineProvider& provider, VrelCorridorBaseline& baseline) {
    bool complete = true;
    const auto replace = [&](ZkDbObjectId& id, ZkDbObjectId reference) {
        // A null id may stay without a reference, but any other needs one in the provider's
        // drawing.
        complete = complete && (id.isNull() || reference.database() == provider.database());
        id = reference;
    };
    replace(baseline.alignmentId, provider.getAlignmentReference(baseline.alignmentId));
    replace(baseline.profileId, provider.getProfileReference(baseline.profileId));
    for (VrelCorridorRegion& region : baseline.regions) {
        for (VrelRegionTarget& target : region)
            replace(target.targetId, provider.getProfileReference(target.targetId));
    }
    return complete;
}

}  // namespace

void registerDependencies() {
    getClassTypeRegistry()[VrelDbCorridor::desc()] = {kTypeCorridor};
    getClassTypeMap()[VrelDbCorridor::desc()] = kTypeCorridor;
    getDependencyHandlerRegistry()[kTypeCorridor] = listDependencies;
}

ZkDbObjectId getDefaultCorridorStyleId(ZkDbDatabase* drawing, bool create) {
    return findStyle(drawing, L"Corridor", create);
}

bool copyCorridor(const VrelStaticCorridorBaseLineProvider& provider, const VrelDbCorridor& source,
                  VrelDbCorridor& copy) {
    VrelDbCorridor trimmed = source;
    trimmed.setDataReference(true);
    // The mapping works on this local list, so an early return leaves `copy` untouched.
    std::vector<VrelCorridorBaseline> baselines = trimmed.baselines();
    for (VrelCorridorBaseline& baseline : baselines) {
        if (!mapBaseline(provider, baseline))
            return false;
    }
    copy.setBaselines(std::move(baselines));
    // The qualified name calls the base version directly, past any override.
    return copy.VrelDbEntityBase::copyContentFrom(source);
}

}  // namespace VrelRoadway
