// A small host program: one drawing publishes its design objects, another references them, and the references
// are kept true while the source is edited and moved. Everything it writes stays in the folder it is given.

#include <cstdlib>
#include <filesystem>
#include <stdexcept>

#include "datashortcut/fixer.h"
#include "datashortcut/manager.h"
#include "datashortcut/object_creator.h"
#include "platform/host/application.h"
#include "platform/objects/drawings.h"
#include "platform/objects/land.h"
#include "platform/objects/networks.h"
#include "platform/objects/plan_production.h"
#include "platform/objects/roadway.h"
#include "platform/utility/file_operations.h"
#include "platform/utility/finders.h"
#include "product/product.h"

using namespace VrelDataSharing;

namespace {

// The leading newline leaves a blank line between the output of one step and the heading of the
// next.
void step(const std::wstring& text) { VrelOs::printLine(L"\n" + text); }

void say(const std::wstring& text) { VrelOs::printLine(L"  " + text); }

// Unlike assert, this stays active in every build, so the calls that do a step's work can be
// passed as its argument. A failure throws, which skips the remaining steps and makes main print
// "walkthrough: expected that ..." and return a failure code.
void check(bool holds, const char* expectation) {
    if (!holds)
        throw std::runtime_error(std::string("expected that ") + expectation);
}

/// Stands in for a user who answers "yes" when asked to repair all shortcuts of a drawing at once.
class RepairAllUtils : public VrelDataSharingUtils {
public:
    using VrelDataSharingUtils::VrelDataSharingUtils;

    // Lets the base class build the fixer and changes just one setting on it. The call has to be
    // qualified with the base class, as an unqualified one would call this override again without
    // end.
    std::unique_ptr<VrelDataReferenceFixer> createDataReferenceFixer() override {
        auto fixer = VrelDataSharingUtils::createDataReferenceFixer();
        fixer->getContextual().setRepairOtherShortcuts(true);
        return fixer;
    }
};

// Holds the two drawings and the paths that the steps hand on to each other. The steps are not
// independent: each takes the drawings, files and shortcuts as the one before left them.
class Walkthrough {
public:
    explicit Walkthrough(const VrelFilename& folder) : m_workingFolder(folder + L"Projects") {}

    // The order is fixed. For example, repair() needs the shortcuts that moveAndValidate() broke,
    // and promote() counts on the nine references that createReferences() made.
    void run() {
        makeProject();
        drawSource();
        publish();
        createReferences();
        editAndSynchronize();
        moveAndValidate();
        repair();
        promote();
        saveEverything();
    }

private:
    void makeProject() {
        step(L"1. Make a working folder with one project");
        VrelProduct::registerOperations();
        // The id is derived from the folder's leaf name, "Bypass", and kept to recognise the
        // project as the active one below.
        const std::wstring id = VrelDataSharingUtils::makeProjectId(m_project.leafName());
        check(VrelDataSharingUtils::createProjectHistory(m_project.text(), id, L"Town bypass"),
              "the project is created");
        // The project is written before the working folder is set, so that the rescan can find it.
        // Nothing here selects it explicitly; the next check confirms that it became active.
        check(m_manager.setWorkingFolder(m_workingFolder, /*rescan=*/true), "the working folder is accepted");
        check(m_manager.getShortcutProjectUuid() == id, "the new project is the active one");
        say(L"Active project: " + shown(m_manager.getActiveProjectFolder()));
    }

    // Creates an object in the source drawing and returns its id. The arguments go to the object's
    // constructor, and each object gets the same two points, which is why the road starts with
    // exactly two.
    template <class Object, class... Arguments>
    ZkDbObjectId draw(const std::wstring& name, Arguments... arguments) {
        return VrelDrawings::add(*m_source, std::make_unique<Object>(arguments...), name,
                                 {{0, 0, 10}, {100, 20, 12}});
    }

    void drawSource() {
        step(L"2. Draw one object of every type");
        // Drawn first because the profile and the sample lines take its id. The id is kept in a
        // member, as later steps edit the road and compare its folder.
        m_road = draw<VrelDbAlignment>(L"Main road");
        VrelDrawings::moveToFolder(m_road, {L"Roads", L"North"});
        const ZkDbObjectId grade = draw<VrelDbVAlignment>(L"Finished grade", m_road);
        const ZkDbObjectId sections = draw<VrelDbSampleLineGroup>(L"Cross sections", m_road);
        VrelDbObjectPtr<VrelDbSampleLineGroup>(sections, kForWrite)
            ->addSampleLine(L"0+050", {{50, -10}, {50, 30}});
        // The corridor is built on the road and its grade. That is why referencing the corridor
        // alone yields three references in step 4.
        VrelDbObjectPtr<VrelDbCorridor>(draw<VrelDbCorridor>(L"Carriageway"), kForWrite)
            ->setBaselines({{m_road, grade}});
        draw<VrelDbSurfaceTin>(L"Existing ground");
        draw<VrelDbSurfaceGrid>(L"Flood model");
        draw<VrelDbNetwork>(L"Storm sewer");
        draw<VrelDbPressurePipeNetwork>(L"Water main");
        draw<VrelDbViewFrameGroup>(L"Plan sheets");
        check(m_source->saveAs(m_sourceFile) == Tolv::eOk, "the source drawing is saved");
        say(L"Saved " + shown(m_sourceFile));
    }

    void publish() {
        step(L"3. Publish them");
        const auto creator = m_manager.getUtils()->createDataObjectCreator(m_source.get());
        check(creator->prepare(), "the drawing has something to publish");
        // One flag for each candidate, all set. The size is read after prepare(), and the
        // parentheses matter: they ask for that many elements of value 1, where braces would list
        // the elements themselves.
        const std::vector<std::uint8_t> everything(creator->m_candidates.size(), 1);
        check(m_manager.publishDataShortcuts(creator.get(), everything), "publishing succeeds");
        check(shortcuts().size() == kObjects, "every object has a shortcut");
        listFiles(m_project + L"_Shortcuts");
    }

    void createReferences() {
        step(L"4. Reference the corridor from a second drawing");
        check(m_sheets->saveAs(m_project + L"sheets.drawing") == Tolv::eOk, "the second drawing is saved");
        // createReferences() is given shortcuts but no drawing, so the second drawing is made the
        // current one beforehand.
        VrelProduct::switchToDrawing(m_sheets.get());
        check(m_manager.createReferences({shortcutOf(kTypeCorridor)}), "the corridor is referenced");
        // The three are the corridor, "Main road" and "Finished grade".
        check(references().size() == 3, "it brings along its alignment and profile");
        for (const ZkDbObjectId id : references())
            say(L"The drawing now holds \"" + Entity(id)->name() + L'"');
        check(VrelDrawings::folderPathOf(roadReference()) == VrelDrawings::folderPathOf(m_road),
              "folders are mirrored");
        say(L"\"Main road\" is filed under Roads/North, as in its own drawing");

        step(L"5. Reference everything else");
        // The list holds all nine shortcuts, including the three that are referenced already. The
        // count of 9 afterwards, not 12, shows that those were found again and not duplicated.
        check(m_manager.createReferences(shortcuts()), "all references are created or found");
        check(references().size() == kObjects, "there is one reference to each object");
    }

    void editAndSynchronize() {
        step(L"6. Extend the road in its own drawing, and synchronise");
        // The first two points are those the road was drawn with; the third is new, so the
        // reference should go from two points to three.
        const VrelPoints extended{{0, 0, 10}, {100, 20, 12}, {250, 80, 15}};
        Entity(m_road, kForWrite)->setPoints(extended);
        check(m_source->save() == Tolv::eOk, "the edit is saved");
        say(L"Before: the reference has " + std::to_wstring(Entity(roadReference())->points().size()) +
            L" points");
        check(m_manager.synchronizeReferences(m_sheets.get()), "synchronising succeeds");
        check(Entity(roadReference())->points() == extended, "the reference has the new points");
        say(L"After:  the reference has " + std::to_wstring(Entity(roadReference())->points().size()) +
            L" points");
    }

    void moveAndValidate() {
        step(L"7. Move the source drawing into a sub-folder, and validate");
        // Closes the source drawing before its file is moved. From here on m_source is null and
        // m_road belongs to a drawing that is gone, so the later steps work on m_sheets and the
        // shortcuts only.
        m_source.reset();
        // The rename does not create missing folders and would throw without this one.
        VrelWin32Utils::createFolder(m_movedFile.folder());
        std::filesystem::rename(VrelOs::toUtf8(m_sourceFile.text()), VrelOs::toUtf8(m_movedFile.text()));
        // The result says only that the validation ran. Whether a shortcut is broken is read from
        // the shortcut itself, in sayHowManyAreBroken().
        check(m_manager.validateDataShortcuts(), "the validation runs");
        check(sayHowManyAreBroken() == kObjects, "every shortcut is broken");
    }

    void repair() {
        step(L"8. Repair one shortcut, and with it all the others of its drawing");
        auto callbacks = std::make_unique<VrelDataSharingManagerContextual>();
        // From now on the manager gets its fixers from RepairAllUtils, which works on the same
        // utility data as before. Without it the repair below would not be told to include the
        // other eight shortcuts.
        m_manager.setUserEnvironment(callbacks, std::make_shared<RepairAllUtils>(m_manager.getUtilsData()));
        m_manager.setUseAlternative(true);
        check(m_manager.repairDataShortcut(shortcutOf(kTypeAlignment), m_movedFile.text().c_str(),
                                           /*repaired=*/nullptr),
              "the repair succeeds");
        m_manager.setUseAlternative(false);
        check(sayHowManyAreBroken() == 0, "no shortcut is broken");
        // No synchronisation is run in between: the repair itself must have changed the source
        // path of each reference in the second drawing.
        for (const ZkDbObjectId id : references())
            check(VrelDataSharingUtils::getReferenceSourcePath(id) == m_movedFile.text(),
                  "the references follow");
        say(L"All references now point at " + shown(m_movedFile));
    }

    void promote() {
        step(L"9. Promote the sewer's reference to an ordinary object");
        check(m_manager.promoteReferences({shortcutOf(kTypePipeNetwork)}), "the promotion succeeds");
        // The promoted sewer no longer counts as a data reference, so 8 of the 9 are left.
        check(references().size() == kObjects - 1, "there is one reference less");
        say(std::to_wstring(references().size()) + L" references are left");
    }

    void saveEverything() {
        step(L"10. Save the project's folder tree and the second drawing");
        check(m_manager.getShortcutFolderManager().save(), "the folder tree is saved");
        check(m_sheets->save() == Tolv::eOk, "the second drawing is saved");
        listFiles(m_project);
        say(L"These files are in " + m_workingFolder.text());
    }

    using Entity = VrelDbObjectPtr<VrelDbEntityBase>;
    // Must equal the number of objects that drawSource() draws, since the counts of shortcuts,
    // references and broken shortcuts are all compared with it.
    static constexpr std::size_t kObjects = 9;

    // Asks for all shortcuts and not just those with missing files, so the total stays 9 whether
    // or not the source drawing is in its place.
    VrelShortcutList shortcuts() const {
        VrelShortcutList all;
        m_manager.getDataShortcuts(all, /*missingFilesOnly=*/false);
        return all;
    }

    // Returns the first shortcut of the type. The check comes first because front() on an empty
    // list is undefined.
    VrelShortcutPair shortcutOf(std::int32_t type) const {
        VrelShortcutList found;
        check(m_manager.getDataShortcuts(found, type, /*filter=*/nullptr),
              "there is a shortcut of each type");
        return found.front();
    }

    ZkDbObjectIdArray references() const {
        ZkDbObjectIdArray ids;
        return VrelDataSharingUtils::collectDataReferences(ids, m_sheets.get(), /*sharedClassesOnly=*/true);
    }

    // Looks the reference up by name each time, in the second drawing. This relies on a reference
    // bearing the name of its source object, "Main road".
    ZkDbObjectId roadReference() const {
        const ZkDbObjectId id =
            VrelDbEntityBase::findObjectIdByName(VrelDbAlignment::desc(), L"Main road", m_sheets.get());
        check(id.isValid(), "the road has a reference");
        return id;
    }

    // Drops the shortcuts that are current and counts the rest: 9 of 9 after the move, 0 of 9
    // after the repair.
    std::size_t sayHowManyAreBroken() const {
        VrelShortcutList broken = shortcuts();
        std::erase_if(broken, [](const VrelShortcutPair& shortcut) { return shortcut.isValueCurrent(); });
        say(std::to_wstring(broken.size()) + L" of " + std::to_wstring(shortcuts().size()) +
            L" shortcuts are broken");
        return broken.size();
    }

    // Cuts off the working folder and the separator after it, so "<working
    // folder>/Bypass/road.drawing" becomes "Bypass/road.drawing". The path must lie below the
    // working folder; the folder itself would make substr throw.
    std::wstring shown(const VrelFilename& path) const {
        return path.text().substr(m_workingFolder.text().size() + 1);
    }

    void listFiles(const VrelFilename& folder) const {
        for (const VrelFilename& file : VrelRecursiveFileFinder().find(folder, L"*", kFindFiles))
            say(shown(file));
    }

    VrelDataSharingManager& m_manager = *VrelDataSharingManager::getInstance();
    // Set by the constructor. The paths below are built from it and from each other in order of
    // declaration, so these members must not be reordered.
    VrelFilename m_workingFolder;
    VrelFilename m_project = m_workingFolder + L"Bypass";
    VrelFilename m_sourceFile = m_project + L"road.drawing";
    VrelFilename m_movedFile = m_project + L"Design/road.drawing";
    std::unique_ptr<ZkDbDatabase> m_source = VrelDrawings::create();
    std::unique_ptr<ZkDbDatabase> m_sheets = VrelDrawings::create();
    ZkDbObjectId m_road;
};

/// Keeps the settings inside the folder too, away from the user's own.
VrelFilename prepareFolder(const std::filesystem::path& given) {
    // Comes first because canonical() fails for a path that does not exist.
    std::filesystem::create_directories(given);
    // An absolute path without symbolic links, which main can look for as plain text in the
    // output.
    const std::filesystem::path folder = std::filesystem::canonical(given);
    // A second run needs another folder, as the first one leaves its files behind.
    if (!std::filesystem::is_empty(folder))
        throw std::runtime_error(folder.native() + " is not empty");
    setenv("HOME", (folder / "home").c_str(), /*overwrite=*/1);
    // These would take precedence over the locations derived from HOME.
    for (const char* const variable : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_DOCUMENTS_DIR"})
        unsetenv(variable);
    return VrelFilename(VrelOs::fromUtf8(folder.native()));
}

}  // namespace

int main(int argc, char** argv) {
    try {
        if (argc != 2)
            throw std::runtime_error("usage: walkthrough FOLDER");
        // Has to precede the construction of Walkthrough, which obtains the manager, so that the
        // changed environment is in place by then.
        const VrelFilename folder = prepareFolder(argv[1]);
        // Needs a name, since an unnamed temporary would end the redirection at once. It lasts
        // until the try block is left and refers to the folder declared before it.
        const VrelOs::SinkRedirection indented(commandLineSink(), [&](std::wstring line) {
            // Shortens the first mention of the folder in a line, together with its separator;
            // lines without one pass unchanged.
            if (const std::size_t at = line.find(folder.text()); at != std::wstring::npos)
                line.erase(at, folder.text().size() + 1);
            say(L"> " + line);
        });
        Walkthrough(folder).run();
        return EXIT_SUCCESS;
    } catch (const DataShortcutAPIException& error) {
        // This handler must stand before the one for std::exception, its base class, whose what()
        // would give just "Unknown exception". The code is printed too, because codes 1 and 2 have
        // no text of their own.
        VrelOs::printErrorLine(L"walkthrough: error " + std::to_wstring(error.m_code) + L": " +
                               getDataShortcutErrorMessage(error.m_code));
    } catch (const std::exception& error) {
        VrelOs::printErrorLine(L"walkthrough: " + VrelOs::fromUtf8(error.what()));
    }
    return EXIT_FAILURE;
}
