// The module's frame: callback objects, tables, settings, modes and storage checks.

#include "datashortcut/reference_modes.h"
#include "platform/base/services.h"
#include "platform/base/settings.h"
#include "platform/os/native_path.h"
#include "shortcuts/pairs.h"
#include "tests/support/project_fixture.h"

using VrelOs::RegistryKey;
using VrelOs::RegistryRoot;

namespace {

class Manager : public ManagerFixture {};

TEST_F(Manager, SwitchesBetweenTheDefaultAndTheInstalledCallbacks) {
    // With the default callbacks this publish throws kNoShortcutFolder, so the code it ends with
    // tells which pair of callbacks is in charge.
    const auto publish = [&] { manager.publishDataShortcuts(nullptr, ZkDbObjectIdArray()); };
    EXPECT_FALSE(manager.setUseAlternative(true));
    EXPECT_EQ(codeThrownBy(publish), kNoShortcutFolder);

    // A callback that answers true has dealt with the missing project itself, so the publish
    // returns false instead of throwing.
    EXPECT_CALL(installCallbacks(), handleNoActiveProject).WillOnce(Return(true));
    EXPECT_FALSE(manager.publishDataShortcuts(nullptr, ZkDbObjectIdArray()));

    // Installed over a pair that is in use, without switching again.
    auto second = std::make_unique<MockManagerCallbacks>();
    // A bare EXPECT_CALL demands exactly one call, so the publish below has to reach this second
    // object and no longer the one that it replaced.
    EXPECT_CALL(*second, handleNoActiveProject);
    std::unique_ptr<VrelDataSharingManagerContextual> holder = std::move(second);
    const auto utils = utilsFor(user);
    manager.setUserEnvironment(holder, utils);
    EXPECT_EQ(manager.getUtils(), utils);
    publish();

    // An empty holder brings the default callbacks back, and the utils passed along with it are
    // not taken up either, which the last expectation shows.
    manager.setUserEnvironment(holder, utils);  // The holder is empty by now.
    EXPECT_EQ(codeThrownBy(publish), kNoShortcutFolder);
    EXPECT_NE(manager.getUtils(), utils);
}

TEST_F(Manager, ThreadsThatAskFirstAllFindItReady) {
    constexpr int kProcesses = 10;
    // A first use happens once in a process, so each attempt at the race needs a process of its
    // own. The peer prints nothing when all went well.
    for (int process = 0; process < kProcesses; ++process)
        EXPECT_EQ(outputOf("'" PEER_PROGRAM "' first-use"), "");
}

TEST_F(Manager, ErrorTextsAndTables) {
    EXPECT_EQ(getDataShortcutErrorMessage(12), L"The specified path does not exists");
    EXPECT_EQ(getDataShortcutErrorMessage(kWriteFailed), L"Unknown error");
    EXPECT_STREQ(DataShortcutAPIException(3).what(), "Unknown exception");

    Utils& utils = *manager.getUtils();
    EXPECT_EQ(utils.getTypePrimaryId(kTypeSampleLineGroup), 1935U);
    EXPECT_EQ(utils.getAlignTypePrimaryId(kAlignTypeRail), 1062U);
    // Adding the three answers checks them in one go: the sum is zero when type 9 and both
    // secondary tables answer zero.
    EXPECT_EQ(utils.getTypePrimaryId(9) + utils.getTypeSecondaryId(1) + utils.getAlignTypeSecondaryId(1), 0U);
    EXPECT_EQ(utils.getAlignTypeOfClass(L"VrelDbAlignmentCurbReturn"), kAlignTypeCurbReturn);
    EXPECT_EQ(utils.getAlignTypeOfClass(L"vreldbalignment"), kAlignTypeNone);

    // Outputs that are not answered stay -1.
    for (const auto& [className, known, type, alignType] :
         {std::tuple<const wchar_t*, bool, int, int>(L"VrelDbAlignmentOffset", true, kTypeAlignment,
                                                     kAlignTypeOffset),
          {L"VrelDbVAlignment", true, kTypeProfile, kAlignTypeNone},
          {L"Unshared", false, -1, -1},
          {nullptr, false, -1, -1}}) {
        VrelDataShortcutKey key;
        key.setClassName(className ? className : L"");
        // The row with the null class name uses a default-constructed pair, which shows that the
        // lookup copes with a pair that was given neither key nor value.
        const VrelShortcutPair pair =
            className ? VrelShortcutPair(key, VrelDataShortcutValue(key)) : VrelShortcutPair();
        std::int32_t typeOut = -1;
        std::int32_t alignTypeOut = -1;
        EXPECT_EQ(utils.getShortcutTypes(pair, typeOut, alignTypeOut), known);
        EXPECT_EQ(typeOut, type);
        EXPECT_EQ(alignTypeOut, alignType);
    }
}

TEST_F(Manager, ACloneSharesNothing) {
    const VrelShortcutPair pair({}, {});
    VrelShortcutPair clone = cloneShortcutPair(pair);
    // Marks both halves of the clone as current. If the clone still shared its key or its value
    // with the original, the flag would show up there too.
    setPairCurrent(clone, true);
    EXPECT_FALSE(pair.isKeyCurrent() || pair.isValueCurrent());
    clone.setValue(nullptr);
    // A pair may have lost its value and still be cloned: the key comes along with its flag, and
    // the copy is as invalid as its source.
    EXPECT_TRUE(cloneShortcutPair(clone).isKeyCurrent());
    EXPECT_FALSE(cloneShortcutPair(clone).isValid());
}

TEST_F(Manager, SettingsFallBackToTheirDefaults) {
    std::int16_t shown = -1;
    // A stored limit of 0 is read back as 1, so that at least one thread is left to read, while
    // 500 comes back unchanged.
    for (const auto& [stored, limit] : {std::pair(0U, 1U), {500U, 500U}}) {
        setThreadLimit(stored);
        EXPECT_EQ(Utils::getMaximumThreads4ReadingShortcuts(false), limit);
    }
    // Storing 0 also prepares the loop below: the default is 1, so reading 1 there proves that the
    // damaged file no longer supplies the old value.
    EXPECT_TRUE(Utils::setDataShortcutNodeShown(0) && Utils::getDataShortcutNodeShown(shown, false));
    EXPECT_EQ(shown, 0);

    // An empty file and one of unreadable bytes are treated alike: every setting asked for falls
    // back to its default, here 32 threads, a shown node and enabled association.
    for (const char* const damaged : {"", "\xFF\xFE\t\t\t\n\n%%\n<xml"}) {
        writeFile(VrelFilename(VrelOs::registryFilePath()), damaged);
        EXPECT_EQ(Utils::getMaximumThreads4ReadingShortcuts(false), 32U);
        EXPECT_TRUE(Utils::getDataShortcutNodeShown(shown, false) && shown == 1 &&
                    manager.getShortcutAssociateEnable());
    }
    setReadOnly(VrelFilename(VrelOs::registryFilePath()));
    // A setting that cannot be written is reported as false rather than dropped silently.
    EXPECT_FALSE(Utils::setDataShortcutNodeShown(0));
}

TEST_F(Manager, SearchPathsComeFromTheCurrentProfile) {
    const RegistryKey profiles(
        RegistryRoot::CurrentUser,
        zkdbHostApplicationServices()->getUserRegistryProductRootKey() + L"\\Profiles");
    // B is written before A, so the expected result, with the paths of A in front, shows that the
    // projects are taken in name order and not in the order of writing.
    profiles.subKey(L"<<Unnamed Profile>>\\Project Settings\\B").write(L"RefSearchPath", L"/a");
    profiles.subKey(L"<<Unnamed Profile>>\\Project Settings\\A").write(L"RefSearchPath", L"/a;; /b;");
    profiles.subKey(L"Mine\\Project Settings\\A").write(L"RefSearchPath", L"/mine");

    Texts paths;
    Utils::getRefSearchPaths(paths);
    // The unnamed value of the Profiles key holds the name of the current profile. Until it is
    // written, the unnamed profile is the one that is read.
    profiles.write(L"", L"Mine");
    Utils::getRefSearchPaths(paths);
    // The second call appends to the list instead of clearing it. From "/a;; /b;" the empty pieces
    // are dropped, the blank before /b is kept, and the /a that B repeats stays as a second entry.
    EXPECT_THAT(paths, ElementsAre(L"/a", L" /b", L"/a", L"/mine"));
}

TEST_F(Manager, TheDefaultWorkingFolderHasTwoFallbacks) {
    EXPECT_EQ(manager.getUtils()->getDefaultWorkingFolder(), at(L"home/.local/share/terrova/projects"));
    RegistryKey(RegistryRoot::LocalMachine,
                zkdbHostApplicationServices()->getMachineRegistryProductRootKey() + L"\\QEL\\Directories")
        .write(L"ProjDir", L"");
    // An empty ProjDir counts as not configured. With no C: drive mounted, the answer is the
    // folder under the user's documents.
    EXPECT_EQ(manager.getUtils()->getDefaultWorkingFolder(), at(L"home/Documents/Terrova Projects"));
    // Once C: is mounted, the folder on that drive is preferred to the one under the documents,
    // and asking for it also creates it, here inside the work folder.
    VrelOs::mount(L"C:", work.text());
    EXPECT_EQ(manager.getUtils()->getDefaultWorkingFolder().text(), L"C:\\Terrova Projects");
    EXPECT_TRUE((work + L"Terrova Projects").exists());
}

TEST_F(Manager, TheDefaultWorkingFolderIsNeverAFile) {
    const VrelFilename configured = at(L"home/.local/share/terrova/projects");
    const VrelFilename documents = at(L"home/Documents/Terrova Projects");
    writeFile(configured, "kept");
    EXPECT_EQ(manager.getUtils()->getDefaultWorkingFolder(), documents);
    // The path has to be free before a file can be put there. fs::remove takes away a file or an
    // empty folder and would throw if anything were inside.
    fs::remove(native(documents));
    writeFile(documents, "kept");
    // With both places taken by files there is no folder left to offer, so the answer is an empty
    // name. Neither file may be replaced to make room.
    EXPECT_EQ(manager.getUtils()->getDefaultWorkingFolder(), VrelFilename());
    EXPECT_EQ(contentOf(configured) + contentOf(documents), "keptkept");
}

TEST_F(Manager, SettingsEditedByHandKeepTheirValues) {
    const VrelFilename file(VrelOs::registryFilePath());
    const VrelFilename projects = at(L"projects");
    RegistryKey(RegistryRoot::LocalMachine,
                zkdbHostApplicationServices()->getMachineRegistryProductRootKey() + L"\\QEL\\Directories")
        .write(L"ProjDir", projects.text());
    const std::string saved = contentOf(file);
    // Cuts out the last line, which is the one just written for ProjDir. The search starts at size
    // - 2 to pass over the final line break: in "a\nb\n" it finds the break at 1, and the text
    // from 2 on is "b\n".
    const std::string projDirLine = saved.substr(saved.rfind('\n', saved.size() - 2) + 1);
    std::string withCarriageReturns;
    for (const char c : saved)
        withCarriageReturns += c == '\n' ? "\r\n" : std::string(1, c);
    // This line looks complete but has no line break after it, so it counts as cut off. Its value
    // 7 is ignored and the default of 32 is read.
    const std::string cut =
        "user\\Software\\Tarvik\\Settings\\Terrova\\DataShortcut\tMaximumThreads4ReadingShortcuts\t7";

    const std::pair<const char*, std::string> edits[] = {
        {"line ends of two characters", withCarriageReturns},
        {"a byte-order mark", "\xEF\xBB\xBF" + projDirLine},
        {"a last line without its line break", saved + cut},
    };
    for (const auto& [edit, bytes] : edits) {
        writeFile(file, bytes);
        EXPECT_EQ(Utils::getProjDir(), projects) << edit;
        EXPECT_EQ(manager.getUtils()->getDefaultWorkingFolder(), projects) << edit;
        // Saving any setting rewrites the whole file, so the hand-edited ProjDir has to survive
        // being read and written out again.
        EXPECT_TRUE(Utils::setDataShortcutNodeShown(0)) << edit;
        EXPECT_EQ(Utils::getProjDir(), projects) << edit << ", once saved again";
        EXPECT_EQ(Utils::getMaximumThreads4ReadingShortcuts(false), 32U) << edit;
    }
    // A carriage return taken for part of the ProjDir value would have ended up in the name of a
    // folder created beside the real one.
    for (const fs::directory_entry& entry : fs::directory_iterator(native(at(L""))))
        EXPECT_THAT(entry.path().native(), Not(HasSubstr("\r")));
    // The loop ended with the third edit, so the file still holds it as saved. The unfinished line
    // was kept at the end without a break, and the break added next makes its 7 count.
    EXPECT_THAT(contentOf(file), EndsWith("\n" + cut));
    writeFile(file, contentOf(file) + '\n');
    EXPECT_EQ(Utils::getMaximumThreads4ReadingShortcuts(false), 7U);
}

TEST_F(Manager, ModeGuardsNest) {
    {
        const VrelDataReferences active;
        const VrelDataReferencesUseXRefDb use(true);
        const VrelDataReferencesValidating validating;
        {
            const VrelDataReferences innerActive;
            const VrelDataReferencesUseXRefDb innerUse(false);
            const VrelDataReferencesValidating innerValidating;
            EXPECT_TRUE(!isDataReferencesUseXRefDb() && isDataReferencesValidating());
        }
        // The inner guards have ended by now. The inner false has given way to the outer true, and
        // the mode stays active because an outer guard still lives.
        EXPECT_TRUE(isDataReferencesActive() && isDataReferencesUseXRefDb());
        EXPECT_FALSE(isDataReferencesValidating()) << "this guard does not restore";
    }
    EXPECT_FALSE(isDataReferencesActive() || isDataReferencesUseXRefDb());
    // The switch is independent of the guards and stays on when none of them is alive.
    EXPECT_TRUE(isDataReferencesSwitchOn());
}

TEST_F(Manager, TheDrawingServiceIsAskedOnlyWithAWorkingDrawing) {
    struct Service : VrelDrawingService {
        bool queryState(bool) override { return true; }
        bool queryDrawing(const std::wstring& path, bool&, std::wstring&) override {
            return path == L"/managed";
        }
    };
    // Starts as true so that the expectation can tell a false that was written from a variable
    // left alone. The left operand of || runs first, so state is read after the call.
    bool state = true;
    EXPECT_FALSE(Utils::getDrawingServiceState(state) || state);
    setDrawingService(std::make_unique<Service>());
    // The service would answer true for this path, so the false shows that it was not asked while
    // no drawing is the working one.
    EXPECT_FALSE(Utils::queryDrawingService(L"/managed"));
    const Drawing drawing(at(L"a.drawing"));
    drawing.makeWorking();
    EXPECT_TRUE(Utils::queryDrawingService(L"/managed"));
    EXPECT_FALSE(Utils::queryDrawingService(L"/other"));
    setDrawingService(nullptr);
}

class StoreCallbacks : public ProjectFixture {};

TEST_F(StoreCallbacks, EachSwitchOfThePairBringsBackTheDefaultOnes) {
    // Swallows the report of a failed write, which the default object turns into an exception with
    // kWriteFailed. While it is installed, the same failure passes with code 0.
    struct Quiet : VrelDataObjectFilerContextual {
        void onWriteFailed(const VrelFilename&) override {}
    };
    source.add<VrelDbNetwork>(L"Sewer");
    publishAll(source);
    VrelDataShortcutValue renamed = *shortcut(L"Sewer").getValue();
    renamed.setName(L"Renamed");
    const auto failedWrite = [&] {
        // Lives inside the lambda so that the disk is full for this one update and not for the
        // setup or the switches around it.
        const FullDisk full;
        return codeThrownBy([&] { manager.updateDataShortcut(shortcut(L"Sewer"), nullptr, &renamed); });
    };

    auto& store = const_cast<VrelDataObjectFiler&>(storeOf(manager));
    // The order matters: the first round switches to the installed callbacks and the second back
    // to the defaults. Both must discard the Quiet object, hence a new one for each round.
    for (const bool alternative : {true, false}) {
        store.setContextual(std::make_unique<Quiet>());
        EXPECT_EQ(failedWrite(), 0);
        if (alternative)
            installCallbacks();
        else
            manager.setUseAlternative(false);
        EXPECT_EQ(failedWrite(), kWriteFailed);
    }
}

class Storage : public ProjectFixture {
protected:
    VrelFilename cloud = putOnCloud(at(L"cloud")).root;
};

TEST_F(Storage, MixingCloudAndLocalIsReported) {
    // These operations refuse a cloud path combined with a local one. Operation 2, checked after
    // the loop, accepts the same mixture.
    for (const int operation : {1, 4, 10, 11, 15}) {
        EXPECT_EQ(codeThrownBy([&] { manager.checkStorage(operation, cloud, work); }), kStorageTypeMismatch);
        EXPECT_FALSE(manager.checkStorage(operation, work, work));
    }
    EXPECT_FALSE(manager.checkStorage(2, cloud, work));
    EXPECT_TRUE(manager.isUsablePath(cloud) && manager.verifyWorkingFolderIsLocal());

    EXPECT_CALL(installCallbacks(), checkStorageVsDrawing(/*drawingOnCloud=*/false, /*pathOnCloud=*/true));
    // With an empty second path the first is compared with the working drawing instead. The
    // installed callback now hears of the mismatch, where the default ones throw.
    EXPECT_TRUE(manager.checkStorage(15, cloud, {}));

    ZkDbDatabase unsaved;
    const ZkDbWorkingDatabaseScope scope(&unsaved);
    // An unsaved drawing has no place that could be compared. Operation 4 reports that as an
    // error, while operation 15 lets it pass as no mismatch.
    EXPECT_EQ(codeThrownBy([&] { manager.checkStorage(4, work, {}); }), kDrawingNotSaved);
    EXPECT_FALSE(manager.checkStorage(15, cloud, {}));
    // Has to come last, because the checks above rely on the work folder being local.
    putOnCloud(work);
    EXPECT_EQ(codeThrownBy([&] { manager.verifyWorkingFolderIsLocal(); }), kWorkingFolderNotLocal);
}

TEST_F(Storage, ATransmittalIsComparedWithTheFirstSourceDrawing) {
    EXPECT_FALSE(manager.hasTransmittalStorageMismatch(target.get(), cloud.text().c_str()));
    source.add<VrelDbNetwork>(L"Sewer");
    publishAndReference();

    // Exactly one call is expected, so the later questions, with a local path and with a filter,
    // must be settled without asking the callback again.
    EXPECT_CALL(installCallbacks(),
                hasTransmittalStorageMismatch(/*nameEmpty=*/false, /*dependencyOnCloud=*/false));
    EXPECT_TRUE(manager.hasTransmittalStorageMismatch(target.get(), cloud.text().c_str()));
    EXPECT_FALSE(manager.hasTransmittalStorageMismatch(target.get(), work.text().c_str()));
    // A filter that rejects each file leaves no source drawing to compare with, and so no
    // mismatch.
    const VrelParsendFileFilter nothing = [](const VrelParsendFile&) { return false; };
    EXPECT_FALSE(manager.hasTransmittalStorageMismatch(target.get(), cloud.text().c_str(), &nothing));
}

}  // namespace
