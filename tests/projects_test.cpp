/*
 * Tests the saved list of working folders and their projects on two levels: directly, through a
 * config object and its XML file, and through the manager that scans folders, activates projects
 * and ties drawings to them. The manager keeps its own view of the list, so tests often construct
 * a fresh VrelWorkingFolderConfig to see what has reached the disk. The order of the setup
 * matters: projects are made before the scan that should find them, and a drawing gets its project
 * id before a project is reloaded from it. Most failure cases check both the answer and the state
 * left behind, because a call can answer false and still have changed the active project.
 */
#include <ctime>

#include "datashortcut/working_folder_config.h"
#include "platform/base/drawing_settings.h"
#include "platform/base/settings.h"
#include "platform/os/faults.h"
#include "platform/os/native_path.h"
#include "product/product.h"
#include "shortcuts/project_file.h"
#include "tests/support/project_fixture.h"

using VrelOs::RegistryKey;
using VrelOs::RegistryRoot;

namespace {

class WorkingFolderList : public ManagerFixture {
protected:
    // Keeps only the leaf name of the path, so one ElementsAre can check name, description and id
    // without spelling out the directory.
    Texts current() {
        VrelFilename path;
        std::wstring description;
        std::wstring uuid;
        list.getCurrentShortcutFolder(path, description, uuid);
        return {path.leafName(), description, uuid};
    }

    // Has to stay declared before the file name below, because members are initialized in
    // declaration order and that name is asked of this object.
    VrelWorkingFolderConfig list;
    VrelFilename file{list.getFilePath()};
};

TEST_F(WorkingFolderList, KeepsItsOrderAndDropsFoldersThatAreGone) {
    EXPECT_EQ(file, at(L"home/.config/terrova/Project Management/ShortcutFolders.xml"));
    for (const wchar_t* const name : {L"B", L"C", L"A"}) {
        fs::create_directory(native(at(name)));
        list.setCurrentWorkingFolder(at(name));
        list.addShortcutFolder(at(name) + L"P", L"", std::wstring(L"id-") + name);
    }
    // Lower case and the trailing slash still lead to C. The result then begins with the project
    // of the current folder, and the others follow in the order they were added: B, then A. Had C
    // not been found, the result would not begin with C/P.
    list.setCurrentWorkingFolder(at(L"c/"));
    std::vector<VrelFilename> all;
    list.getAllShortcutFolders(all);
    EXPECT_THAT(all, ElementsAre(at(L"C/P"), at(L"B/P"), at(L"A/P")));

    // fs::remove throws on a directory that is not empty, so this relies on C/P having been listed
    // without being created. Once C is gone it is no longer current, and the ids listed under it
    // go with it.
    fs::remove(native(at(L"C")));
    EXPECT_NE(list.getCurrentWorkingFolder(), at(L"C"));
    EXPECT_EQ(list.getShortcutFolderUuid(at(L"C/P").text()), L"");
    EXPECT_EQ(list.getShortcutFolderUuid(at(L"A/P").text()), L"id-A");
}

TEST_F(WorkingFolderList, ALongListReadsInTimeThatGrowsWithItsLength) {
    manager.setShortcutAssociateEnable(false);  // The identities' own reading grows only with the length.
    const std::string folder = native(work).native();
    // The folder has to exist, because entries whose folder is missing are dropped from the list
    // and the long file would then measure nothing.
    fs::create_directories(folder);
    // Writes 40,000 entries for the same folder, with projects P0, P1, P2 and so on, and returns
    // the processor seconds taken to read them and then to set another current folder. Even
    // entries take the argument as their current attribute and odd ones are false, so "true" marks
    // 20,000 entries as current.
    const auto secondsToRead = [&](const char* everyOtherCurrent) {
        std::string text = "<WorkingFolders>";
        for (int i = 0; i < 40'000; ++i) {
            text += "<WorkingFolder path='" + folder + "' current='" + (i % 2 ? "false" : everyOtherCurrent) +
                    "'><ShortcutFolder path='P" + std::to_string(i) + "'/></WorkingFolder>";
        }
        writeFile(file, text + "</WorkingFolders>");
        const std::clock_t start = std::clock();
        std::vector<VrelFilename> all;
        list.getAllShortcutFolders(all);
        EXPECT_EQ(all.at(0), VrelFilename(L"P0"));
        // Projects of current entries come first. With "true" the even entries lead, so P0 is
        // followed by P2; with "false" the file's order stands and P1 follows. The std::string
        // makes this a comparison of text, as two char pointers would be compared by address.
        EXPECT_EQ(all.at(1), VrelFilename(everyOtherCurrent == std::string("true") ? L"P2" : L"P1"));
        list.setCurrentWorkingFolder(at(L"other"));
        return double(std::clock() - start) / CLOCKS_PER_SEC;
    };
    // The processor time of this process, which other work on a busy machine leaves nearly alone; a
    // reading that grew with the square of the length would take a thousand times as long, not ten.
    const double noneCurrent = secondsToRead("false");
    // The added tenth of a second keeps the limit usable when the first reading is very quick:
    // 0.02 s allows 0.3 s, where the factor alone would allow 0.2 s.
    EXPECT_LT(secondsToRead("true"), 10 * noneCurrent + 0.1) << "in place of " << noneCurrent << " s";
    writeFile(file, "<WorkingFolders/>");
}

TEST_F(WorkingFolderList, ProjectsKeepTheirIdentityWhenTheListIsReplaced) {
    list.addShortcutFolder(work + L"P1", L"first", L"id1");
    list.addShortcutFolder(work + L"P2", L"second", L"id2");
    // A second add of the same folder makes it current again but leaves its first description and
    // id in place, which the check after the replacement shows.
    list.addShortcutFolder(work + L"P1", L"other", L"other");
    list.setShortcutFolders({work + L"P3", work + L"P2", work + L"P1"});
    EXPECT_THAT(current(), ElementsAre(L"P1", L"first", L"id1"));
    // The current project P1 is left out here, so the turn passes to P2, which still has the
    // description and id of its own add.
    list.setShortcutFolders({work + L"P2", work + L"P3"});
    EXPECT_THAT(current(), ElementsAre(L"P2", L"second", L"id2"));
}

TEST_F(WorkingFolderList, MissingIdentitiesAreReadOrMade) {
    // Both settings of the option must give the same answers in the same order.
    for (const int parallel : {0, 1}) {
        setOption(L"EnableDSMultiThread", parallel);
        // The name differs in each pass, Bare0 and then Bare1, because reading the list writes an
        // id into the folder and the second pass needs one that has none yet.
        const VrelFilename bare = work + (L"Bare" + std::to_wstring(parallel));
        fs::create_directory(native(bare));
        // Three cases in one list: a folder with a project history, one that exists without a
        // history, and one that is not on disk. The first answers with its recorded description
        // and id, the second gets a new id, and the third stays empty.
        list.setShortcutFolders({makeProject(work + L"Known"), bare, work + L"Gone"});

        std::vector<VrelFilename> paths;
        Texts descriptions;
        Texts uuids;
        list.getShortcutFolders(paths, descriptions, uuids);
        std::wstring unused;
        EXPECT_THAT(descriptions, ElementsAre(L"About Known", L"", L""));
        // The id is compared with what the project's own history now holds, so a new id that was
        // returned but not written would not pass.
        EXPECT_THAT(uuids, ElementsAre(L"id-Known",
                                       Utils::readProjectHistory(bare.text(), unused, unused, unused), L""));
        EXPECT_THAT(uuids[1], StartsWith(L"Bare"));
    }
}

TEST_F(WorkingFolderList, TheRegistryOverridesIt) {
    const RegistryKey settings(RegistryRoot::CurrentUser, getUserSettingsKeyPath());
    settings.write(L"WorkingFolder", at(L"forced").text());
    settings.write(L"ShortcutFolder", at(L"forced/P").text());
    // The text 1 leaves the list's own folder in force; the word TRUE makes the registry's folder
    // answer. Only the first element needs to name std::pair, since the element type is deduced
    // from it and the braced one converts.
    for (const auto& [text, folder] : {std::pair(L"1", work), {L"TRUE", at(L"forced")}}) {
        settings.write(L"EnableDatashortRegistryUse", text);
        EXPECT_EQ(list.getCurrentWorkingFolder(), folder);
    }
    // The project forced/P is named in the registry alone, so no id is listed for it and the
    // lookup gives an empty string. An add made under the override is listed and found as usual.
    list.addShortcutFolder(at(L"forced/Q"), L"", L"id-Q");
    EXPECT_EQ(list.getShortcutFolderUuid(at(L"forced/P").text()), L"");
    EXPECT_EQ(list.getShortcutFolderUuid(at(L"forced/Q").text()), L"id-Q");
}

TEST_F(WorkingFolderList, AnUnreadableFileIsKeptBeforeItIsReplaced) {
    const VrelFilename backup(file.text() + L".bak");
    EXPECT_FALSE(backup.exists()) << "the empty file of a new user needs none";
    writeFile(file, "<WorkingFolders><Work");
    // Constructing a config is enough to read the broken file, fall back to Utils::getProjDir()
    // and put the exact bytes aside.
    EXPECT_EQ(VrelWorkingFolderConfig().getCurrentWorkingFolder(), Utils::getProjDir());
    EXPECT_EQ(contentOf(backup), "<WorkingFolders><Work");
}

// Runs each way of writing the list under each fault. A failed save must answer false, leave the
// old bytes in the file and log one error that names the file; the same write must then succeed
// without the fault.
TEST_F(WorkingFolderList, AFailedSaveIsAnsweredAndLoggedWithThePath) {
    const std::pair<const char*, std::function<bool()>> writers[] = {
        {"add", [&] { return list.addShortcutFolder(work + L"P2", L"second", L"id2"); }},
        {"replace",
         [&] {
             return list.setShortcutFolders({work + L"P2", work + L"P1"});
         }},
    };
    // Each entry sets up its fault, runs the write inside it and lifts the fault before returning.
    // In the full disk case the comma operator does this: the temporary FullDisk lives until the
    // end of the full expression, so it is still there while write() runs.
    const std::pair<const char*, std::function<bool(const std::function<bool()>&)>> faults[] = {
        {"read-only file",
         [&](const auto& write) {
             setReadOnly(file);
             // The answer is held in a variable so that the file can be made writable again before
             // it is returned; otherwise the faults after this one would meet a read-only file
             // too.
             const bool answer = write();
             setReadOnly(file, false);
             return answer;
         }},
        {"full disk", [](const auto& write) { return (FullDisk(), write()); }},
        {"failing rename",
         [](const auto& write) {
             const VrelOs::ScopedFault fault(
                 {.call = VrelOs::FileCall::Rename, .pathContains = L"ShortcutFolders"});
             return write();
         }},
    };
    ASSERT_TRUE(list.addShortcutFolder(work + L"P1", L"first", L"id1"));
    for (const auto& [writer, write] : writers) {
        // Taken anew for each writer, because the write without a fault at the end of the previous
        // round has changed the file.
        const std::string before = contentOf(file);
        for (const auto& [fault, underFault] : faults) {
            // ElementsAre below demands exactly one message, so those of the previous fault have
            // to go first.
            errorsLogged.clear();
            EXPECT_FALSE(underFault(write)) << writer << ", " << fault;
            EXPECT_EQ(contentOf(file), before) << writer << ", " << fault;
            EXPECT_THAT(errorsLogged, ElementsAre(HasSubstr(file.text()))) << writer << ", " << fault;
        }
        EXPECT_TRUE(write()) << writer;
        std::vector<VrelFilename> paths;
        Texts descriptions;
        Texts uuids;
        // A new config reads the file, so this shows that the write reached the disk and not just
        // the object's memory. P2 keeps id2 through the replacement, which passes paths without
        // ids.
        VrelWorkingFolderConfig().getShortcutFolders(paths, descriptions, uuids);
        EXPECT_THAT(paths, Contains(work + L"P2")) << writer;
        EXPECT_THAT(uuids, Contains(L"id2")) << writer;
    }
}

TEST_F(WorkingFolderList, AFileOfAnotherShapeIsKeptBeforeItIsReplaced) {
    const VrelFilename backup(file.text() + L".bak");
    // The middle text is well-formed XML with another root element, so it loads without an error
    // but is not this list. The known root comes before and after it, to show that no backup is
    // made for a file of the expected shape, even right after a foreign one.
    for (const auto& [bytes, isOurs] : {std::pair("<WorkingFolders/>", true),
                                        {"<Folders version='9'><WorkingFolder path='/w'/></Folders>", false},
                                        {"<WorkingFolders/>", true}}) {
        // Clears the backup of the previous round, so that one found below can only come from this
        // round.
        fs::remove(native(backup));
        writeFile(file, bytes);
        EXPECT_TRUE(list.load()) << bytes;
        // Setting the folder saves the list, which is what replaces the file just written.
        list.setCurrentWorkingFolder(work);
        EXPECT_EQ(backup.exists(), !isOurs) << bytes;
        if (!isOurs) {
            EXPECT_EQ(contentOf(backup), bytes);
        }
        EXPECT_EQ(VrelWorkingFolderConfig().getCurrentWorkingFolder(), work) << bytes;
    }
}

TEST_F(WorkingFolderList, ASaveReadsTheFileItReplacesOnlyWhereItsStatusHasChanged) {
    // Counts how often the list file is opened for reading while the list is saved.
    const auto opensBySave = [&] { return opensForReadingOf(file, [&] { EXPECT_TRUE(list.save()); }); };
    ASSERT_TRUE(list.addShortcutFolder(work + L"P1", L"first", L"id1"));
    ASSERT_TRUE(list.load());
    EXPECT_EQ(opensBySave(), 0) << "after a load";
    EXPECT_EQ(opensBySave(), 0) << "after a save";
    for (const auto& [bytes, isOurs] :
         {std::pair("<WorkingFolders/>", true), {"<Folders version='9'/>", false}}) {
        // Writing the file from outside changes its status, so the next save has to read it to
        // learn whether it may be replaced at once or must be backed up first. The known root
        // leaves no backup; the foreign one leaves its bytes under the first backup name.
        writeFile(file, bytes);
        EXPECT_GT(opensBySave(), 0) << bytes;
        EXPECT_EQ(backupNameOf(file, 1).exists() ? contentOf(backupNameOf(file, 1)) : "",
                  isOurs ? "" : bytes);
        // The save above has replaced the file itself and remembers the resulting status, so a
        // second one has no reason to read it.
        EXPECT_EQ(opensBySave(), 0) << bytes;
    }
    // The files written from outside did not enter the list: it still holds the project added at
    // the start.
    EXPECT_THAT(current(), ElementsAre(L"P1", L"first", L"id1"));
}

TEST_F(WorkingFolderList, AHistoryWithoutIdIsKeptAndReplacedOnceWithTheListedId) {
    setOption(L"RereadKnownProjectIds", 1);
    const VrelFilename project = work + L"P";
    const VrelFilename history = project + L"_Shortcuts/ShortcutsHistory.xml";
    const VrelFilename backup(history.text() + L".bak");
    const auto listedIds = [&] {
        std::vector<VrelFilename> paths;
        Texts descriptions;
        Texts uuids;
        list.getShortcutFolders(paths, descriptions, uuids);
        return uuids;
    };
    const auto written = [&] {
        std::wstring unused;
        return Utils::readProjectHistory(project.text(), unused, unused, unused);
    };
    int number = 0;
    // Five histories without a usable id: an empty file, a truncated one, one without an entry,
    // one with another root, and one whose entry lacks the id. The second value is the id the list
    // holds; where that is empty, a new one is made that starts with the folder's name and a dash.
    for (const auto& [bytes, listed] :
         {std::pair("", L""),
          {"<History><ShortProjectID uuid='a'/>", L"listed"},
          {"<History/>", L""},
          {"<Other/>", L"listed"},
          {"<History><ShortProjectID desc='d' userDwgPath='/u'/></History>", L""}}) {
        // The list is emptied first because adding a folder that is already listed keeps its
        // earlier id, and the next round would then inherit the id of this one.
        list.setShortcutFolders({});
        list.addShortcutFolder(project, L"", listed);
        writeFile(history, bytes);
        const Texts ids = listedIds();
        ASSERT_THAT(ids, SizeIs(1)) << bytes;
        EXPECT_TRUE(std::wstring(listed).empty() ? ids[0].starts_with(L"P-") : ids[0] == listed) << bytes;
        // The second reading must find the id that the first one wrote. If it made another, the
        // project would change its identity on every read.
        EXPECT_EQ(listedIds(), ids) << bytes;
        EXPECT_EQ(written(), ids[0]) << bytes;
        // Each round leaves one more backup, so the bytes of round three lie under the third name.
        // The increment has to run exactly once a round to stay in step.
        EXPECT_EQ(contentOf(backupNameOf(history, ++number)), bytes);
    }
    // The file of the last round was readable apart from its missing id, so its description and
    // user folder are carried over into the new one.
    EXPECT_THAT(contentOf(history), AllOf(HasSubstr(R"(desc="d")"), HasSubstr(R"(userDwgPath="/u")")));

    // One that cannot be opened at all is left alone, and the list keeps the id it had.
    writeFile(history, "<History/>");
    // The first round left this backup behind; without removing it, the final check could not tell
    // whether the unreadable history had been backed up.
    fs::remove(native(backup));
    list.setShortcutFolders({});
    list.addShortcutFolder(project, L"", L"listed");
    {
        const VrelOs::ScopedFault fault(
            {.call = VrelOs::FileCall::OpenForRead, .times = -1, .pathContains = L"ShortcutsHistory"});
        // Read twice under the same fault, because the first failure must not cost the list its id
        // either.
        EXPECT_THAT(listedIds(), ElementsAre(L"listed"));
        EXPECT_THAT(listedIds(), ElementsAre(L"listed"));
    }
    EXPECT_EQ(contentOf(history), "<History/>");
    EXPECT_FALSE(backup.exists());
}

TEST_F(WorkingFolderList, UnusableFilesAreKeptUnderNamesOfTheirOwnAndNeverThroughALink) {
    setOption(L"RereadKnownProjectIds", 1);
    const VrelFilename project = work + L"P";
    const VrelFilename history = project + L"_Shortcuts/ShortcutsHistory.xml";
    const VrelFilename mine = at(L"home/mine.txt");
    writeFile(mine, "mine");
    // The directory is needed before the link can be created in it.
    fs::create_directories(native(project + L"_Shortcuts"));
    ASSERT_TRUE(list.addShortcutFolder(project, L"", L"listed"));
    // Each kind of file is paired with the call that reads it and finds it unusable: the history
    // through the list of projects, the list file through the construction of a config.
    const std::pair<VrelFilename, std::function<void()>> readers[] = {
        {history,
         [&] {
             std::vector<VrelFilename> paths;
             Texts descriptions;
             Texts uuids;
             list.getShortcutFolders(paths, descriptions, uuids);
             EXPECT_THAT(uuids, ElementsAre(L"listed"));
         }},
        {file, [] { VrelWorkingFolderConfig(); }},
    };
    for (const auto& [kept, read] : readers) {
        // Leaves a single free backup name. The first is a link to a file of the user, the ones
        // from 2 to kMostBackups - 1 are filled, and only the last is open.
        fs::create_symlink(native(mine), native(backupNameOf(kept, 1)));
        for (int number = 2; number < kMostBackups; ++number)
            writeFile(backupNameOf(kept, number), "earlier");
        // The first unusable text takes the last free name. The second finds none left, so it has
        // to stay where it is, with an error logged, and must not overwrite the first.
        for (const std::string bytes : {"<Unusable first='1'", "<Unusable second='2'"}) {
            writeFile(kept, bytes);
            errorsLogged.clear();
            read();
            EXPECT_EQ(contentOf(backupNameOf(kept, kMostBackups)), "<Unusable first='1'") << native(kept);
        }
        EXPECT_EQ(contentOf(kept), "<Unusable second='2'") << native(kept);
        EXPECT_THAT(errorsLogged, Contains(HasSubstr(kept.text())));
        EXPECT_EQ(contentOf(backupNameOf(kept, 2)), "earlier");
    }
    // Writing a backup through the link would have replaced this text.
    EXPECT_EQ(contentOf(mine), "mine");
}

TEST_F(WorkingFolderList, TheLaterCurrentProjectWinsAndIdsAreWrittenOnlyWithAssociation) {
    // Two projects of the same working folder claim to be current, and so does a working folder
    // that is not on disk. The later project B wins, and the missing folder does not count.
    writeFile(file, "<WorkingFolders><WorkingFolder path='" + native(work).native() +
                        "' current='true'><ShortcutFolder path='/p/A' desc='a' current='true' uuid='id-A'/>"
                        "<ShortcutFolder path='/p/B' desc='b' current='true' uuid='id-B'/></WorkingFolder>"
                        "<WorkingFolder path='/gone' current='true'/></WorkingFolders>");
    EXPECT_THAT(current(), ElementsAre(L"B", L"b", L"id-B"));
    list.setCurrentWorkingFolder(work);
    // Saving settles the conflict, as A is now written as not current. The match also fixes the
    // order of the attributes: path, desc, current, uuid.
    EXPECT_THAT(contentOf(file), AllOf(HasSubstr(R"(path="/p/A" desc="a" current="false" uuid="id-A")"),
                                       Not(HasSubstr("/gone"))));
    // With association off, the next save leaves the ids out of the file altogether.
    manager.setShortcutAssociateEnable(false);
    list.setCurrentWorkingFolder(work);
    EXPECT_THAT(contentOf(file), Not(HasSubstr("uuid")));
}

/// Two working folders: P1 (active) and P2 in the current one, Q1 and Q2 in the other.
class Projects : public ProjectFixture {
protected:
    // The base fixture supplies P1; the projects made here have to exist before the scan looks for
    // them. The member for the other folder is initialized before this body runs, although it is
    // declared further down.
    Projects() {
        for (const VrelFilename& folder : {work + L"P2", other + L"Q1", other + L"Q2"})
            makeProject(folder);
        manager.setWorkingFolder(work, /*rescan=*/true);
    }

    Texts active() { return {manager.getActiveProjectFolder().leafName(), manager.getShortcutProjectUuid()}; }

    // Scans the other folder once so that Q1 and Q2 become listed, then returns to the first
    // folder without a scan, as its projects are known already.
    void knowOtherWorkingFolder() {
        manager.setWorkingFolder(other, /*rescan=*/true);
        manager.setWorkingFolder(work, /*rescan=*/false);
    }

    VrelFilename other = at(L"other");
};

TEST_F(Projects, AScanFindsTheFoldersThatAreProjects) {
    fs::create_directory(native(work + L"Plain"));
    // A link to a project in the other folder. Whether it counts as a project of this folder
    // depends on the callback set up next.
    fs::create_directory_symlink(native(other + L"Q1"), native(work + L"Linked"));
    // The first scan is answered with true and leaves the linked folder out; later scans get false
    // and include it.
    EXPECT_CALL(installCallbacks(), useAlternateFolderFinder)
        .WillOnce(Return(true))
        .WillRepeatedly(Return(false));
    EXPECT_TRUE(manager.setWorkingFolder(work, /*rescan=*/true));
    EXPECT_THAT(manager.getProjectFolders(), ElementsAre(project, work + L"P2"));

    setOption(L"EnableDSMultiThread", 1);
    EXPECT_TRUE(manager.setWorkingFolder(work, /*rescan=*/true));
    // The projects come sorted by name, also with the multithreading option on: Linked, P1, P2.
    // Plain holds no project data and is absent both times.
    EXPECT_THAT(manager.getProjectFolders(), ElementsAre(work + L"Linked", project, work + L"P2"));
    EXPECT_THAT(active(), ElementsAre(L"P1", L"id-P1"));
    // An id is matched without regard to letter case, unlike a folder name.
    EXPECT_EQ(manager.getShortcutFolder(L"ID-p2"), (work + L"P2").text());

    EXPECT_FALSE(manager.setWorkingFolder(at(L"missing"), true));
    EXPECT_EQ(manager.getWorkingFolder(), work);
    // A missing folder is refused and changes nothing, whereas an existing one without projects
    // also answers false but leaves no project active.
    EXPECT_FALSE(manager.setWorkingFolder(work + L"Plain", true));
    EXPECT_THAT(active(), ElementsAre(L"", L""));
}

TEST_F(Projects, AScanTakesAListedFolderOnTrustOnlyInItsOwnCase) {
    manager.setShortcutAssociateEnable(false);  // Else reading the list makes projects of them again.
    // The first folder is listed exactly as it is spelt on disk, the second in another case.
    for (const auto& [listed, onDisk] : {std::pair(L"Listed", L"Listed"), {L"spelt", L"Spelt"}}) {
        fs::create_directory(native(work + onDisk));
        EXPECT_TRUE(manager.setActiveProject(work + listed, L"", L""));
        // Takes away what marks the folder as a project, so that only its entry in the list can
        // vouch for it in the scan. That holds for Listed but not for Spelt, which is listed as
        // spelt.
        fs::remove_all(native(work + onDisk + L"_Shortcuts"));
    }
    EXPECT_TRUE(manager.setWorkingFolder(work, /*rescan=*/true));
    EXPECT_THAT(manager.getProjectFolders(), ElementsAre(work + L"Listed", project, work + L"P2"));
}

TEST_F(Projects, AnotherTakesOverFromOneThatIsGoneOrLeftOut) {
    fs::remove_all(native(project));
    // No scan is asked for, yet the vanished P1 must be noticed and P2 put in its place.
    EXPECT_TRUE(manager.setWorkingFolder(work, /*rescan=*/false));
    EXPECT_THAT(active(), ElementsAre(L"P2", L"id-P2"));
    // Q1 becomes active although Q2 is given first, so the order of the argument does not decide
    // who takes over.
    EXPECT_TRUE(manager.setProjectFolders({other + L"Q2", other + L"Q1"}));
    EXPECT_THAT(active(), ElementsAre(L"Q1", L"id-Q1"));
    EXPECT_FALSE(manager.setProjectFolders({}));
}

TEST_F(Projects, AnActivationNeverInheritsAnId) {
    fs::create_directory(native(work + L"New"));
    EXPECT_TRUE(manager.setActiveProject(work + L"New", L"", L""));
    // The folder has no id of its own; keeping the one of P1, active before, would give two
    // projects the same identity.
    EXPECT_THAT(active(), ElementsAre(L"New", L""));
    EXPECT_TRUE(manager.setActiveProject(makeProject(work + L"P3"), L"", L""));
    EXPECT_THAT(active(), ElementsAre(L"P3", L"id-P3"));
    // A refused activation leaves the project and id from before in place, even though an id was
    // passed.
    EXPECT_FALSE(manager.setActiveProject(work + L"Missing", L"", L"x"));
    EXPECT_THAT(active(), ElementsAre(L"P3", L"id-P3"));

    setReadOnly(project + L"_Shortcuts");
    // The id cannot be written into the read-only folder, so the answer is false, but the project
    // is active with that id all the same. Callers cannot take false to mean that nothing changed.
    EXPECT_FALSE(manager.setActiveProject(project, L"", L"given"));
    EXPECT_THAT(active(), ElementsAre(L"P1", L"given"));
}

TEST_F(Projects, AGivenIdIsListedAndBringsItsDrawingsBack) {
    EXPECT_TRUE(manager.setActiveProject(project, L"", L"given"));
    EXPECT_EQ(manager.getShortcutProjectUuidByFolder(project.text()), L"given");
    EXPECT_EQ(manager.associateDrawing(target.get(), false, /*silent=*/true), kAssociationWritten);

    // Moves away from P1 first, since a reload answers false when the drawing's project is already
    // active.
    EXPECT_TRUE(manager.setActiveProject(work + L"P2", L"", L""));
    EXPECT_TRUE(manager.reloadProjectOfDrawing(target.get()));
    EXPECT_THAT(active(), ElementsAre(L"P1", L"given"));
    std::wstring folder;
    std::wstring description;
    EXPECT_TRUE(VrelWorkingFolderConfig().findShortcutFolderByUuid(L"given", folder, description))
        << "the list on disk knows it too";
    EXPECT_EQ(folder, project.text());
}

TEST_F(Projects, EverySpellingOfAFolderNamesOneProject) {
    const std::wstring listed = project.text();
    const std::wstring folderOfWork = work.text();
    for (const std::wstring& spelling :
         {listed + L"/", folderOfWork + L"//P1", folderOfWork + L"\\P1\\", folderOfWork + L"/./P1", listed}) {
        EXPECT_TRUE(manager.setActiveProject(VrelFilename(spelling), L"", L""))
            << native(VrelFilename(spelling));
        EXPECT_EQ(manager.getActiveProjectFolder().text(), project.text());
        EXPECT_THAT(active(), ElementsAre(L"P1", L"id-P1"));
    }
    // Five activations under different spellings have added nothing to the two projects.
    EXPECT_THAT(manager.getProjectFolders(), ElementsAre(project, work + L"P2"));
    EXPECT_THAT(manager.getProjectFoldersOfAllWorkingFolders(), ElementsAre(project, work + L"P2"));

    EXPECT_TRUE(manager.setActiveProject(work + L"p1", L"", L"")) << "letter case makes another folder";
    EXPECT_EQ(manager.getNumberOfProjects(), 3U);
}

/// Spellings of the folder `name` in the working folder `work`, none of them the plain one.
Texts oddSpellingsOf(const VrelFilename& work, const std::wstring& name) {
    // With /w as the working folder and P1 as the name, the results are /w//P1, /w/P1/, /w\P1\,
    // /w/./P1, /w/x/../P1 and /w\P1. The tests here create no folder x, and the system follows
    // x/.. only where x exists, so that spelling has to be resolved as text.
    const std::wstring w = work.text();
    return {w + L"//" + name,  w + L"/" + name + L"/", w + L"\\" + name + L"\\",
            w + L"/./" + name, w + L"/x/../" + name,   w + L"\\" + name};
}

TEST_F(Projects, AFolderFirstActivatedUnderAnOddSpellingIsListedInThePlainOneAndKeptByTheNextScan) {
    // Called with an empty name just to learn how many spellings there are.
    const std::size_t kinds = oddSpellingsOf(work, L"").size();
    for (std::size_t count = 1; count <= kinds; ++count) {
        // Each round needs a project of its own, because only the first activation decides the
        // spelling under which a folder is listed.
        const VrelFilename plain = makeProject(work + (L"P4-" + std::to_wstring(count)));
        const std::wstring odd = oddSpellingsOf(work, plain.leafName())[count - 1];
        SCOPED_TRACE(native(VrelFilename(odd)));
        ASSERT_TRUE(manager.setActiveProject(VrelFilename(odd), L"Mine", L""));
        EXPECT_EQ(manager.getActiveProjectFolder().text(), plain.text());

        EXPECT_TRUE(manager.setWorkingFolder(work, /*rescan=*/true));
        EXPECT_EQ(manager.getActiveProjectFolder().text(), plain.text());
        VrelFilename current;
        std::wstring description;
        std::wstring uuid;
        EXPECT_TRUE(VrelWorkingFolderConfig().getCurrentShortcutFolder(current, description, uuid));
        // The description given at activation survives the scan, while the id, which was passed
        // empty, comes from the project's history.
        EXPECT_THAT((Texts{current.text(), description, uuid}),
                    ElementsAre(plain.text(), L"Mine", L"id-" + plain.leafName()));
        // P1 and P2 plus one project for each round so far, so five after round three. An odd
        // spelling kept beside the plain one would make it more.
        EXPECT_EQ(manager.getNumberOfProjects(), 2U + count);
        EXPECT_THAT(manager.getProjectFoldersOfAllWorkingFolders(), Contains(plain));
        EXPECT_THAT(manager.getProjectFoldersOfAllWorkingFolders(), SizeIs(2U + count));
    }
    EXPECT_TRUE(manager.setActiveProject(work + L"p4-1", L"", L"")) << "letter case makes another folder";
    EXPECT_EQ(manager.getActiveProjectFolder().text(), (work + L"p4-1").text());
}

TEST_F(Projects, AnOddSpellingListedEarlierGivesItsDescriptionIdAndTurnToTheScannedFolder) {
    const VrelFilename second = work + L"P2";
    // Writes a list in which P2 appears only under the given spelling and is current. The list is
    // first cut down to P1, so that no plain entry of P2 remains. The manager then sets up its
    // config again, to work from this file and not from the list it held.
    const auto listAsBefore = [&](const std::wstring& spelling) {
        VrelWorkingFolderConfig list;
        list.setShortcutFolders({project});
        list.addShortcutFolder(VrelFilename(spelling), L"Mine", L"id-P2");
        manager.setWorkingFolderConfig();
    };
    // Gives three texts for each project on disk: leaf name, description and id, one project after
    // another.
    const auto listed = [] {
        std::vector<VrelFilename> folders;
        Texts descriptions;
        Texts uuids;
        VrelWorkingFolderConfig().getShortcutFolders(folders, descriptions, uuids);
        Texts all;
        for (std::size_t i = 0; i < folders.size(); ++i)
            all.insert(all.end(), {folders[i].leafName(), descriptions[i], uuids[i]});
        return all;
    };
    for (const std::wstring& odd : oddSpellingsOf(work, L"P2")) {
        SCOPED_TRACE(native(VrelFilename(odd)));
        listAsBefore(odd);
        EXPECT_TRUE(manager.setWorkingFolder(work, /*rescan=*/true));
        EXPECT_EQ(manager.getActiveProjectFolder().text(), second.text());
        EXPECT_THAT(active(), ElementsAre(L"P2", L"id-P2"));
        // The description Mine can only come from the oddly spelt entry, since the project's own
        // history says About P2. The entry has thus been merged into the scanned folder, not
        // dropped and made anew.
        EXPECT_THAT(listed(), ElementsAre(L"P1", L"About P1", L"id-P1", L"P2", L"Mine", L"id-P2"));
        EXPECT_THAT(manager.getProjectFolders(), ElementsAre(project, second));
    }

    // The entry in another case hands nothing over: P2 is listed with the description from its own
    // history, and p2 is not kept.
    listAsBefore((work + L"p2").text());
    EXPECT_TRUE(manager.setWorkingFolder(work, /*rescan=*/true));
    EXPECT_THAT(listed(), ElementsAre(L"P1", L"About P1", L"id-P1", L"P2", L"About P2", L"id-P2"))
        << "a folder of another case is another folder";
}

TEST_F(Projects, EverySpellingOfAFolderFindsItsIdAndAddsNoProject) {
    knowOtherWorkingFolder();
    for (const std::wstring& odd : oddSpellingsOf(work, L"P1")) {
        SCOPED_TRACE(native(VrelFilename(odd)));
        EXPECT_TRUE(manager.setActiveProject(VrelFilename(odd), L"", L""));
        // The manager finds the id under any of these spellings, whereas the config compares the
        // text as given. Code that asks the config directly has to pass the plain spelling.
        EXPECT_EQ(manager.getShortcutProjectUuidByFolder(odd), L"id-P1");
        EXPECT_EQ(VrelWorkingFolderConfig().getShortcutFolderUuid(odd), L"") << "the list itself is exact";

        // Two spellings of P1 in one argument give one project.
        EXPECT_TRUE(manager.setProjectFolders({project, VrelFilename(odd), work + L"P2"}));
        EXPECT_THAT(manager.getProjectFolders(), ElementsAre(project, work + L"P2"));
    }
    for (const std::wstring& odd : oddSpellingsOf(other, L"Q1")) {
        SCOPED_TRACE(native(VrelFilename(odd)));
        EXPECT_EQ(manager.getShortcutProjectUuidByFolder(odd), L"id-Q1")
            << "listed in another working folder";
        // The odd spelling comes first here, yet the plain one is what remains.
        EXPECT_TRUE(manager.setProjectFolders({VrelFilename(odd), other + L"Q1"}));
        EXPECT_THAT(manager.getProjectFolders(), ElementsAre(other + L"Q1")) << "known to neither";
    }
    EXPECT_EQ(manager.getShortcutProjectUuidByFolder((work + L"p1").text()), L"");
    EXPECT_EQ(manager.getShortcutProjectUuidByFolder((work + L"P3").text()), L"");
    EXPECT_TRUE(manager.setProjectFolders({project, work + L"p1"}));
    EXPECT_EQ(manager.getNumberOfProjects(), 2U) << "letter case makes another folder";
}

TEST_F(Projects, AnActivationTellsTheBaseModuleTheDrawingFoldersOfAProjectWithAnId) {
    const VrelFilename anonymous = work + L"Anonymous";
    // A history with an entry but no id, which is the one thing that sets this project apart from
    // P2.
    writeFile(anonymous + L"_Shortcuts/ShortcutsHistory.xml",
              "<History><ShortProjectID desc='x'/></History>");
    // Both projects record the same two drawing folders, so a difference in what is told below can
    // only come from the missing id.
    for (const VrelFilename& folder : {work + L"P2", anonymous})
        ASSERT_TRUE(Utils::updateProjectHistory(folder.text(), L"/server", L"/user"));
    const VrelProjectDrawingFolders none{false, L"", L""};
    for (const auto& [folder, told] :
         {std::pair(work + L"P2", VrelProjectDrawingFolders{true, L"/server", L"/user"}),
          {anonymous, none}}) {
        // Resets the values first, so that those of the previous round cannot pass for the result
        // of this activation.
        setProjectDrawingFolders(none.bothGiven, none.server, none.user);
        EXPECT_TRUE(manager.setActiveProject(folder, L"", L""));
        EXPECT_EQ(getProjectDrawingFolders(), told) << native(folder);
    }
}

TEST_F(Projects, OneIsFoundByItsIdWhereverItLies) {
    knowOtherWorkingFolder();
    // The search path is a list separated by semicolons. Its first folder does not exist and must
    // not stop the search from going on to the second.
    Utils::openCurrentProfileKey()
        ->subKey(L"Project Settings\\A")
        .write(L"RefSearchPath", L"/missing;" + at(L"far").text());
    makeProject(at(L"far/deep/R1"));
    makeProject(at(L"far/deep/R2"));
    // Three places in turn: P2 in the current working folder, Q2 in another listed one, and R2 two
    // levels below a folder of the search path. R1 lies beside R2, so taking the first project
    // found there would fail.
    for (const std::wstring name : {L"P2", L"Q2", L"R2"}) {
        EXPECT_TRUE(manager.setShortcutProject(L"id-" + name));
        EXPECT_THAT(active(), ElementsAre(name, L"id-" + name));
        // The working folder moves along to the parent of the project found, which for R2 is
        // far/deep.
        EXPECT_EQ(manager.getWorkingFolder(), manager.getActiveProjectFolder().folder());
    }
    // An id found nowhere is passed on to the callback once, and the answer is false.
    EXPECT_CALL(installCallbacks(), setShortcutProject(std::wstring(L"unknown")));
    EXPECT_FALSE(manager.setShortcutProject(L"unknown"));
}

TEST_F(Projects, ADrawingRemembersItsProject) {
    knowOtherWorkingFolder();
    MockManagerCallbacks& callbacks = installCallbacks();
    // Both expected calls carry Q2. The association with P1 further down must therefore be silent,
    // since a call with another name would fail the test.
    EXPECT_CALL(callbacks, associateDrawing(std::wstring(L"Q2"))).Times(2);
    EXPECT_CALL(callbacks, reloadProjectOfDrawing(_, (other + L"Q2").text()));
    ZkDbDatabase blank;
    EXPECT_EQ(manager.associateDrawing(&blank, false, false), kAssociationUnavailable);
    EXPECT_EQ(manager.associateDrawing(target.get(), false, /*silent=*/true), kAssociationWritten);
    EXPECT_EQ(manager.associateDrawing(target.get(), false, false), kAssociationUnchanged);
    manager.setShortcutProject(L"id-Q2");
    // The drawing already belongs to P1, so with this flag it is left as it is, although another
    // project is active; without the flag the next call replaces the association.
    EXPECT_EQ(manager.associateDrawing(target.get(), /*onlyIfUnassociated=*/true, false),
              kAssociationUnavailable);
    EXPECT_EQ(manager.associateDrawing(target.get(), false, false), kAssociationWritten);
    EXPECT_EQ(manager.associateDrawing(source.get(), false, false), kAssociationWritten);
    EXPECT_THAT(user.projectChanges, ElementsAre(L"associated")) << "only for the working drawing";

    manager.setShortcutProject(L"id-P1");
    target.reopen();
    // Switching to the drawing is enough to activate the project it remembers.
    VrelProduct::switchToDrawing(target.get());
    EXPECT_THAT(active(), ElementsAre(L"Q2", L"id-Q2"));
    EXPECT_THAT(user.projectChanges, ElementsAre(L"associated", L"activated"));
    // The same id in other letter case still counts as that of the active project, so nothing is
    // reloaded.
    findDrawingDataRecord(target.get()).setString(kDrawingProjectUuidAttribute, L"ID-q2");
    EXPECT_FALSE(manager.reloadProjectOfDrawing(target.get())) << "it is active already";

    manager.setShortcutAssociateEnable(false);
    EXPECT_EQ(manager.associateDrawing(source.get(), false, false), kAssociationUnavailable);
    // Removing an association works even with association switched off, while making one does not.
    // A second removal finds nothing left to remove.
    EXPECT_EQ(manager.removeDrawingAssociation(target.get()), kAssociationWritten);
    EXPECT_EQ(manager.removeDrawingAssociation(target.get()), kAssociationUnchanged);
    manager.refreshActiveProject();
    EXPECT_THAT(contentOf(VrelFilename(manager.getShortcutsConfigFile())), Not(HasSubstr("uuid")));
}

/// P1 with a shortcut "Road" and a reference to it in its associated drawing, copied whole to "P1 copy", and
/// P2 active. A copy keeps its history file, and with it the original's id.
class CopiedProject : public Projects {
protected:
    // The order matters. The copied drawing is a member and is open before this body runs, so it
    // is closed while its file is overwritten; the original is saved first so that its association
    // and reference are in the file that gets copied. The scan then makes the copy known, and P2
    // is activated last so that neither of the twins is active when a test begins.
    CopiedProject() {
        source.add<VrelDbAlignment>(L"Road");
        publishAndReference();
        manager.associateDrawing(target.get(), false, /*silent=*/true);
        road = fileOf(L"Road");
        copiedTarget.close();
        target.save();
        fs::copy(native(project), native(copy),
                 fs::copy_options::recursive | fs::copy_options::overwrite_existing);
        copiedTarget.reopen();
        manager.setWorkingFolder(work, /*rescan=*/true);
        manager.setShortcutProject(L"id-P2");
    }

    VrelFilename copy = work + L"P1 copy";
    Drawing copiedTarget{copy + L"target.drawing"};
    VrelFilename road;
};

TEST_F(CopiedProject, OfProjectsThatShareAnIdTheOneThatHoldsTheDrawingIsChosen) {
    // Lies in neither of the two projects but carries the id they share.
    Drawing loose(other + L"loose.drawing");
    findDrawingDataRecord(loose.get()).setString(kDrawingProjectUuidAttribute, L"id-P1");

    EXPECT_TRUE(manager.reloadProjectOfDrawing(copiedTarget.get()));
    EXPECT_EQ(manager.getActiveProjectFolder().text(), copy.text());
    // Comparing ids alone would find nothing to do here; the folder that holds the drawing
    // decides.
    EXPECT_TRUE(manager.reloadProjectOfDrawing(target.get())) << "the copy is active, under the same id";
    EXPECT_EQ(manager.getActiveProjectFolder().text(), project.text());
    EXPECT_FALSE(manager.reloadProjectOfDrawing(target.get())) << "it is active already";
    EXPECT_FALSE(manager.reloadProjectOfDrawing(loose.get())) << "a project of its id is active";

    manager.setShortcutProject(L"id-P2");
    // With P2 active and no project holding the drawing, the id has two candidates, and P1 is
    // taken before P1 copy.
    EXPECT_TRUE(manager.reloadProjectOfDrawing(loose.get())) << "held by none, the first listed";
    EXPECT_EQ(manager.getActiveProjectFolder().text(), project.text());
}

TEST_F(CopiedProject, ARepairInTheCopyChangesTheCopysShortcutAndRelinksTheCopysReferences) {
    copiedTarget.makeWorking();
    ASSERT_TRUE(manager.reloadProjectOfDrawing(copiedTarget.get()));
    const VrelFilename copiedSource = copy + L"source.drawing";
    ASSERT_TRUE(manager.repairDataShortcut(shortcut(L"Road"), copiedSource.text().c_str(), nullptr));
    // The copy's shortcut file has the same leaf name as the original's, so only the folder tells
    // the two apart.
    EXPECT_THAT(contentOf(copy + L"_Shortcuts/Alignments" + road.leafName()),
                HasSubstr(native(copiedSource).string()));
    EXPECT_THAT(contentOf(road), Not(HasSubstr(native(copy).string()))) << "the original keeps its source";

    EXPECT_EQ(copiedTarget.keyOf(L"Road").getSourceDrawingPath(), copiedSource.text());
    EXPECT_EQ(target.keyOf(L"Road").getSourceDrawingPath(), source.file.text());
    // Saved and opened again, to show that the new source is stored in the drawing and not just
    // held in memory.
    copiedTarget.save();
    copiedTarget.reopen();
    EXPECT_EQ(copiedTarget.keyOf(L"Road").getSourceDrawingPath(), copiedSource.text());
}

TEST_F(CopiedProject, OnlyTheCopysOwnReferencesFollowARepairInTheCopy) {
    const VrelFilename copiedSource = copy + L"source.drawing";
    // The working drawing belongs to the original while the copy is the active project, so the
    // repair must not touch its reference.
    target.makeWorking();
    ASSERT_TRUE(manager.setActiveProject(copy, L"", L""));
    ASSERT_TRUE(manager.repairDataShortcut(shortcut(L"Road"), copiedSource.text().c_str(), nullptr));
    EXPECT_EQ(target.keyOf(L"Road").getSourceDrawingPath(), source.file.text())
        << "a drawing of the original";

    // A project beside the copy under another id is not its original.
    const VrelFilename foreign = work + L"P2/source.drawing";
    fs::copy_file(native(source.file), native(foreign));
    copiedTarget.makeWorking();
    // The copied drawing's reference still names the original's source, which counts as the copy's
    // own, so this repair moves it to the drawing in P2.
    ASSERT_TRUE(manager.repairDataShortcut(shortcut(L"Road"), foreign.text().c_str(), nullptr));
    ASSERT_EQ(copiedTarget.keyOf(L"Road").getSourceDrawingPath(), foreign.text());
    // The reference now names a drawing of a project with another id. The repair back succeeds,
    // but it leaves that reference where it is.
    ASSERT_TRUE(manager.repairDataShortcut(shortcut(L"Road"), copiedSource.text().c_str(), nullptr));
    EXPECT_EQ(copiedTarget.keyOf(L"Road").getSourceDrawingPath(), foreign.text());
}

TEST_F(Projects, AReloadNeverLeavesTheWorkingFolderEmpty) {
    manager.getWorkingFolder();
    writeFile(VrelFilename(manager.getShortcutsConfigFile()), "<WorkingFolders/>");
    // The emptied file offers no working folder, so the reload falls back to Utils::getProjDir().
    manager.reloadWorkingFolder();
    EXPECT_EQ(manager.getWorkingFolder(), Utils::getProjDir());
}

TEST_F(Projects, ASourceDrawingIsResolvedOnlyWhereItLeadsElsewhere) {
    const std::wstring recorded = (project + L"a.drawing").text();
    // The recorded path is P1/a.drawing in the working folder. No relative path gives no result;
    // .\P2\a.drawing is resolved from the working folder to another file and is returned;
    // .\p1\A.drawing differs from the recorded one only in case and separators, so the result is
    // empty.
    for (const auto& [relative, resolved] : {std::pair<std::wstring, std::wstring>(L"", L""),
                                             {L".\\P2\\a.drawing", (work + L"P2/a.drawing").text()},
                                             {L".\\p1\\A.drawing", L""}}) {
        VrelDataShortcutKey key;
        key.setSourceDrawingPath(recorded);
        key.setRelativeSourcePath(relative);
        VrelFilename recordedOut;
        // Filled beforehand, so that an output that was cleared can be told from one that was not
        // touched.
        std::wstring resolvedOut = L"left";
        manager.getSourceDrawingPaths(VrelShortcutPair(key, VrelDataShortcutValue(key)), recordedOut,
                                      resolvedOut);
        EXPECT_EQ(recordedOut.text(), recorded);
        EXPECT_EQ(resolvedOut, resolved);
    }
    VrelFilename recordedOut = work;
    std::wstring resolvedOut = L"left";
    // An empty pair leaves both outputs as the caller set them, so callers have to initialize
    // them.
    manager.getSourceDrawingPaths({}, recordedOut, resolvedOut);
    EXPECT_TRUE(recordedOut == work && resolvedOut == L"left");
}

TEST_F(Projects, OneOnAShareWorksLikeALocalOne) {
    // Makes the other folder reachable under a share name, so Q1 on the share is the Q1 made by
    // the fixture.
    VrelOs::mount(L"\\\\server\\share", other.text(), /*remote=*/true);
    ASSERT_TRUE(manager.setWorkingFolder(VrelFilename(L"\\\\server\\share"), /*rescan=*/true));
    Drawing shared(VrelFilename(L"\\\\server\\share\\Q1\\a.drawing"));
    EXPECT_TRUE(manager.publishDataShortcuts(shared.get(), {shared.add<VrelDbNetwork>(L"Sewer")}));
    EXPECT_TRUE(manager.publishDataShortcuts(source.get(), {source.add<VrelDbNetwork>(L"Local")}));
    // Sewer's source lies under the working folder, so its path relative to that folder is stored.
    // Local's source lies in P1, outside the share, and so gets an empty one.
    EXPECT_EQ(shortcut(L"Sewer").getKey()->getRelativeSourcePath(), L".\\Q1\\a.drawing");
    EXPECT_EQ(shortcut(L"Local").getKey()->getRelativeSourcePath(), L"");
    EXPECT_TRUE(manager.createReferences(shortcuts()));
}

TEST_F(Projects, ANewProcessFindsEverythingAgain) {
    manager.setShortcutProject(L"id-P2");
    manager.publishDataShortcuts(
        source.get(), {source.add<VrelDbSurfaceTin>(L"Ground"), source.add<VrelDbNetwork>(L"Sewer")});
    fileIn(L"Survey", L"Ground");
    // The other process sees just what is on disk, so both the tree and the drawing have to be
    // saved before it starts.
    tree.save();
    manager.associateDrawing(target.get(), false, false);
    target.save();
    // The program's path is a string literal joined at compile time, and the quotes keep each path
    // one argument of the command. Of the two shortcuts, Ground was filed in Survey and Sewer was
    // not, hence 2 and 1.
    EXPECT_EQ(outputOf("'" PEER_PROGRAM "' describe " + native(target.file).native()),
              "P2, 2 shortcuts, Survey holds 1, associated\n");
}

TEST_F(Projects, TheLoadedFlagNeedsForceToComeBack) {
    EXPECT_TRUE(manager.flagShortcutsUnloaded(true, /*force=*/false));
    // Both operands have to be false: the call is refused, and the shortcuts still count as
    // unloaded. The operands run from left to right, so the state is asked after the call.
    EXPECT_FALSE(manager.flagShortcutsUnloaded(false, /*force=*/false) || manager.isShortcutsLoaded());
    EXPECT_TRUE(manager.flagShortcutsUnloaded(false, /*force=*/true) && manager.isShortcutsLoaded());
}

}  // namespace
