// Which classes are shared, what depends on what, and which shortcut stands for an object.

#include <algorithm>
#include <array>

#include "datashortcut/folder_linker.h"
#include "datashortcut/manager_impl.h"
#include "platform/objects/corridor.h"
#include "platform/objects/land.h"
#include "references/objects.h"

namespace VrelDataSharing {
namespace {

template <class Registry>
std::vector<ZkRxClass*> classesOf(const Registry& registry) {
    std::vector<ZkRxClass*> classes;
    classes.reserve(registry.size());
    for (const auto& entry : registry)
        classes.push_back(entry.first);
    return classes;
}

/// Nothing when the type has no dependency callback.
std::optional<ZkDbObjectIdArray> listDependencies(std::int32_t type, ZkDbObjectId object,
                                                  bool withDependents) {
    const auto handler = getDependencyHandlerRegistry().find(type);
    if (handler == getDependencyHandlerRegistry().end() || !handler->second)
        return std::nullopt;
    ZkDbObjectIdArray dependencies;
    handler->second(dependencies, object, withDependents);
    return dependencies;
}

void appendShortcutOf(ZkDbObjectId dependency, const VrelShortcutList& candidates,
                      VrelDependencyQuery& query) {
    const auto candidate = std::ranges::find(candidates, dependency.handle(), &VrelShortcutPair::getHandle);
    if (candidate != candidates.end()) {
        query.shortcuts.push_back(*candidate);
    } else if (query.has(kQueryIds) || query.has(kQueryReferenceShortcuts)) {
        const EntityPtr entity(dependency);
        const VrelShortcutPair shortcut = entity ? findShortcutOf(*entity) : VrelShortcutPair();
        if (shortcut.isValid() || query.has(kQueryIds))
            query.shortcuts.push_back(shortcut);
    }
}

/// What others are built on comes first: alignments, then profiles, then surfaces, then all the rest.
enum DependencyGroup : std::size_t { kAlignments, kProfiles, kSurfaces, kOthers };

DependencyGroup dependencyGroup(ZkDbObjectId id) {
    if (id.isKindOf(VrelDbAlignment::desc()))
        return kAlignments;
    if (id.isKindOf(VrelDbVAlignment::desc()))
        return kProfiles;
    return id.isKindOf(VrelLand::surfaceClassForType1()) || id.isKindOf(VrelLand::surfaceClassForType2())
               ? kSurfaces
               : kOthers;
}

VrelShortcutPair findShortcutOfSource(const VrelDbEntityBase& object) {
    VrelDataShortcutValue value;
    value.setSourceDrawingPath(object.database()->originalFileName());
    value.setSourcePathFlag(true);
    value.setName(objectName(object));
    value.setNameFlag(false);
    value.setClassName(object.getClassName());
    value.setClassNameFlag(true);
    value.setHandle(object.getZkDbHandle());
    value.setMatchByHandle(true);
    return VrelDataSharingUtils::findShortcutForValue(value);
}

}  // namespace

std::vector<ZkRxClass*> VrelDataSharingManagerImpl::getSupportedClasses() {
    return classesOf(getClassTypeRegistry());
}

std::vector<ZkRxClass*> VrelDataSharingManagerImpl::getSupportedDependencyClasses() {
    return classesOf(getClassTypeMap());
}

bool VrelDataSharingManagerImpl::isRegisteredClass(ZkRxClass* cls) {
    return cls && getClassTypeRegistry().contains(cls);
}

bool VrelDataSharingManagerImpl::identifyShortcut(ZkDbObjectId object, VrelDataShortcutKey*& key,
                                                  VrelDataShortcutValue*& value) {
    const EntityPtr entity(object);
    if (!entity)
        return false;
    const VrelShortcutPair shortcut =
        entity->isDataReference() ? findShortcutOf(*entity) : findShortcutOfSource(*entity);
    key = shortcut.getKey().get();
    value = shortcut.getValue().get();
    return shortcut.isValid();
}

bool VrelDataSharingManagerImpl::searchDependencies(const VrelShortcutPair& shortcut,
                                                    VrelDependencyQuery& query) {
    query.shortcuts.clear();
    query.ids.clear();
    if (!(query.has(kQueryIds) || query.has(kQueryShortcuts)) || !shortcut.isValid() || !query.database)
        return false;
    const ZkDbObjectId object = query.database->getZkDbObjectId(shortcut.getHandle());
    const auto dependencies =
        object.isNull() ? std::nullopt
                        : listDependencies(shortcut.getType(), object, query.has(kQueryCallbackFlag));
    if (!dependencies)
        return false;

    if (query.has(kQueryShortcuts)) {
        VrelShortcutList stored;
        if (!query.candidates) {
            if (query.database->originalFileName().empty())
                return false;
            m_filer->findBySourceDrawing(query.database->originalFileName(), stored);
        }
        for (const ZkDbObjectId id : *dependencies)
            appendShortcutOf(id, query.candidates ? *query.candidates : stored, query);
    }
    if (query.has(kQueryIds))
        query.ids = *dependencies;
    return query.valid();
}

bool VrelDataSharingManagerImpl::getDependencies(const ZkDbObjectId& object,
                                                 ZkDbObjectIdArray& dependencies) {
    if (object.isNull())
        return false;
    if (!object.isKindOf(VrelDbVAlignment::desc()) && !object.isKindOf(VrelDbCorridor::desc()))
        return true;
    const auto found = listDependencies(registeredTypeOf(object), object, /*withDependents=*/true);
    if (!found)
        return false;
    dependencies.insert(dependencies.end(), found->begin(), found->end());
    return !dependencies.empty();
}

ZkDbObjectId VrelDataSharingManagerImpl::getDependency(const ZkDbObjectId& object) {
    const auto type = getClassTypeMap().find(object.objectClass());
    if (type == getClassTypeMap().end())
        return {};
    const auto found = listDependencies(type->second, object, /*withDependents=*/false);
    return found && !found->empty() ? found->front() : ZkDbObjectId();
}

void VrelDataSharingManagerImpl::sortByDependency(ZkDbObjectIdArray& ids) {
    // An insertion walk rather than a sort, so that the ids move in place and nothing is allocated.
    std::array<std::size_t, kOthers> ends{};  // Where each group ends in the walked part.
    for (auto id = ids.begin(); id != ids.end(); ++id) {
        const DependencyGroup group = dependencyGroup(*id);
        if (group == kOthers)
            continue;
        std::rotate(ids.begin() + static_cast<std::ptrdiff_t>(ends[group]), id, std::next(id));
        for (std::size_t later = group; later < kOthers; ++later)
            ++ends[later];
    }
}

bool VrelDataSharingManagerImpl::syncFolderFromObject(const VrelShortcutPair& shortcut, ZkDbObjectId object) {
    return VrelFolderLinker().fileShortcutByObjectFolder(shortcut, object);
}

bool VrelDataSharingManagerImpl::syncFolderFromShortcut(ZkDbObjectId reference,
                                                        const VrelShortcutPair& shortcut) {
    return VrelFolderLinker().fileObjectByShortcutFolder(reference, shortcut);
}

}  // namespace VrelDataSharing
