/*
 * Makes new drawings, adds named objects to them and files those objects in folders. `create` lays
 * down the settings nodes with their default styles, and one root folder for each alignment kind.
 * `rootFolderOf` later finds such a folder by the kind written on it, and `moveToFolder` goes down
 * from there, adding the folders that the path still lacks. `folderPathOf` takes the opposite way,
 * from the object up to the first folder marked as a root.
 */
#include "platform/objects/drawings.h"

#include "platform/objects/land.h"
#include "platform/objects/networks.h"
#include "platform/objects/plan_production.h"
#include "platform/objects/roadway.h"

namespace VrelDrawings {
namespace {

// Must stay in the order of `VrelDbAlignment::Kind`, because `addAlignmentFolders` numbers the
// names by position, starting at `kCenterLine`: "Offset", the second name, gets 2.
constexpr const wchar_t* kAlignmentKindFolders[] = {L"Centerline", L"Offset", L"Curb return", L"Rail",
                                                    L"Miscellaneous"};

void addSettings(ZkDbDatabase& drawing, const VrelSettingsPaths& paths,
                 const std::vector<VrelAttribute>& settings) {
    // The feature node and the command node get the same values, so a reader finds the same
    // defaults whichever of the two it chooses.
    for (const wchar_t* const path : {paths.feature, paths.command}) {
        const VrelDbTreeOid node = addSettingsNode(drawing, path);
        // For alignments, `VrelLand` copies this flag to the parent alignment references that it
        // creates.
        node.setAttribute({kOptionFlagAttribute, 1});
        for (const VrelAttribute& setting : settings)
            node.setAttribute(setting);
    }
}

void addSettingsNodes(ZkDbDatabase& drawing) {
    using namespace VrelLand;
    constexpr bool kCreate = true;
    const auto style = [&](const wchar_t* name) { return findStyle(&drawing, name, kCreate); };
    addSettings(drawing, kAlignmentSettings,
                {{kAlignmentStyleSetting, getDefaultAlignmentStyleId(&drawing, kCreate)},
                 {kAlignmentLabelSetSetting, getDefaultAlignmentLabelSetId(&drawing, kCreate)}});
    addSettings(drawing, kProfileSettings,
                {{kProfileStyleSetting, getDefaultProfileStyleId(&drawing, kCreate)},
                 {kProfileLabelSetSetting, getDefaultProfileLabelSetId(&drawing, kCreate)}});
    addSettings(drawing, kSampleLineSettings, {{kSampleLineStyleSetting, style(L"Sample line")}});
    addSettings(drawing, kSurfaceSettings, {{kSurfaceStyleSetting, style(L"Surface")}});
    addSettings(drawing, VrelNetwork::kSettings, {{VrelNetwork::kStyleSetting, style(L"Pipe network")}});
    addSettings(drawing, VrelPressurePipes::kSettings,
                {{VrelPressurePipes::kStyleSetting, style(L"Pressure network")}});
    addSettings(drawing, VrelPlanProd::kSettings,
                {{VrelPlanProd::kStyleSettings.front(), style(L"View frame")}});
    addSettings(drawing, VrelRoadway::kSettings,
                {{VrelRoadway::kStyleSetting, VrelRoadway::getDefaultCorridorStyleId(&drawing, kCreate)}});
}

void addAlignmentFolders(ZkDbDatabase& drawing) {
    const VrelDbTreeOid category = getClassRootFolder(&drawing, VrelDbAlignment::desc());
    std::int32_t kind = VrelDbAlignment::kCenterLine;
    for (const wchar_t* const name : kAlignmentKindFolders) {
        // Being a root, the folder ends the walk in `folderPathOf`, so the name of the kind never
        // shows up in a path.
        auto folder = std::make_unique<VrelDbTreeFolder>(name, category.id(), /*isRoot=*/true);
        folder->writeAttribute({kTreeNodeAlignmentKindAttribute, kind++});
        drawing.addObject(std::move(folder));
    }
}

ZkDbObjectId rootFolderOf(const VrelDbEntityBase& object) {
    const VrelDbTreeOid category = getClassRootFolder(object.database(), object.isA());
    const auto* const alignment = dynamic_cast<const VrelDbAlignment*>(&object);
    VrelDbTreeOidList folders;
    // For any other class the list stays empty, the loop below does nothing and the class folder
    // is the answer. This also keeps `alignment` from being used there while it is null.
    if (alignment)
        category.collectTree(folders, VrelTreeoidFilter());
    for (const VrelDbTreeOid& folder : folders) {
        if (folder.getInteger(kTreeNodeAlignmentKindAttribute) == alignment->getAlignmentKind())
            return folder.id();
    }
    // An alignment whose kind has no folder of its own ends up here too.
    return category.id();
}

}  // namespace

std::unique_ptr<ZkDbDatabase> create() {
    auto drawing = std::make_unique<ZkDbDatabase>();
    addBaseObjects(*drawing);
    addSettingsNodes(*drawing);
    addAlignmentFolders(*drawing);
    for (const ZkRxClass* const cls :
         {VrelDbAlignment::desc(), VrelDbSurface::desc(), VrelDbCorridor::desc()})
        addClassSettingsObject(*drawing, cls).setString(kLayerTextAttribute, kDefaultLayer);
    return drawing;
}

ZkDbObjectId add(ZkDbDatabase& drawing, std::unique_ptr<VrelDbEntityBase> object, const std::wstring& name,
                 VrelPoints points) {
    object->setName(name);
    object->setPoints(std::move(points));
    // Runs once the name and points are in place and before the drawing has the object.
    object->setUpBeforeAdding();
    // Ownership passes on here, so `object` must not be used afterwards; the id comes from the
    // returned pointer.
    const auto added = QelBase::addToDatabase(std::move(object), drawing);
    return added ? added->objectId() : ZkDbObjectId();
}

bool moveToFolder(ZkDbObjectId object, const std::vector<std::wstring>& path) {
    const VrelDbObjectPtr<VrelDbEntityBase> entity(object, kForWrite);
    if (!entity)
        return false;
    // The walk keeps an id and not a pointer, since each step opens the next folder anew. With an
    // empty path the object goes straight into this folder.
    ZkDbObjectId folderId = rootFolderOf(*entity);
    for (const std::wstring& name : path) {
        const VrelDbObjectPtr<VrelDbTreeFolder> folder(folderId, kForWrite);
        if (!folder)
            return false;
        // An existing child is preferred and a folder is added only when none is found, so objects
        // filed under the same path share their folders.
        folderId = folder->findChild(stringToHandle(name));
        if (folderId.isNull())
            folderId = folder->addChildFolder(name);
        // Folders added in earlier steps are not removed here when a later step fails.
        if (folderId.isNull())
            return false;
    }
    return entity->setFolderId(folderId);
}

std::vector<std::wstring> folderPathOf(ZkDbObjectId object) {
    std::vector<std::wstring> path;
    const auto* const entity = object.peek<VrelDbEntityBase>();
    const auto* folder = entity ? entity->getFolderId().peek<VrelDbTreeFolder>() : nullptr;
    // The walk goes upwards, so each name is put in front: for an object in B, which lies in A,
    // the path grows from B to A, B. It also stops where there is no parent folder, and an object
    // directly in a root gives an empty path.
    for (; folder && !folder->isRoot(); folder = folder->parentId().peek<VrelDbTreeFolder>())
        path.insert(path.begin(), folder->getString(kObjectNameAttribute));
    return path;
}

}  // namespace VrelDrawings
