// Full disks, killed processes, damaged files and colleagues at work at the same moment.

#include <sys/wait.h>

#include <csignal>
#include <future>
#include <random>
#include <thread>

#include "datashortcut/working_folder_config.h"
#include "platform/os/faults.h"
#include "platform/utility/xml.h"
#include "tests/support/project_fixture.h"

namespace {

/// A project with a file of every kind.
class Faults : public ProjectFixture {
protected:
    // Leaves five published shortcuts, Ground, Road, Grade, Corridor and Lines, with Ground filed
    // under Survey and referenced by the target. Later tests count on these five names and on that
    // folder. The tree and the target are saved so that each file exists on disk before a test
    // damages it.
    Faults() {
        source.add<VrelDbSurfaceTin>(L"Ground");
        drawCorridor();
        VrelDbObjectPtr<VrelDbSampleLineGroup>(
            source.add<VrelDbSampleLineGroup>(L"Lines", source.find(L"Road")), kForWrite)
            ->addSampleLine(L"0+00", {});
        source.save();
        publishAll(source);
        fileIn(L"Survey", L"Ground");
        tree.save();
        manager.createReferences({shortcut(L"Ground")});
        target.save();
    }

    Folder* surfaces() { return tree.getRootFolder(kTypeSurfaceTin, kAlignTypeNone); }

    /// Hands a reader the file cut at every byte, and then seeded mutations of it.
    void damage(const VrelFilename& file, const std::function<void(bool isCut)>& read) {
        constexpr int kMutations = 2000;
        const std::string whole = contentOf(file);
        // The longest cut stops just before the last '>', so each cut is an incomplete document.
        // For "<a/>" and a line break the lengths run from 0 to 3. A longer cut could lose only
        // the line break and still be read.
        for (std::size_t length = 0; length <= whole.rfind('>'); ++length) {
            writeFile(file, whole.substr(0, length));
            read(true);
        }
        // The fixed seed gives the same mutations on each run, so that a failure can be repeated.
        std::mt19937 random(1);
        for (int mutation = 0; mutation < kMutations; ++mutation) {
            std::string bytes = whole;
            const std::size_t at = random() % bytes.size();
            // Takes the next quote at or after the chosen byte. When there is none, find() gives
            // npos and min() turns that into the last byte, so quote + 1 is at most the size,
            // which insert() and erase() both accept.
            const std::size_t quote = std::min(bytes.find('"', at), bytes.size() - 1);
            switch (mutation % 4) {
                case 0: bytes[at] = static_cast<char>(random()); break;
                case 1: bytes.erase(at, random() % 40); break;
                // These two mostly leave it well-formed, and so get past the XML parser.
                case 2:
                    // Puts a number right behind the quote, one time in three a large one and
                    // otherwise a single digit: with a 7, "4" becomes "74".
                    bytes.insert(quote + 1, std::to_string(random() % 3 == 0 ? random() : random() % 10));
                    break;
                default: bytes.erase(quote + 1, 1); break;
            }
            writeFile(file, bytes);
            read(false);
        }
        // A failed ASSERT in the reader's lambda leaves only that lambda, so control still comes
        // back here and the next check finds the file whole.
        writeFile(file, whole);
    }

    // PEER_PROGRAM has to be a string literal, since it is joined with the quotes around it when
    // the code is compiled.
    std::string peer(const std::string& task, const Drawing& drawing) {
        return "'" PEER_PROGRAM "' " + task + ' ' + native(drawing.file).native();
    }

    VrelFilename historyFile = project + L"_Shortcuts/ShortcutsHistory.xml";
    VrelFilename treeFile = project + L"ShortcutsFolders.xml";
    VrelFilename listFile{manager.getShortcutsConfigFile()};
};

TEST_F(Faults, AWriterThatFailsSaysSoAndLeavesTheOldFile) {
    VrelDataShortcutValue renamed = *shortcut(L"Ground").getValue();
    renamed.setName(L"Renamed");
    VrelWorkingFolderConfig list;
    int code = 0;
    // Each file is paired with a write that answers whether it worked. Updating a shortcut throws
    // instead, so the first writer keeps the code thrown and turns it into such an answer; code 0
    // stands for no exception.
    const std::pair<VrelFilename, std::function<bool()>> writers[] = {
        {fileOf(L"Ground"),
         [&] {
             return (code = codeThrownBy(
                         [&] { manager.updateDataShortcut(shortcut(L"Ground"), nullptr, &renamed); })) == 0;
         }},
        {historyFile, [&] { return Utils::updateProjectHistory(project.text(), L"/s", L"/u"); }},
        {treeFile, [&] { return tree.save(); }},
        {listFile, [&] { return list.save(); }},
        {target.file, [&] { return target->save() == Tolv::eOk; }},
    };
    // This edit exists only in memory. The failed saves must not lose it, and the last check finds
    // it in the file once a save succeeds.
    tree.addFolder(surfaces(), L"Unsaved");
    const auto before = filesIn(at(L""));

    for (const auto& [file, write] : writers) {
        // The names are bound by reference, so comparing addresses tells the first writer, the
        // only one whose code is checked.
        const bool isShortcut = &file == &writers[0].first;
        // The file and its folder are locked in turn, never both at once, so each has to be enough
        // to stop the write.
        for (const VrelFilename& locked : {file, file.folder()}) {
            setReadOnly(locked);
            EXPECT_FALSE(write()) << native(locked);
            EXPECT_TRUE(!isShortcut || code == kWriteAccessDenied);
            setReadOnly(locked, false);
        }
        // The temporary FullDisk lasts until the end of the full expression, and so is still there
        // while write() runs.
        EXPECT_FALSE((FullDisk(), write())) << native(file);
        EXPECT_TRUE(!isShortcut || code == kWriteFailed);
    }
    EXPECT_EQ(filesIn(at(L"")), before);
    EXPECT_EQ(folderOf(L"Ground"), L"Survey");
    for (const auto& [file, write] : writers)
        EXPECT_TRUE(write()) << native(file);
    EXPECT_THAT(contentOf(treeFile), HasSubstr("Unsaved"));
}

// Three changes are pending: a renamed source object, a new network, and a tree edit in memory.
// The failed publication must bring neither Sewer nor the new name into the store or onto the
// disk, and must not drop the tree edit, which is saved and read back at the end.
TEST_F(Faults, AFailedPublicationLeavesStoreAndDiskAgreedAndTheTreesEditsUnsaved) {
    source.rename(L"Ground", L"Reconciled");
    const ZkDbObjectId sewer = source.add<VrelDbNetwork>(L"Sewer");
    fileIn(L"Unsaved", L"Ground");
    const auto before = filesIn(at(L""));

    EXPECT_EQ((FullDisk(), codeThrownBy([&] { manager.publishDataShortcuts(source.get(), {sewer}); })),
              kWriteFailed);
    EXPECT_EQ(filesIn(at(L"")), before);
    EXPECT_THAT(namesOf(shortcuts()), ElementsAre(L"Ground", L"Road", L"Grade", L"Corridor", L"Lines"));
    EXPECT_TRUE(tree.save());
    manager.refreshActiveProject();
    EXPECT_EQ(folderOf(L"Ground"), L"Unsaved");
}

/// A load that could not read a file does not let any later reload keep the store that lacks it.
TEST_F(Faults, EveryReloadReadsAFileThatTheLoadBeforeCouldNotRead) {
    const ZkDbObjectId sewer = source.add<VrelDbNetwork>(L"Sewer");
    const std::wstring road = fileOf(L"Road").text();
    // Each fault hides Road in another way. The last one cuts the path at its last slash, so that
    // it hits the listing of the folder instead of the file.
    const std::pair<const char*, VrelOs::InjectedFault> faults[] = {
        {"an I/O error", {.call = VrelOs::FileCall::OpenForRead, .times = -1, .pathContains = road}},
        {"an I/O error once it was open",
         {.call = VrelOs::FileCall::Read, .times = -1, .pathContains = road}},
        {"no file handles",
         {.call = VrelOs::FileCall::OpenForRead, .times = -1, .pathContains = road, .error = EMFILE}},
        {"no memory",
         {.call = VrelOs::FileCall::OpenForRead, .times = -1, .pathContains = road, .error = ENOMEM}},
        {"a folder that could not be listed",
         {.call = VrelOs::FileCall::List, .times = -1, .pathContains = road.substr(0, road.rfind(L'/'))}},
    };
    // Four ways to reload the store. The two that write run on a full disk: if publishing worked,
    // Sewer would join the list and the five names expected after each run would no longer match.
    const std::pair<const char*, std::function<void()>> reloads[] = {
        {"refreshing", [&] { EXPECT_TRUE(manager.refreshActiveProject()); }},
        {"synchronising", [&] { EXPECT_TRUE(manager.synchronizeReferences(target.get())); }},
        {"publishing, which fails",
         [&] {
             EXPECT_EQ(
                 (FullDisk(), codeThrownBy([&] { manager.publishDataShortcuts(source.get(), {sewer}); })),
                 kWriteFailed);
         }},
        {"repairing the corridor, whose lost dependency cannot be published again",
         [&] {
             const VrelFilename before = source.file;
             source.moveTo(project + L"Design/source.drawing");
             VrelShortcutList repaired;
             EXPECT_EQ((FullDisk(), codeThrownBy([&] {
                            manager.repairDataShortcut(shortcut(L"Corridor"), source.file.text().c_str(),
                                                       &repaired);
                        })),
                       kWriteFailed);
             // Puts the drawing back where it was, because the runs that follow need the source in
             // its first place.
             source.moveTo(before);
         }},
    };
    // Only a record decides: the files have settled.
    std::this_thread::sleep_for(std::chrono::milliseconds(2100));
    // Runs each of the four reloads after each of the five faults, 20 cases in all.
    for (const auto& [reload, run] : reloads) {
        for (const auto& [failure, fault] : faults) {
            SCOPED_TRACE(std::string(reload) + " after a load that met " + failure);
            {
                // The fault ends with this block, before run(). Activating the project succeeds
                // although Road is missing, so the reload has to find out by itself that the store
                // is incomplete.
                const VrelOs::ScopedFault unreadable(fault);
                ASSERT_TRUE(manager.setActiveProject(project, L"", L""));
                ASSERT_THAT(namesOf(shortcuts()), Not(Contains(L"Road")));
            }
            run();
            EXPECT_THAT(namesOf(shortcuts()),
                        ElementsAre(L"Ground", L"Road", L"Grade", L"Corridor", L"Lines"));
        }
    }
}

TEST_F(Faults, AKilledWriterLeavesEveryFileWhole) {
    std::mt19937 random(1);
    for (int round = 0; round < 25; ++round) {
        // The shell prints its process number and then becomes the peer through exec, which keeps
        // that number. The signal thus hits the writer itself and not a shell around it.
        FILE* const writer = popen(("echo $$; exec " + peer("rewrite", target)).c_str(), "r");
        int process = 0;
        char word[16];
        // Waits until the peer has printed a word of its own, so that the delay is counted from
        // there and not from the start of the process. At most 15 characters are read, which with
        // the closing zero fill the buffer.
        ASSERT_EQ(std::fscanf(writer, "%d %15s", &process, word), 2);
        std::this_thread::sleep_for(std::chrono::microseconds(random() % 60'000));
        kill(process, SIGKILL);
        // Proves that the signal ended the peer, and that it had not stopped by itself before.
        ASSERT_TRUE(WIFSIGNALED(pclose(writer)));

        for (const VrelFilename& file : {fileOf(L"Ground"), historyFile, treeFile, listFile, target.file})
            ASSERT_TRUE(VrelXmlDocument().load(file)) << native(file);
        ASSERT_TRUE(manager.refreshActiveProject());
        EXPECT_THAT(shortcuts(), SizeIs(5));
        // The 6 is the length of "Survey", the folder that the fixture chose. Any length outside
        // the three would mean a tree that is neither the old one nor one written whole.
        EXPECT_THAT(folderOf(L"Ground").size(), AnyOf(6, 10, 100'000));
    }
}

TEST_F(Faults, TheNextWriterRemovesWhatKilledWritersLeftOnceItIsAnHourOld) {
    using namespace std::chrono_literals;
    const VrelFilename folders[] = {
        VrelFilename(shortcuts().front().getValue()->getShortcutFilePath()).folder(), historyFile.folder(),
        project, listFile.folder()};
    // Back-dates the file, so that its age can be tested without waiting.
    const auto leave = [](const VrelFilename& file, fs::file_time_type::duration age) {
        writeFile(file, "left");
        fs::last_write_time(native(file), fs::file_time_type::clock::now() - age);
        return file;
    };
    std::vector<VrelFilename> old;
    std::vector<VrelFilename> recent;
    for (const VrelFilename& folder : folders) {
        // Both names have the same form, so only the age can decide: two hours is past the limit
        // and 50 minutes is not.
        old.push_back(leave(folder + L".0123456789abcdef.tmp", 2h));
        recent.push_back(leave(folder + L".fedcba9876543210.tmp", 50min));
    }
    const auto anyLeft = [](const std::vector<VrelFilename>& files) {
        return std::ranges::any_of(files, [](const VrelFilename& file) { return fs::exists(native(file)); });
    };

    // A new process: this one has swept these folders lately, and leaves them alone for an hour.
    FILE* const writer = popen(("echo $$; exec " + peer("rewrite", target)).c_str(), "r");
    int process = 0;
    char word[16];
    ASSERT_EQ(std::fscanf(writer, "%d %15s", &process, word), 2);
    // A writer that never sweeps leaves this loop to the test's time-out: no verdict waits on the clock.
    while (anyLeft(old))
        std::this_thread::sleep_for(10ms);
    // The peer is stopped only after the old files are gone; from then on the recent ones show
    // whether it removed too much.
    kill(process, SIGKILL);
    pclose(writer);

    for (const VrelFilename& file : old)
        EXPECT_FALSE(fs::exists(native(file))) << native(file);
    for (const VrelFilename& file : recent)
        EXPECT_TRUE(fs::exists(native(file))) << native(file);
    ASSERT_TRUE(manager.refreshActiveProject());
    EXPECT_THAT(shortcuts(), SizeIs(5));
}

// Both drawings use the same names, Sewer 0 to Sewer 24, so the two processes compete for them.
// All 50 shortcuts must survive, each in its own file, beside the five of the fixture.
TEST_F(Faults, TwoProcessesPublishAtOnce) {
    constexpr std::size_t kEach = 25;
    Drawing drawings[] = {Drawing(project + L"a.drawing"), Drawing(project + L"b.drawing")};
    std::vector<std::future<std::string>> publishers;
    for (Drawing& drawing : drawings) {
        for (std::size_t i = 0; i < kEach; ++i)
            drawing.add<VrelDbNetwork>(L"Sewer " + std::to_wstring(i));
    }
    // Starts the publishers only after both drawings are filled, so that the runs can overlap.
    for (const Drawing& drawing : drawings)
        publishers.push_back(std::async(std::launch::async, outputOf, peer("publish", drawing)));
    for (auto& publisher : publishers)
        EXPECT_EQ(publisher.get(), "");

    // The files were written by other processes, so the store is read afresh before it is counted.
    manager.refreshActiveProject();
    EXPECT_THAT(shortcuts(), SizeIs(5 + 2 * kEach));
    EXPECT_THAT(filesIn(project + L"_Shortcuts/PipeNetworks"), SizeIs(2 * kEach));
}

TEST_F(Faults, ADamagedShortcutFileCostsOnlyItself) {
    setThreadLimit(4);
    VrelDataObjectFiler store;
    // A cut file must drop out, which leaves at most 4 shortcuts. A mutated one may still be
    // readable, so 5 is allowed then, but the other four have to be there in either case.
    damage(fileOf(L"Corridor"), [&](bool isCut) {
        store.open(project, L"");
        ASSERT_THAT(namesOf(store.getShortcuts(false)),
                    IsSupersetOf({L"Ground", L"Road", L"Grade", L"Lines"}));
        ASSERT_LE(store.getCount(), isCut ? 4U : 5U);
    });
}

TEST_F(Faults, DamagedProjectFilesAreReadWithoutHarm) {
    damage(historyFile, [&](bool isCut) {
        std::wstring unused;
        const std::wstring id = Utils::readProjectHistory(project.text(), unused, unused, unused);
        // A cut history must give no id. After a mutation any id will do, as long as the call
        // comes back.
        ASSERT_TRUE(!isCut || id.empty());
    });
    // load() stands to the left of &&, so it runs for the mutations too, where its answer does not
    // matter.
    damage(treeFile, [&](bool isCut) { ASSERT_FALSE(tree.load(project, true) && isCut); });

    // With association on, a mutated path could have a history file written into some other folder.
    manager.setShortcutAssociateEnable(false);
    VrelWorkingFolderConfig list;
    damage(listFile, [&](bool isCut) { ASSERT_FALSE(list.load() && isCut); });
}

TEST_F(Faults, ADamagedDrawingIsReadWithoutHarm) {
    Drawing small(project + L"small.drawing");
    small.makeWorking();
    manager.createReferences({shortcut(L"Corridor"), shortcut(L"Lines")});
    VrelDrawings::moveToFolder(small.find(L"Road"), {L"A", L"B"});
    // damage() reads the drawing back about once for each byte, so what is erased here shortens
    // the run.
    for (const ZkDbObjectId id : small->objectIds(ZkDbObject::desc())) {
        if (id.objectClass() == VrelDbTreeNode::desc() || id.objectClass() == ZkDbRecord::desc())
            VrelDbObjectPtr<ZkDbObject>(id, kForWrite)->erase();
    }
    small.save();

    damage(small.file, [&](bool isCut) {
        const auto drawing = ZkDbDatabase::readFile(small.file);
        // A cut drawing must give a null pointer. The loop below still runs then, so
        // collectDataReferences() has to accept a null database as well as a mutated one.
        ASSERT_FALSE(drawing && isCut);
        ZkDbObjectIdArray references;
        for (const ZkDbObjectId id : Utils::collectDataReferences(references, drawing.get(), true)) {
            // The answers are dropped: what counts is that both calls come back for references
            // taken from a mutated file.
            VrelDrawings::folderPathOf(id);
            manager.getDependency(id);
        }
    });
}

}  // namespace
