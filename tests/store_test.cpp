#include <sys/stat.h>

#include <cwctype>
#include <map>
#include <thread>

#include "datashortcut/object_creator.h"
#include "platform/os/faults.h"
#include "platform/os/scope_exit.h"
#include "shortcuts/pairs.h"
#include "shortcuts/throttle.h"
#include "tests/support/project_fixture.h"

namespace {

/// Rewrites a stored shortcut with one change made alike to its key and its value.
template <class Change>
bool updateStored(VrelDataSharingManager& manager, const VrelShortcutPair& pair, const Change& change) {
    VrelDataShortcutKey key = *pair.getKey();
    VrelDataShortcutValue value = *pair.getValue();
    change(key);
    change(value);
    return manager.updateDataShortcut(pair, &key, &value);
}

struct MockFilerCallbacks : VrelDataObjectFilerContextual {
    MOCK_METHOD(void, onWriteAccessDenied, (const VrelFilename&), (override));
    MOCK_METHOD(void, onWriteFailed, (const VrelFilename&), (override));
    MOCK_METHOD(void, onLoadFinished, (), (override));
};

/// A store of its own on the project, which has four shortcuts from the source drawing.
class Store : public ProjectFixture {
protected:
    Store() {
        drawCorridor();
        source.add<VrelDbSurfaceGrid>(L"Grid");
        publishAll(source);
        store.open(project, L"Bypass");
    }

    MockFilerCallbacks& listenTo(VrelDataObjectFiler& filer) {
        auto callbacks = std::make_unique<StrictMock<MockFilerCallbacks>>();
        MockFilerCallbacks& listening = *callbacks;
        filer.setContextual(std::move(callbacks));
        return listening;
    }

    VrelShortcutPair stored(const std::wstring& name) const { return store.findByName(name).at(0); }

    /// Like "Road", but not written yet.
    VrelShortcutPair another(const std::wstring& name, ZkDbHandle handle) const {
        VrelShortcutPair pair = cloneShortcutPair(stored(L"Road"));
        pair.getValue()->setName(name);
        pair.getValue()->setShortcutFilePath(L"");
        setPairHandle(pair, handle);
        return pair;
    }

    VrelDataObjectFiler store;
};

TEST_F(Store, AnswersThroughEveryIndex) {
    const VrelShortcutPair lost = another(L"Lost", stored(L"Road").getHandle());
    setPairSourcePath(lost, L"/nowhere.drawing");
    lost.getKey()->setRelativeSourcePath(L"");
    store.writeShortcut(lost);
    store.load();

    EXPECT_THAT(namesOf(store.getShortcuts(false)),
                ElementsAre(L"Lost", L"Road", L"Grade", L"Corridor", L"Grid"));
    EXPECT_THAT(store.findByName(L"road"), IsEmpty());
    EXPECT_THAT(namesOf(store.findByHandle(lost.getHandle())), ElementsAre(L"Lost", L"Road"));
    EXPECT_THAT(namesOf(store.findByClassName(L"VrelDbVAlignment")), ElementsAre(L"Grade"));
    EXPECT_THAT(namesOf(store.findByType(kTypeSurfaceGrid, nullptr)), ElementsAre(L"Grid"));
    EXPECT_THAT(namesOf(store.findByStatus(false, /*keySide=*/true)), ElementsAre(L"Lost"));
    EXPECT_THAT(store.findByStatus(true, /*keySide=*/false), SizeIs(4));
    VrelShortcutList found{lost};
    EXPECT_EQ(store.findBySourceDrawing(VrelOs::foldCase(source.file.text()) + L'\\', found), 4U);

    fs::remove(native(fileOf(L"Grid")));
    EXPECT_THAT(namesOf(store.getShortcuts(/*missingFilesOnly=*/true)), ElementsAre(L"Grid"));
    store.clear();
    EXPECT_TRUE(store.isLoaded() && !store.isWritable() && !store.contains(lost));
}

/// Missing is a file whose name leads to no file or folder, whatever a listing of its folder shows.
TEST_F(Store, AFileIsMissingWhereItsNameLeadsNowhere) {
    const VrelFilename elsewhere = at(L"elsewhere");
    fs::create_directory(native(elsewhere));
    const auto linkTo = [](const VrelFilename& to, const VrelFilename& file) {
        fs::remove(native(file));
        fs::create_symlink(native(to), native(file));
    };
    const std::tuple<const wchar_t*, std::function<void(const VrelFilename&)>, bool> cases[] = {
        // shortcut, what becomes of its file, missing
        {L"Road",
         [&](const VrelFilename& file) {
             fs::copy_file(native(file), native(elsewhere + L"road.xml"));
             linkTo(elsewhere + L"road.xml", file);
         },
         false},
        {L"Grade", [&](const VrelFilename& file) { linkTo(elsewhere + L"gone.xml", file); }, true},
        {L"Corridor", [&](const VrelFilename& file) { linkTo(elsewhere, file); }, false},
        {L"Grid", [](const VrelFilename& file) { fs::remove(native(file)); }, true},
    };
    Texts missing;
    for (const auto& [name, make, isMissing] : cases) {
        make(fileOf(name));
        EXPECT_EQ(fileOf(name).exists(), !isMissing) << name;
        if (isMissing)
            missing.push_back(name);
    }
    EXPECT_THAT(namesOf(store.getShortcuts(/*missingFilesOnly=*/true)), ElementsAreArray(missing));
}

TEST_F(Store, FindsADrawingsShortcutsInPairOrderUnderEverySpellingAndAfterAReplacement) {
    const VrelShortcutPair road = stored(L"Road");
    VrelDataShortcutKey moved = *road.getKey();
    // Stored with the separator that the lookups below mostly leave out.
    moved.setSourceDrawingPath(L"/elsewhere.drawing/");
    VrelDataShortcutValue movedValue = *road.getValue();
    movedValue.setSourceDrawingPath(L"/elsewhere.drawing/");
    ASSERT_TRUE(store.replaceShortcut(road, &moved, &movedValue));

    const auto expected = [this](const std::wstring& path) {
        VrelShortcutList all = store.getShortcuts(/*missingFilesOnly=*/false);
        std::erase_if(all, [&](const VrelShortcutPair& pair) {
            return !isSameDrawingPath(pair.getSourceDrawingPath(), path);
        });
        return namesOf(all);
    };
    const std::wstring file = source.file.text();
    for (const std::wstring& spelling :
         {file, VrelOs::foldCase(file), file + L'/', std::wstring(L"/ELSEWHERE.drawing/"),
          std::wstring(L"/elsewhere.drawing"), std::wstring(L"/nowhere.drawing")}) {
        VrelShortcutList found{road};
        const std::size_t count = store.findBySourceDrawing(spelling, found);
        EXPECT_EQ(count, found.size()) << VrelOs::toUtf8(spelling);
        EXPECT_EQ(namesOf(found), expected(spelling)) << VrelOs::toUtf8(spelling);
    }
    VrelShortcutList found;
    EXPECT_EQ(store.findBySourceDrawing(L"/ELSEWHERE.drawing", found), 1U);
    EXPECT_EQ(store.findBySourceDrawing(file, found), 3U);
}

/// A key's candidates are those of its type that have its handle or name and come from its drawing or carry
/// its recorded path, in the type's order: the walk over the type that the indices stand in for.
TEST_F(Store, FindsAKeysCandidatesAsAWalkOverTheTypeWould) {
    const VrelShortcutPair road = stored(L"Road");
    const ZkDbHandle handle = road.getHandle();
    const std::wstring drawing = source.file.text();
    const std::wstring recorded = road.getRecordedPath();
    const struct {
        const wchar_t* name;
        ZkDbHandle handle;
        std::wstring drawing;
        std::wstring recorded;
    } others[] = {
        {L"Copy", handle, L"/other.drawing", VrelOs::foldCase(recorded)},
        {L"Spelt", handle, VrelOs::foldCase(drawing) + L'/', L"/spelt.drawing/1"},
        {L"Far", handle, L"/far.drawing", L"/far.drawing/2"},
        {L"Road", handle + 1, drawing, L"/near.drawing/3"},
        {L"Moved", handle + 2, L"/moved.drawing", L"/old.drawing/4"},
    };
    for (const auto& other : others) {
        const VrelShortcutPair pair = another(other.name, other.handle);
        setPairSourcePath(pair, other.drawing);
        pair.getKey()->setRelativeSourcePath(L"");
        pair.getKey()->setRecordedPath(other.recorded);
        ASSERT_TRUE(store.writeShortcut(pair));
    }
    store.load();
    // The index must follow a pair whose handle and recorded path change in place.
    const VrelShortcutPair far = stored(L"Far");
    VrelDataShortcutKey farKey = *far.getKey();
    farKey.setHandle(handle + 2);
    farKey.setRecordedPath(L"/OLD.drawing/4");
    VrelDataShortcutValue farValue = *far.getValue();
    farValue.setHandle(handle + 2);
    ASSERT_TRUE(store.replaceShortcut(far, &farKey, &farValue));

    const auto walk = [this](std::int32_t type, ZkDbHandle wanted, const std::wstring& name,
                             const std::wstring& path, const std::wstring& recordedPath) {
        VrelShortcutList all = store.findByType(type, nullptr);
        std::erase_if(all, [&](const VrelShortcutPair& pair) {
            const bool fits =
                VrelOs::equalsNoCase(pair.getSourceDrawingPath(), path) ||
                (!recordedPath.empty() && VrelOs::equalsNoCase(pair.getRecordedPath(), recordedPath));
            return !fits || (pair.getHandle() != wanted && pair.getName() != name);
        });
        return namesOf(all);
    };
    std::size_t answers = 0;
    for (const std::int32_t type : {kTypeAlignment, kTypeProfile}) {
        for (const ZkDbHandle wanted : {handle, handle + 1, handle + 2, ZkDbHandle{0}}) {
            for (const std::wstring name : {L"", L"Road", L"Moved"}) {
                for (const std::wstring& path :
                     {drawing, VrelOs::foldCase(drawing), drawing + L'/', std::wstring(L"/MOVED.drawing"),
                      std::wstring(L"/nowhere")}) {
                    for (const std::wstring& recordedPath :
                         {std::wstring(), recorded, std::wstring(L"/old.drawing/4"),
                          std::wstring(L"/nowhere/5")}) {
                        const Texts expected = walk(type, wanted, name, path, recordedPath);
                        EXPECT_EQ(
                            namesOf(store.findByTypeWithHandleOrName(type, wanted, name, path, recordedPath)),
                            expected)
                            << type << ' ' << wanted << ' '
                            << VrelOs::toUtf8(name + L' ' + path + L' ' + recordedPath);
                        answers += expected.size();
                    }
                }
            }
        }
    }
    EXPECT_GT(answers, 100U) << "the cases find enough to tell";
}

/// A drawing's shortcuts of one type come in the order of the type, whatever order a change of their drawing
/// left them in among that drawing's shortcuts.
TEST_F(ProjectFixture, ADrawingsShortcutsOfOneTypeKeepTheTypesOrderAcrossChanges) {
    for (const wchar_t* name : {L"Road", L"Avenue", L"Lane"})
        source.add<VrelDbAlignment>(name);
    ASSERT_TRUE(publishAll(source));
    const std::wstring drawing = source.file.text();
    const auto alignmentsOf = [this](const std::wstring& path) {
        VrelShortcutList found;
        manager.getDataShortcuts(found, path, kTypeAlignment);
        return namesOf(found);
    };
    const auto moveTo = [this](const std::wstring& name, const std::wstring& path) {
        return updateStored(manager, shortcut(name), [&](auto& part) { part.setSourceDrawingPath(path); });
    };
    const Texts loaded = alignmentsOf(drawing);
    ASSERT_THAT(loaded, UnorderedElementsAre(L"Road", L"Avenue", L"Lane"));

    const struct {
        const wchar_t* moved;
        std::wstring elsewhere;
    } cases[] = {
        {L"Road", L"/elsewhere.drawing"},
        {L"Avenue", L"/elsewhere.drawing"},
        {L"Lane", L"/elsewhere.drawing"},
        {L"Road", VrelOs::foldCase(drawing) + L'/'},
    };
    for (const auto& [moved, elsewhere] : cases) {
        SCOPED_TRACE(VrelOs::toUtf8(std::wstring(moved) + L" to " + elsewhere));
        ASSERT_TRUE(moveTo(moved, elsewhere));
        Texts without = loaded;
        std::erase(without, moved);
        if (!isSameDrawingPath(elsewhere, drawing)) {
            EXPECT_EQ(alignmentsOf(drawing), without);
            EXPECT_THAT(alignmentsOf(elsewhere), ElementsAre(moved));
        }
        ASSERT_TRUE(moveTo(moved, drawing));
        EXPECT_EQ(alignmentsOf(drawing), loaded);
        EXPECT_EQ(alignmentsOf(VrelOs::foldCase(drawing)), loaded);
    }
}

/// A shortcut that changes its type stands last among its new equals, unless it was already next to them. The
/// two kinds of surface are two types that share one type folder.
TEST_F(ProjectFixture, AShortcutThatChangesItsTypeTakesThePlaceTheTypesOrderGivesIt) {
    source.add<VrelDbSurfaceTin>(L"Ground");
    source.add<VrelDbSurfaceTin>(L"Terrain");
    source.add<VrelDbSurfaceGrid>(L"Grid");
    ASSERT_TRUE(publishAll(source));
    const std::wstring drawing = source.file.text();
    const auto ofType = [&](std::int32_t type) {
        VrelShortcutList found;
        manager.getDataShortcuts(found, drawing, type);
        return namesOf(found);
    };
    const auto changeClass = [this](const std::wstring& name, const std::wstring& className) {
        return updateStored(manager, shortcut(name), [&](auto& part) { part.setClassName(className); });
    };
    const Texts loaded = ofType(kTypeSurfaceTin);
    ASSERT_THAT(loaded, UnorderedElementsAre(L"Ground", L"Terrain"));
    const std::wstring first = loaded.front();
    const std::wstring last = loaded.back();

    ASSERT_TRUE(changeClass(last, L"VrelDbSurfaceGrid"));
    EXPECT_THAT(ofType(kTypeSurfaceGrid), ElementsAre(last, L"Grid")) << "next to the grids already";
    ASSERT_TRUE(changeClass(last, L"VrelDbSurfaceTin"));
    EXPECT_EQ(ofType(kTypeSurfaceTin), loaded);

    ASSERT_TRUE(changeClass(first, L"VrelDbSurfaceGrid"));
    EXPECT_THAT(ofType(kTypeSurfaceGrid), ElementsAre(L"Grid", first));
    ASSERT_TRUE(changeClass(first, L"VrelDbSurfaceTin"));
    EXPECT_THAT(ofType(kTypeSurfaceTin), ElementsAre(last, first));
}

TEST_F(Store, FiltersByFolder) {
    const VrelShortcutList pairs{another(L"d", 1001), another(L"c", 1002), another(L"b", 1003),
                                 another(L"a", 1004)};
    store.writeAllShortcuts(pairs);
    store.load();
    Folder top{.m_shortcuts = {pairs[3]}};
    top.m_children.push_back(std::make_unique<Folder>(Folder{.m_shortcuts = {pairs[2], pairs[1], pairs[3]}}));
    top.m_children.push_back(
        std::make_unique<Folder>(Folder{.m_shortcuts = {pairs[0], pairs[1], stored(L"Grid")}}));
    const auto filtered = [&](VrelShortcutFolderFilter filter) {
        return namesOf(store.findByType(kTypeAlignment, &filter));
    };

    EXPECT_THAT(filtered({&top, true, false}), ElementsAre(L"a"));
    EXPECT_THAT(filtered({&top, true, true}), ElementsAre(L"a", L"c", L"b", L"d"));
    EXPECT_THAT(filtered({&top, false, false}), ElementsAre(L"Road", L"d", L"c", L"b"));
    EXPECT_THAT(filtered({&top, false, true}), ElementsAre(L"Road"));
    EXPECT_THAT(filtered({nullptr}), SizeIs(5));
}

TEST_F(Store, AFileHasItsLayoutAndIsReadBack) {
    const VrelShortcutPair pair = another(L"Main", joinHalves(1, 2));
    pair.getValue()->addDependence({L"Dep", joinHalves(7, 5)});
    pair.getValue()->options().ownReferenceName = true;
    ASSERT_TRUE(store.writeShortcut(pair));
    const VrelFilename file(pair.getValue()->getShortcutFilePath());
    EXPECT_THAT(native(file).native(), MatchesRegex(".*/P1/_Shortcuts/Alignments/Main_[0-9a-f]{32}\\.xml"));
    EXPECT_THAT(contentOf(file),
                MatchesRegex(
                    R"(<\?xml version='1.0'\?>\s*<!--PLEASE DO NOT EDIT THIS FILE!-->\s*<ProjectInfo>\s*)"
                    R"(<ProjectDesc>Bypass</ProjectDesc>\s*<Shortcuts>\s*<Shortcut [^>]*/>\s*</Shortcuts>\s*)"
                    R"(<Dependencies>\s*<Dependence name="Dep" handleLow="7" handleHigh="5" />.*)"));

    VrelShortcutPair read;
    ASSERT_TRUE(store.readShortcutFile(file, read));
    EXPECT_TRUE(read == pair && read.getValue()->hasOwnReferenceName());
    EXPECT_EQ(read.getValue()->getDependences(), pair.getValue()->getDependences());
    EXPECT_EQ(read.getValue()->getProjectDescription(), L"Bypass");

    writeFile(
        file,
        "<Shortcuts><Shortcut name='First' class='c' handle='1'/><Shortcut name='Second'/></Shortcuts>");
    EXPECT_TRUE(store.readShortcutFile(file, read));
    EXPECT_EQ(read.getName(), L"First");
}

TEST(ShortcutFileNames, NeverNameADeviceOnWindows) {
    for (const wchar_t* const name : {L"CON .x", L"CON  .txt", L"COM\u00B9 .x"})
        EXPECT_THAT(VrelOs::toUtf8(Utils::makeShortcutFileName(name)),
                    StartsWith("_" + VrelOs::toUtf8(name) + "_"));
}

TEST_F(Store, OnlyAPathInATypeFolderIsRebased) {
    VrelFilename file(L"D:\\Old\\P1\\_SHORTCUTS\\Surfaces\\EG.xml");
    EXPECT_TRUE(store.rebaseShortcutFile(file));
    EXPECT_EQ(file, project + L"_SHORTCUTS/Surfaces/EG.xml");
    for (const wchar_t* const path : {L"/p/_Shortcuts/S/a.Xml", L"/p/Data/S/a.xml", L"C:\\a.xml",
                                      L"/p/_Shortcuts/../a.xml", L"/p/_Shortcuts/./a.xml"}) {
        file = VrelFilename(path);
        EXPECT_FALSE(store.rebaseShortcutFile(file)) << path;
    }
}

TEST_F(Store, AShortcutOfATypeWithoutFolderIsNotWritten) {
    const auto before = shortcutFiles();
    const VrelShortcutPair written = another(L"Written", 1001);
    for (const wchar_t* const path : {L"", L"/other/P2/_Shortcuts/Alignments/Untyped_1.xml"}) {
        const VrelShortcutPair untyped = another(L"Untyped", 1002);
        untyped.getValue()->setClassName(L"VrelDbPointGroup");
        untyped.getValue()->setShortcutFilePath(path);
        ASSERT_EQ(untyped.getType(), kTypeNone);

        EXPECT_FALSE(store.writeShortcut(untyped)) << path;
        VrelShortcutList done;
        EXPECT_EQ(store.writeShortcuts({untyped, written}, done), 1U) << path;
        EXPECT_FALSE(store.writeAllShortcuts({untyped, written})) << path;
    }
    EXPECT_EQ(shortcutFiles().size(), before.size() + 1);
    VrelDataObjectFiler fresh;
    fresh.open(project, L"");
    EXPECT_THAT(namesOf(fresh.findByHandle(1001)), ElementsAre(L"Written"));
    EXPECT_EQ(fresh.getCount(), store.getCount() + 1);
}

TEST_F(Store, WritingGoesOnAfterAFailureThatTheCallbackLetsPass) {
    MockFilerCallbacks& callbacks = listenTo(store);
    setReadOnly(fileOf(L"Road"));
    EXPECT_TRUE(VrelDataObjectFiler::isReadOnlyFile(fileOf(L"Road")));
    EXPECT_CALL(callbacks, onWriteAccessDenied(fileOf(L"Road")));
    EXPECT_CALL(callbacks, onWriteFailed);
    const FakeCloudDrive& cloud = putOnCloud(work);

    VrelShortcutList written(2);
    EXPECT_EQ(store.writeShortcuts({stored(L"Road"), another(L"\x01", 1001), stored(L"Grid")}, written), 3U);
    EXPECT_THAT(cloud.closed, SizeIs(3));
    EXPECT_FALSE(store.writeAllShortcuts({VrelShortcutPair(), stored(L"Grade")}));
    EXPECT_THAT(cloud.closed, SizeIs(4));
}

TEST_F(Store, AReplacementChangesTheStoredPairAndItsOwnFile) {
    const VrelShortcutPair stale = stored(L"Road");
    const std::wstring& path = stale.getValue()->getShortcutFilePath();
    const VrelFilename own(path.substr(0, path.size() - 4) + L".Xml");
    fs::rename(native(fileOf(L"Road")), native(own));
    store.load();
    VrelDataShortcutValue value = *stale.getValue();
    value.setName(L"Avenue");
    value.setShortcutFilePath(VrelOs::foldCase(own.text()));
    const std::size_t files = shortcutFiles().size();

    EXPECT_TRUE(store.replaceShortcut(stale, nullptr, &value));
    EXPECT_THAT(store.findByName(L"Avenue"), SizeIs(1));
    EXPECT_THAT(contentOf(own), HasSubstr("Avenue"));
    EXPECT_THAT(shortcutFiles(), SizeIs(files));
    store.load();
    EXPECT_THAT(namesOf(store.findByHandle(stale.getHandle())), ElementsAre(L"Avenue"));

    // A file neither in this project nor on disk is not made where it was: the shortcut gets a new one.
    const VrelFilename elsewhere = at(L"elsewhere/Alignments/Avenue.xml");
    const VrelShortcutPair avenue = store.findByName(L"Avenue").at(0);
    avenue.getValue()->setShortcutFilePath(elsewhere.text());
    value.setName(L"Boulevard");
    value.setShortcutFilePath(elsewhere.text());
    EXPECT_TRUE(store.replaceShortcut(avenue, nullptr, &value));
    EXPECT_FALSE(elsewhere.exists());
    EXPECT_THAT(shortcutFiles(), SizeIs(files + 1));
}

TEST_F(Store, ARefusedOrFailedReplacementChangesNothing) {
    const VrelShortcutPair road = stored(L"Road");
    const VrelShortcutPair renamed = cloneShortcutPair(road);
    renamed.getValue()->setName(L"Avenue");
    setPairHandle(renamed, 1001);
    const auto replace = [&] {
        return store.replaceShortcut(road, renamed.getKey().get(), renamed.getValue().get());
    };
    const auto files = shortcutFiles();

    EXPECT_FALSE(store.replaceShortcut(road, stored(L"Grid").getKey().get(), renamed.getValue().get()))
        << "a collision";
    EXPECT_FALSE(store.replaceShortcut(road, nullptr, stored(L"Grid").getValue().get())) << "another file";
    setReadOnly(fileOf(L"Road"));
    EXPECT_EQ(codeThrownBy(replace), kWriteAccessDenied);
    EXPECT_CALL(listenTo(store), onWriteAccessDenied);
    EXPECT_FALSE(replace());

    EXPECT_THAT(namesOf(store.findByHandle(source.find(L"Road").handle())), ElementsAre(L"Road"));
    EXPECT_EQ(store.getCount(), 4U);
    EXPECT_EQ(shortcutFiles(), files);
}

/// A change of class by a road that rewrites a stored shortcut in its own file: one that would take the
/// shortcut out of its type folder is refused, for a load would pass over the file where it stands.
class ClassChange : public Store {
protected:
    using Road = std::function<bool(const std::wstring& name, const VrelDataShortcutKey*,
                                    const VrelDataShortcutValue*)>;

    /// The manager's update, and the store's replacement with the file where it is or where it is not.
    const std::map<std::string, Road> roads{
        {"update",
         [this](const std::wstring& name, const VrelDataShortcutKey* key,
                const VrelDataShortcutValue* value) {
             return manager.updateDataShortcut(shortcut(name), key, value);
         }},
        {"replacement",
         [this](const std::wstring& name, const VrelDataShortcutKey* key,
                const VrelDataShortcutValue* value) {
             return store.replaceShortcut(stored(name), key, value);
         }},
        {"replacement of a file elsewhere",
         [this](const std::wstring& name, const VrelDataShortcutKey* key,
                const VrelDataShortcutValue* value) {
             const VrelShortcutPair pair = stored(name);
             const std::wstring own = pair.getValue()->getShortcutFilePath();
             const VrelOs::ScopeExit backHome([&] { pair.getValue()->setShortcutFilePath(own); });
             pair.getValue()->setShortcutFilePath(elsewhere.text());
             VrelDataShortcutValue moved = value ? *value : *pair.getValue();
             moved.setShortcutFilePath(elsewhere.text());
             return store.replaceShortcut(pair, key, &moved);
         }},
    };

    /// The class of each shortcut, as the store holds it and as a fresh store reads it.
    std::map<std::wstring, std::wstring> classes(const VrelDataObjectFiler& filer) const {
        std::map<std::wstring, std::wstring> found;
        for (const VrelShortcutPair& pair : filer.getShortcuts(/*missingFilesOnly=*/false))
            found[pair.getName()] = pair.getKey()->getClassName() + L"/" + pair.getValue()->getClassName();
        return found;
    }
    std::map<std::wstring, std::wstring> classesOnDisk() const {
        VrelDataObjectFiler fresh;
        fresh.open(project, L"");
        return classes(fresh);
    }

    const VrelFilename elsewhere = at(L"elsewhere/Alignments/Road.xml");
};

TEST_F(ClassChange, OfTypeFolderIsRefusedAndWritesNothing) {
    enum Parts { kKey = 1, kValue = 2, kBoth = 3 };
    const std::tuple<const wchar_t*, const wchar_t*, int> cases[] = {
        // shortcut, new class, parts changed
        {L"Road", L"VrelDbVAlignment", kBoth},  {L"Road", L"VrelDbVAlignment", kKey},
        {L"Road", L"VrelDbVAlignment", kValue}, {L"Grid", L"VrelDbAlignment", kBoth},
        {L"Road", L"VrelDbPointGroup", kBoth},
    };
    const auto files = shortcutFiles();
    const auto before = classesOnDisk();
    ASSERT_EQ(classes(store), before);
    for (const auto& [roadName, road] : roads) {
        for (const auto& [name, className, parts] : cases) {
            SCOPED_TRACE(roadName + ": " + VrelOs::toUtf8(std::wstring(name) + L" as " + className) + " " +
                         std::to_string(parts));
            VrelDataShortcutKey key = *stored(name).getKey();
            VrelDataShortcutValue value = *stored(name).getValue();
            key.setClassName(className);
            value.setClassName(className);
            EXPECT_FALSE(road(name, (parts & kKey) ? &key : nullptr, (parts & kValue) ? &value : nullptr));
            EXPECT_EQ(shortcutFiles(), files);
            EXPECT_FALSE(elsewhere.exists());
            EXPECT_EQ(classes(store), before);
            EXPECT_EQ(classes(storeOf(manager)), before);
        }
    }
    manager.refreshActiveProject();
    EXPECT_EQ(classes(storeOf(manager)), before);
    EXPECT_EQ(classesOnDisk(), before);
}

TEST_F(ClassChange, WithinItsTypeFolderIsTaken) {
    const std::tuple<const wchar_t*, const wchar_t*, const wchar_t*> cases[] = {
        // shortcut, new class, then back to
        {L"Road", L"VrelDbAlignmentOffset", L"VrelDbAlignment"},
        {L"Grid", L"VrelDbSurfaceTin", L"VrelDbSurfaceGrid"},
    };
    const std::size_t files = shortcutFiles().size();
    for (const std::string roadName : {"update", "replacement"}) {
        for (const auto& [name, className, back] : cases) {
            for (const wchar_t* const to : {className, back}) {
                SCOPED_TRACE(roadName + ": " + VrelOs::toUtf8(std::wstring(name) + L" as " + to));
                VrelDataShortcutKey key = *stored(name).getKey();
                VrelDataShortcutValue value = *stored(name).getValue();
                key.setClassName(to);
                value.setClassName(to);
                EXPECT_TRUE(roads.at(roadName)(name, &key, &value));
                EXPECT_THAT(shortcutFiles(), SizeIs(files));
                EXPECT_EQ(classesOnDisk().at(name), std::wstring(to) + L"/" + to);
                store.load();
                manager.refreshActiveProject();
            }
        }
    }
}

TEST_F(Store, ANewFileComesIntoItsTypeFolderWhereverItWasBefore) {
    const std::pair<const wchar_t*, const wchar_t*> cases[] = {
        // old path, the new file in the project; none: a new name in the type folder
        {L"/other/P2/_Shortcuts/Alignments/Old_1.xml", L"_Shortcuts/Alignments/Old_1.xml"},
        {L"/other/P2/_SHORTCUTS/alignments/Old_1.xml", L"_SHORTCUTS/alignments/Old_1.xml"},
        {L"/other/P2/_Shortcuts/Old/Old_1.xml", nullptr},
        {L"/other/P2/_Shortcuts/Profiles/Old_1.xml", nullptr},
        {L"/other/P2/_Shortcuts/Alignments/Old/Old_1.xml", nullptr},
    };
    using Write = std::function<bool(const VrelShortcutPair&)>;
    const std::pair<const char*, Write> writes[] = {
        {"one", [&](const VrelShortcutPair& pair) { return store.writeShortcut(pair); }},
        {"some",
         [&](const VrelShortcutPair& pair) {
             VrelShortcutList written;
             return store.writeShortcuts({pair}, written) == 1;
         }},
        {"all", [&](const VrelShortcutPair& pair) { return store.writeAllShortcuts({pair}); }},
    };
    const VrelFilename old = project + L"_Shortcuts/Old";
    fs::create_directory(native(old));
    ZkDbHandle handle = 1000;
    for (const auto& [how, write] : writes) {
        for (const auto& [oldPath, kept] : cases) {
            SCOPED_TRACE(std::string(how) + ": " + VrelOs::toUtf8(oldPath));
            const VrelShortcutPair pair = another(L"Old", ++handle);
            pair.getValue()->setShortcutFilePath(oldPath);
            ASSERT_TRUE(write(pair));
            const VrelFilename file(pair.getValue()->getShortcutFilePath());
            if (kept)
                EXPECT_EQ(file, project + kept);
            else
                EXPECT_THAT(native(file).native(),
                            MatchesRegex(".*/P1/_Shortcuts/Alignments/Old_[0-9a-f]{32}\\.xml"));
            VrelDataObjectFiler fresh;
            fresh.open(project, L"");
            EXPECT_THAT(namesOf(fresh.findByHandle(handle)), ElementsAre(L"Old"));
            fs::remove(native(file));
        }
    }
    EXPECT_TRUE(fs::is_empty(native(old)));
}

TEST_F(Store, DeletingNeedsTheFile) {
    fs::remove(native(fileOf(L"Grid")));
    EXPECT_FALSE(store.deleteShortcut(stored(L"Grid")));
    EXPECT_TRUE(store.deleteShortcut(stored(L"Road")));
    EXPECT_FALSE(fileOf(L"Road").exists());
    EXPECT_THAT(namesOf(store.getShortcuts(false)), ElementsAre(L"Grade", L"Corridor", L"Grid"));
}

class Loading : public Store {};

TEST_F(Loading, PassesOverBadFilesAndChangesNone) {
    const VrelFilename folder = project + L"_Shortcuts/Alignments";
    const std::string good = contentOf(fileOf(L"Road"));
    const std::string bad[] = {
        "",
        good.substr(0, good.size() / 2),
        std::string("\0\xFF\x01", 3),
        "<html/>",
        "<Shortcuts><Shortcut class='VrelDbAlignment' handle='0' source='/a'/></Shortcuts>",
        "<Shortcuts><Shortcut class='VrelDbAlignment' handle='1'/></Shortcuts>"};
    for (const std::string& bytes : bad)
        writeFile(folder + (std::to_wstring(&bytes - bad) + L".xml"), bytes);
    writeFile(folder + L"Z twin.xml", good);
    fs::create_directory(native(folder + L"x.xml"));
    mkfifo(native(folder + L"y.xml").c_str(), 0600);
    const auto files = shortcutFiles();

    for (const std::uint32_t limit : {0, 2, 32}) {
        setThreadLimit(limit);
        store.load();
        EXPECT_EQ(store.getCount(), 4U);
        EXPECT_EQ(stored(L"Road").getValue()->getShortcutFilePath(), fileOf(L"Road").text())
            << "the first twin wins";
    }
    EXPECT_EQ(shortcutFiles(), files);
    EXPECT_THAT(errorsLogged, IsEmpty());
}

TEST_F(Loading, PassesOverAFileInTheFolderOfAnotherType) {
    const std::pair<const wchar_t*, const wchar_t*> copies[] = {
        {L"Corridor", L"PipeNetworks"}, {L"Road", L"Surfaces"}, {L"Grid", L"Alignments"}};
    for (const auto& [name, folder] : copies)
        writeFile(project + L"_Shortcuts" + folder + L"copy.xml", contentOf(fileOf(name)));

    store.load();
    EXPECT_EQ(store.getCount(), 4U);
    for (const auto& [name, folder] : copies)
        EXPECT_EQ(stored(name).getValue()->getShortcutFilePath(), fileOf(name).text()) << name;
}

TEST_F(Loading, ResolvesTheRelativePathFirst) {
    const std::wstring there = source.file.text();
    const std::wstring gone = at(L"gone.drawing").text();
    const std::tuple<std::wstring, std::wstring, bool, std::wstring, bool> cases[] = {
        // full path, relative path, recorded as current; path and current flag when loaded
        {target.file.text(), L".\\P1\\source.drawing", true, there, true},
        {there, L".\\gone.drawing", true, there, true},
        {there, L"", true, there, true},
        {there, L"", false, there, false},
        {gone, L".\\gone.drawing", true, gone, false},
    };
    const VrelShortcutPair pair = another(L"Case", 1001);
    for (const auto& [full, relative, recorded, path, current] : cases) {
        setPairSourcePath(pair, full);
        pair.getKey()->setRelativeSourcePath(relative);
        setPairCurrent(pair, recorded);
        store.writeShortcut(pair);
        store.load();
        EXPECT_EQ(stored(L"Case").getValue()->getSourceDrawingPath(), path);
        EXPECT_EQ(stored(L"Case").isKeyCurrent(), current) << full << relative;
    }
}

TEST_F(Loading, TheShortcutsOfADrawingShareTheTextsOfItsPathsAndOfTheirClasses) {
    const VrelShortcutPair second = another(L"Second", 1001);
    store.writeShortcut(second);
    const std::wstring relative = second.getKey()->getRelativeSourcePath();
    std::wstring otherCase = relative;
    otherCase.back() = static_cast<wchar_t>(std::towupper(otherCase.back()));
    const VrelShortcutPair spelledOtherwise = another(L"Third", 1002);
    spelledOtherwise.getKey()->setRelativeSourcePath(otherCase);
    store.writeShortcut(spelledOtherwise);
    store.load();

    const VrelDataShortcutKey& road = *stored(L"Road").getKey();
    ASSERT_FALSE(relative.empty());
    for (const VrelShortcutPair& pair : store.getShortcuts(false)) {
        EXPECT_EQ(&pair.getKey()->getSourceDrawingPath(), &road.getSourceDrawingPath());
        EXPECT_EQ(&pair.getValue()->getSourceDrawingPath(), &road.getSourceDrawingPath());
        EXPECT_EQ(&pair.getValue()->getClassName(), &pair.getKey()->getClassName());
    }
    const VrelDataShortcutKey& loaded = *stored(L"Second").getKey();
    EXPECT_EQ(&loaded.getClassName(), &road.getClassName());
    EXPECT_EQ(&loaded.getRelativeSourcePath(), &road.getRelativeSourcePath());
    EXPECT_EQ(stored(L"Third").getKey()->getRelativeSourcePath(), otherCase);
    EXPECT_EQ(road.getSourceDrawingPath(), source.file.text());
}

TEST_F(Loading, LinksAProfileToItsAlignmentOnlyWhenItNamesAParentDrawing) {
    const VrelShortcutPair road = stored(L"Road");
    for (const std::wstring parentDrawing : {L"/old.drawing", L""}) {
        const VrelShortcutPair grade = stored(L"Grade");
        grade.getValue()->setParentDrawingPath(parentDrawing);
        grade.getValue()->setParentHandle(1);
        store.writeShortcut(grade);
        store.load();
        const VrelDataShortcutValue& loaded = *stored(L"Grade").getValue();
        EXPECT_EQ(loaded.getParentDrawingPath(), parentDrawing.empty() ? L"" : road.getSourceDrawingPath());
        EXPECT_EQ(loaded.getParentHandle(), parentDrawing.empty() ? 1 : road.getHandle());
    }
}

TEST_F(Loading, LinksAProfileToItsAlignmentByAnIdInOtherCase) {
    const VrelShortcutPair road = stored(L"Road");
    const VrelShortcutPair grade = stored(L"Grade");
    const std::wstring id = road.getKey()->getShortcutId();
    ASSERT_NE(VrelOs::foldCase(id), id);
    grade.getValue()->setParentShortcutId(VrelOs::foldCase(id));
    grade.getValue()->setParentDrawingPath(L"/old.drawing");
    grade.getValue()->setParentHandle(1);
    store.writeShortcut(grade);
    store.load();
    EXPECT_EQ(stored(L"Grade").getValue()->getParentHandle(), road.getHandle());
    EXPECT_EQ(stored(L"Grade").getValue()->getParentDrawingPath(), road.getSourceDrawingPath());
}

std::wstring joined(const std::vector<std::wstring>& texts) {
    std::wstring all;
    for (const std::wstring& text : texts)
        all += text + L',';
    return all;
}

/// Every answer of a store that a refresh must leave as a new load would give it.
std::vector<std::wstring> answersOf(const VrelDataObjectFiler& store) {
    std::vector<std::wstring> answers;
    for (const VrelShortcutPair& pair : store.getShortcuts(/*missingFilesOnly=*/false)) {
        const VrelDataShortcutKey& key = *pair.getKey();
        const VrelDataShortcutValue& value = *pair.getValue();
        std::wstring answer;
        for (const std::wstring& part :
             {value.getName(), std::to_wstring(key.getHandle()), key.getSourceDrawingPath(),
              key.getRelativeSourcePath(), key.getRecordedPath(), std::to_wstring(key.isCurrent()),
              std::to_wstring(value.isCurrent()), value.getParentDrawingPath(),
              std::to_wstring(value.getParentHandle()), value.getShortcutFilePath(), value.getDescription(),
              value.getParentShortcutId(), std::to_wstring(value.getSecondParentHandle()),
              std::to_wstring(pair.getType()), pair.getClassName()})
            answer += part + L'|';
        answers.push_back(answer);
        answers.push_back(L"by name: " + joined(namesOf(store.findByName(value.getName()))));
        answers.push_back(L"by handle: " + joined(namesOf(store.findByHandle(key.getHandle()))));
        VrelShortcutList ofDrawing;
        store.findBySourceDrawing(key.getSourceDrawingPath(), ofDrawing);
        answers.push_back(L"by drawing: " + joined(namesOf(ofDrawing)));
    }
    // The drawing paths that pairs share, by the names of the pairs that share each.
    std::map<const std::wstring*, std::wstring> sharing;
    for (const VrelShortcutPair& pair : store.getShortcuts(/*missingFilesOnly=*/false)) {
        sharing[&pair.getSourceDrawingPath()] += pair.getValue()->getName() + L' ';
        if (!pair.getValue()->getParentDrawingPath().empty())
            sharing[&pair.getValue()->getParentDrawingPath()] +=
                L"parent of " + pair.getValue()->getName() + L' ';
    }
    std::vector<std::wstring> shared;
    for (const auto& [text, names] : sharing)
        shared.push_back(names);
    std::ranges::sort(shared);
    answers.push_back(L"shared paths: " + joined(shared));
    for (const bool keySide : {true, false}) {
        std::wstring current = keySide ? L"current keys:" : L"current values:";
        for (const std::wstring& name : namesOf(store.findByStatus(true, keySide)))
            current += L' ' + name;
        answers.push_back(current);
    }
    return answers;
}

/// A refresh keeps the store only where loading anew gives the same answers: each change below, made to a
/// copy of the project of its own after a load, is one that the refresh must see.
TEST_F(Loading, ARefreshKeepsTheStoreOnlyWhereALoadWouldRebuildItSo) {
    const auto rewrite = [](const VrelFilename& file, const std::wstring& from, const std::wstring& to) {
        std::string bytes = contentOf(file);
        const std::string was = VrelOs::toUtf8(from);
        const std::size_t at = bytes.find(was);
        EXPECT_NE(at, std::string::npos);
        return bytes.replace(at, was.size(), VrelOs::toUtf8(to));
    };
    const auto fileIn = [this](const VrelFilename& copy, const std::wstring& name) {
        return VrelFilename(copy.text() + fileOf(name).text().substr(project.text().size()));
    };
    const auto storedIn = [](const VrelDataObjectFiler& copyStore, const std::wstring& name) {
        return copyStore.findByName(name).at(0);
    };
    const auto describe = [&](VrelDataObjectFiler& copyStore, const std::wstring& name, const wchar_t* text) {
        const VrelShortcutPair pair = storedIn(copyStore, name);
        VrelDataShortcutValue value = *pair.getValue();
        value.setDescription(text);
        return copyStore.replaceShortcut(pair, /*newKey=*/nullptr, &value);
    };
    const auto refreshAgain = [](VrelDataObjectFiler& copyStore, const VrelFilename& copy) {
        ASSERT_TRUE(copyStore.refresh(copy, L"Bypass", {}));
    };
    // As long after the store's own writes as it takes them to settle, so that the next refresh may take the
    // files it wrote unread.
    const auto refreshLater = [](VrelDataObjectFiler& copyStore, const VrelFilename& copy) {
        const VrelOs::HeldClock later(VrelOs::nanosecondsNow() +
                                      std::chrono::nanoseconds(std::chrono::seconds(3)).count());
        ASSERT_TRUE(copyStore.refresh(copy, L"Bypass", {}));
    };
    // A profile whose file names its alignment's drawing, so that loading links it to that alignment.
    const auto linkGrade = [&](VrelDataObjectFiler& copyStore, const VrelFilename& copy) {
        const VrelShortcutPair grade = storedIn(copyStore, L"Grade");
        grade.getValue()->setParentDrawingPath(L"/old.drawing");
        grade.getValue()->setParentHandle(1);
        ASSERT_TRUE(copyStore.writeShortcut(grade));
        refreshLater(copyStore, copy);
        ASSERT_EQ(storedIn(copyStore, L"Grade").getValue()->getParentHandle(),
                  storedIn(copyStore, L"Road").getHandle());
    };
    const auto renumberRoad = [&](VrelDataObjectFiler& copyStore, const VrelFilename& copy) {
        linkGrade(copyStore, copy);
        const VrelShortcutPair road = storedIn(copyStore, L"Road");
        setPairHandle(road, 77);
        ASSERT_TRUE(copyStore.writeShortcut(road));
    };
    constexpr int kUncounted = -1;  // The change arms a fault of its own.
    const struct {
        const char* change;
        std::function<void(VrelDataObjectFiler&, const VrelFilename&)> make;
        int reads;                                             ///< Of shortcut files, by the refresh.
        std::function<void(const VrelFilename&)> before = {};  ///< On the copy, before it is loaded.
        bool kept = false;
    } cases[] = {
        {"none", [](VrelDataObjectFiler&, const VrelFilename&) {}, 0, {}, /*kept=*/true},
        {"a colleague renames another version over a file",
         [&](VrelDataObjectFiler&, const VrelFilename& copy) {
             const VrelFilename file = fileIn(copy, L"Grid");
             writeFile(VrelFilename(file.text() + L".new"), rewrite(file, L"Grid", L"Gird"));
             fs::rename(native(VrelFilename(file.text() + L".new")), native(file));
         },
         1},
        {"a file is rewritten in place at the same length",
         [&](VrelDataObjectFiler&, const VrelFilename& copy) {
             const VrelFilename file = fileIn(copy, L"Road");
             writeFile(file, rewrite(file, L"Road", L"Raod"));
         },
         1},
        {"a file vanishes",
         [&](VrelDataObjectFiler&, const VrelFilename& copy) {
             fs::remove(native(fileIn(copy, L"Corridor")));
         },
         0},
        {"a file appears",
         [&](VrelDataObjectFiler&, const VrelFilename& copy) {
             const VrelFilename file = fileIn(copy, L"Road");
             writeFile(VrelFilename(file.text() + L".xml"), rewrite(file, L"Road", L"Lane"));
         },
         1},
        {"a twin of a stored shortcut appears",
         [&](VrelDataObjectFiler&, const VrelFilename& copy) {
             const VrelFilename file = fileIn(copy, L"Road");
             writeFile(file.folder() + L"A twin.xml", contentOf(file));
         },
         1},
        {"a file appears while its folder's status stands still",
         [&](VrelDataObjectFiler&, const VrelFilename& copy) {
             const VrelFilename file = fileIn(copy, L"Road");
             VrelOs::freezeStatus(file.folder().text());
             writeFile(file.folder() + L"Lane.xml", rewrite(file, L"Road", L"Lane"));
         },
         1},
        {"a file vanishes while its folder's status stands still",
         [&](VrelDataObjectFiler&, const VrelFilename& copy) {
             const VrelFilename file = fileIn(copy, L"Corridor");
             VrelOs::freezeStatus(file.folder().text());
             fs::remove(native(file));
         },
         0},
        {"a file is renamed while its folder's status stands still",
         [&](VrelDataObjectFiler&, const VrelFilename& copy) {
             const VrelFilename file = fileIn(copy, L"Grid");
             VrelOs::freezeStatus(file.folder().text());
             fs::rename(native(file), native(file.folder() + L"Renamed.xml"));
         },
         1},
        {"a type folder cannot be listed by the refresh, nor by the load it is compared with",
         [](VrelDataObjectFiler&, const VrelFilename& copy) {
             VrelOs::injectFault({.call = VrelOs::FileCall::List,
                                  .times = -1,
                                  .pathContains = copy.text() + L"/_Shortcuts/Alignments"});
         },
         kUncounted},
        {"a link in a type folder comes to point to a file",
         [&](VrelDataObjectFiler&, const VrelFilename& copy) {
             writeFile(copy + L"elsewhere", rewrite(fileIn(copy, L"Road"), L"Road", L"Lane"));
         },
         1,
         [&](const VrelFilename& copy) {
             fs::create_symlink(native(copy + L"elsewhere"),
                                native(VrelFilename(fileIn(copy, L"Road").text() + L".xml")));
         }},
        {"a type folder could not be listed when the copy was loaded",
         [](VrelDataObjectFiler&, const VrelFilename&) {}, 1,
         [](const VrelFilename& copy) {
             VrelOs::injectFault(
                 {.call = VrelOs::FileCall::List, .pathContains = copy.text() + L"/_Shortcuts/Alignments"});
         }},
        {"a file could not be read when the copy was loaded",
         [](VrelDataObjectFiler&, const VrelFilename&) {}, 1,
         [&](const VrelFilename& copy) {
             VrelOs::injectFault(
                 {.call = VrelOs::FileCall::OpenForRead, .pathContains = fileIn(copy, L"Road").text()});
         }},
        {"a source drawing's status could not be read when the copy was loaded",
         [](VrelDataObjectFiler&, const VrelFilename&) {}, 0,
         [this](const VrelFilename&) {
             VrelOs::injectFault(
                 {.call = VrelOs::FileCall::Status, .times = -1, .pathContains = source.file.text()});
         }},
        {"only a source drawing could not be read when the copy was loaded",
         [](VrelDataObjectFiler&, const VrelFilename&) {}, 0,
         [this](const VrelFilename&) {
             VrelOs::injectFault({.call = VrelOs::FileCall::OpenForRead, .pathContains = source.file.text()});
         },
         /*kept=*/true},
        {"a stored pair is changed in memory only",
         [](VrelDataObjectFiler& copyStore, const VrelFilename&) {
             copyStore.findByName(L"Grade").at(0).getValue()->setParentDrawingPath(L"/elsewhere.drawing");
         },
         1},
        {"a stored pair is changed through the store and changed back",
         [](VrelDataObjectFiler& copyStore, const VrelFilename&) {
             const VrelShortcutPair first = copyStore.findByStatus(true, /*keySide=*/true).at(0);
             for (const bool current : {false, true})
                 copyStore.modifyShortcut(
                     first, [current](const VrelShortcutPair& pair) { setPairCurrent(pair, current); });
         },
         0},
        {"a stored pair is made no longer current through the store",
         [](VrelDataObjectFiler& copyStore, const VrelFilename&) {
             copyStore.modifyShortcut(copyStore.findByStatus(true, /*keySide=*/true).at(0),
                                      [](const VrelShortcutPair& pair) { setPairCurrent(pair, false); });
         },
         1},
        {"a pair held from before a refresh that took it unread is changed in memory",
         [&](VrelDataObjectFiler& copyStore, const VrelFilename& copy) {
             const VrelShortcutPair held = storedIn(copyStore, L"Road");
             ASSERT_TRUE(describe(copyStore, L"Grid", L"Taken"));
             refreshLater(copyStore, copy);
             ASSERT_EQ(storedIn(copyStore, L"Road").getValue(), held.getValue());
             held.getValue()->setDescription(L"Changed");
         },
         1},
        {"a file is moved into the folder of another type",
         [&](VrelDataObjectFiler&, const VrelFilename& copy) {
             const VrelFilename file = fileIn(copy, L"Road");
             fs::rename(native(file), native(fileIn(copy, L"Grade").folder() + L"Road.xml"));
         },
         1},
        {"the source drawing vanishes",
         [this](VrelDataObjectFiler&, const VrelFilename&) {
             fs::rename(native(source.file), native(VrelFilename(source.file.text() + L".away")));
         },
         0},
        {"the store publishes a new object",
         [&](VrelDataObjectFiler& copyStore, const VrelFilename&) {
             const VrelShortcutPair lane = cloneShortcutPair(storedIn(copyStore, L"Road"));
             lane.getValue()->setName(L"Lane");
             lane.getValue()->setShortcutFilePath(L"");
             setPairHandle(lane, 99);
             ASSERT_TRUE(copyStore.writeShortcut(lane));
         },
         1},
        {"the store updates a shortcut",
         [&](VrelDataObjectFiler& copyStore, const VrelFilename&) {
             ASSERT_TRUE(describe(copyStore, L"Corridor", L"Widened"));
         },
         1},
        {"the store removes a shortcut",
         [&](VrelDataObjectFiler& copyStore, const VrelFilename&) {
             ASSERT_TRUE(copyStore.deleteShortcut(storedIn(copyStore, L"Corridor")));
         },
         0},
        {"a repair renames a shortcut in place and rewrites it",
         [&](VrelDataObjectFiler& copyStore, const VrelFilename&) {
             const VrelShortcutPair grid = storedIn(copyStore, L"Grid");
             grid.getValue()->setName(L"Terrain");
             copyStore.writeShortcut(grid);
         },
         1},
        {"the store's write of an update fails",
         [&](VrelDataObjectFiler& copyStore, const VrelFilename& copy) {
             const VrelOs::ScopedFault failing(
                 {.call = VrelOs::FileCall::Write, .pathContains = copy.text()});
             EXPECT_THROW(describe(copyStore, L"Grid", L"Lost"), DataShortcutAPIException);
         },
         kUncounted},
        {"a colleague rewrites a file in the same second as the store",
         [&](VrelDataObjectFiler& copyStore, const VrelFilename& copy) {
             ASSERT_TRUE(describe(copyStore, L"Road", L"Ours"));
             refreshAgain(copyStore, copy);
             const VrelFilename file = fileIn(copy, L"Road");
             writeFile(file, rewrite(file, L"Ours", L"Them"));
         },
         1},
        {"the store gives an alignment a new handle, which its profile takes", renumberRoad, 1},
        {"a profile's alignment vanishes after the profile took its new handle",
         [&](VrelDataObjectFiler& copyStore, const VrelFilename& copy) {
             renumberRoad(copyStore, copy);
             refreshLater(copyStore, copy);
             ASSERT_EQ(storedIn(copyStore, L"Grade").getValue()->getParentHandle(), 77U);
             fs::remove(native(fileIn(copy, L"Road")));
         },
         0},
        {"a source drawing moves away after a refresh that took its files unread",
         [&](VrelDataObjectFiler& copyStore, const VrelFilename& copy) {
             ASSERT_TRUE(describe(copyStore, L"Grid", L"Moved"));
             refreshLater(copyStore, copy);
             fs::rename(native(source.file), native(VrelFilename(source.file.text() + L".away")));
         },
         0},
    };
    std::vector<std::unique_ptr<VrelDataObjectFiler>> stores;
    std::vector<VrelFilename> copies;
    const VrelOs::ScopeExit disarm([] { VrelOs::clearInjectedFaults(); });
    for (const auto& each : cases) {
        copies.push_back(at(L"work/copy " + std::to_wstring(&each - cases)));
        fs::copy(native(project), native(copies.back()), fs::copy_options::recursive);
    }
    // Only signatures that have settled are trusted: loaded as just after its files were written, however
    // long the machine takes to get there, the store reads them again.
    {
        const VrelOs::HeldClock justWritten(VrelOs::fileStatus(fileOf(L"Road").text()).changeTime);
        ASSERT_TRUE(store.open(project, L"Bypass"));
    }
    const VrelShortcutPair early = stored(L"Road");
    ASSERT_TRUE(store.refresh(project, L"Bypass", {}));
    EXPECT_NE(stored(L"Road").getKey(), early.getKey())
        << "a file younger than the settling time is read again";
    std::this_thread::sleep_for(std::chrono::milliseconds(2100));

    for (std::size_t i = 0; i < std::size(cases); ++i) {
        if (cases[i].before)
            cases[i].before(copies[i]);
        stores.push_back(std::make_unique<VrelDataObjectFiler>());
        ASSERT_TRUE(stores.back()->open(copies[i], L"Bypass"));
        VrelOs::clearInjectedFaults();
    }
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].change);
        VrelDataObjectFiler& refreshed = *stores[i];
        cases[i].make(refreshed, copies[i]);
        if (cases[i].reads != kUncounted) {
            VrelOs::injectFault({.call = VrelOs::FileCall::OpenForRead,
                                 .nth = VrelOs::kNeverFails,
                                 .pathContains = copies[i].text() + L"/_Shortcuts/"});
        }
        int readings = 0;
        ASSERT_TRUE(refreshed.refresh(copies[i], L"Bypass", [&readings] { ++readings; }));
        if (cases[i].reads != kUncounted) {
            EXPECT_EQ(VrelOs::injectedMatches(), cases[i].reads) << "only new and changed files are read";
        }
        VrelDataObjectFiler loaded;
        ASSERT_TRUE(loaded.open(copies[i], L"Bypass"));
        VrelOs::clearInjectedFaults();
        EXPECT_EQ(answersOf(refreshed), answersOf(loaded));
        EXPECT_EQ(readings, cases[i].kept ? 0 : 1) << "told before it reads";
        if (fs::exists(native(VrelFilename(source.file.text() + L".away"))))
            fs::rename(native(VrelFilename(source.file.text() + L".away")), native(source.file));
    }
}

/// A refresh holds the last load's shortcuts only where it takes them: the shortcut of a file that changed is
/// the store's alone by the time the store lets go of what it holds, as at a load.
TEST_F(Loading, ARefreshLetsGoOfTheShortcutsOfChangedFilesBeforeItReads) {
    {
        const VrelOs::HeldClock settled(VrelOs::nanosecondsNow() +
                                        std::chrono::nanoseconds(std::chrono::seconds(3)).count());
        ASSERT_TRUE(store.open(project, L"Bypass"));
    }
    for (const bool everyFile : {false, true}) {
        SCOPED_TRACE(everyFile ? "every file changed" : "one file changed");
        const std::vector<std::wstring> names = {L"Road", L"Grade", L"Corridor", L"Grid"};
        std::vector<std::weak_ptr<VrelDataShortcutKey>> keys;
        for (const std::wstring& name : names) {
            keys.push_back(stored(name).getKey());
            if (everyFile || name == L"Road")
                writeFile(fileOf(name), contentOf(fileOf(name)));
        }
        std::vector<long> holders;
        const VrelOs::HeldClock settled(VrelOs::nanosecondsNow() +
                                        std::chrono::nanoseconds(std::chrono::seconds(3)).count());
        ASSERT_TRUE(store.refresh(project, L"Bypass", [&] {
            for (const std::weak_ptr<VrelDataShortcutKey>& key : keys)
                holders.push_back(key.use_count());
        }));
        ASSERT_EQ(holders.size(), names.size());
        for (std::size_t i = 0; i < names.size(); ++i) {
            if (everyFile || names[i] == L"Road")
                EXPECT_EQ(holders[i], 1) << "only the store holds " << names[i];
            else
                EXPECT_EQ(stored(names[i]).getKey().get(), keys[i].lock().get()) << names[i] << " is taken";
        }
    }
}

TEST_F(Loading, AStandardExceptionIsLoggedAndAnyOtherEndsTheLoad) {
    setThreadLimit(1);
    FakeCloudDrive& cloud = putOnCloud(work);
    cloud.onFileClosed = [road = fileOf(L"Road").text()](const std::wstring& file) {
        if (file == road)
            throw std::runtime_error("tool crashed");
    };
    store.load();
    EXPECT_THAT(cloud.closed, SizeIs(3));
    EXPECT_THAT(errorsLogged,
                ElementsAre(L"Exception occurred when loading the data shortcut object from file: " +
                            fileOf(L"Road").text() + L". tool crashed"));

    cloud.onFileClosed = [](const std::wstring&) { throw 42; };
    EXPECT_THROW(store.load(), int);
    EXPECT_EQ(store.getCount(), 0U);
    listenTo(store);
    store.loadAsync().wait();
    EXPECT_THAT(errorsLogged, SizeIs(2));

    cloud.onFileClosed = nullptr;
    EXPECT_TRUE(store.open(project, L""));
}

TEST_F(Loading, InTheBackgroundRefusesAnOpenAndOutlastsNoStore) {
    std::promise<void> release;
    putOnCloud(work).onFileClosed = [gate = release.get_future().share()](const std::wstring&) {
        gate.wait();
    };
    auto filer = std::make_unique<VrelDataObjectFiler>();
    const auto tool = installedCloudDriveTool();
    installCloudDriveTool(nullptr);
    filer->open(project, L"");
    installCloudDriveTool(tool);
    EXPECT_CALL(listenTo(*filer), onLoadFinished).WillOnce([loading = filer.get()] {
        EXPECT_TRUE(loading->isLoaded() && loading->getCount() == 4);
    });

    filer->setLoaded(false);
    filer->loadAsync();
    EXPECT_FALSE(filer->open(work, L"") || filer->isLoaded());
    filer->setLoaded(false);
    EXPECT_FALSE(filer->open(work, L"")) << "while the load still runs";
    release.set_value();
    filer.reset();
}

TEST_F(Loading, InTheBackgroundRefusesAnOpenUntilTheCallbackHasReturned) {
    std::promise<void> called;
    std::promise<void> release;
    EXPECT_CALL(listenTo(store), onLoadFinished).WillOnce([&, gate = release.get_future().share()] {
        called.set_value();
        gate.wait();
        EXPECT_TRUE(store.isLoaded());
        EXPECT_THAT(store.getShortcuts(false), SizeIs(4));
    });

    const std::shared_future<unsigned> load = store.loadAsync();
    called.get_future().wait();
    EXPECT_FALSE(store.open(project, L"Bypass")) << "while the callback reads the store";
    release.set_value();
    load.wait();
    EXPECT_TRUE(store.open(project, L"Bypass"));
    EXPECT_THAT(errorsLogged, IsEmpty());
}

TEST_F(Loading, TheCallbackMayCallItsStoreWithoutWaitingForItself) {
    using Filer = std::unique_ptr<VrelDataObjectFiler>;
    const std::tuple<const char*, std::function<void(Filer&)>, int> calls[] = {
        {"destroys it", [](Filer& filer) { filer.reset(); }, 1},
        {"gives it another callback object", [](Filer& filer) { filer->setContextual(nullptr); }, 1},
        {"loads it again", [](Filer& filer) { filer->loadAsync(); }, 2},
    };
    for (const auto& [what, call, loads] : calls) {
        SCOPED_TRACE(what);
        auto filer = std::make_unique<VrelDataObjectFiler>();
        filer->open(project, L"");
        std::atomic<int> finished = 0;
        EXPECT_CALL(listenTo(*filer), onLoadFinished).Times(loads).WillRepeatedly([&] {
            if (finished++ == 0)
                call(filer);
        });

        filer->loadAsync().wait();
        EXPECT_EQ(finished, loads);
        if (filer) {
            EXPECT_EQ(filer->getCount(), 4U);
            EXPECT_TRUE(filer->open(project, L""));
        }
    }
    EXPECT_THAT(errorsLogged, IsEmpty());
}

TEST_F(Loading, AFailingCallbackIsNotTakenForAFailedLoad) {
    EXPECT_CALL(listenTo(store), onLoadFinished).WillOnce([] { throw std::runtime_error("no view"); });
    store.loadAsync().wait();
    EXPECT_EQ(store.getCount(), 4U);
    EXPECT_THAT(errorsLogged, ElementsAre(L"The data shortcuts of " + project.text() +
                                          L" were loaded, but the callback that followed failed. no view"));
}

TEST(Throttle, BoundsTheTasksAndVisitsEveryIndexOnce) {
    for (const std::uint32_t setting : {0U, 1U, 3U, 4'000'000'000U}) {
        const std::uint32_t limit = std::max(setting, 1U);
        std::vector<int> visits(100'000);
        std::atomic<std::uint32_t> running = 0;
        std::atomic<std::uint32_t> tasks = 0;
        // Each task holds its first item until all that should run have started, so that a task launched
        // late cannot find every item taken: the count is then exact. A throttle that launched fewer would
        // hang here, which the test's time-out reports; no verdict waits on the clock.
        const std::uint32_t expected = std::min(limit, 1024U);
        Throttle(setting).forEach(visits.size(), [&](std::size_t i) {
            thread_local bool counted = false;
            if (++running > limit)
                ADD_FAILURE() << "too many at once";
            if (!std::exchange(counted, true)) {
                ++tasks;
                while (tasks < expected)
                    std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
            ++visits[i];
            --running;
        });
        EXPECT_THAT(visits, Each(1));
        EXPECT_EQ(tasks, expected);
    }
}

TEST(Throttle, RethrowsTheEarliestFailureAndRunsTheRest) {
    for (const std::uint32_t limit : {1U, 4U, 32U}) {
        std::vector<std::atomic<int>> visits(10'000);
        try {
            Throttle(limit).forEach(visits.size(), [&](std::size_t i) {
                ++visits[i];
                if (i == 9'000 || i == 5'000)
                    throw std::runtime_error(std::to_string(i));
            });
            ADD_FAILURE() << "nothing was rethrown";
        } catch (const std::runtime_error& failure) {
            EXPECT_STREQ(failure.what(), "5000");
        }
        for (const std::size_t i : {0UL, 4'999UL, 5'000UL, 9'999UL})
            EXPECT_EQ(visits[i], 1) << i << " with " << limit;
    }
}

}  // namespace
