// A project's folders and history file, copying and deleting.

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>

#include <future>
#include <thread>

#include "datashortcut/file_checks.h"
#include "datashortcut/working_folder_config.h"
#include "platform/base/settings.h"
#include "platform/os/faults.h"
#include "platform/os/native_path.h"
#include "platform/os/registry.h"
#include "platform/utility/xml.h"
#include "tests/support/project_fixture.h"

namespace {

// Runs the project file helpers against real files below the fixture's work folder: tests plant a
// history or folder tree, call Utils or the manager's utils, then check both the return value and
// what is left on disk. The members below describe one project, P1, which no test finds ready
// made, so each test creates what it needs. readHistory() returns the project id and fills
// description, server and userFolder as a side effect, so those fields hold the result of the
// latest read and must be checked before the next one.
class ProjectFiles : public ManagerFixture {
protected:
    std::wstring readHistory() {
        return Utils::readProjectHistory(project.text(), description, server, userFolder);
    }

    Utils& utils = *manager.getUtils();
    VrelFilename project = work + L"P1";
    VrelFilename history = project + L"_Shortcuts/ShortcutsHistory.xml";
    // Starts with a marker instead of empty, so that a refused read, which must not touch its
    // outputs, can be told from one that stored an empty description.
    std::wstring description = L"untouched";
    std::wstring server;
    std::wstring userFolder;
};

TEST_F(ProjectFiles, TheTypeFoldersAreCreatedAndProbed) {
    writeFile(work + L"File/_Shortcuts", "");
    EXPECT_FALSE(utils.isProjectFolder(work + L"File"));

    // A probe folder left over from an earlier run, with a file in it, must neither block creation
    // nor survive it: the listing below has no __dummy__.
    writeFile(project + L"_Shortcuts/__dummy__/stale", "");
    EXPECT_TRUE(utils.createShortcutFolders(project) && utils.isProjectFolder(project));
    // LC_ALL=C fixes the sort order of ls, so the expected text does not depend on the user's
    // locale.
    EXPECT_EQ(outputOf("LC_ALL=C ls " + native(project + L"_Shortcuts").native()),
              "Alignments\nCorridors\nPipeNetworks\nPressurePipeNetworks\nProfiles\nSampleLineGroups\nSurface"
              "s\nViewframeGroups\n");

    // All type folders exist by now, so this failure shows that success also requires being able
    // to write, not merely finding the folders.
    setReadOnly(project + L"_Shortcuts");
    EXPECT_FALSE(utils.createShortcutFolders(project));
    EXPECT_FALSE(utils.createShortcutFolders(VrelFilename(L"Q:\\P1")));
}

TEST_F(ProjectFiles, AFolderNameTakenByAFileMakesNoProjectWritable) {
    for (const wchar_t* const taken :
         {L"_Shortcuts", L"_Shortcuts/Surfaces", L"_Shortcuts/SampleLineGroups"}) {
        const VrelFilename folder = project + taken;
        // The blocker of the previous round has to go first: a file named _Shortcuts would leave
        // no place for _Shortcuts/Surfaces.
        fs::remove_all(native(work));
        writeFile(folder, "kept");
        fs::create_directories(native(project));

        EXPECT_FALSE(utils.createShortcutFolders(project)) << native(folder);
        VrelDataObjectFiler store;
        // Both calls must return false. Because of the short circuit, isWritable() is asked after
        // open() has failed, which is the state of interest.
        EXPECT_FALSE(store.open(project, L"") || store.isWritable()) << native(folder);
        EXPECT_EQ(contentOf(folder), "kept");
    }
}

// Two threads make 500 calls each on the same folders. One thread's probe must not fail because
// the other has just made or removed the same thing.
TEST_F(ProjectFiles, ProbesAtTheSameMomentAllSucceed) {
    ASSERT_TRUE(utils.createShortcutFolders(project));
    std::atomic<int> failures = 0;
    const auto probe = [&] {
        for (int i = 0; i < 500; ++i)
            failures += !utils.createShortcutFolders(project);
    };
    std::thread colleague(probe);
    probe();
    // The lambda refers to locals of this test, and the count is final only once the other thread
    // has ended, so the join must come before the check.
    colleague.join();
    EXPECT_EQ(failures, 0);
}

TEST_F(ProjectFiles, AHistoryIsCreatedOnceAndUpdated) {
    // Updating a project that does not exist fails and must not create its folder on the way.
    EXPECT_FALSE(Utils::updateProjectHistory(project.text(), L"/s", L"/u") || project.exists());
    const std::wstring id = Utils::makeProjectId(L"My project");
    EXPECT_THAT(VrelOs::toUtf8(id),
                MatchesRegex("My project-[0-9A-F]{8}-[0-9A-F]{4}-[0-9a-f]{4}-[0-9A-F]{4}-[0-9A-F]{12}"));
    ASSERT_TRUE(Utils::createProjectHistory(project.text(), id, L" <first>\n"));
    // A second creation reports success but changes nothing: the id and description read back
    // below are those of the first call.
    EXPECT_TRUE(Utils::createProjectHistory(project.text(), L"other", L"second"));

    EXPECT_TRUE(Utils::updateProjectHistory(project.text(), L"/server", L""));
    EXPECT_EQ(getProjectDrawingFolders(), (VrelProjectDrawingFolders{false, L"/server", L""}));
    EXPECT_EQ(readHistory(), id);
    // The angle brackets need escaping, and an XML parser turns a raw line break in an attribute
    // into a space, so the text comes back whole only if the break is written as a character
    // reference.
    EXPECT_EQ(description, L" <first>\n");
    EXPECT_EQ(server, L"/server");
    EXPECT_EQ(outputOf("xmllint --noout " + native(history).native()), "");
}

TEST_F(ProjectFiles, TheFirstRecordIsReadAndAllAreUpdated) {
    writeFile(history, "<History><ShortProjectID uuid='one'/><ShortProjectID uuid='two'/></History>");
    EXPECT_TRUE(Utils::updateProjectHistory(project.text(), L"/s", L"/u"));
    EXPECT_EQ(readHistory(), L"one");
    // Reading stops at the first record, uuid 'one', while an update must reach the second one as
    // well.
    EXPECT_THAT(contentOf(history), HasSubstr(R"(uuid="two" serverDwgPath="/s" userDwgPath="/u")"));
}

TEST_F(ProjectFiles, AHistoryWithoutIdOrRecordStillServes) {
    writeFile(history, "<History><ShortProjectID desc='d' userDwgPath='/u'/></History>");
    // Set to a marker because the record has no server path: the read must clear it, not leave the
    // old value. A missing uuid likewise gives an empty id without spoiling the other fields.
    server = L"untouched";
    EXPECT_EQ(readHistory(), L"");
    EXPECT_EQ(std::tie(description, server, userFolder), std::tuple(L"d", L"", L"/u"));

    // With no record to carry them, the paths are not written, yet the update succeeds and
    // getProjectDrawingFolders() still returns them. They therefore cannot have come from this
    // file.
    writeFile(history, "<History/>");
    EXPECT_TRUE(Utils::updateProjectHistory(project.text(), L"/s", L"/u"));
    EXPECT_EQ(getProjectDrawingFolders(), (VrelProjectDrawingFolders{true, L"/s", L"/u"}));
    EXPECT_THAT(contentOf(history), Not(HasSubstr("/s")));
}

TEST_F(ProjectFiles, AFailedCreationLeavesNoProjectAndARetryWritesItsId) {
    using Action = std::function<void()>;
    // Builds a wrapper that runs an action while one kind of file call fails. The fault lasts as
    // long as the local object, and the path filter confines it to the history file, so other file
    // work goes on normally.
    const auto failing = [](VrelOs::FileCall call, int error = EIO) {
        return [=](const Action& act) {
            const VrelOs::ScopedFault fault(
                {.call = call, .pathContains = L"ShortcutsHistory", .error = error});
            act();
        };
    };
    // In the full disk entry the temporary FullDisk lives until the end of the whole expression,
    // so it is still in force while act() runs after the comma.
    const std::pair<const char*, std::function<void(const Action&)>> faults[] = {
        {"no temporary file", failing(VrelOs::FileCall::OpenForWrite)},
        {"full disk", [](const Action& act) { (FullDisk(), act()); }},
        {"failing link", failing(VrelOs::FileCall::Link)},
    };
    for (const auto& [fault, underFault] : faults) {
        fs::remove_all(native(project));
        underFault([&] { EXPECT_FALSE(Utils::createProjectHistory(project.text(), L"id-1", L"")) << fault; });
        // A half-made project must not stay behind. If it did, the retry might take it for an
        // existing one and never write the id.
        EXPECT_FALSE(project.exists() || utils.isProjectFolder(project)) << fault;
        EXPECT_TRUE(Utils::createProjectHistory(project.text(), L"id-1", L"")) << fault;
        EXPECT_EQ(readHistory(), L"id-1") << fault;
    }

    // Where the file system cannot link, the file is created exclusively.
    fs::remove_all(native(project));
    // EPERM is what link() reports on a file system without hard links, unlike the EIO above,
    // which is a real failure. Creation must then succeed another way and still not overwrite:
    // id-3 is accepted but id-2 stays.
    const auto cannotLink = failing(VrelOs::FileCall::Link, EPERM);
    cannotLink([&] {
        EXPECT_TRUE(Utils::createProjectHistory(project.text(), L"id-2", L""));
        EXPECT_TRUE(Utils::createProjectHistory(project.text(), L"id-3", L""));
    });
    EXPECT_EQ(readHistory(), L"id-2");
    // The history is the sole file, so no temporary one is left behind.
    EXPECT_THAT(filesIn(project), ElementsAre(Key("_Shortcuts/ShortcutsHistory.xml")));
}

// Two threads ask for the identity of the same bare folder, and whichever comes second must return
// the id the first one stored. The race is repeated on 200 fresh folders, since each folder can be
// identified for the first time just once.
TEST_F(ProjectFiles, ProjectsIdentifiedAtTheSameMomentEndWithOneId) {
    constexpr int kProjects = 200;
    for (int i = 0; i < kProjects; ++i) {
        const VrelFilename bare = work + (L"Bare" + std::to_wstring(i));
        fs::create_directories(native(bare));
        // The output strings are local to the lambda because it runs on both threads at once.
        const auto identify = [&] {
            std::wstring given;
            std::wstring unused;
            return VrelWorkingFolderConfig::readProjectIdentity(bare, L"", given, unused, unused);
        };
        // The explicit async policy matters: with the default one the call could be deferred until
        // get(), after the other had finished, and nothing would race.
        auto colleague = std::async(std::launch::async, identify);
        const std::wstring mine = identify();
        std::wstring unused;
        ASSERT_EQ(colleague.get(), mine) << i;
        ASSERT_EQ(Utils::readProjectHistory(bare.text(), unused, unused, unused), mine) << i;
    }
}

TEST_F(ProjectFiles, ADamagedHistoryIsLeftAlone) {
    // An empty file, one whose root is never closed, and one that is well formed but has a
    // document type, which is refused too.
    for (const char* const bytes : {"", "<History><ShortProjectID uuid='a'/>",
                                    "<!DOCTYPE History><History><ShortProjectID uuid='a'/></History>"}) {
        writeFile(history, bytes);
        EXPECT_EQ(readHistory(), L"");
        EXPECT_EQ(description, L"untouched");
        EXPECT_FALSE(Utils::updateProjectHistory(project.text(), L"/s", L"/u"));
        // An existing file counts as created even if it cannot be read, so the result is true
        // although id 'b' is not stored.
        EXPECT_TRUE(Utils::createProjectHistory(project.text(), L"b", L""));
        EXPECT_EQ(contentOf(history), bytes);
    }

    fs::remove(native(history));
    // Opening a pipe for reading normally blocks until a writer appears, so a careless read would
    // hang here. The last check also shows that the pipe is not replaced by a regular file.
    ASSERT_EQ(mkfifo(native(history).c_str(), 0600), 0);
    EXPECT_EQ(readHistory(), L"") << "a pipe that nobody writes to";
    EXPECT_FALSE(Utils::updateProjectHistory(project.text(), L"/s", L"/u"));
    EXPECT_TRUE(fs::is_fifo(native(history)));
}

TEST_F(ProjectFiles, AHistoryNestedTooDeepIsRefusedAndADeepOneRewrittenInBoundedSpace) {
    // The root counts as level 1 and the loops start there, so depth 3 gives two nested x elements
    // beside the record.
    const auto nested = [](int depth) {
        std::string text = "<History><ShortProjectID uuid='a'/>";
        for (int level = 1; level < depth; ++level)
            text += "<x>";
        for (int level = 1; level < depth; ++level)
            text += "</x>";
        return text + "</History>";
    };
    const std::string deepest = nested(VrelXmlDocument::kDeepestNesting);
    writeFile(history, deepest);
    EXPECT_TRUE(Utils::updateProjectHistory(project.text(), L"/s", L"/u"));
    EXPECT_EQ(readHistory(), L"a");
    // Indenting each line by its depth would make the size grow with the square of the nesting.
    // Staying below twice the input rules that out.
    EXPECT_LT(contentOf(history).size(), 2 * deepest.size());

    for (const int depth : {VrelXmlDocument::kDeepestNesting + 1, 100'000}) {
        writeFile(history, nested(depth));
        EXPECT_EQ(readHistory(), L"") << depth;
        EXPECT_FALSE(Utils::updateProjectHistory(project.text(), L"/s", L"/u")) << depth;
        // Comparing inside EXPECT_TRUE keeps a failure from printing both texts, which at depth
        // 100,000 have about 700,000 characters each.
        EXPECT_TRUE(contentOf(history) == nested(depth)) << depth;
    }
}

// Four kinds of file get the same check: the name on disk differs in case from the one the code
// uses, and after a write there must be exactly one spelling, the old one, with the new content.
// On a case-sensitive file system a plain write would leave two files.
TEST_F(ProjectFiles, AFileOfAFixedNameIsRewrittenInTheCaseItHasOnDisk) {
    ASSERT_TRUE(Utils::createProjectHistory(project.text(), L"id", L""));
    const VrelFilename oldHistory = respellOtherwise(history);
    EXPECT_TRUE(Utils::updateProjectHistory(project.text(), L"/s", L"/u"));
    EXPECT_THAT(spellingsOf(history), ElementsAre(oldHistory.leafName()));
    EXPECT_THAT(contentOf(oldHistory), HasSubstr("/s"));

    const Drawing drawing(work + L"Site.drawing");
    const VrelFilename oldDrawing = respellOtherwise(drawing.file);
    drawing.save();
    EXPECT_THAT(spellingsOf(drawing.file), ElementsAre(oldDrawing.leafName()));

    VrelWorkingFolderConfig list;
    const VrelFilename listFile(list.getFilePath());
    const VrelFilename oldList = respellOtherwise(listFile);
    list.setCurrentWorkingFolder(work);
    EXPECT_THAT(spellingsOf(listFile), ElementsAre(oldList.leafName()));
    EXPECT_THAT(contentOf(oldList), HasSubstr(VrelOs::toUtf8(work.text())));

    const VrelOs::RegistryKey settings(VrelOs::RegistryRoot::CurrentUser, L"Software\\Case");
    settings.write(L"Value", L"old");
    const VrelFilename settingsFile = at(L"home/.config/terrova/registry");
    const VrelFilename oldSettings = respellOtherwise(settingsFile);
    settings.write(L"Value", L"new");
    EXPECT_THAT(spellingsOf(settingsFile), ElementsAre(oldSettings.leafName()));
    EXPECT_EQ(settings.read(L"Value"), L"new");
}

TEST_F(ProjectFiles, OnlyAPathInACopyOfTheActiveProjectIsRefused) {
    ASSERT_TRUE(manager.setActiveProject(makeProject(project), L"", L""));
    // P1 is active and the second path has the same place, D\X.DWG, inside P2, so it is taken for
    // a copy. Case plays no part.
    EXPECT_FALSE(Utils::acceptsSourcePath(L"c:\\w\\p1\\d\\x.dwg", L"C:\\W\\P2\\D\\X.DWG"));
    // The same relative place again, but neither path lies in the active project, so it is
    // accepted.
    EXPECT_TRUE(Utils::acceptsSourcePath(L"C:\\W\\P3\\D\\X.DWG", L"C:\\W\\P2\\D\\X.DWG"));
    // Both paths are in P1 itself, so a different folder there does not matter.
    EXPECT_TRUE(Utils::acceptsSourcePath(L"C:\\W\\P1\\X.DWG", L"C:\\W\\P1\\D\\X.DWG"));
    EXPECT_TRUE(Utils::acceptsSourcePath(L"C:\\W\\P1\\X.DWG", L"c:\\w\\p1\\x.dwg"));
    for (const wchar_t* const spelling : {L"C:\\W\\\\Q\\x.dwg", L"C:\\W/Q/x.dwg", L"C:/W/Q/x.dwg",
                                          L"C:\\W\\Q\\x.dwg\\", L"C:\\W\\.\\Q\\x.dwg"})
        EXPECT_TRUE(Utils::acceptsSourcePath(L"C:\\W\\Q\\x.dwg", spelling)) << VrelOs::toUtf8(spelling);
    // Mixed and doubled slashes must not hide that this is the same file name directly below
    // another project.
    EXPECT_FALSE(Utils::acceptsSourcePath(L"C:\\W\\P1\\x.dwg", L"C:/W//P2/x.dwg"));
}

TEST_F(ProjectFiles, ACopyTakesEverySubFolderAndAlwaysEnds) {
    for (const wchar_t* const file : {L"from/A/first", L"from/_c/skipped", L"from/z"})
        writeFile(at(file), "x");
    // The link leads back to "from", so a copy that followed it would never end. It is not among
    // the copied files either.
    fs::create_directory_symlink("..", native(at(L"from/A/loop")));
    const auto copied = ElementsAre(Key("A/first"), Key("z"));

    // The count is of files: A/first and z. The folder _c is left out for its leading underscore.
    EXPECT_EQ(Utils::copyFolder(at(L"from").text(), at(L"new/deep").text()), 2U);
    EXPECT_THAT(filesIn(at(L"new/deep")), copied);
    // The target lies inside the source, so a copy that picked up its own output would go on for
    // ever. The result must equal that of the plain copy.
    EXPECT_EQ(Utils::copyFolder(at(L"from").text(), at(L"from/A/inside").text()), 2U);
    EXPECT_THAT(filesIn(at(L"from/A/inside")), copied);
    EXPECT_THROW(Utils::copyFolder(at(L"missing").text(), at(L"new").text()), fs::filesystem_error);

    EXPECT_FALSE(Utils::shellCopyFolder(at(L"from").text(), at(L"from/A").text()));
    EXPECT_FALSE(Utils::shellCopyFolder(L"from", at(L"new").text()));
    // Unlike copyFolder, this puts the source folder itself below the target, as new/from, and
    // takes _c along.
    EXPECT_TRUE(Utils::shellCopyFolder(at(L"from").text(), at(L"new").text()));
    EXPECT_EQ(contentOf(at(L"new/from/_c/skipped")), "x");

    setReadOnly(at(L"new"));
    // A target that cannot be made, or that is not a full path, gives a count of 0 where a missing
    // source throws.
    for (const std::wstring& nowhere :
         {at(L"new/again").text(), std::wstring(L"Q:\\copy"), std::wstring(L"copy")})
        EXPECT_EQ(Utils::copyFolder(at(L"from").text(), nowhere), 0U) << nowhere;
    EXPECT_FALSE(at(L"new/again").exists() || fs::exists("copy"));
}

TEST_F(ProjectFiles, ALongPathIsNeverCut) {
    // With a base of n characters, one separator and 259 - n letters, the path has 260. Cutting a
    // longer path at that length would name this folder instead of "inner", and the deletion below
    // would take "keep" with it.
    const VrelFilename cut = at(std::wstring(259 - at(L"").text().size(), L'a'));
    ASSERT_EQ(cut.text().size(), 260U);
    writeFile(cut + L"keep", "x");
    writeFile(cut + L"inner/file", "x");
    EXPECT_TRUE(Utils::shellCopyFolder((cut + L"inner").text(), (cut + L"copy").text()));
    EXPECT_TRUE(utils.deletePath((cut + L"inner").text(), /*permanent=*/true));
    EXPECT_THAT(filesIn(cut), ElementsAre(Key("copy/file"), Key("keep")));
}

TEST_F(ProjectFiles, APathIsMadeRelativeWholeOrNotAtAll) {
    const std::wstring longName(300, L'a');
    std::wstring path = (at(longName) + L"x.drawing").text();
    EXPECT_TRUE(Utils::makeRelativeToWorkingFolder(path));
    // The long folder lies beside the working folder, hence the leading "..\"; the next path lies
    // within it and gets ".\". The 300-character name shows that nothing is shortened.
    EXPECT_EQ(path, L"..\\" + longName + L"\\x.drawing");
    path = (work + longName + L"x.drawing").text();
    EXPECT_TRUE(Utils::makeRelativeToWorkingFolder(path));
    EXPECT_EQ(path, L".\\" + longName + L"\\x.drawing");

    // Another drive, a network share and a path that is already relative have no way from the
    // working folder, and the string passed in must then stay as it was.
    for (const wchar_t* const elsewhere :
         {L"D:\\W\\x.drawing", L"\\\\server\\share\\x.drawing", L"x.drawing"}) {
        path = elsewhere;
        EXPECT_FALSE(Utils::makeRelativeToWorkingFolder(path));
        EXPECT_EQ(path, elsewhere);
    }
}

TEST_F(ProjectFiles, ADeletedFileGoesToTheTrashOrStays) {
    // The percent sign, space and accent test the encoding of the original path, which the trash
    // records percent-encoded.
    const VrelFilename file = work + L"100% é.xml";
    writeFile(file, "content");
    // Removing a file needs write permission on its folder, so this makes both ways of deleting
    // fail. It is lifted again before the cases that must succeed.
    setReadOnly(work);
    EXPECT_FALSE(utils.deletePath(file.text(), /*permanent=*/false) ||
                 utils.deletePath(file.text(), /*permanent=*/true));
    setReadOnly(work, false);

    EXPECT_TRUE(utils.deletePath(file.text(), /*permanent=*/false));
    // trash-list is a Python program, and PYTHONUTF8=1 makes it print the accent as UTF-8 in any
    // locale.
    EXPECT_THAT(outputOf("PYTHONUTF8=1 trash-list"), HasSubstr(native(file)));
    EXPECT_THAT(filesIn(at(L"home/.local/share/Trash/files")), ElementsAre(Pair(_, "content")));
    EXPECT_TRUE(utils.deletePath(file.text(), /*permanent=*/false)) << "nothing to delete";

    writeFile(file, "again");
    setReadOnly(at(L"home/.local/share/Trash/files"));
    // When the trash cannot take the file, the deletion fails and must not fall back to a
    // permanent one.
    EXPECT_FALSE(utils.deletePath(file.text(), /*permanent=*/false));
    EXPECT_TRUE(file.exists());
}

TEST_F(ProjectFiles, ACloudPathIsDeletedOnlyByTheTool) {
    FakeCloudDrive& cloud = putOnCloud(work);
    writeFile(project + L"sub/file", "x");
    cloud.available = false;
    // Without the tool the folder is not recognised as a cloud item, yet its deletion is still
    // refused instead of being done directly on disk.
    EXPECT_FALSE(utils.deletePath(project.text(), true) || Utils::isCloudDriveItem(project));

    cloud.available = true;
    for (const int error : {256, 257, 300}) {
        cloud.deleteError = error;
        EXPECT_FALSE(utils.deletePath(project.text(), true));
    }
    // There are fewer messages than refused deletions, so a false result does not imply that the
    // user was shown a box.
    EXPECT_THAT(boxes,
                ElementsAre(L"Synquel failed to Delete: Synquel command error", L": Synquel command error"));
    EXPECT_TRUE(project.exists() && Utils::isCloudDriveItem(project));

    cloud.deleteError = 0;
    // Forgets what the failed attempts recorded, so that the list below belongs to the successful
    // deletion alone.
    cloud.closed.clear();
    EXPECT_TRUE(utils.deletePath(project.text(), true) && !project.exists());
    EXPECT_THAT(cloud.closed, ElementsAre(L"file"));
    zkedSetVar(L"ONLINEUSERID", 7);
    EXPECT_FALSE(Utils::isCloudDriveItem(project)) << "nobody is signed in";
}

TEST_F(ProjectFiles, ACloudCopyMakesEmptyFoldersThroughTheTool) {
    writeFile(project + L"full/file", "x");
    fs::create_directory(native(project + L"empty"));
    // The target is not on the cloud drive yet, so nothing is copied. The same call after
    // putOnCloud() counts one file; the empty folder is created but not counted.
    EXPECT_EQ(Utils::copyFolderToCloudWorkspace(project.text(), at(L"cloud").text()), 0U);
    FakeCloudDrive& cloud = putOnCloud(at(L"cloud"));
    EXPECT_EQ(Utils::copyFolderToCloudWorkspace(project.text(), at(L"cloud").text()), 1U);
    EXPECT_THAT(cloud.foldersCreated, ElementsAre(L"empty"));

    // Deletes "full" from the source while the copy is under way, at the moment the tool creates a
    // folder. The copy must carry on without it and without an exception.
    cloud.onFolderCreated = [&](const std::wstring&) { fs::remove_all(native(project + L"full")); };
    EXPECT_EQ(Utils::copyFolderToCloudWorkspace(project.text(), at(L"again").text()), 0U)
        << "a folder that has gone meanwhile is passed over";
    EXPECT_TRUE(at(L"again/empty").exists() && !at(L"again/full").exists());
}

TEST_F(ProjectFiles, AFileInUseDoesNotOpenExclusively) {
    writeFile(at(L"file"), "");
    const int holder = open(native(at(L"file")).c_str(), O_RDONLY);
    // A flock lock belongs to the open file, not to the process, so this shared lock stands in the
    // way of a second open even from the same test. Closing the sole descriptor releases it.
    flock(holder, LOCK_SH);
    EXPECT_FALSE(canOpenExclusively(at(L"file").text()));
    close(holder);
    EXPECT_TRUE(canOpenExclusively(at(L"file").text()));
    EXPECT_FALSE(canOpenExclusively(at(L"none").text()) || isPathAccessible(at(L"none").text()));
    EXPECT_FALSE(canOpenExclusively(work.text())) << "a folder is no file";
}

}  // namespace
