/*
 * Creates references to shared alignments, profiles and sample line groups, and registers the
 * module's classes with their dependencies. Each creating function builds a bare object, sets what
 * is particular to its class and hands it to `addAsReference`, which all of them end in. A profile
 * or group can be added only once its alignment has a reference in the target drawing. A caller
 * therefore first finds or creates that one from the child's key, and then passes its id to
 * `createProfileReference` or `createSampleLineGroupReference`. The way from child to alignment is
 * the child's `parentId` in the source drawing.
 */
#include "platform/objects/land.h"

#include "platform/base/registries.h"
#include "platform/host/application.h"
#include "platform/objects/reference_creation.h"

namespace VrelLand {
namespace {

void listObjectsOnAlignment(ZkDbObjectIdArray& out, const ZkDbObjectId& alignment, bool withDependents) {
    // Objects on an alignment depend on it and not the other way round, so they are listed only on
    // request.
    if (!withDependents || !alignment.isValid())
        return;
    // There is no list of children to read, so every entity of the drawing is tested for its
    // parent; the cost grows with the drawing.
    for (const ZkDbObjectId id : alignment.database()->objectIds(VrelDbEntityBase::desc())) {
        if (id.peek<VrelDbEntityBase>()->parentId() == alignment)
            out.push_back(id);
    }
}

// The flag is ignored because a profile or group needs its alignment in either case. The parameter
// stays so that the function fits the callback type.
void listAlignmentOf(ZkDbObjectIdArray& out, const ZkDbObjectId& object, bool /*withDependents*/) {
    const auto* const entity = object.peek<VrelDbEntityBase>();
    if (entity && entity->parentId().isValid())
        out.push_back(entity->parentId());
}

// The same type number has to go into all three registries: the first two lead from the class to
// the type, the third from the type to the callback.
void registerDependentClass(ZkRxClass* cls, std::int32_t type, VrelDependencyCallback callback) {
    getClassTypeRegistry()[cls] = {type};
    getClassTypeMap()[cls] = type;
    getDependencyHandlerRegistry()[type] = std::move(callback);
}

ZkDbDatabase* workingDrawing() { return zkdbHostApplicationServices()->workingDatabase(); }

bool isAlignmentIn(ZkDbObjectId alignment, const ZkDbDatabase* drawing) {
    // The class alone is not enough: an alignment in another drawing would pass that test, yet
    // cannot carry an object in this one.
    return alignment.isKindOf(VrelDbAlignment::desc()) && alignment.database() == drawing;
}

Tolv::ErrorStatus addAlignment(std::unique_ptr<VrelDbAlignment> alignment, const VrelDataShortcutKey& key,
                               ZkDbDatabase* target, const std::wstring& name,
                               const std::wstring& description, const VrelAppearance& appearance,
                               ZkDbObjectId& reference) {
    // Has to happen before the call below, which takes the object away.
    alignment->writeAttribute({kLabelSetAttribute, appearance.labelSetId});
    return addAsReference(std::move(alignment), key, target,
                          {name, description, appearance.styleId, appearance.layerName}, reference);
}

Tolv::ErrorStatus findParentReference(const VrelDataShortcutKey& childKey, ZkDbObjectId& reference) {
    // Cleared before anything can fail, so that an old id of the caller's is not mistaken for a
    // result.
    reference = {};
    const VrelOpenSource<VrelDbEntityBase> child(childKey);
    // `parent` belongs to the source that `child` opened, so `child` must stay in scope while it
    // is used. The child may be any entity, as long as its parent is an alignment.
    const auto* const parent = child ? child->parentId().peek<VrelDbAlignment>() : nullptr;
    bool mayLackParts = false;
    // The key is formed only when there is a parent. The search covers the working drawing alone,
    // and what it reports in `mayLackParts` is not used.
    const bool found = parent && findReferenceOfKey(referenceKeyForObject(*parent), reference,
                                                    workingDrawing(), mayLackParts, /*skipPartsTest=*/true);
    return found ? Tolv::eOk : Tolv::eKeyNotFound;
}

Tolv::ErrorStatus createParentReference(ZkDbObjectId sourceAlignment, const VrelAppearance& appearance,
                                        ZkDbDatabase* target, ZkDbObjectId& reference,
                                        bool useCommandSettings) {
    const auto* const parent = sourceAlignment.peek<VrelDbAlignment>();
    // A null id and a parent that is no alignment are reported in the same way, before anything is
    // created.
    if (!parent)
        return Tolv::eKeyNotFound;
    auto alignment = std::make_unique<VrelDbAlignment>();
    // The flag comes from the target's settings, while the name and description below are those of
    // the source alignment and the look is the caller's.
    alignment->setOptionFlag(findSettingsNode(target, kAlignmentSettings.choose(useCommandSettings))
                                 .getBoolean(kOptionFlagAttribute));
    return addAlignment(std::move(alignment), referenceKeyForObject(*parent), target, parent->name(),
                        parent->description(), appearance, reference);
}

}  // namespace

void registerDependencies() {
    registerDependentClass(VrelDbAlignment::desc(), kTypeAlignment, listObjectsOnAlignment);
    registerDependentClass(VrelDbVAlignment::desc(), kTypeProfile, listAlignmentOf);
    registerDependentClass(VrelDbSampleLineGroup::desc(), kTypeSampleLineGroup, listAlignmentOf);
    // Surfaces get a type but no dependency callback.
    getClassTypeRegistry()[surfaceClassForType1()] = {kTypeSurfaceTin};
    getClassTypeRegistry()[surfaceClassForType2()] = {kTypeSurfaceGrid};
}

// Has to build the class that `surfaceClassForType1` answers; the same goes for the second pair.
std::unique_ptr<VrelDbSurface> constructType1Surface() { return std::make_unique<VrelDbSurfaceTin>(); }

std::unique_ptr<VrelDbSurface> constructType2Surface() { return std::make_unique<VrelDbSurfaceGrid>(); }

ZkDbObjectId getDefaultAlignmentStyleId(ZkDbDatabase* drawing, bool create) {
    // The name is the key to the style: under a changed name, a style made with the old one is no
    // longer found. `VrelDrawings::create` calls this and the three functions below with `create`
    // set, and stores the ids in the settings nodes.
    return findStyle(drawing, L"Alignment", create);
}

ZkDbObjectId getDefaultAlignmentLabelSetId(ZkDbDatabase* drawing, bool create) {
    return findStyle(drawing, L"Alignment labels", create);
}

ZkDbObjectId getDefaultProfileStyleId(ZkDbDatabase* drawing, bool create) {
    return findStyle(drawing, L"Profile", create);
}

ZkDbObjectId getDefaultProfileLabelSetId(ZkDbDatabase* drawing, bool create) {
    return findStyle(drawing, L"Profile labels", create);
}

Tolv::ErrorStatus createAlignmentReference(const VrelDataShortcutKey& key, ZkDbDatabase* target,
                                           const std::wstring& name, const std::wstring& description,
                                           ZkDbObjectId siteId, const VrelAppearance& appearance,
                                           ZkDbObjectId& reference) {
    auto alignment = std::make_unique<VrelDbAlignment>();
    // The site is particular to this entry; `createParentReference` writes none.
    alignment->writeAttribute({kSiteAttribute, siteId});
    return addAlignment(std::move(alignment), key, target, name, description, appearance, reference);
}

Tolv::ErrorStatus createProfileReference(const VrelDataShortcutKey& key, ZkDbDatabase* target,
                                         const std::wstring& name, const std::wstring& description,
                                         const VrelAppearance& appearance, ZkDbObjectId alignmentReference,
                                         ZkDbObjectId& reference) {
    // Tested before the profile exists, so a refusal leaves both the drawing and `reference` as
    // they were.
    if (!isAlignmentIn(alignmentReference, target))
        return Tolv::eInvalidInput;
    auto profile = std::make_unique<VrelDbVAlignment>(alignmentReference);
    profile->writeAttribute({kLabelSetAttribute, appearance.labelSetId});
    return addAsReference(std::move(profile), key, target,
                          {name, description, appearance.styleId, appearance.layerName}, reference);
}

Tolv::ErrorStatus createSampleLineGroupReference(const VrelDataShortcutKey& key, ZkDbDatabase* target,
                                                 const VrelSampleLineReferenceParams& params,
                                                 ZkDbObjectId alignmentReference, ZkDbObjectId& reference) {
    if (!isAlignmentIn(alignmentReference, target))
        return Tolv::eInvalidInput;
    ZkDbObjectIdArray sampled;
    for (const VrelSampledObjectInfo& info : params.sampledObjects) {
        // Disabled entries are left out and the rest keep their order: of three with the second
        // disabled, the first and third are sampled.
        if (info.m_enabled)
            sampled.push_back(info.m_objectId);
    }
    auto group = std::make_unique<VrelDbSampleLineGroup>(alignmentReference);
    // The samples, flag and label set are written while the group is still held here, before
    // `addAsReference` takes it.
    group->setSampledObjectIds(std::move(sampled));
    group->setOptionFlag(params.optionFlag);
    group->writeAttribute({kLabelSetAttribute, params.secondObjectId});
    return addAsReference(std::move(group), key, target,
                          {params.groupName, params.groupDescription, params.firstObjectId, params.layerName},
                          reference);
}

Tolv::ErrorStatus findProfileAlignmentReference(const VrelDataShortcutKey& profileKey,
                                                ZkDbObjectId& reference) {
    return findParentReference(profileKey, reference);
}

Tolv::ErrorStatus findSampleLineGroupAlignmentReference(const VrelDataShortcutKey& groupKey,
                                                        ZkDbObjectId& reference) {
    return findParentReference(groupKey, reference);
}

Tolv::ErrorStatus createProfileAlignmentReference(const VrelDataShortcutKey& profileKey,
                                                  const VrelAppearance& appearance, ZkDbObjectId& reference,
                                                  bool useCommandSettings) {
    // Stays open until the function returns, because `createParentReference` still reads the
    // alignment in the source drawing.
    const VrelOpenSource<VrelDbVAlignment> profile(profileKey);
    if (!profile)
        return Tolv::eKeyNotFound;
    return createParentReference(profile->parentId(), appearance, workingDrawing(), reference,
                                 useCommandSettings);
}

Tolv::ErrorStatus createSampleLineGroupAlignmentReference(const VrelDataShortcutKey& groupKey,
                                                          const VrelAppearance& appearance,
                                                          ZkDbObjectId& reference) {
    const VrelOpenSource<VrelDbSampleLineGroup> group(groupKey);
    if (!group)
        return Tolv::eKeyNotFound;
    // This entry offers no choice of settings, so the flag is fixed here.
    return createParentReference(group->parentId(), appearance, workingDrawing(), reference,
                                 /*useCommandSettings=*/false);
}

Tolv::ErrorStatus createBaselineAlignmentReference(const VrelDbVAlignment& sourceProfile,
                                                   const VrelAppearance& appearance, ZkDbDatabase* target,
                                                   ZkDbObjectId& reference, bool useCommandSettings) {
    // Opens nothing itself: the caller must keep the drawing of `sourceProfile` open during the
    // call. The target is given too, where the two entries above use the working drawing.
    return createParentReference(sourceProfile.parentId(), appearance, target, reference, useCommandSettings);
}

ZkDbObjectIdArray getSampleLineGroupSourceIds(const VrelDataShortcutKey& groupKey) {
    const VrelOpenSource<VrelDbSampleLineGroup> group(groupKey);
    ZkDbObjectIdArray ids = group ? group->getSampleLineIds() : ZkDbObjectIdArray();
    // Each id is rebuilt from its handle alone, as the list outlives `group` and the source that
    // it opened.
    for (ZkDbObjectId& id : ids)
        id = ZkDbObjectId::foreign(id.handle());
    return ids;
}

}  // namespace VrelLand
