/*
 * Generates drawings and whole projects of a known size, as input for measurements. A project is
 * built by activating a new folder, saving numbered drawings into it, writing the shortcuts of
 * each, and opening it again, after which the shortcuts can be spread over folders. All of this
 * goes through the one manager and its active project, so constructing or opening a project
 * changes what later calls work on. A working folder must be set beforehand. Any step that fails
 * throws, so a half-built project is not measured.
 */
#include "bench/generated_project.h"

#include <stdexcept>

#include "datashortcut/object_creator.h"
#include "platform/objects/drawings.h"
#include "platform/objects/land.h"
#include "platform/objects/networks.h"
#include "platform/objects/plan_production.h"
#include "platform/objects/roadway.h"

using namespace VrelDataSharing;

namespace {

VrelDataSharingManager& manager() { return *VrelDataSharingManager::getInstance(); }

// Every object gets the same three points; only class, name and constructor arguments differ. The
// id answered lets later objects refer to this one.
template <class Object, class... Arguments>
ZkDbObjectId draw(ZkDbDatabase& drawing, const std::wstring& name, Arguments... arguments) {
    return VrelDrawings::add(drawing, std::make_unique<Object>(arguments...), name,
                             {{0, 0, 10}, {100, 20, 12}, {250, 80, 15}});
}

/// Ten objects.
void drawRoad(ZkDbDatabase& drawing, const std::wstring& suffix) {
    // The alignment comes first because the profile, the sample lines and the corridor's baseline
    // refer to its id.
    const ZkDbObjectId alignment = draw<VrelDbAlignment>(drawing, L"Road" + suffix);
    const ZkDbObjectId profile = draw<VrelDbVAlignment>(drawing, L"Grade" + suffix, alignment);
    draw<VrelDbAlignment>(drawing, L"Kerb" + suffix, VrelDbAlignment::kOffset);
    draw<VrelDbSampleLineGroup>(drawing, L"Sections" + suffix, alignment);
    draw<VrelDbSurfaceTin>(drawing, L"Ground" + suffix);
    draw<VrelDbSurfaceGrid>(drawing, L"Grid" + suffix);
    draw<VrelDbNetwork>(drawing, L"Sewer" + suffix);
    draw<VrelDbPressurePipeNetwork>(drawing, L"Water" + suffix);
    draw<VrelDbViewFrameGroup>(drawing, L"Sheets" + suffix);
    VrelDbObjectPtr<VrelDbCorridor>(draw<VrelDbCorridor>(drawing, L"Corridor" + suffix), kForWrite)
        ->setBaselines({{alignment, profile}});
}

void fileEveryShortcut() {
    constexpr std::size_t kFoldersPerTree = 10;  // The mix fills ten trees.
    VrelDataShortcutFolderManager& tree = manager().getShortcutFolderManager();
    VrelShortcutList shortcuts;
    manager().getDataShortcuts(shortcuts, /*missingFilesOnly=*/false);
    std::size_t number = 0;
    for (const VrelShortcutPair& shortcut : shortcuts) {
        VrelDataShortcutFolder* const root = tree.getRootFolder(
            shortcut.getType(), manager().getUtils()->getAlignTypeOfClass(shortcut.getClassName()));
        // The number runs on across all types, so shortcut 23 goes to "Folder 3" below the root of
        // its own type. The folder is looked up by name after adding, whether or not an earlier
        // shortcut already brought it in.
        const std::wstring name = L"Folder " + std::to_wstring(number++ % kFoldersPerTree);
        tree.addFolder(root, name);
        require(tree.moveShortcut(shortcut, tree.findSubFolder(root, name)), "a shortcut is filed");
    }
    require(tree.save(), "the folder tree is saved");
}

}  // namespace

// An ordinary function and not an assert, so the condition is evaluated in every build; callers
// put the very calls they need into it. The text completes the sentence, as in "expected that a
// drawing is saved".
void require(bool holds, const char* expectation) {
    if (!holds)
        throw std::runtime_error(std::string("expected that ") + expectation);
}

std::unique_ptr<ZkDbDatabase> generateDrawing(const VrelFilename& file, std::size_t mixes) {
    auto drawing = VrelDrawings::create();
    // Two roads of ten objects per mix, so one mix gives 20 objects and 50 give 1,000. The suffix
    // joins file name and road number: the second road of "7.drawing" is "Road 7-1".
    for (std::size_t road = 0; road < 2 * mixes; ++road)
        drawRoad(*drawing,
                 L' ' + file.leafName().substr(0, file.leafName().find(L'.')) + L'-' + std::to_wstring(road));
    require(drawing->saveAs(file) == Tolv::eOk, "a drawing is saved");
    return drawing;
}

GeneratedProject::GeneratedProject(const std::wstring& name, std::size_t drawings, bool filed)
    : m_folder(manager().getWorkingFolder() + name), m_drawings(drawings) {
    VrelDataSharingUtils::createProjectHistory(m_folder.text(), VrelDataSharingUtils::makeProjectId(name),
                                               name);
    require(manager().setActiveProject(m_folder, name, L""), "a new project opens");
    for (std::size_t number = 0; number < drawings; ++number) {
        const auto drawing = generateDrawing(drawingFile(number), /*mixes=*/1);
        VrelDataObjectCreator creator(&manager(), drawing.get());
        require(creator.prepare() && manager().saveValidShortcuts(creator.m_candidates),
                "shortcuts are written");
    }
    // Loads the files just written and checks their number. It has to come before the filing,
    // which takes its shortcuts from the manager.
    open();
    if (filed)
        fileEveryShortcut();
}

// Apart from the class, so that a child process, which has only the folder, finds the same files
// without generating a project.
VrelFilename drawingFileOf(const VrelFilename& project, std::size_t number) {
    return project + (std::to_wstring(number) + L".drawing");
}

VrelFilename GeneratedProject::drawingFile(std::size_t number) const {
    return drawingFileOf(m_folder, number);
}

void GeneratedProject::open() const {
    require(manager().setActiveProject(m_folder, m_folder.leafName(), L""), "the project opens");
    // An exact match, so shortcut files left behind by a benchmark are noticed as well as missing
    // ones.
    require(manager().getNumberOfDataShortcuts() == shortcutCount(), "every shortcut is loaded");
}
