#include <thread>

#include "datashortcut/folder_linker.h"
#include "datashortcut/object_creator.h"
#include "platform/base/callbacks.h"
#include "platform/base/drawing_loader.h"
#include "platform/os/faults.h"
#include "shortcuts/pairs.h"
#include "tests/support/project_fixture.h"

namespace {

class Publishing : public ProjectFixture {
protected:
    bool publish(const ZkDbObjectIdArray& objects) {
        return manager.publishDataShortcuts(source.get(), objects);
    }

    VrelShortcutPair describe(ZkDbObjectId object) {
        VrelShortcutPair pair;
        VrelDataObjectCreator::newShortcutPair(object, pair, object.database()->originalFileName());
        return pair;
    }

    /// The second drawing gets a profile of its own, "Design", on a reference to the source drawing's "Road".
    void designOnReference() {
        source.add<VrelDbAlignment>(L"Road");
        publishAndReference();
        target.add<VrelDbVAlignment>(L"Design", target.find(L"Road"));
    }
};

TEST_F(Publishing, AListPublishesJustItsObjectsAndOnlyOnce) {
    drawCorridor();
    EXPECT_CALL(installCallbacks(), updateView);
    EXPECT_TRUE(publish({source.find(L"Corridor")}));
    EXPECT_THAT(namesOf(shortcuts()), ElementsAre(L"Corridor"));
    EXPECT_THAT(shortcut(L"Corridor").getValue()->getDependences(), IsEmpty());

    const auto files = shortcutFiles();
    reopenAll();
    EXPECT_FALSE(publish({source.find(L"Corridor")}));
    EXPECT_EQ(shortcutFiles(), files);
}

TEST_F(Publishing, TheClosingRefreshReadsOnlyTheFilesItFindsChangedOrNew) {
    source.add<VrelDbAlignment>(L"Road");
    ASSERT_TRUE(publishAll(source));
    source.add<VrelDbAlignment>(L"Kerb");
    source.add<VrelDbAlignment>(L"Lane");
    const VrelFilename road = fileOf(L"Road");
    // Only a file that has settled is taken unread by a refresh that finds it unchanged.
    std::this_thread::sleep_for(std::chrono::milliseconds(2100));
    ASSERT_TRUE(manager.refreshActiveProject());
    EXPECT_EQ(statusCallsOn(road, [&] { EXPECT_TRUE(manager.refreshActiveProject()); }), 1)
        << "without a write, a refresh looks at each file once";

    EXPECT_EQ(statusCallsOn(road, [&] { EXPECT_TRUE(publish({source.find(L"Kerb")})); }), 1);
    EXPECT_EQ(opensForReadingOf(road, [&] { EXPECT_TRUE(publish({source.find(L"Lane")})); }), 0)
        << "after a write of others, a file that is as it was is not read again";
    EXPECT_THAT(namesOf(shortcuts()), UnorderedElementsAre(L"Road", L"Kerb", L"Lane"));
    VrelDataObjectFiler loaded;
    ASSERT_TRUE(loaded.open(project, L"Bypass"));
    EXPECT_EQ(namesOf(shortcuts()), namesOf(loaded.getShortcuts(/*missingFilesOnly=*/false)));
}

TEST_F(Publishing, AMaskRecordsDependencies) {
    drawCorridor();
    source.add<VrelDbNetwork>(L"Unwanted");
    VrelDataObjectCreator creator(&manager, source.get());
    ASSERT_TRUE(creator.prepare());
    EXPECT_THAT(namesOf(creator.m_dependents.at(creator.m_candidates[0])), ElementsAre(L"Grade"));
    EXPECT_FALSE(manager.publishDataShortcuts(&creator, {1, 1, 1}) ||
                 manager.publishDataShortcuts(nullptr, std::vector<std::uint8_t>()));
    EXPECT_TRUE(manager.publishDataShortcuts(&creator, {1, 1, 1, 0}));

    EXPECT_THAT(namesOf(shortcuts()), ElementsAre(L"Road", L"Grade", L"Corridor"));
    EXPECT_THAT(shortcut(L"Corridor").getValue()->getDependences(),
                ElementsAre(shortcut(L"Road").getDependence(), shortcut(L"Grade").getDependence()));
    for (const bool reopened : {false, true}) {
        if (reopened)
            reopenAll();
        EXPECT_EQ(Utils::findParentAlignmentShortcut(shortcut(L"Grade")).getName(), L"Road") << reopened;
    }
}

TEST_F(Publishing, AMaskOfAnotherLengthSelectsNothingButStillReconciles) {
    publish({source.add<VrelDbNetwork>(L"Old name")});
    source.rename(L"Old name", L"New name");
    VrelDataObjectCreator creator(&manager, source.get());
    ASSERT_TRUE(creator.prepare());
    EXPECT_CALL(installCallbacks(), updateView);
    EXPECT_TRUE(manager.publishDataShortcuts(&creator, {1, 1}));
    EXPECT_THAT(creator.m_published, ElementsAre(true));
    EXPECT_THAT(creator.m_selection, IsEmpty());
    EXPECT_THAT(namesOf(shortcuts()), ElementsAre(L"New name"));
    EXPECT_FALSE(manager.publishDataShortcuts(&creator, {}));
}

TEST_F(Publishing, AProfileOnAReferenceFollowsItsAlignmentsShortcut) {
    target.add<VrelDbNetwork>(L"Shifts the handles");
    designOnReference();
    ASSERT_TRUE(publishAll(target));
    EXPECT_THAT(namesOf(shortcuts()), UnorderedElementsAre(L"Road", L"Design", L"Shifts the handles"));
    EXPECT_EQ(shortcut(L"Design").getParentHandle(), target.find(L"Road").handle());
    EXPECT_EQ(Utils::findParentAlignmentShortcut(shortcut(L"Design")).getName(), L"Road");

    source.moveTo(project + L"moved.drawing");
    ASSERT_TRUE(manager.repairDataShortcut(shortcut(L"Road"), source.file.text().c_str(), nullptr));
    EXPECT_EQ(shortcut(L"Design").getParentDrawingPath(), source.file.text());
    reopenAll();
    EXPECT_EQ(Utils::findParentAlignmentShortcut(shortcut(L"Design")).getName(), L"Road");

    Drawing third(project + L"third.drawing");
    third.makeWorking();
    EXPECT_TRUE(manager.createReferences({shortcut(L"Design")}));
    EXPECT_EQ(third.keyOf(L"Road"), *shortcut(L"Road").getKey());
}

TEST_F(Publishing, WhatCannotBeSharedIsNoCandidate) {
    source.add<VrelDbNetwork>(L"");
    for (const int flag : {0, 1}) {
        const ZkDbObjectId id = source.add<VrelDbAlignment>(L"Restricted " + std::to_wstring(flag));
        const VrelDbObjectPtr<VrelDbAlignment> alignment(id, kForWrite);
        alignment->setShareRestricted(true);
        alignment->writeAttribute({kAlignmentFlagAttribute, flag});
        source.add<VrelDbVAlignment>(L"On " + std::to_wstring(flag), id);
    }
    publishAll(source);
    EXPECT_THAT(namesOf(shortcuts()), ElementsAre(L"Restricted 1", L"On 1"));
    EXPECT_FALSE(shortcut(L"On 1").getValue()->options().shared);

    const auto unsaved = VrelDrawings::create();
    EXPECT_FALSE(manager.publishDataShortcuts(
        unsaved.get(), {VrelDrawings::add(*unsaved, std::make_unique<VrelDbNetwork>(), L"Sewer", {})}));
}

TEST_F(Publishing, TheHostMayNameADrawingsSource) {
    struct Service : VrelSubEntServices {
        std::wstring getSourceName(const ZkDbDatabase&) const override { return L"/checked/in.drawing"; }
    };
    zkrxSysRegistry()->atPut(zkrxServiceKey<VrelSubEntServices>(), std::make_unique<Service>());
    EXPECT_EQ(VrelDataObjectCreator(&manager, source.get()).getSourceDrawingName(), L"/checked/in.drawing");
    zkrxSysRegistry()->atPut(zkrxServiceKey<VrelSubEntServices>(), nullptr);
}

TEST_F(Publishing, OddNamesStayInTheTypeFolderAndComeBackUnchanged) {
    const Texts names{
        L"../../escape",        L"..", L"a\\b/c", L"%s%n", L"\"it's\" <&>", L" two\r\nlines\t", L"🚧",
        std::wstring(300, L'é')};
    for (const std::wstring& name : names)
        source.add<VrelDbNetwork>(name);
    publishAndReference();
    reopenAll();
    EXPECT_EQ(namesOf(shortcuts()), names);
    EXPECT_EQ(namesOf(target.references()), names);
    for (const std::wstring& name : names)
        EXPECT_EQ(fileOf(name).folder(), project + L"_Shortcuts/PipeNetworks");
}

TEST_F(Publishing, FoldersAreMirroredBothWays) {
    for (const auto kind :
         {VrelDbAlignment::kCenterLine, VrelDbAlignment::kOffset, VrelDbAlignment::kCurbReturn,
          VrelDbAlignment::kRail, VrelDbAlignment::kMiscellaneous})
        VrelDrawings::moveToFolder(source.add<VrelDbAlignment>(std::to_wstring(kind), kind), {L"A", L"B"});
    VrelDrawings::moveToFolder(source.add<VrelDbSurfaceGrid>(L"In the root"), {});
    publishAndReference();
    reopenAll();

    for (std::int32_t kind = 1; kind <= 5; ++kind) {
        const ZkDbObjectId reference = target.find(std::to_wstring(kind));
        EXPECT_EQ(folderOf(std::to_wstring(kind)), L"A/B");
        EXPECT_EQ(target.pointsOf(std::to_wstring(kind)), kDrawn);
        EXPECT_THAT(VrelDrawings::folderPathOf(reference), ElementsAre(L"A", L"B"));
        EXPECT_EQ(VrelDbTreeOid(Entity(reference)->getFolderId())
                      .getParent()
                      .getParent()
                      .getInteger(kTreeNodeAlignmentKindAttribute),
                  kind);
        EXPECT_EQ(Entity(reference)->getClassName(), shortcut(std::to_wstring(kind)).getClassName());
    }
    EXPECT_EQ(folderOf(L"In the root"), L"");
}

TEST_F(Publishing, WhatHasNoFolderToFollowIsFiledNowhere) {
    const ZkDbObjectId road = source.add<VrelDbAlignment>(L"Road");
    const ZkDbObjectId grade = source.add<VrelDbVAlignment>(L"Grade", road);
    const ZkDbObjectId loose = source.add<VrelDbNetwork>(L"Loose");
    VrelDrawings::moveToFolder(grade, {L"A"});
    publishAll(source);
    const VrelFolderLinker linker;

    EXPECT_EQ(linker.getShortcutRootFolder(shortcut(L"Grade")), nullptr) << "profiles have no tree";
    EXPECT_FALSE(linker.fileShortcutByObjectFolder(shortcut(L"Grade"), grade));
    EXPECT_TRUE(linker.fileObjectByShortcutFolder(grade, shortcut(L"Grade")));
    EXPECT_THAT(VrelDrawings::folderPathOf(grade), ElementsAre(L"A"));

    EXPECT_TRUE(linker.fileShortcutByObjectFolder(shortcut(L"Loose"), loose));
    EXPECT_EQ(folderOf(L"Loose"), L"");
    fileIn(L"B", L"Loose");
    EXPECT_FALSE(linker.fileObjectByShortcutFolder(ZkDbObjectId(), shortcut(L"Loose")));
    EXPECT_FALSE(linker.fileShortcutByObjectFolder(shortcut(L"Loose"), ZkDbObjectId()));
    EXPECT_EQ(VrelFolderMirror().mirror(
                  makeObjectFolderWrapper(loose),
                  makeDataShortcutFolderWrapper(linker.getShortcutRootFolder(shortcut(L"Loose")))),
              nullptr)
        << "an object is no folder";
    EXPECT_EQ(folderOf(L"Loose"), L"B");
}

TEST_F(Publishing, FilingLeavesWhatHasNoFolderToFollowWhereItIs) {
    const ZkDbObjectId road = source.add<VrelDbAlignment>(L"Road");
    VrelDrawings::moveToFolder(source.add<VrelDbVAlignment>(L"Grade", road), {L"A"});
    VrelDrawings::moveToFolder(source.add<VrelDbNetwork>(L"Sewer"), {L"A"});
    publishAndReference();
    ASSERT_EQ(folderOf(L"Sewer"), L"A");

    EXPECT_FALSE(manager.syncFolderFromObject(shortcut(L"Grade"), source.find(L"Grade")))
        << "profiles have no tree";
    for (const wchar_t* const name : {L"Grade", L"Road"}) {
        VrelDrawings::moveToFolder(target.find(name), {L"Here"});
        EXPECT_TRUE(manager.syncFolderFromShortcut(target.find(name), shortcut(name)));
        EXPECT_THAT(VrelDrawings::folderPathOf(target.find(name)), ElementsAre(L"Here"));
    }

    const ZkDbObjectId orphan =
        source->addObject(std::make_unique<VrelDbTreeFolder>(L"Orphan", ZkDbObjectId(), /*isRoot=*/false));
    ASSERT_TRUE(Entity(source.find(L"Sewer"), kForWrite)->setFolderId(orphan));
    EXPECT_FALSE(manager.syncFolderFromObject(shortcut(L"Sewer"), source.find(L"Sewer")))
        << "its way up ends before a root";
    EXPECT_EQ(folderOf(L"Sewer"), L"A");
    VrelDrawings::moveToFolder(source.find(L"Sewer"), {});
    EXPECT_TRUE(manager.syncFolderFromObject(shortcut(L"Sewer"), source.find(L"Sewer")));
    EXPECT_EQ(folderOf(L"Sewer"), L"") << "a root holds no shortcut";
}

TEST_F(Publishing, ARenamedOrRecreatedObjectIsReconciled) {
    publish({source.add<VrelDbNetwork>(L"Old name"), source.add<VrelDbNetwork>(L"Recreated")});
    for (const wchar_t* const name : {L"Old name", L"Recreated"})
        fileIn(L"A", name);
    std::shared_ptr<ZkDbDatabase> asSavedBefore;  // Still holds the erased object.
    ASSERT_EQ(getDrawingLoader().openSideDrawing(asSavedBefore, source.file.text()), Tolv::eOk);
    source.erase(L"Recreated");
    manager.validateDataShortcuts();
    manager.refreshActiveProject();
    ASSERT_FALSE(shortcut(L"Recreated").isValueCurrent());
    source.rename(L"Old name", L"New name");
    const ZkDbObjectId recreated = source.add<VrelDbNetwork>(L"Recreated");

    EXPECT_FALSE(manager.hasShortcut(describe(recreated), /*reconcile=*/false));
    EXPECT_FALSE(publish({recreated, source.find(L"New name")}));
    const auto expectReconciled = [&] {
        EXPECT_TRUE(manager.hasShortcut(describe(source.find(L"Recreated")), /*reconcile=*/false));
        EXPECT_THAT(namesOf(shortcuts()), ElementsAre(L"New name", L"Recreated"));
        EXPECT_TRUE(shortcut(L"Recreated").isValueCurrent());
        EXPECT_EQ(shortcut(L"New name").getKey()->getShortcutId(), source.file.text() + L":New name");
        EXPECT_EQ(folderOf(L"New name") + folderOf(L"Recreated"), L"AA");
    };
    expectReconciled();
    EXPECT_TRUE(manager.publishDataShortcuts(source.get())) << "this reloads";
    expectReconciled();
    EXPECT_FALSE(manager.publishDataShortcuts(source.get()));

    const auto files = shortcutFiles();
    reopenAll();
    expectReconciled();
    EXPECT_FALSE(publish({source.find(L"Recreated"), source.find(L"New name")}));
    EXPECT_EQ(shortcutFiles(), files);
}

TEST_F(Publishing, ANamesakeNeverTakesOverTheShortcutOfAnObjectThatIsStillThere) {
    using Published = std::set<std::pair<std::wstring, ZkDbHandle>>;
    const auto published = [&] {
        Published all;
        for (const VrelShortcutPair& pair : shortcuts())
            all.emplace(pair.getName(), pair.getHandle());
        return all;
    };
    const auto drawn = [&] {
        Published all;
        for (const ZkDbObjectId id : source->objectIds(VrelDbNetwork::desc()))
            all.emplace(id.peek<VrelDbEntityBase>()->name(), id.handle());
        return all;
    };
    const std::function<void(const std::wstring&)> makeNamesakes[] = {
        [&](const std::wstring& pipe) { source.add<VrelDbNetwork>(pipe); },
        [&](const std::wstring& pipe) {
            source.rename(pipe, L"Old " + pipe);
            source.rename(L"Other " + pipe, pipe);
        },
    };
    int round = 0;
    for (const auto& makeNamesake : makeNamesakes) {
        const std::wstring pipe = L"Pipe " + std::to_wstring(++round);
        source.add<VrelDbNetwork>(L"Other " + pipe);
        const ZkDbHandle handle = source.add<VrelDbNetwork>(pipe).handle();
        ASSERT_TRUE(publish({source.find(pipe)}));
        const std::wstring recorded = shortcut(pipe).getRecordedPath();
        makeNamesake(pipe);
        reopenAll();

        publishAll(source);
        EXPECT_EQ(published(), drawn());
        const VrelShortcutList all = shortcuts();
        const auto original = std::ranges::find(all, recorded, &VrelShortcutPair::getRecordedPath);
        ASSERT_NE(original, all.end());
        EXPECT_EQ(original->getHandle(), handle);
    }
}

TEST_F(Publishing, NamesakesOnOtherAlignmentsAreOtherObjects) {
    for (const wchar_t* const name : {L"First", L"Second"}) {
        const ZkDbObjectId alignment = source.add<VrelDbAlignment>(name);
        EXPECT_TRUE(publish({source.add<VrelDbVAlignment>(L"Grade", alignment),
                             source.add<VrelDbSampleLineGroup>(L"Lines", alignment)}));
    }
    EXPECT_THAT(namesOf(shortcuts()), ElementsAre(L"Grade", L"Lines", L"Grade", L"Lines"));
}

TEST_F(Publishing, ANamesakeOnAnotherAlignmentTakesOverNoShortcutOfAnObjectThatIsGone) {
    const ZkDbObjectId first = source.add<VrelDbAlignment>(L"First");
    const ZkDbObjectId second = source.add<VrelDbAlignment>(L"Second");
    const auto addAlong = [&](std::int32_t type, const std::wstring& name, ZkDbObjectId alignment) {
        return type == kTypeProfile ? source.add<VrelDbVAlignment>(name, alignment)
                                    : source.add<VrelDbSampleLineGroup>(name, alignment);
    };
    const auto handlesOf = [&](const std::wstring& name) {
        std::multiset<ZkDbHandle> handles;
        for (const VrelShortcutPair& pair : shortcuts()) {
            if (pair.getName() == name)
                handles.insert(pair.getHandle());
        }
        return handles;
    };
    for (const std::int32_t type : {kTypeProfile, kTypeSampleLineGroup}) {
        const std::wstring moved = L"Moved " + std::to_wstring(type);
        const std::wstring recreated = L"Recreated " + std::to_wstring(type);
        ASSERT_TRUE(publish({addAlong(type, moved, first), addAlong(type, recreated, first)}));
        const ZkDbHandle original = shortcut(moved).getHandle();
        source.erase(moved);
        source.erase(recreated);
        const ZkDbObjectId elsewhere = addAlong(type, moved, second);
        const ZkDbObjectId again = addAlong(type, recreated, first);

        EXPECT_TRUE(publish({elsewhere, again}));
        EXPECT_EQ(handlesOf(moved), (std::multiset<ZkDbHandle>{original, elsewhere.handle()}));
        EXPECT_EQ(handlesOf(recreated), std::multiset<ZkDbHandle>{again.handle()});
    }
}

TEST_F(Publishing, TheStaleKeyOfAReferenceRewritesNoShortcut) {
    designOnReference();
    source.erase(L"Road");
    publish({source.add<VrelDbAlignment>(L"Road")});
    const std::string reconciled = contentOf(fileOf(L"Road"));

    ASSERT_TRUE(publishAll(target));
    EXPECT_THAT(namesOf(shortcuts()), UnorderedElementsAre(L"Road", L"Design"));
    EXPECT_EQ(contentOf(fileOf(L"Road")), reconciled);
}

TEST_F(Publishing, TheSourceOfAReferenceIsNotFiledByALocalObject) {
    const ZkDbObjectId unrelated = target.add<VrelDbAlignment>(L"Unrelated");
    VrelDrawings::moveToFolder(unrelated, {L"Wrong"});
    designOnReference();
    ASSERT_EQ(shortcut(L"Road").getHandle(), unrelated.handle());
    manager.removeShortcuts(shortcuts());

    ASSERT_TRUE(publishAll(target));
    EXPECT_EQ(shortcut(L"Road").getSourceDrawingPath(), source.file.text());
    EXPECT_EQ(folderOf(L"Road"), L"");
    EXPECT_EQ(folderOf(L"Unrelated"), L"Wrong");
}

/// Another tool may make a folder whose name differs from a drawing's folder only in case. The host cannot
/// tell a drawing there from its namesake, so it keeps none there, and the namesake's shortcut stays its own.
TEST_F(Publishing, ADrawingBesideATwinOfItsFolderTakesOverNoShortcut) {
    Drawing north(project + L"Design/road.drawing");
    const ZkDbObjectId road = north.add<VrelDbAlignment>(L"North");
    ASSERT_TRUE(manager.publishDataShortcuts(north.get(), {road}));
    const auto published = shortcutFiles();
    fs::create_directory(native(project + L"DESIGN"));

    const auto south = VrelDrawings::create();
    const ZkDbObjectId namesake =
        VrelDrawings::add(*south, std::make_unique<VrelDbAlignment>(), L"South", kDrawn);
    ASSERT_EQ(namesake.handle(), road.handle());
    EXPECT_EQ(south->saveAs(project + L"DESIGN/road.drawing"), Tolv::eAmbiguousFileName);
    EXPECT_THAT(printed, ElementsAre(HasSubstr(L"with a folder's name in other letter case")));
    EXPECT_FALSE(manager.publishDataShortcuts(south.get(), {namesake}));
    EXPECT_EQ(shortcutFiles(), published);

    // The drawing that another tool puts there is the namesake's twin: neither opens.
    fs::copy_file(native(north.file), native(project + L"DESIGN/road.drawing"));
    EXPECT_TRUE(manager.validateDataShortcuts());
    EXPECT_FALSE(shortcut(L"North").isValueCurrent());
    EXPECT_EQ(shortcut(L"North").getSourceDrawingPath(), north.file.text());
    fs::remove(native(project + L"DESIGN/road.drawing"));
    EXPECT_TRUE(manager.validateDataShortcuts());
    EXPECT_TRUE(shortcut(L"North").isValueCurrent());
}

TEST_F(Publishing, AReadOnlyProjectIsRefusedUnlessItIsOnACloudDrive) {
    const ZkDbObjectId sewer = source.add<VrelDbNetwork>(L"Sewer");
    setReadOnly(project + L"_Shortcuts");
    EXPECT_EQ(codeThrownBy([&] { publish({sewer}); }), kShortcutFolderReadOnly);
    EXPECT_CALL(installCallbacks(), handleReadOnlyProject(project)).WillOnce(Return(true));
    EXPECT_FALSE(publish({sewer}));
    putOnCloud(work);
    EXPECT_TRUE(publish({sewer}));
}

TEST_F(Publishing, WhatWasWrittenBeforeAFailureIsFiledAndNotWrittenAgain) {
    const ZkDbObjectIdArray objects{source.add<VrelDbNetwork>(L"Sewer"),
                                    source.add<VrelDbSurfaceTin>(L"Ground")};
    VrelDrawings::moveToFolder(objects[0], {L"A"});
    setReadOnly(project + L"_Shortcuts/Surfaces");
    EXPECT_EQ(codeThrownBy([&] { publish(objects); }), kWriteAccessDenied);
    EXPECT_EQ(folderOf(L"Sewer"), L"A");

    setReadOnly(project + L"_Shortcuts/Surfaces", false);
    EXPECT_TRUE(publish(objects));
    EXPECT_THAT(filesIn(project + L"_Shortcuts/PipeNetworks"), SizeIs(1));
}

TEST_F(Publishing, NothingWrittenIsNoPublication) {
    struct Quiet : VrelDataObjectFilerContextual {
        void onWriteAccessDenied(const VrelFilename&) override {}
        void onWriteFailed(const VrelFilename&) override {}
    };
    const_cast<VrelDataObjectFiler&>(storeOf(manager)).setContextual(std::make_unique<Quiet>());
    const ZkDbObjectId sewer = source.add<VrelDbNetwork>(L"Sewer");
    const ZkDbObjectId namesake = target.add<VrelDbNetwork>(L"Drain");
    ASSERT_EQ(namesake.handle(), sewer.handle());
    const VrelFilename networks = project + L"_Shortcuts/PipeNetworks";
    ASSERT_TRUE(manager.getUtils()->createShortcutFolders(project));
    const auto before = shortcutFiles();

    const std::pair<const char*, std::function<bool()>> attempts[] = {
        {"a full disk",
         [&] {
             const FullDisk full;
             return publish({sewer});
         }},
        {"a type folder without write bits",
         [&] {
             setReadOnly(networks);
             const bool published = publish({sewer});
             setReadOnly(networks, false);
             return published;
         }},
        {"a failing rename",
         [&] {
             const VrelOs::ScopedFault fault(
                 {.call = VrelOs::FileCall::Rename, .pathContains = L"PipeNetworks", .error = ENOSPC});
             return publish({sewer});
         }},
        {"an object of another drawing with the same handle", [&] { return publish({namesake}); }},
    };
    for (const auto& [fault, attempt] : attempts) {
        EXPECT_FALSE(attempt()) << fault;
        EXPECT_EQ(shortcutFiles(), before) << fault;
        manager.refreshActiveProject();
        EXPECT_THAT(shortcuts(), IsEmpty()) << fault;
    }
    EXPECT_TRUE(publish({sewer}));
    reopenAll();
    EXPECT_THAT(namesOf(shortcuts()), ElementsAre(L"Sewer"));
}

TEST_F(Publishing, AQueryByDrawingIgnoresCaseAndATrailingSeparator) {
    source.add<VrelDbNetwork>(L"Sewer");
    source.add<VrelDbSurfaceTin>(L"Ground");
    publishAll(source);
    for (const std::wstring& path : {source.file.text(), VrelOs::foldCase(source.file.text()) + L'\\'}) {
        VrelShortcutList found;
        EXPECT_TRUE(manager.getDataShortcuts(found, path, kTypeNone));
        EXPECT_THAT(namesOf(found), UnorderedElementsAre(L"Sewer", L"Ground"));
        EXPECT_TRUE(manager.getDataShortcuts(found, path, kTypePipeNetwork));
        EXPECT_THAT(namesOf(found), ElementsAre(L"Sewer"));
        EXPECT_FALSE(manager.getDataShortcuts(found, target.file.text(), kTypePipeNetwork));
    }
    VrelShortcutList untouched = shortcuts();
    EXPECT_FALSE(manager.getDataShortcuts(untouched, L"", kTypeNone));
    EXPECT_THAT(untouched, SizeIs(2));
}

TEST_F(Publishing, EverySpellingOfADrawingFindsAndRemovesItsShortcuts) {
    source.add<VrelDbNetwork>(L"Sewer");
    source.add<VrelDbSurfaceTin>(L"Ground");
    publishAll(source);
    const auto spellingsOf = [this](const Drawing& drawing) {
        const std::wstring folder = project.text();
        const std::wstring name = drawing.file.leafName();
        return Texts{folder + L"//" + name,
                     folder + L"/./" + name,
                     folder + L"/x/../" + name,
                     folder + L"\\" + name,
                     folder + L"//./" + name + L"/",
                     drawing.file.text() + L"/",
                     VrelOs::foldCase(folder) + L"\\" + name};
    };
    for (const std::wstring& path : spellingsOf(source)) {
        SCOPED_TRACE(native(VrelFilename(path)));
        VrelShortcutList found;
        EXPECT_TRUE(manager.getDataShortcuts(found, path, kTypeNone));
        EXPECT_THAT(namesOf(found), UnorderedElementsAre(L"Sewer", L"Ground"));
        EXPECT_TRUE(manager.getDataShortcuts(found, path, kTypePipeNetwork));
        EXPECT_THAT(namesOf(found), ElementsAre(L"Sewer"));
    }
    for (const std::wstring& path : spellingsOf(target)) {
        VrelShortcutList found;
        EXPECT_FALSE(manager.getDataShortcuts(found, path, kTypeNone));
        EXPECT_TRUE(manager.removeDrawingShortcuts(path)) << "a drawing without shortcuts has none left";
    }
    EXPECT_THAT(shortcuts(), SizeIs(2));

    EXPECT_TRUE(manager.removeDrawingShortcuts(spellingsOf(source).front()));
    EXPECT_THAT(shortcuts(), IsEmpty());
    EXPECT_THAT(shortcutFiles(), ElementsAre(Key("ShortcutsHistory.xml")));
    manager.refreshActiveProject();
    EXPECT_THAT(shortcuts(), IsEmpty());
}

TEST_F(Publishing, AnUpdateThatSpellsTheDrawingOtherwiseLeavesItsShortcutFoundUnderEverySpelling) {
    source.add<VrelDbNetwork>(L"Sewer");
    publishAll(source);
    const std::wstring plain = source.file.text();
    const std::wstring odd = project.text() + L"//./" + source.file.leafName();
    VrelDataShortcutKey key = *shortcut(L"Sewer").getKey();
    key.setSourceDrawingPath(odd);
    ASSERT_TRUE(manager.updateDataShortcut(shortcut(L"Sewer"), &key, nullptr));
    for (const bool reloaded : {false, true}) {
        for (const std::wstring& path : {plain, odd}) {
            SCOPED_TRACE(native(VrelFilename(path)).string() + (reloaded ? " reloaded" : ""));
            VrelShortcutList found;
            EXPECT_TRUE(manager.getDataShortcuts(found, path, kTypeNone));
            EXPECT_TRUE(manager.getDataShortcuts(found, path, kTypePipeNetwork));
            EXPECT_THAT(namesOf(found), ElementsAre(L"Sewer"));
        }
        manager.refreshActiveProject();
    }
    EXPECT_TRUE(manager.removeDrawingShortcuts(odd));
    EXPECT_THAT(shortcuts(), IsEmpty());
}

TEST_F(Publishing, AReconcilingQueryTakesItsDrawingUnderEverySpelling) {
    publish({source.add<VrelDbNetwork>(L"Sewer"), source.add<VrelDbNetwork>(L"Drain")});
    source.rename(L"Sewer", L"Culvert");
    const std::wstring folder = project.text();
    const std::wstring name = source.file.leafName();
    for (const std::wstring& odd :
         {folder + L"//" + name, folder + L"/x/../" + name, folder + L"\\" + name}) {
        SCOPED_TRACE(native(VrelFilename(odd)));
        VrelShortcutPair drain;
        VrelDataObjectCreator::newShortcutPair(source.find(L"Drain"), drain, odd);
        EXPECT_TRUE(manager.hasShortcut(drain, /*reconcile=*/true));
        VrelShortcutPair culvert;
        VrelDataObjectCreator::newShortcutPair(source.find(L"Culvert"), culvert, odd);
        EXPECT_TRUE(manager.hasShortcut(culvert, /*reconcile=*/true));
        EXPECT_THAT(namesOf(shortcuts()), UnorderedElementsAre(L"Culvert", L"Drain"));
    }
}

TEST_F(Publishing, DependenciesAreListedAndOrdered) {
    drawCorridor();
    const ZkDbObjectId ground = source.add<VrelDbSurfaceGrid>(L"Ground");
    const ZkDbObjectId second = source.add<VrelDbAlignment>(L"Second");
    publish({source.find(L"Corridor"), source.find(L"Grade")});

    const std::tuple<std::int32_t, Texts, Texts> cases[] = {
        {kQueryEverything, {L"Road", L"Grade"}, {L"", L"Grade"}},
        {kQueryShortcuts | kQueryCallbackFlag, {}, {L"Grade"}},
        {kQueryIds, {L"Road", L"Grade"}, {}},
        {kQueryCallbackFlag, {}, {}},
    };
    for (const auto& [mode, ids, pairs] : cases) {
        VrelDependencyQuery query{.shortcuts = shortcuts(), .database = source.get(), .mode = mode};
        EXPECT_EQ(manager.searchDependencies(shortcut(L"Corridor"), query), mode != kQueryCallbackFlag);
        EXPECT_EQ(namesOf(query.ids), ids);
        EXPECT_EQ(namesOf(query.shortcuts), pairs);
    }

    const ZkDbObjectId top = source.add<VrelDbSurfaceTin>(L"Top");
    ZkDbObjectIdArray ids{ground, source.find(L"Corridor"), source.find(L"Grade"), second, {},
                          top,    source.find(L"Road")};
    EXPECT_TRUE(manager.getDependencies(second, ids));
    EXPECT_FALSE(manager.getDependencies(ZkDbObjectId(), ids));
    manager.sortByDependency(ids);
    EXPECT_THAT(namesOf(ids),
                ElementsAre(L"Second", L"Road", L"Grade", L"Ground", L"Top", L"Corridor", L"(none)"));
    EXPECT_EQ(manager.getDependency(source.find(L"Grade")), source.find(L"Road"));
    EXPECT_TRUE(manager.getDependency(source.find(L"Road")).isNull());
    EXPECT_FALSE(manager.isRegisteredClass(VrelDbSurface::desc()));
}

TEST_F(Publishing, AKeyThatSpellsItsDrawingOtherwiseFindsItsPublication) {
    source.add<VrelDbNetwork>(L"Sewer");
    publishAndReference();
    const std::wstring folder = project.text();
    for (const std::wstring& spelling :
         {folder + L"//source.drawing", folder + L"\\source.drawing", source.file.text() + L"/"}) {
        VrelDataShortcutKey key = target.keyOf(L"Sewer");
        key.setSourceDrawingPath(spelling);
        EXPECT_EQ(manager.getUtils()->findShortcutForKey(key, L"", /*validate=*/true), shortcut(L"Sewer"))
            << native(VrelFilename(spelling));
    }
}

/// Of two namesakes that both allow lookup by name, the one first in the order of their type is found,
/// whatever changes the other indices saw.
TEST_F(Publishing, AKeyFindsTheFirstOfTwoNamesakesInTheOrderOfTheirType) {
    source.add<VrelDbAlignment>(L"Road");
    source.add<VrelDbAlignment>(L"Road");
    ASSERT_TRUE(publishAll(source));
    const auto update = [this](const VrelShortcutPair& pair,
                               const std::function<void(VrelShortcutPair&)>& edit) {
        VrelShortcutPair changed = cloneShortcutPair(pair);
        edit(changed);
        return manager.updateDataShortcut(pair, changed.getKey().get(), changed.getValue().get());
    };
    const auto storedWithHandle = [this](ZkDbHandle handle) {
        return storeOf(manager).findByHandle(handle).at(0);
    };
    const auto namesakes = [this] {
        VrelShortcutList found;
        manager.getDataShortcuts(found, kTypeAlignment, /*filter=*/nullptr);
        return found;
    };
    for (const VrelShortcutPair& pair : namesakes())
        ASSERT_TRUE(update(pair, [](VrelShortcutPair& changed) { changed.getValue()->setNameFlag(true); }));
    ASSERT_THAT(namesakes(), SizeIs(2));
    const ZkDbHandle first = namesakes().at(0).getHandle();
    VrelDataShortcutKey byName = *namesakes().at(1).getKey();
    byName.setHandle(0);
    byName.setRecordedPath(L"");
    const auto found = [&] {
        return manager.getUtils()->findShortcutForKey(byName, L"Road", /*validate=*/false).getHandle();
    };
    ASSERT_EQ(found(), first);

    const struct {
        const char* what;
        std::function<void(VrelShortcutPair&)> away;
        std::function<void(VrelShortcutPair&)> back;
    } roundTrips[] = {
        {"name", [](VrelShortcutPair& pair) { pair.getValue()->setName(L"Zigzag"); },
         [](VrelShortcutPair& pair) { pair.getValue()->setName(L"Road"); }},
        {"handle", [first](VrelShortcutPair& pair) { setPairHandle(pair, first + 1000); },
         [first](VrelShortcutPair& pair) { setPairHandle(pair, first); }},
        {"drawing", [](VrelShortcutPair& pair) { setPairSourcePath(pair, L"/elsewhere.drawing"); },
         [this](VrelShortcutPair& pair) { setPairSourcePath(pair, source.file.text()); }},
    };
    for (const auto& [what, away, back] : roundTrips) {
        SCOPED_TRACE(what);
        const VrelShortcutPair stored = storedWithHandle(first);  // Shares its content with the store.
        ASSERT_TRUE(update(stored, away));
        ASSERT_TRUE(update(stored, back));
        EXPECT_EQ(found(), first);
    }
}

TEST_F(Publishing, ShortcutsAreFoundByObjectKeyOrName) {
    source.add<VrelDbNetwork>(L"Sewer");
    publishAndReference();
    VrelDataShortcutKey* key = nullptr;
    VrelDataShortcutValue* value = nullptr;
    for (const Drawing* const drawing : {&source, &target}) {
        EXPECT_TRUE(manager.identifyShortcut(drawing->find(L"Sewer"), key, value));
        EXPECT_EQ(key, shortcut(L"Sewer").getKey().get());
    }
    EXPECT_FALSE(manager.identifyShortcut(ZkDbObjectId(), key, value));
    EXPECT_EQ(key, shortcut(L"Sewer").getKey().get()) << "what does not open leaves the answers alone";
    EXPECT_FALSE(manager.identifyShortcut(source.add<VrelDbNetwork>(L"Unpublished"), key, value) || key ||
                 value);

    VrelDataShortcutKey pathless = target.keyOf(L"Sewer");
    pathless.setSourceDrawingPath(L"");
    pathless.setRecordedPath(L"");
    Utils& utils = *manager.getUtils();
    EXPECT_TRUE(utils.findShortcutForKey(pathless, L"", true).isValid()) << "the identity text has the path";

    pathless.setHandle(9999);
    VrelDataShortcutValue byName = *shortcut(L"Sewer").getValue();
    VrelDataShortcutValue otherHandle = byName;
    otherHandle.setHandle(9999);
    EXPECT_FALSE(utils.findShortcutForKey(pathless, L"Sewer", true).isValid() ||
                 Utils::getKeyForValue(otherHandle));
    byName.setNameFlag(true);
    shortcutCallbacks().referenceKeyUpdater(target.keyOf(L"Sewer"), nullptr, &byName);
    manager.refreshActiveProject();
    EXPECT_TRUE(utils.findShortcutForKey(pathless, L"Sewer", true).isValid() &&
                Utils::getKeyForValue(otherHandle));
    EXPECT_FALSE(utils.findShortcutForKey(pathless, L"sewer", true).isValid());
    EXPECT_EQ(utils.mapShareableObjects(source.get()).count(VrelFilename(L"VrelDbNetwork")), 2U);

    VrelDataShortcutKey handleless = *shortcut(L"Sewer").getKey();
    VrelDataShortcutValue sewer = *shortcut(L"Sewer").getValue();
    handleless.setHandle(0);
    sewer.setHandle(0);
    ASSERT_TRUE(manager.updateDataShortcut(shortcut(L"Sewer"), &handleless, &sewer));
    VrelDataShortcutValue drain = sewer;
    drain.setName(L"Drain");
    EXPECT_EQ(Utils::getKeyForValue(drain), nullptr) << "handle 0 names no object";
    EXPECT_EQ(Utils::getKeyForValue(sewer), shortcut(L"Sewer").getKey().get());
}

}  // namespace
