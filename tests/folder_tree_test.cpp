#include "datashortcut/working_folder_config.h"
#include "platform/base/settings.h"
#include "platform/os/faults.h"
#include "shortcuts/project_file.h"
#include "tests/support/project_fixture.h"

namespace {

/// As "A(B() shortcut)".
std::wstring outline(const Folder& folder) {
    std::wstring text;
    for (const auto& child : folder.m_children)
        text += child->m_name + L'(' + outline(*child) + L") ";
    for (const VrelShortcutPair& entry : folder.m_shortcuts)
        text += entry.getName() + L' ';
    return text.substr(0, text.size() - 1);
}

class FolderTree : public ProjectFixture {
protected:
    FolderTree() {
        source.add<VrelDbSurfaceTin>(L"one");
        source.add<VrelDbSurfaceTin>(L"two");
        source.add<VrelDbSurfaceGrid>(L"grid");
        publishAll(source);
    }

    Folder* root() { return tree.getRootFolder(kTypeSurfaceTin, kAlignTypeNone); }

    /// Created where it is missing.
    Folder* folder(std::wstring_view path) {
        Folder* found = root();
        for (const std::wstring_view name : VrelOs::splitFields(path, L"/")) {
            tree.addFolder(found, std::wstring(name));
            found = tree.findSubFolder(found, std::wstring(name));
        }
        return found;
    }

    VrelFilename file = project + L"ShortcutsFolders.xml";
};

TEST_F(FolderTree, RefusedEditsChangeNothing) {
    tree.moveShortcut(shortcut(L"one"), folder(L"a/b"));
    EXPECT_TRUE(tree.addFolder(root(), L"A"));
    Folder* const grids = tree.getRootFolder(kTypeSurfaceGrid, kAlignTypeNone);
    Folder* const offsets = tree.getRootFolder(kTypeAlignment, kAlignTypeOffset);
    tree.addFolder(offsets, L"x");
    ASSERT_TRUE(tree.save());

    EXPECT_FALSE(tree.addFolder(root(), L"a") || tree.addFolder(nullptr, L"c"));
    EXPECT_FALSE(tree.renameFolder(folder(L"a"), L"a") || tree.renameFolder(folder(L"a"), L"A") ||
                 tree.renameFolder(root(), L"r"));
    for (Folder* const parent : {folder(L"a"), folder(L"a/b"), grids})
        EXPECT_FALSE(tree.moveFolder(folder(L"a"), parent, kKeepBoth));
    EXPECT_FALSE(tree.moveFolder(offsets->m_children[0].get(),
                                 tree.getRootFolder(kTypeAlignment, kAlignTypeRail), kKeepBoth));
    EXPECT_FALSE(tree.removeFolder(root()) ||
                 tree.removeFolderKeepContents(folder(L"a"), ShortcutFolderMergeKind{2}));
    EXPECT_FALSE(tree.moveShortcut(shortcut(L"one"), grids) || tree.removeShortcut({}));
    ShortcutFolderMergeSameName().merge(folder(L"a/b"), folder(L"a"));
    ShortcutFolderKeepBoth().merge(folder(L"a/b"), root());
    EXPECT_TRUE(tree.moveFolder(folder(L"a"), root(), kKeepBoth) &&
                tree.moveShortcut(shortcut(L"one"), folder(L"a/b")) &&
                tree.moveShortcut(shortcut(L"two"), root()));

    EXPECT_EQ(outline(*root()), L"a(b(one)) A()");
    EXPECT_FALSE(tree.save());
}

TEST_F(FolderTree, NoEditNestsAFolderDeeperThanTheFileHolds) {
    constexpr int deepest = VrelDataShortcutFolderManager::kDeepestFolder;
    // The folders of a chain, from its top.
    const auto chain = [&](const std::wstring& name, int levels) {
        std::vector<Folder*> folders{folder(name)};
        while (static_cast<int>(folders.size()) < levels && tree.addFolder(folders.back(), name))
            folders.push_back(folders.back()->m_children.back().get());
        return folders;
    };
    const std::vector<Folder*> a = chain(L"a", deepest + 1);
    EXPECT_EQ(a.size(), deepest) << "a folder at the deepest level takes none below it";
    const std::vector<Folder*> x = chain(L"x", 600);
    const std::vector<Folder*> y = chain(L"y", 600);
    ASSERT_TRUE(tree.save());

    const std::wstring before = outline(*root());
    for (const ShortcutFolderMergeKind kind : {kMergeSameName, kKeepBoth}) {
        for (Folder* const parent : {x[599], x[400], a[400]})
            EXPECT_FALSE(tree.moveFolder(y[0], parent, kind)) << kind;
    }
    ShortcutFolderMergeSameName().merge(x[401], y[0]);
    ShortcutFolderKeepBoth().merge(x[401], y[0]);
    EXPECT_EQ(outline(*root()), before);
    EXPECT_FALSE(tree.save()) << "nothing changed";

    EXPECT_TRUE(tree.moveFolder(y[0], x[399], kKeepBoth));
    EXPECT_TRUE(tree.moveShortcut(shortcut(L"one"), y[599]));
    EXPECT_TRUE(tree.addFolder(root(), L"plain") && tree.save());
    const std::wstring after = outline(*root());
    EXPECT_TRUE(tree.load(project, true));
    EXPECT_EQ(outline(*root()), after);
    EXPECT_EQ(folderOf(L"one").size(), 2 * deepest - 1);
}

TEST_F(FolderTree, NamesakesAreMergedOrBothKept) {
    const std::pair<std::function<bool()>, std::wstring> cases[] = {
        {[&] { return tree.moveFolder(folder(L"P/X"), root(), kMergeSameName); },
         L"X(S(one two) T() grid) P() X (2)()"},
        {[&] { return tree.moveFolder(folder(L"P/X"), root(), kKeepBoth); },
         L"X(S(one)) P() X (2)() X (3)(S(two) T() grid)"},
        {[&] { return tree.removeFolderKeepContents(folder(L"P"), kMergeSameName); },
         L"X(S(one two) T() grid) X (2)()"},
        {[&] { return tree.removeFolderKeepContents(folder(L"P"), kKeepBoth); },
         L"X(S(one)) X (2)() X (3)(S(two) T() grid)"},
        {[&] { return tree.removeFolderKeepContents(folder(L"P/X"), kKeepBoth); },
         L"X(S(one)) P(S(two) T() grid) X (2)()"},
        {[&] {
             return tree.removeFolderKeepContents(folder(L"X/S"), kKeepBoth) &&
                    tree.removeFolderKeepContents(folder(L"X"), kKeepBoth) && tree.removeFolder(folder(L"P"));
         },
         L"X (2)()"},
    };
    for (const auto& [edit, expected] : cases) {
        root()->m_children.clear();
        tree.moveShortcut(shortcut(L"one"), folder(L"X/S"));
        tree.moveShortcut(shortcut(L"two"), folder(L"P/X/S"));
        tree.moveShortcut(shortcut(L"grid"), folder(L"P/X/T")->m_parent);
        folder(L"X (2)");
        EXPECT_TRUE(edit());
        manager.refreshActiveProject();
        EXPECT_EQ(outline(*root()), expected);
    }
}

TEST_F(FolderTree, AStrategyRefusesASourceThatStillHangsBelowTheTarget) {
    struct Shape {
        std::vector<std::wstring_view> folders;
        std::wstring_view merged;
    };
    const Shape shapes[] = {
        {{L"T/X/X/Y1", L"T/X/X/Y2", L"T/X/X/Y3", L"T/X/X/Y4", L"T/X/Z"}, L"T/X"},
        {{L"T/X/A", L"T/X/X/Y1"}, L"T/X"},
        {{L"T/A/X/A/X/Y1", L"T/A/X/A/X/Y2"}, L"T/A/X"},
    };
    for (const ShortcutFolderMergeKind kind : {kMergeSameName, kKeepBoth}) {
        for (const auto& [folders, merged] : shapes) {
            SCOPED_TRACE(testing::Message() << "kind " << kind << ", source " << VrelOs::toUtf8(merged));
            root()->m_children.clear();
            for (const std::wstring_view path : folders)
                folder(path);
            tree.moveShortcut(shortcut(L"one"), folder(merged));
            const std::wstring before = outline(*root());

            VrelDataShortcutFolderManager::createMergeStrategy(kind)->merge(folder(L"T"), folder(merged));
            EXPECT_EQ(outline(*root()), before);
        }
    }
}

TEST_F(FolderTree, AShortcutInSeveralFoldersIsUpdatedAndRemovedInAll) {
    tree.moveShortcut(shortcut(L"grid"), folder(L"a"));
    root()->m_shortcuts.insert(shortcut(L"grid"));
    fileIn(L"own", L"grid");
    VrelDataShortcutKey key = *shortcut(L"grid").getKey();
    key.setHandle(1);
    const auto outlines = [&] {
        return outline(*root()) + L" | " + outline(*tree.getRootFolder(kTypeSurfaceGrid, kAlignTypeNone));
    };

    setReadOnly(fileOf(L"grid"));
    EXPECT_EQ(codeThrownBy([&] { manager.updateDataShortcut(shortcut(L"grid"), &key, nullptr); }),
              kWriteAccessDenied);
    EXPECT_EQ(outlines(), L"a(grid) grid | own(grid)");
    setReadOnly(fileOf(L"grid"), false);
    tree.save();
    EXPECT_TRUE(manager.updateDataShortcut(shortcut(L"grid"), &key, nullptr));
    manager.refreshActiveProject();
    EXPECT_EQ(outlines(), L"a(grid) grid | own(grid)");

    Folder* first = nullptr;
    EXPECT_TRUE(tree.removeShortcut(shortcut(L"grid"), &first));
    EXPECT_EQ(first->m_name, L"own");
    EXPECT_EQ(outlines(), L"a() | own()");
    EXPECT_TRUE(tree.removeShortcut(shortcut(L"grid"), &first) && !first);
}

TEST_F(FolderTree, DeletedShortcutsLeaveTheirFolders) {
    for (const wchar_t* const name : {L"one", L"two", L"grid"})
        tree.moveShortcut(shortcut(name), folder(L"a"));
    fs::remove(native(fileOf(L"two")));
    EXPECT_CALL(installCallbacks(), removeShortcuts).Times(2);
    EXPECT_FALSE(manager.removeDrawingShortcuts(source.file.text()));
    EXPECT_EQ(outline(*root()), L"a(two)");
    manager.refreshActiveProject();
    EXPECT_EQ(outline(*root()), L"a()");
}

TEST_F(FolderTree, AReopenedProjectIsNotHeldTwiceWhileItLoads) {
    for (const wchar_t* const name : {L"one", L"two", L"grid"})
        tree.moveShortcut(shortcut(name), folder(L"a"));
    ASSERT_TRUE(tree.save());
    const std::weak_ptr<VrelDataShortcutKey> old = shortcut(L"one").getKey();
    bool oldHeldDuringLoad = false;
    putOnCloud(work).onFileClosed = [&](const std::wstring&) { oldHeldDuringLoad |= !old.expired(); };

    manager.setActiveProject(project, L"", L"");
    EXPECT_FALSE(oldHeldDuringLoad);
    EXPECT_EQ(outline(*root()), L"a(one two grid)");
}

/// A refresh keeps the trees only where reading them again would give them as they stand, and never beside a
/// store that is read anew.
TEST_F(FolderTree, ARefreshKeepsTheTreesOnlyWhereReadingThemAgainGivesTheSame) {
    tree.moveShortcut(shortcut(L"one"), folder(L"a"));
    ASSERT_TRUE(tree.save());
    const std::string oneInA = contentOf(file);
    tree.moveShortcut(shortcut(L"one"), folder(L"b"));
    ASSERT_TRUE(tree.save());
    const auto failingRead = [] {
        return VrelOs::ScopedFault(
            {.call = VrelOs::FileCall::OpenForRead, .times = -1, .pathContains = L"ShortcutsFolders"});
    };
    const auto refreshOnceSettled = [this] {
        std::this_thread::sleep_for(std::chrono::milliseconds(2100));
        ASSERT_TRUE(manager.refreshActiveProject());
    };
    refreshOnceSettled();
    ASSERT_EQ(outline(*root()), L"a() b(one)");
    {
        SCOPED_TRACE("nothing has changed: neither file is read");
        const VrelOs::ScopedFault fault = failingRead();
        const std::shared_ptr<VrelDataShortcutKey> key = shortcut(L"one").getKey();
        ASSERT_TRUE(manager.refreshActiveProject());
        EXPECT_EQ(outline(*root()), L"a() b(one)");
        EXPECT_EQ(shortcut(L"one").getKey(), key);
    }
    {
        SCOPED_TRACE("a stored pair changed in memory: the store is read anew, and so are the trees");
        shortcut(L"two").getValue()->setDescription(L"changed in memory only");
        ASSERT_TRUE(manager.refreshActiveProject());
        EXPECT_EQ(outline(*root()), L"a() b(one)");
        EXPECT_EQ(folder(L"b")->m_shortcuts.begin()->getKey(), shortcut(L"one").getKey())
            << "the trees hold the new pairs";
    }
    {
        SCOPED_TRACE("an entry taken out of the trees, which is no edit to be saved");
        tree.removeShortcut(shortcut(L"one"));
        ASSERT_TRUE(manager.refreshActiveProject());
        EXPECT_EQ(outline(*root()), L"a() b(one)");
    }
    {
        SCOPED_TRACE("an edit still to be saved");
        tree.moveShortcut(shortcut(L"two"), folder(L"saved on refresh"));
        ASSERT_TRUE(manager.refreshActiveProject());
        EXPECT_EQ(outline(*root()), L"a() b(one) saved on refresh(two)");
        EXPECT_THAT(contentOf(file), HasSubstr("saved on refresh"));
    }
    refreshOnceSettled();
    {
        SCOPED_TRACE("a colleague renames another version of the file over it");
        writeFile(VrelFilename(file.text() + L".new"), oneInA);
        fs::rename(native(VrelFilename(file.text() + L".new")), native(file));
        // Read as just after it was written, however long the machine takes to get there.
        const VrelOs::HeldClock justWritten(VrelOs::fileStatus(file.text()).changeTime);
        ASSERT_TRUE(manager.refreshActiveProject());
        EXPECT_EQ(outline(*root()), L"a(one)");
    }
    {
        SCOPED_TRACE("that file is younger than the settling time, so it is read again");
        const VrelOs::ScopedFault fault = failingRead();
        ASSERT_TRUE(manager.refreshActiveProject());
        EXPECT_EQ(outline(*root()), L"");
    }
}

TEST_F(FolderTree, TheFileIsLookedForInTwoPlaces) {
    const VrelFilename inner = project + L"_Shortcuts/ShortcutsFolders.xml";
    writeFile(inner,
              "<ShortcutFolders><RootFolder entityType='1' alignType='0'><Folder name='inner'/></RootFolder>"
              "<RootFolder entityType='1' alignType='0'><Folder name='second "
              "root'/></RootFolder></ShortcutFolders>");
    writeFile(file,
              "<ShortcutFolders><RootFolder entityType='1' alignType='0'><Folder name='outer'/>"
              "</RootFolder></ShortcutFolders>");
    EXPECT_TRUE(tree.load(project, false));
    EXPECT_EQ(outline(*root()), L"inner()");

    // The working folder is a plain prefix of the projects that may have a tree.
    const VrelFilename beside(work.text() + L"2/P");
    writeFile(beside + L"ShortcutsFolders.xml", contentOf(file));
    EXPECT_TRUE(tree.load(makeProject(beside), false));
    EXPECT_EQ(outline(*root()), L"outer()");

    fs::remove(native(inner));
    fs::remove(native(file));
    EXPECT_FALSE(tree.load(project, false) || tree.load(makeProject(at(L"outside")), true));
    setOption(L"DSFolderXMLCreationOption", 1);
    EXPECT_TRUE(tree.load(project, true) && !inner.exists());
    EXPECT_TRUE(tree.save() && inner.exists() && !file.exists());
    EXPECT_THAT(
        contentOf(inner),
        MatchesRegex(
            R"(<\?xml version='1.0'\?>\s*<!--PLEASE DO NOT EDIT THIS FILE!-->\s*<ShortcutFolders ?/>\s*)"));
}

TEST_F(FolderTree, TheFileIsReadElementByElementAsAWholeDocumentWouldBe) {
    for (const wchar_t* const name : {L"one", L"two", L"grid"})
        tree.moveShortcut(shortcut(name), folder(L"a"));
    ASSERT_TRUE(tree.save());
    const std::string saved = contentOf(file);
    const auto entry = [&saved](const std::string& name) {
        const std::size_t start = saved.find("<Shortcut name=\"" + name + '"');
        return saved.substr(start, saved.find("/>", start) + 2 - start);
    };
    const std::string one = entry("one"), two = entry("two"), grid = entry("grid");
    const auto rootOf = [](int type, const std::string& content) {
        return "<RootFolder entityType='" + std::to_string(type) + "' alignType='0'>" + content +
               "</RootFolder>";
    };
    const auto outlines = [&] {
        return outline(*root()) + L" | " + outline(*tree.getRootFolder(kTypeSurfaceGrid, kAlignTypeNone));
    };
    const std::pair<std::string, std::wstring> cases[] = {
        {"<ShortcutFolders>" + rootOf(1, one + "<Folder name='a'>" + two + "</Folder>") +
             "</ShortcutFolders>",
         L"a(two) one | "},
        {"<ShortcutFolders>" +
             rootOf(1, "<Folder name='a'><Other>" + one + "<Folder name='b'/></Other>" + two +
                           "</Folder><Folder name='c'/>") +
             "</ShortcutFolders>",
         L"a(two) c() | "},
        {"<ShortcutFolders>" + rootOf(1, one.substr(0, one.size() - 2) + '>' + two + "</Shortcut>") +
             "</ShortcutFolders>",
         L"one | "},
        {"<Top><ShortcutFolders>" +
             rootOf(1, "<Folder name='a'>" + one + "<ShortcutFolders>" + rootOf(2, grid) +
                           "</ShortcutFolders></Folder>" + two) +
             "</ShortcutFolders></Top>",
         L"a(one) two | grid"},
        {"<ShortcutFolders>" + rootOf(1, "<Folder name='a'/>") + rootOf(1, two) + "<Folder name='b'>" +
             rootOf(2, grid) + "</Folder></ShortcutFolders>",
         L"a() | "},
    };
    for (const auto& [bytes, expected] : cases) {
        writeFile(file, bytes);
        EXPECT_TRUE(tree.load(project, false)) << bytes;
        EXPECT_EQ(outlines(), expected) << bytes;
        // What was read before the end of the file turns out to be damaged is not kept.
        writeFile(file, bytes + "<");
        EXPECT_FALSE(tree.load(project, false)) << bytes;
        EXPECT_EQ(outlines(), L" | ") << bytes;
    }
}

TEST_F(FolderTree, ANewFileGoesWhereTheLow16BitsOfTheOptionSay) {
    const VrelFilename inner = project + L"_Shortcuts/ShortcutsFolders.xml";
    for (const auto& [option, inShortcutsFolder] :
         {std::pair(0, false), {1, true}, {-1, true}, {0x10000, false}, {0x10001, true}}) {
        fs::remove(native(inner));
        fs::remove(native(file));
        setOption(L"DSFolderXMLCreationOption", option);
        EXPECT_TRUE(tree.load(project, true) && tree.save());
        EXPECT_TRUE(inner.exists() == inShortcutsFolder && file.exists() != inShortcutsFolder) << option;
    }
}

TEST_F(FolderTree, AFileThatHasAppearedIsNotReplacedByAnEmptyTree) {
    folder(L"colleague");
    tree.save();
    const std::string theirs = contentOf(file);
    for (const int place : {0, 1}) {
        setOption(L"DSFolderXMLCreationOption", place);
        fs::remove(native(file));
        tree.load(project, true);
        writeFile(file, theirs);
        manager.refreshActiveProject();
        EXPECT_EQ(outline(*root()), L"colleague()");
    }
}

TEST_F(FolderTree, AnUnreadableFileIsKeptBeforeItIsReplaced) {
    const auto nested = [](int depth) {
        std::string text = "<ShortcutFolders><RootFolder entityType='1' alignType='0'>";
        for (int i = 0; i < depth; ++i)
            text += "<Folder name='f'>";
        for (int i = 0; i < depth; ++i)
            text += "</Folder>";
        return text + "</RootFolder></ShortcutFolders>";
    };
    writeFile(file, nested(1000));
    EXPECT_TRUE(tree.load(project, true));

    int number = 0;
    for (const std::string& bytes : {std::string("<ShortcutFolders><Root"), nested(1001), nested(200'000)}) {
        writeFile(file, bytes);
        EXPECT_FALSE(tree.load(project, true));
        EXPECT_TRUE(folder(L"new") && tree.save());
        EXPECT_TRUE(contentOf(backupNameOf(file, ++number)) == bytes) << number;
        EXPECT_TRUE(tree.load(project, true));
    }

    writeFile(file, "damaged meanwhile");
    const VrelOs::ScopedFault fault(
        {.call = VrelOs::FileCall::OpenForWrite, .times = -1, .pathContains = L".bak"});
    EXPECT_FALSE(folder(L"newer") && tree.save());
    EXPECT_EQ(contentOf(file), "damaged meanwhile");
}

TEST_F(FolderTree, EachUnusableFileIsKeptUnderANameOfItsOwnAndNeverThroughALink) {
    const VrelFilename mine = at(L"home/mine.txt");
    writeFile(mine, "mine");
    fs::create_symlink(native(mine), native(backupNameOf(file, 1)));
    fs::create_symlink(native(at(L"nowhere")), native(backupNameOf(file, 2)));
    const auto unusable = [](int number) {
        const std::string mark = std::to_string(number);
        return number % 2 ? "<ShortcutFolders><Root" + mark : "<FolderTrees version='" + mark + "'/>";
    };
    for (int number = 3; number <= kMostBackups; ++number) {
        writeFile(file, unusable(number));
        tree.load(project, true);
        EXPECT_TRUE(folder(L"new") && tree.save()) << number;
        EXPECT_EQ(contentOf(backupNameOf(file, number)), unusable(number));
    }
    EXPECT_EQ(contentOf(mine), "mine");
    EXPECT_FALSE(fs::exists(native(at(L"nowhere"))));
    for (const int number : {1, 2})
        EXPECT_TRUE(fs::is_symlink(native(backupNameOf(file, number))));

    // With every name taken, the file stays: a load goes on as for any unusable file, and a save fails.
    const std::string last = unusable(kMostBackups + 1);
    writeFile(file, last);
    ASSERT_TRUE(manager.setActiveProject(project, L"", L""));
    EXPECT_THAT(namesOf(shortcuts()), UnorderedElementsAre(L"one", L"two", L"grid"));
    EXPECT_EQ(outline(*root()), L"");
    errorsLogged.clear();
    EXPECT_FALSE(folder(L"kept") && tree.save());
    EXPECT_THAT(errorsLogged, Contains(HasSubstr(file.text())));
    ASSERT_TRUE(manager.refreshActiveProject());
    EXPECT_EQ(contentOf(file), last);
    EXPECT_FALSE(backupNameOf(file, kMostBackups + 1).exists());

    fs::remove(native(backupNameOf(file, 3)));
    EXPECT_TRUE(tree.save());
    EXPECT_EQ(contentOf(backupNameOf(file, 3)), last);
    EXPECT_TRUE(tree.load(project, true));
    EXPECT_EQ(outline(*root()), L"kept()");
}

/// A file whose status cannot be read may be one to keep: no save replaces it until it can be looked at.
TEST_F(FolderTree, NoSaveReplacesAnUnusableFileWhoseStatusCannotBeRead) {
    const VrelFilename list(VrelWorkingFolderConfig().getFilePath());
    const std::pair<VrelFilename, std::function<bool()>> saves[] = {
        {file, [&] { return folder(L"new") && tree.save(); }},
        {list, [] { return VrelWorkingFolderConfig().save(); }},
    };
    for (const auto& [unusable, save] : saves) {
        writeFile(unusable, "<Damaged");
        tree.load(project, true);
        {
            const VrelOs::ScopedFault unseen(
                {.call = VrelOs::FileCall::Status, .times = -1, .pathContains = unusable.leafName()});
            EXPECT_FALSE(save()) << native(unusable);
        }
        EXPECT_EQ(contentOf(unusable), "<Damaged") << native(unusable);
        EXPECT_TRUE(save()) << native(unusable);
        EXPECT_EQ(contentOf(backupNameOf(unusable, 1)), "<Damaged") << native(unusable);
    }
}

TEST_F(FolderTree, AFileOfAnotherShapeIsKeptBeforeItIsReplaced) {
    const VrelFilename backup(file.text() + L".bak");
    for (const auto& [bytes, isOurs] :
         {std::pair("<ShortcutFolders/>", true),
          {"<FolderTrees version='9'><RootFolder entityType='1' alignType='0'/></FolderTrees>", false}}) {
        fs::remove(native(backup));
        writeFile(file, bytes);
        EXPECT_TRUE(tree.load(project, true)) << bytes;
        EXPECT_TRUE(folder(L"new") && tree.save()) << bytes;
        EXPECT_EQ(backup.exists() ? contentOf(backup) : "", isOurs ? "" : bytes);
        EXPECT_TRUE(tree.load(project, true));
        EXPECT_EQ(outline(*root()), L"new()") << bytes;
    }
}

TEST_F(FolderTree, ASaveReadsTheFileItReplacesOnlyWhereItsStatusHasChanged) {
    int edits = 0;
    const auto opensBySave = [&] {
        return opensForReadingOf(file, [&] { EXPECT_TRUE(folder(std::to_wstring(++edits)) && tree.save()); });
    };
    ASSERT_TRUE(folder(L"first") && tree.save());
    ASSERT_TRUE(tree.load(project, true));
    EXPECT_EQ(opensBySave(), 0) << "after a load";
    EXPECT_EQ(opensBySave(), 0) << "after a save";
    for (const auto& [bytes, isOurs] :
         {std::pair("<ShortcutFolders/>", true), {"<FolderTrees version='9'/>", false}}) {
        writeFile(file, bytes);
        EXPECT_GT(opensBySave(), 0) << bytes;
        EXPECT_EQ(backupNameOf(file, 1).exists() ? contentOf(backupNameOf(file, 1)) : "",
                  isOurs ? "" : bytes);
        EXPECT_EQ(opensBySave(), 0) << bytes;
    }

    // An unreadable file that a failed save has kept already is not kept again, nor when its edits, set aside
    // at a switch, are taken up again.
    const VrelFilename other = makeProject(work + L"P2");
    fs::remove(native(backupNameOf(file, 1)));
    writeFile(file, "<Damaged");
    EXPECT_FALSE(tree.load(project, true));
    {
        const VrelOs::ScopedFault fault(
            {.call = VrelOs::FileCall::Rename, .times = -1, .pathContains = L"ShortcutsFolders"});
        EXPECT_FALSE(folder(L"unsaved") && tree.save());
        EXPECT_FALSE(tree.save());
        ASSERT_TRUE(manager.setActiveProject(other, L"", L""));
    }
    ASSERT_TRUE(manager.setActiveProject(project, L"", L""));
    EXPECT_THAT(contentOf(file), HasSubstr("unsaved"));
    EXPECT_EQ(contentOf(backupNameOf(file, 1)), "<Damaged");
    EXPECT_FALSE(backupNameOf(file, 2).exists());
}

TEST_F(FolderTree, EditsThatCouldNotBeSavedAtASwitchStayWithTheirProject) {
    const VrelFilename other = makeProject(work + L"P2");
    using Action = std::function<void()>;
    const std::pair<std::wstring, std::function<void(const Action&)>> faults[] = {
        {L"read-only file",
         [&](const Action& act) {
             setReadOnly(file);
             act();
             setReadOnly(file, false);
         }},
        {L"full disk", [](const Action& act) { (FullDisk(), act()); }},
        {L"failing rename",
         [](const Action& act) {
             const VrelOs::ScopedFault fault(
                 {.call = VrelOs::FileCall::Rename, .pathContains = L"ShortcutsFolders"});
             act();
         }},
    };
    for (const auto& [fault, underFault] : faults) {
        tree.moveShortcut(shortcut(L"one"), folder(fault));
        const std::string before = contentOf(file);
        errorsLogged.clear();
        underFault([&] { manager.setActiveProject(other, L"", L""); });
        EXPECT_EQ(contentOf(file), before);
        EXPECT_THAT(errorsLogged, Contains(HasSubstr(file.text())));
        EXPECT_EQ(outline(*root()), L"");

        manager.setActiveProject(project, L"", L"");
        EXPECT_THAT(outline(*root()), HasSubstr(fault + L"(one)"));
        tree.clear();
        EXPECT_TRUE(tree.load(project, true));
        EXPECT_THAT(outline(*root()), HasSubstr(fault + L"(one)"));
    }
}

TEST_F(FolderTree, EditsSetAsideAtASwitchAreTakenUpUnderAnySpellingOfTheirProject) {
    const VrelFilename other = makeProject(work + L"P2");
    for (const std::wstring& odd : {project.text() + L"/", work.text() + L"//P1"}) {
        SCOPED_TRACE(native(VrelFilename(odd)));
        VrelWorkingFolderConfig().setShortcutFolders({VrelFilename(odd)});  // As a list held it earlier.
        manager.setWorkingFolderConfig();
        ASSERT_TRUE(manager.setWorkingFolder(work, /*rescan=*/false));
        ASSERT_EQ(manager.getActiveProjectFolder().text(), odd);
        tree.moveShortcut(shortcut(L"one"), folder(L"kept"));
        {
            const VrelOs::ScopedFault fault(
                {.call = VrelOs::FileCall::Rename, .pathContains = L"ShortcutsFolders"});
            manager.setActiveProject(other, L"", L"");
        }
        EXPECT_TRUE(manager.setWorkingFolder(work, /*rescan=*/true));
        EXPECT_TRUE(manager.setActiveProject(project, L"", L""));
        EXPECT_THAT(outline(*root()), HasSubstr(L"kept(one)"));
        tree.clear();
        EXPECT_TRUE(tree.load(project, true));
        EXPECT_THAT(outline(*root()), HasSubstr(L"kept(one)"));
        tree.moveShortcut(shortcut(L"one"), root());
        tree.removeFolder(folder(L"kept"));
        ASSERT_TRUE(tree.save());
    }
}

}  // namespace
