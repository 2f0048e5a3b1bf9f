/*
 * Breaks the tie between a published object and the drawing it came from, by moving the drawing,
 * recreating the object or blocking a file, and checks what a repair then does to shortcuts and
 * references. The fixtures draw, publish and reference in their constructors; a test then changes
 * the source, sets the user's answers in the fields of user, and calls the manager or a fixer.
 * Answers must be set before the call, because they are taken while it runs. A result is judged by
 * the return value, the list of repaired shortcuts, the callbacks collected in user.heard, and the
 * keys and files left behind. Checks after reopenAll or reopen show that a change lasts beyond the
 * objects first changed.
 */
#include "platform/base/value_store.h"
#include "platform/os/faults.h"
#include "tests/support/project_fixture.h"

namespace {

// Starts with four shortcuts, Road, Grade, Corridor and Sewer, each referenced once in target. The
// callbacks are installed last, so user.heard holds nothing from the setup.
class Repair : public ProjectFixture {
protected:
    Repair() {
        drawCorridor();
        // Added after the corridor's objects and before publishing. TwinDrawingsAreNeverConfused
        // relies on this place: it adds three networks before its own Sewer to arrive at the same
        // handle.
        source.add<VrelDbNetwork>(L"Sewer");
        publishAndReference();
        installCallbacks();
    }

    // Clears both records first, so expectations after it concern this one call. Direct calls to
    // the manager in the tests do not do that, and user.heard then grows from call to call.
    // Without a suggestion the manager gets an empty path, not null. The shortcut is looked up by
    // name, which needs the name to be unique; tests with two shortcuts of one name hold on to the
    // pair instead.
    bool repair(const std::wstring& name, const VrelFilename& suggested = {}) {
        repaired.clear();
        user.heard.clear();
        return manager.repairDataShortcut(shortcut(name), suggested.text().c_str(), &repaired);
    }

    /// Every file of the project, the second drawing as it is now included.
    std::map<std::string, std::string> everything() {
        // A change held only by the open drawing would otherwise escape a comparison of files
        // before and after.
        target.save();
        return filesIn(project);
    }

    // Proves that a reference really leads to the source: an edit made there has to show up in the
    // given drawing. The object must bear the same name in both drawings. The path is compared
    // with where source lies now, so after a moveTo the new place is demanded. It leaves target as
    // the working drawing, whichever drawing was checked.
    void expectEditArrives(const std::wstring& name, Drawing& in) {
        in.makeWorking();
        source.edit(name);
        reopenAll();
        EXPECT_TRUE(manager.synchronizeReferences(in.get(), in.find(name), false));
        // The points are read after reopening, so an update that does not outlast the open drawing
        // fails here.
        in.reopen();
        EXPECT_EQ(in.pointsOf(name), kEdited);
        EXPECT_EQ(in.keyOf(name).getSourceDrawingPath(), source.file.text());
        target.makeWorking();
    }

    /// A third drawing with a reference to every shortcut, closed until it is reopened.
    Drawing closedDrawing() {
        // createReferences is told no drawing, so the third one has to be the working drawing
        // while it runs; target takes over again before the third is closed.
        Drawing third(project + L"third.drawing");
        third.makeWorking();
        manager.createReferences(shortcuts());
        target.makeWorking();
        third.close();
        return third;
    }

    // Nothing lies at this path until a test moves source there or builds a drawing on it.
    VrelFilename moved = project + L"Design/source.drawing";
    VrelShortcutList repaired;
};

// Sewer is repaired alone first, since repairsOthers is not yet set. Grade then brings Road and
// Corridor along, but not Sewer, which already names the new place. The third drawing is closed
// during both repairs and catches up when it is synchronized later.
TEST_F(Repair, AMovedDrawingIsFollowedEvenByADrawingThatWasClosed) {
    Drawing third = closedDrawing();
    // Filed in a folder so that the check further down can tell whether the repair keeps a
    // shortcut where the user put it.
    fileIn(L"A", L"Road");
    source.moveTo(moved);
    manager.validateDataShortcuts();
    EXPECT_TRUE(repair(L"Sewer", moved));
    EXPECT_THAT(namesOf(repaired), ElementsAre(L"Sewer"));
    user.repairsOthers = true;
    EXPECT_TRUE(repair(L"Grade", moved));
    // The shortcut asked for comes first in the list, the ones taken along after it.
    EXPECT_THAT(namesOf(repaired), ElementsAre(L"Grade", L"Road", L"Corridor"));
    EXPECT_THAT(user.heard, IsEmpty());
    // Validation has marked the shortcuts whose drawing was gone; no mark may remain on the key
    // side or on the value side.
    for (const bool keySide : {true, false})
        EXPECT_THAT(storeOf(manager).findByStatus(false, keySide), IsEmpty());

    reopenAll();
    for (const VrelShortcutPair& pair : shortcuts()) {
        EXPECT_TRUE(pair.isKeyCurrent());
        EXPECT_EQ(target.keyOf(pair.getName()).getSourceDrawingPath(), moved.text());
    }
    EXPECT_EQ(folderOf(L"Road"), L"A");
    third.reopen();
    expectEditArrives(L"Sewer", third);
    expectEditArrives(L"Corridor", third);
    // Synchronizing repairs the references of the third drawing in passing, which is reported but
    // asks the user nothing.
    EXPECT_THAT(user.heard, Each(StartsWith(L"repaired")));
    EXPECT_THAT(third.references(), SizeIs(4));
}

// The new Sewer has the old name but another handle, so it is a match by name alone. Declined, the
// repair must leave each file as it was; accepted, shortcut and reference both take the new
// handle.
TEST_F(Repair, ARecreatedSourceNeedsTheUsersConsent) {
    Drawing third = closedDrawing();
    source.erase(L"Sewer");
    const ZkDbHandle handle = source.add<VrelDbNetwork>(L"Sewer").handle();
    const auto before = everything();
    EXPECT_FALSE(manager.repairReference(target.find(L"Sewer")));
    EXPECT_THAT(user.heard, ElementsAre(L"confirm?"));
    EXPECT_EQ(everything(), before);

    user.confirms = true;
    EXPECT_TRUE(manager.repairReference(target.find(L"Sewer")));
    // The list was not cleared, so it holds the declined question and one more callback from the
    // accepted repair.
    EXPECT_THAT(user.heard, SizeIs(2));
    EXPECT_THAT(namesOf(storeOf(manager).findByHandle(handle)), ElementsAre(L"Sewer"));
    // Starts at 1 so that the 0 expected below must have been written by the call.
    std::uint64_t stamp = 1;
    Entity(target.find(L"Sewer"))->getChangeStamp(stamp);
    EXPECT_EQ(stamp, 0U);
    expectEditArrives(L"Sewer", target);

    third.reopen();
    third.makeWorking();
    // The shortcut is already repaired and the user would still say yes, yet synchronizing does
    // not carry this reference over to the recreated object. It takes an explicit repair.
    EXPECT_FALSE(manager.synchronizeReferences(third.get()));
    EXPECT_TRUE(manager.repairReference(third.find(L"Sewer")));
    expectEditArrives(L"Sewer", third);
}

TEST_F(Repair, AReferenceTakenForItsShortcutByNameAloneFollowsItOnlyWithTheUsersConsent) {
    source.erase(L"Sewer");
    const ZkDbHandle handle = source.add<VrelDbNetwork>(L"Sewer").handle();
    // Publishing the new object updates the existing shortcut to the new handle, while the
    // reference in target keeps the old one. From here the shortcut is right and just the step
    // from reference to shortcut rests on the name.
    manager.publishDataShortcuts(source.get(), {source.find(L"Sewer")});
    ASSERT_EQ(shortcut(L"Sewer").getHandle(), handle) << "reconciled";
    const VrelDataShortcutKey before = target.keyOf(L"Sewer");
    EXPECT_FALSE(manager.repairReference(target.find(L"Sewer")));
    EXPECT_THAT(user.heard, ElementsAre(L"confirm?"));
    EXPECT_EQ(target.keyOf(L"Sewer"), before);

    user.confirms = true;
    EXPECT_TRUE(manager.repairReference(target.find(L"Sewer")));
    EXPECT_EQ(target.keyOf(L"Sewer").getHandle(), handle);
    expectEditArrives(L"Sewer", target);
}

// The removal itself succeeds, leaving three of four shortcuts, but the reference asked for has
// gained no source, so the result is false.
TEST_F(Repair, AShortcutRemovedAtTheUsersWishRepairsNoReference) {
    source.erase(L"Sewer");
    user.unresolvedAnswers = {kUnresolvedRemove};
    EXPECT_FALSE(manager.repairReference(target.find(L"Sewer")));
    EXPECT_THAT(user.heard, ElementsAre(L"unresolved?", L"removed: Sewer"));
    EXPECT_THAT(shortcuts(), SizeIs(3));
}

// Here the source has not moved. Although the user agrees to everything, repairing Sewer asks one
// question, for Sewer, and Road keeps its outdated handle: other shortcuts do not come along when
// the repair stays in the drawing they already name.
TEST_F(Repair, ARecreatedSourceTakesNothingAlongFromItsOwnDrawing) {
    source.erase(L"Sewer");
    source.add<VrelDbNetwork>(L"Sewer");
    source.erase(L"Road");
    source.add<VrelDbAlignment>(L"Road");
    const ZkDbHandle road = shortcut(L"Road").getHandle();
    user.confirms = user.repairsOthers = true;
    EXPECT_TRUE(repair(L"Sewer"));
    EXPECT_THAT(namesOf(repaired), ElementsAre(L"Sewer"));
    EXPECT_THAT(user.heard, ElementsAre(L"confirm?"));
    EXPECT_EQ(shortcut(L"Road").getHandle(), road);
}

// Level is drawn in target on the reference to Road and published from there, yet its parent path
// names the drawing of Road's source. Repairing Road must therefore also rewrite the parent path
// in Level's shortcut, or its alignment could no longer be found.
TEST_F(Repair, TheProfilesOnAMovedAlignmentsReferencesFollowIt) {
    target.add<VrelDbVAlignment>(L"Level", target.find(L"Road"));
    ASSERT_TRUE(publishAll(target));
    ASSERT_EQ(shortcut(L"Level").getParentDrawingPath(), source.file.text());
    source.moveTo(moved);
    EXPECT_TRUE(repair(L"Road", moved));
    // The first pass checks the state right after the repair, the second what is read back after
    // reopening.
    for (const bool reloaded : {false, true}) {
        EXPECT_EQ(shortcut(L"Level").getParentDrawingPath(), moved.text()) << reloaded;
        EXPECT_EQ(Utils::findParentAlignmentShortcut(shortcut(L"Level")).getName(), L"Road") << reloaded;
        reopenAll();
    }
}

TEST_F(Repair, AReferenceObjectsRepairGivesTheShortcutsValueTheDrawingOfItsSource) {
    // A copy, changed and written back on the value side alone: the null key leaves the key as it
    // is, so key and value now disagree about the drawing.
    VrelDataShortcutValue astray = *shortcut(L"Sewer").getValue();
    astray.setSourceDrawingPath(moved.text());
    ASSERT_TRUE(manager.updateDataShortcut(shortcut(L"Sewer"), nullptr, &astray));
    EXPECT_TRUE(manager.getUtils()->createDataReferenceFixer()->repairReferenceObject(target.find(L"Sewer")));
    for (const bool reloaded : {false, true}) {
        EXPECT_EQ(shortcut(L"Sewer").getValue()->getSourceDrawingPath(), source.file.text()) << reloaded;
        reopenAll();
    }
}

// Each candidate drawing lacks a usable Road for its own reason. A repair has to give up after a
// finite number of questions and leave the project's files byte for byte as they were.
TEST_F(Repair, ASearchThatFindsNothingEndsAndChangesNothing) {
    const Drawing empty(at(L"empty.drawing"));
    Drawing otherTypes(at(L"other.drawing"));
    // The same name and the same handle, but a surface instead of an alignment: neither match may
    // count when the type differs.
    ASSERT_EQ(otherTypes.add<VrelDbSurfaceTin>(L"Road").handle(), shortcut(L"Road").getHandle());
    Drawing copies = closedDrawing();
    copies.reopen();
    // In this drawing the object under Road's handle is itself a reference, so it cannot serve as
    // a source.
    ASSERT_EQ(copies.find(L"Road").handle(), shortcut(L"Road").getHandle());
    fs::remove(native(source.file));
    const auto before = everything();

    // The third row, traced: nothing is suggested, so the user browses to the empty drawing and is
    // asked; the answer is retry, the same drawing is browsed to again, the user is asked a second
    // time, and the answer 5 ends the search. In the fourth row the retry meets an empty browsed
    // path, hence "not opened" after one question.
    const std::tuple<VrelFilename, VrelFilename, Texts> cases[] = {
        // suggested, browsed to, what the user hears
        {at(L"missing.drawing"), {}, {L"not opened"}},
        {empty.file, {}, {L"not opened"}},
        {{}, empty.file, {L"unresolved?", L"unresolved?"}},
        {otherTypes.file, {}, {L"unresolved?", L"not opened"}},
        {copies.file, {}, {L"not opened"}},
    };
    for (const auto& [suggested, browsed, heard] : cases) {
        user.drawing = browsed;
        // Set anew for each row, so that every search starts with both answers, however many the
        // one before it used.
        user.unresolvedAnswers = {kUnresolvedRetry, VrelUnresolvedAnswer{5}};
        EXPECT_FALSE(repair(L"Road", suggested));
        EXPECT_EQ(user.heard, heard);
        EXPECT_EQ(everything(), before);
    }
}

// In a read-only folder the shortcut's file cannot be deleted, so the wish to remove it is not
// fulfilled: the repair fails and no removal is reported. One answer is provided for each of the
// two attempts.
TEST_F(Repair, AnUnresolvedShortcutCountsAsRemovedOnlyIfItIs) {
    source.erase(L"Sewer");
    user.unresolvedAnswers = {kUnresolvedRemove, kUnresolvedRemove};
    setReadOnly(fileOf(L"Sewer").folder());
    EXPECT_FALSE(repair(L"Sewer"));
    EXPECT_THAT(user.heard, ElementsAre(L"unresolved?"));

    setReadOnly(fileOf(L"Sewer").folder(), false);
    // For a shortcut, removal at the user's wish counts as success. Repairing a reference in the
    // same situation returns false.
    EXPECT_TRUE(repair(L"Sewer"));
    EXPECT_THAT(user.heard, ElementsAre(L"unresolved?", L"removed: Sewer"));
    EXPECT_THAT(shortcuts(), SizeIs(3));
}

TEST_F(Repair, AShortcutThatCannotBeStoredFailsItsRepair) {
    // Held from before the failure, to show that the pair itself also goes back to its old path
    // and not just the file.
    const VrelShortcutPair sewer = shortcut(L"Sewer");
    const std::wstring oldPath = source.file.text();
    source.moveTo(moved);
    setReadOnly(fileOf(L"Sewer"));
    // Taken after the move, so that a difference can come from the failed repair alone.
    const auto before = everything();
    EXPECT_EQ(codeThrownBy([&] { repair(L"Sewer", moved); }), kWriteAccessDenied);
    EXPECT_EQ(sewer.getSourceDrawingPath(), oldPath);
    EXPECT_EQ(everything(), before);

    // Published anew from the new place, the object has a second shortcut that the first would collide with.
    setReadOnly(fileOf(L"Sewer"), false);
    // The source now lies at the new place, so publishing makes a second Sewer shortcut there.
    // Repairing the first would give it the same path and handle, so it is refused, while the
    // other three still follow.
    manager.publishDataShortcuts(source.get(), {source.find(L"Sewer")});
    user.repairsOthers = true;
    EXPECT_FALSE(manager.repairDataShortcut(sewer, moved.text().c_str(), &repaired));
    EXPECT_THAT(namesOf(repaired), ElementsAre(L"Road", L"Grade", L"Corridor"));
}

// A corridor depends on its alignment and profile, whose shortcuts are removed here. Repairing it
// publishes them again from the moved drawing and links the corridor to the new ones.
TEST_F(Repair, ACorridorGetsItsMissingDependenciesPublished) {
    Drawing bystander(project + L"bystander.drawing");
    // An object with Road's handle, published from a drawing next to it: looking for the
    // dependency by handle without the drawing would take this one.
    ASSERT_EQ(bystander.add<VrelDbAlignment>(L"Same handle").handle(), shortcut(L"Road").getHandle());
    publishAll(bystander);
    manager.removeShortcuts({shortcut(L"Road"), shortcut(L"Grade")});
    fileIn(L"A", L"Corridor");
    fileIn(L"B", L"Sewer");
    source.moveTo(moved);
    user.repairsOthers = true;

    EXPECT_TRUE(repair(L"Corridor", moved));
    EXPECT_THAT(user.heard, Contains(L"published: Road , Grade"));
    // Newly published shortcuts are reported through the callback and do not count as repaired.
    EXPECT_THAT(namesOf(repaired), ElementsAre(L"Corridor", L"Sewer"));
    reopenAll();
    VrelShortcutList followed;
    manager.getDataShortcuts(followed, moved.text(), kTypeNone);
    EXPECT_THAT(namesOf(followed), ElementsAre(L"Road", L"Grade", L"Corridor", L"Sewer"));
    // Joined, the two folders are compared at once: A for Corridor and B for Sewer, each kept
    // through the repair.
    EXPECT_EQ(folderOf(L"Corridor") + folderOf(L"Sewer"), L"AB");
    EXPECT_EQ(Utils::findParentAlignmentShortcut(shortcut(L"Grade")).getName(), L"Road");
    EXPECT_THAT(shortcut(L"Corridor").getValue()->getDependences(),
                ElementsAre(shortcut(L"Road").getDependence(), shortcut(L"Grade").getDependence()));
}

// Two drawings hold a Sewer under one handle, so only the path tells them apart. After ours is
// recreated, moved and repaired, each reference in target must still receive the edits of its own
// drawing.
TEST_F(Repair, TwinDrawingsAreNeverConfused) {
    Drawing twin(project + L"twin.drawing");
    for (const wchar_t* const name : {L"a", L"b", L"c", L"Sewer"})
        twin.add<VrelDbNetwork>(name);
    ASSERT_EQ(twin.find(L"Sewer").handle(), source.find(L"Sewer").handle());
    // Fetched before the twin publishes its own; afterwards the name Sewer would fit two
    // shortcuts.
    const VrelShortcutPair ours = shortcut(L"Sewer");
    manager.publishDataShortcuts(twin.get(), {twin.find(L"Sewer")});
    manager.createReferences(shortcuts());
    ASSERT_THAT(target.references(), SizeIs(5));

    source.erase(L"Sewer");
    source.add<VrelDbNetwork>(L"Sewer");
    source.moveTo(moved);
    user.confirms = true;
    EXPECT_TRUE(manager.repairDataShortcut(ours, moved.text().c_str(), nullptr));
    // The twin's Sewer gets no points and the source's gets the edited ones, so the points reveal
    // which drawing a reference was updated from.
    twin.edit(L"Sewer", {});
    expectEditArrives(L"Sewer", target);
    // The twin's reference was made last and so stands at the end of the list.
    const ZkDbObjectId theirs = target.references().back();
    EXPECT_TRUE(manager.synchronizeReferences(target.get(), theirs, false));
    EXPECT_EQ(Utils::getReferenceSourcePath(theirs), twin.file.text());
    EXPECT_THAT(Entity(theirs)->points(), IsEmpty());
}

// The copy holds a Sewer shortcut with the same name and handle as the original. A reference in
// target still belongs to the original project: it must not be matched to the copy's shortcut, and
// a reference to the copy becomes a fifth one beside it.
TEST_F(Repair, ACopiedProjectDoesNotCaptureReferencesToTheOriginal) {
    const VrelFilename copy = work + L"P2";
    Utils::copyFolder(project.text(), copy.text());
    ASSERT_TRUE(manager.setActiveProject(copy, L"", L"id-P2"));
    user.repairsOthers = true;
    ASSERT_TRUE(repair(L"Road", copy + L"source.drawing"));
    reopenAll();

    EXPECT_FALSE(manager.getUtils()->findShortcutForKey(target.keyOf(L"Sewer"), L"Sewer", true).isValid());
    EXPECT_TRUE(manager.createReferences({shortcut(L"Sewer")}));
    EXPECT_THAT(target.references(), SizeIs(5));
    expectEditArrives(L"Sewer", target);
    EXPECT_TRUE(manager.synchronizeReferences(target.get()));
    // The edit was made in the original source, so the reference to the copy still shows the
    // points as first drawn.
    EXPECT_EQ(Entity(target.references().back())->points(), kDrawn);
}

/// kOffBesideOpenedUnderItsId: off, and the project beside was made active once under the id of its history.
enum class Association { kOff, kOffBesideOpenedUnderItsId, kOn };

/// Whether the active project takes a project beside it for the original it was copied from.
struct OriginalCase {
    const char* name;
    Association association;
    /// The histories' ids; null: no project there, empty: a project without a history.
    const wchar_t* historyBeside;
    const wchar_t* activeHistory;
    /// The ids the manager knows for them.
    const wchar_t* idBeside;
    const wchar_t* activeId;
    bool takenAsOriginal;
};

void PrintTo(const OriginalCase& row, std::ostream* out) { *out << row.name; }

/// "Road" is published from a drawing beside the active project and referenced in one of the project's own;
/// "Lane", under the same handle, lies in a drawing of the project, which is moved to the place in the
/// project that "Road"'s drawing holds beside it, and its shortcut is repaired there.
class CopiedProject : public ManagerFixture, public WithParamInterface<OriginalCase> {
protected:
    // The histories have to exist before the working folder is scanned, since the ids the test
    // expects are known from there. Association is set before the scan as well.
    CopiedProject() {
        const OriginalCase& row = GetParam();
        for (const auto& [folder, id] :
             {std::pair{beside, row.historyBeside}, std::pair{active, row.activeHistory}}) {
            // Three states are told apart: null leaves the place without a project, a text writes
            // a history with that id, and an empty text makes the shortcut folders without a
            // history.
            if (id && *id)
                Utils::createProjectHistory(folder.text(), id, L"");
            else if (id)
                manager.getUtils()->createShortcutFolders(folder);
        }
        manager.setShortcutAssociateEnable(row.association == Association::kOn);
        EXPECT_TRUE(manager.setWorkingFolder(work, /*rescan=*/true));
        // Being active once makes the id of the project beside known although association is off.
        // The other project is activated afterwards and remains the active one.
        if (row.association == Association::kOffBesideOpenedUnderItsId) {
            EXPECT_TRUE(manager.setActiveProject(beside, L"", row.historyBeside));
        }
        EXPECT_TRUE(manager.setActiveProject(active, L"", L""));
        installCallbacks();
        target.makeWorking();
    }

    // Takes the first match, which is unambiguous as each drawing publishes a single object; a
    // drawing without a shortcut yields a default pair.
    VrelShortcutPair shortcutOf(const Drawing& drawing) const {
        VrelShortcutList found;
        manager.getDataShortcuts(found, drawing.file.text(), kTypeNone);
        return found.empty() ? VrelShortcutPair() : found.front();
    }

    // Both folders must stay above the drawings, whose initializers use them: members are
    // initialized in order of declaration.
    VrelFilename beside = work + L"Other";
    VrelFilename active = work + L"P3";
    Drawing road{beside + L"site.drawing"};
    Drawing lane{active + L"old/site.drawing"};
    Drawing target{active + L"target.drawing"};
};

// Equal handles and equal places within their projects make Lane look like Road's counterpart. If
// the project beside counts as the original, the reference to Road is led to P3/site.drawing by
// Lane's repair; otherwise it must go on naming Other/site.drawing.
TEST_P(CopiedProject, IsTheOriginalOnlyUnderAnIdOfItsOwn) {
    const OriginalCase& row = GetParam();
    ASSERT_EQ(manager.getShortcutProjectUuidByFolder(beside.text()), row.idBeside);
    ASSERT_EQ(manager.getShortcutProjectUuid(), row.activeId);
    ASSERT_EQ(road.add<VrelDbAlignment>(L"Road").handle(), lane.add<VrelDbAlignment>(L"Lane").handle());
    ASSERT_TRUE(manager.publishDataShortcuts(road.get(), {road.find(L"Road")}));
    ASSERT_TRUE(manager.publishDataShortcuts(lane.get(), {lane.find(L"Lane")}));
    ASSERT_TRUE(manager.createReferences({shortcutOf(road)}));
    const VrelShortcutPair moved = shortcutOf(lane);
    lane.moveTo(active + L"site.drawing");

    VrelShortcutList repaired;
    EXPECT_TRUE(manager.repairDataShortcut(moved, lane.file.text().c_str(), &repaired));
    EXPECT_THAT(namesOf(repaired), ElementsAre(L"Lane"));
    const VrelFilename& named = row.takenAsOriginal ? lane.file : road.file;
    for (const bool reopened : {false, true}) {
        EXPECT_EQ(target.keyOf(L"Road").getSourceDrawingPath(), named.text()) << reopened;
        target.reopen();
    }
}

using enum Association;
// Just the last row is taken as the original: association is on and both projects have id-P. Equal
// histories are not enough, as the second row shows, where association is off and both known ids
// are empty; nor is a known id beside an empty active one, as in the third.
INSTANTIATE_TEST_SUITE_P(
    Ids, CopiedProject,
    Values(
        // association, histories beside and active, ids beside and active, taken as the original
        OriginalCase{"AssociationOff", kOff, nullptr, L"", L"", L"", false},
        OriginalCase{"AssociationOffOverACopiedHistory", kOff, L"id-P", L"id-P", L"", L"", false},
        OriginalCase{"AssociationOffBesideListedUnderAnId", kOffBesideOpenedUnderItsId, L"id-P", L"id-P",
                     L"id-P", L"", false},
        OriginalCase{"NoProjectBeside", kOn, nullptr, L"id-P", L"", L"id-P", false},
        OriginalCase{"AnotherId", kOn, L"id-P", L"id-Q", L"id-P", L"id-Q", false},
        OriginalCase{"TheSameId", kOn, L"id-P", L"id-P", L"id-P", L"id-P", true}),
    [](const TestParamInfo<OriginalCase>& row) { return row.param.name; });

/// Al21 of P1/s4.drawing published into P0 and into P1, and references to it that c7 and c8 of P0 took from
/// P1's shortcut. Then s4 moves to P1/Design, P0 is active, c7 is the working drawing, and the user browses
/// to the moved drawing.
class RepairAcrossProjects : public ProjectFixture {
protected:
    RepairAcrossProjects() {
        s4.add<VrelDbAlignment>(L"Al21");
        manager.setWorkingFolder(work, /*rescan=*/true);
        // The order matters: project comes last and is thus active when the references are made
        // below, so they are taken from its shortcut and not from the one in other.
        for (const VrelFilename& folder : {other, project}) {
            EXPECT_TRUE(manager.setActiveProject(folder, L"", L"id-" + folder.leafName()));
            EXPECT_TRUE(publishAll(s4));
        }
        // c7 comes last and so remains the working drawing.
        for (const Drawing* const drawing : {&c8, &c7}) {
            drawing->makeWorking();
            EXPECT_TRUE(manager.createReferences(shortcuts()));
        }
        s4.moveTo(moved);
        EXPECT_TRUE(manager.setActiveProject(other, L"", L"id-P0"));
        installCallbacks();
        user.drawing = moved;
    }

    /// The reference names the moved drawing and the object's handle, is current and follows an edit.
    void expectLeadsToItsSource(Drawing& drawing) {
        const VrelDataShortcutKey key = drawing.keyOf(L"Al21");
        EXPECT_EQ(key.getSourceDrawingPath(), moved.text());
        EXPECT_EQ(key.getHandle(), s4.find(L"Al21").handle());
        EXPECT_TRUE(key.isCurrent());
        s4.edit(L"Al21");
        drawing.reopen();
        EXPECT_TRUE(manager.synchronizeReferences(drawing.get(), drawing.find(L"Al21"), false));
        EXPECT_EQ(drawing.pointsOf(L"Al21"), kEdited);
    }

    VrelFilename other = makeProject(work + L"P0");
    Drawing c7{other + L"c7.drawing"};
    Drawing c8{other + L"c8.drawing"};
    Drawing s4{project + L"s4.drawing"};
    VrelFilename moved = project + L"Design/s4.drawing";
};

// The reference was made from P1's shortcut, but P0 is active during the repair. Both the shortcut
// seen from P0 and the reference end up at the moved drawing.
TEST_F(RepairAcrossProjects, TheReferenceFollowsTheShortcutItWasTakenFor) {
    EXPECT_TRUE(manager.repairReference(c7.find(L"Al21")));
    EXPECT_EQ(shortcut(L"Al21").getSourceDrawingPath(), moved.text());
    expectLeadsToItsSource(c7);
}

// c8 is repaired while c7 is the working drawing, which also settles the shortcut. c7 then meets a
// shortcut that is already right and must still get its own reference repaired.
TEST_F(RepairAcrossProjects, SoDoesOneOutsideTheWorkingDrawingAndOneRepairedAfterItsShortcut) {
    EXPECT_TRUE(manager.repairReference(c8.find(L"Al21")));
    EXPECT_TRUE(manager.repairReference(c7.find(L"Al21")));
    c8.makeWorking();
    expectLeadsToItsSource(c8);
    c7.makeWorking();
    expectLeadsToItsSource(c7);
}

// Declared ahead because the two types need each other: the struct holds a pointer to a member
// function of the class, and the class takes the struct as its test parameter.
class UnwritableFile;
struct UnwritableFileRun {
    std::string name;
    void (UnwritableFile::*run)();
};

void PrintTo(const UnwritableFileRun& run, std::ostream* out) { *out << run.name; }

/// A run over several shortcuts, one of whose files cannot be written: that one is left as it was, all the
/// others are done, and then the failure leaves the run.
class UnwritableFile : public Repair, public WithParamInterface<UnwritableFileRun> {
public:
    // This and the other runs are public because the instantiation below takes their addresses
    // from outside the class.
    void repairWithTheOthers() {
        source.moveTo(moved);
        user.repairsOthers = true;
        expectOnlyItselfLost(L"Sewer", [&] { repair(L"Grade", moved); });
        EXPECT_THAT(namesOf(repaired), ElementsAre(L"Grade", L"Road", L"Corridor"));
        reopenAll();
        for (const VrelShortcutPair& pair : shortcuts()) {
            // Shortcut and reference stay together: where the shortcut could not be written, the
            // reference keeps the old path too.
            const std::wstring drawing = pair.getName() == L"Sewer" ? oldPath : moved.text();
            EXPECT_EQ(pair.getSourceDrawingPath(), drawing) << pair.getName();
            EXPECT_EQ(target.keyOf(pair.getName()).getSourceDrawingPath(), drawing) << pair.getName();
        }
    }

    void validation() {
        for (const wchar_t* const name : {L"Corridor", L"Grade", L"Sewer"})
            source.erase(name);
        {
            // Whichever verdict is written first.
            const VrelOs::ScopedFault fault(
                {.call = VrelOs::FileCall::Rename, .pathContains = L"_Shortcuts/", .error = ENOSPC});
            EXPECT_EQ(codeThrownBy([&] { manager.validateDataShortcuts(); }), kWriteFailed);
            // The fault strikes one rename; the remaining verdicts are written normally, although
            // the run still ends with the error.
            EXPECT_EQ(VrelOs::injectedFailures(), 1);
        }
        reopenAll();
        VrelShortcutList broken = shortcuts();
        std::erase_if(broken, [](const VrelShortcutPair& pair) { return pair.isValueCurrent(); });
        // Three sources were erased and one verdict was lost, which leaves 3 - 1 = 2 shortcuts
        // marked as broken.
        EXPECT_THAT(broken, SizeIs(2)) << "of the three";
        for (const VrelShortcutPair& pair : broken)
            EXPECT_FALSE(target.keyOf(pair.getName()).isCurrent()) << pair.getName();
    }

    // The source object has a new name that the shortcut's file cannot take up. The reference is
    // repaired and renamed all the same, and the error comes out afterwards.
    void repairOfAReference() {
        source.rename(L"Sewer", L"Drain");
        const auto fixer = manager.getUtils()->createDataReferenceFixer();
        expectOnlyItselfLost(L"Sewer", [&] { fixer->repairReferenceObject(target.find(L"Sewer")); });
        EXPECT_THAT(user.heard, ElementsAre(L"repaired Sewer: 1"));
        reopenAll();
        EXPECT_THAT(namesOf(target.references()), Contains(L"Drain"));
    }

    // Road's new name cannot be written to its shortcut, and Sewer has an edit waiting. The
    // failure at Road must not keep that edit from arriving.
    void synchronization() {
        source.rename(L"Road", L"Main");
        source.edit(L"Sewer");
        reopenAll();
        expectOnlyItselfLost(L"Road", [&] { manager.synchronizeReferences(target.get()); });
        EXPECT_THAT(user.heard, Contains(L"repaired Road: 1"));
        reopenAll();
        EXPECT_THAT(namesOf(target.references()), Contains(L"Main"));
        EXPECT_EQ(target.pointsOf(L"Sewer"), kEdited);
    }

protected:
    /// Runs the action with the shortcut's file read-only.
    void expectOnlyItselfLost(const std::wstring& name, const std::function<void()>& action) {
        const VrelFilename file = fileOf(name);
        const std::string content = contentOf(file);
        setReadOnly(file);
        EXPECT_EQ(codeThrownBy(action), kWriteAccessDenied);
        setReadOnly(file, false);
        EXPECT_EQ(contentOf(file), content);
    }

    // Read while the fixture is built, before a run moves the source.
    const std::wstring oldPath = source.file.text();
};

TEST_P(UnwritableFile, CostsOnlyItsOwnShortcutAndFailsTheRunWhenItEnds) { (this->*GetParam().run)(); }

INSTANTIATE_TEST_SUITE_P(Runs, UnwritableFile,
                         Values(UnwritableFileRun{"RepairWithTheOthers",
                                                  &UnwritableFile::repairWithTheOthers},
                                UnwritableFileRun{"Validation", &UnwritableFile::validation},
                                UnwritableFileRun{"RepairOfAReference", &UnwritableFile::repairOfAReference},
                                UnwritableFileRun{"Synchronization", &UnwritableFile::synchronization}),
                         [](const TestParamInfo<UnwritableFileRun>& run) { return run.param.name; });

/// Nobody stands behind the fixer's callbacks.
class RepairByDefault : public ProjectFixture {
protected:
    // installCallbacks is not called here, so a question that would go to the user gets the
    // default answer.
    RepairByDefault() {
        drawCorridor();
        for (const wchar_t* const name : {L"Sewer", L"Drain"})
            source.add<VrelDbNetwork>(name);
        publishAndReference();
    }
};

// Without a user, a match by handle at the suggested place is accepted, a match by name alone is
// not, and a shortcut whose object cannot be found is left in place. Other shortcuts are not taken
// along.
TEST_F(RepairByDefault, RepairsWhatIsCertainAndLeavesTheRest) {
    VrelDataShortcutValue ownName = *shortcut(L"Sewer").getValue();
    // Lets the reference be called Mine while its source is Sewer. The last check shows that
    // neither the refused repairs nor Road's repair undid that name.
    ownName.options().ownReferenceName = true;
    manager.updateDataShortcut(shortcut(L"Sewer"), nullptr, &ownName);
    target.rename(L"Sewer", L"Mine");
    EXPECT_TRUE(manager.synchronizeReferences(target.get(), target.find(L"Mine"), /*force=*/true));

    const std::wstring oldPath = source.file.text();
    const VrelFilename moved = project + L"Design/source.drawing";
    source.erase(L"Sewer");
    source.add<VrelDbNetwork>(L"Sewer");
    source.erase(L"Drain");
    source.moveTo(moved);
    target.save();
    const auto before = filesIn(project);
    EXPECT_FALSE(manager.repairReference(target.find(L"Road"))) << "nowhere to look";
    EXPECT_FALSE(manager.repairDataShortcut(shortcut(L"Sewer"), moved.text().c_str(), nullptr))
        << "found by name only";
    EXPECT_FALSE(manager.repairDataShortcut(shortcut(L"Drain"), moved.text().c_str(), nullptr))
        << "not found, and left";
    target.save();
    EXPECT_EQ(filesIn(project), before);

    VrelShortcutList repaired;
    EXPECT_TRUE(manager.repairDataShortcut(shortcut(L"Road"), moved.text().c_str(), &repaired));
    EXPECT_THAT(namesOf(repaired), ElementsAre(L"Road"));
    // Road alone names the new place; Grade and Corridor stay behind although their objects could
    // be found there too.
    for (const VrelShortcutPair& pair : shortcuts())
        EXPECT_EQ(pair.getSourceDrawingPath(), pair.getName() == L"Road" ? moved.text() : oldPath);
    EXPECT_THAT(namesOf(target.references()), Contains(L"Mine"));
}

TEST_F(RepairByDefault, ThroughTheValueStoreGoesWhereTheCallerSuggests) {
    // With no shortcuts left, a repair has to rely on what the drawing's value store knows about
    // each reference.
    manager.removeShortcuts(shortcuts());
    const VrelFilename moved = project + L"Design/source.drawing";
    source.moveTo(moved);
    const VrelDataShortcutKey road = target.keyOf(L"Road");
    EXPECT_FALSE(manager.repairReference(target.find(L"Road"))) << "nowhere to look";
    EXPECT_EQ(target.keyOf(L"Road"), road);

    const auto fixer = manager.getUtils()->createDataReferenceFixer();
    // Both settings must be made before fixReference, which uses them in place of a user: the path
    // says where to look, the flag brings the other references along.
    fixer->getContextual().setSourceDrawingPath(moved);
    fixer->getContextual().setRepairOtherShortcuts(true);
    EXPECT_EQ(fixer->getContextual().getSourceDrawingPath({}), moved);
    EXPECT_TRUE(fixer->fixReference(target.find(L"Road")));
    for (const ZkDbObjectId reference : target.references())
        EXPECT_EQ(Utils::getReferenceSourcePath(reference), moved.text());
}

// The shortcuts are removed after the references were made, so target keeps four references whose
// origin is known from its value store alone.
class RepairWithoutShortcut : public Repair {
protected:
    RepairWithoutShortcut() { manager.removeShortcuts(shortcuts()); }
};

// First three refusals, each leaving the files untouched: Road has no place to look, Sewer is
// found by name but declined, and Grade is found while its alignment still names the old drawing.
// With consent, repairing Corridor then brings the others along, and no shortcut is created on the
// way.
TEST_F(RepairWithoutShortcut, GoesThroughTheValueStore) {
    source.erase(L"Sewer");
    source.add<VrelDbNetwork>(L"Sewer");
    source.moveTo(moved);
    reopenAll();
    const auto before = everything();
    EXPECT_FALSE(manager.repairReference(target.find(L"Road")));
    user.drawing = moved;
    EXPECT_FALSE(manager.repairReference(target.find(L"Sewer")));
    EXPECT_FALSE(manager.repairReference(target.find(L"Grade"))) << "its alignment is not repaired yet";
    EXPECT_THAT(user.heard, ElementsAre(L"unresolved?", L"confirm?", L"unresolved?"));
    EXPECT_EQ(everything(), before);

    user.confirms = user.repairsOthers = true;
    EXPECT_TRUE(manager.repairReference(target.find(L"Corridor")));
    for (const wchar_t* const name : {L"Sewer", L"Grade", L"Corridor"})
        expectEditArrives(name, target);
    EXPECT_THAT(shortcuts(), IsEmpty());
}

TEST_F(RepairWithoutShortcut, ANewHandleThatWasAnothersOldOneIsNotMappedAgain) {
    Drawing rebuilt(moved);
    // The order makes two handles trade places: Sewer, added first, gets the one Road had, and
    // Road, added fourth, gets the one Sewer had. If the changes were applied one after another to
    // the same references, Road would first move to Sewer's old handle and then be moved back with
    // Sewer.
    rebuilt.add<VrelDbNetwork>(L"Sewer");
    for (const wchar_t* const name : {L"a", L"b"})
        rebuilt.add<VrelDbSurfaceTin>(name);
    rebuilt.add<VrelDbAlignment>(L"Road");
    fs::remove(native(source.file));
    user.drawing = moved;
    user.confirms = user.repairsOthers = true;
    EXPECT_TRUE(manager.repairReference(target.find(L"Road")));
    for (const wchar_t* const name : {L"Road", L"Sewer"})
        EXPECT_EQ(target.keyOf(name).getHandle(), rebuilt.find(name).handle());
}

TEST_F(RepairWithoutShortcut, TheStoreCanVouchForDependencies) {
    VrelShortcutValueStore& store = *VrelShortcutValueStore::getStore(target.get());
    // Grade's dependency on Road is now judged by Road's entry in the store. While that entry is
    // marked as not current, Grade cannot be repaired, even though the source drawing is
    // untouched.
    store.getValue(target.keyOf(L"Grade"), false)->options().storeDependencyCheck = true;
    store.getValue(target.keyOf(L"Road"), false)->setCurrent(false);
    EXPECT_FALSE(manager.repairReference(target.find(L"Grade")));
    // Removing the entry lets the repair of Road write a fresh, current one, after which Grade
    // passes its check.
    store.remove(target.keyOf(L"Road"));
    EXPECT_TRUE(manager.repairReference(target.find(L"Road"))) << "a lost entry is made anew";
    EXPECT_TRUE(manager.repairReference(target.find(L"Grade")));
}

// Grade and Corridor are checked against the store, so they can follow only if Road's entry is
// brought up to date before theirs are looked at.
TEST_F(RepairWithoutShortcut, WhatTheStoreVouchesForFollowsItsRepairedAlignment) {
    VrelShortcutValueStore& store = *VrelShortcutValueStore::getStore(target.get());
    for (const wchar_t* const name : {L"Grade", L"Corridor"})
        store.getValue(target.keyOf(name), false)->options().storeDependencyCheck = true;
    source.moveTo(moved);
    user.drawing = moved;
    user.repairsOthers = true;
    EXPECT_TRUE(manager.repairReference(target.find(L"Road")));
    for (const wchar_t* const name : {L"Road", L"Grade", L"Corridor", L"Sewer"})
        EXPECT_EQ(target.keyOf(name).getSourceDrawingPath(), moved.text()) << name;
}

// The same check without others being taken along: the two repairs are separate calls, with the
// alignment first.
TEST_F(RepairWithoutShortcut, AProfileThatTheStoreVouchesForIsRepairedAfterItsAlignment) {
    VrelShortcutValueStore::getStore(target.get())
        ->getValue(target.keyOf(L"Grade"), false)
        ->options()
        .storeDependencyCheck = true;
    source.moveTo(moved);
    user.drawing = moved;
    EXPECT_TRUE(manager.repairReference(target.find(L"Road")));
    EXPECT_TRUE(manager.repairReference(target.find(L"Grade")));
    EXPECT_EQ(target.keyOf(L"Grade").getSourceDrawingPath(), moved.text());
}

TEST_F(RepairWithoutShortcut, TakesAlongOnlyWhatCameFromTheSamePathSpelledAlike) {
    // The path still leads to the same file but is written differently. References are grouped by
    // the text of the path, so Sewer does not belong to Road's group and stays where it is.
    VrelShortcutValueStore::getStore(target.get())
        ->getValue(target.keyOf(L"Sewer"), false)
        ->setSourceDrawingPath(sourcePathSpelledOtherwise());
    const VrelDataShortcutKey sewer = target.keyOf(L"Sewer");
    source.moveTo(moved);
    user.drawing = moved;
    user.repairsOthers = true;
    EXPECT_TRUE(manager.repairReference(target.find(L"Road")));
    for (const wchar_t* const name : {L"Road", L"Grade", L"Corridor"})
        EXPECT_EQ(target.keyOf(name).getSourceDrawingPath(), moved.text()) << name;
    EXPECT_EQ(target.keyOf(L"Sewer"), sewer);
}

// Road, Grade and Corridor match by handle and follow without a question. Sewer matches by name
// alone and is declined, so the call returns false even though three other references were
// repaired.
TEST_F(RepairWithoutShortcut, OthersThatComeAlongDoNotStandInForTheReferenceAskedFor) {
    source.erase(L"Sewer");
    source.add<VrelDbNetwork>(L"Sewer");
    source.moveTo(moved);
    const VrelDataShortcutKey sewer = target.keyOf(L"Sewer");
    user.drawing = moved;
    user.repairsOthers = true;
    EXPECT_FALSE(manager.repairReference(target.find(L"Sewer"))) << "declined";
    EXPECT_THAT(user.heard, ElementsAre(L"confirm?"));
    EXPECT_EQ(target.keyOf(L"Sewer"), sewer);
    for (const wchar_t* const name : {L"Road", L"Grade", L"Corridor"})
        EXPECT_EQ(target.keyOf(name).getSourceDrawingPath(), moved.text()) << name;
}

// Sewer has no shortcut and goes through the value store, taking Tin along, which still has one.
// Accepting Tin's recreated object by name changes the reference alone; from then on it and its
// shortcut hold different handles.
TEST_F(Repair, OneWithAShortcutTakenAlongThroughTheValueStoreTakesTheObjectAcceptedByNameApartFromIt) {
    source.add<VrelDbSurfaceTin>(L"Tin");
    ASSERT_TRUE(publishAll(source));
    ASSERT_TRUE(manager.createReferences({shortcut(L"Tin")}));
    manager.removeShortcuts({shortcut(L"Sewer")});
    source.erase(L"Tin");
    source.add<VrelDbSurfaceTin>(L"Tin");
    reopenAll();
    const ZkDbHandle published = shortcut(L"Tin").getHandle();
    // If the recreated surface had got its old handle back, the two checks at the end could not
    // tell reference and shortcut apart.
    ASSERT_NE(source.find(L"Tin").handle(), published);

    user.confirms = user.repairsOthers = true;
    EXPECT_TRUE(manager.repairReference(target.find(L"Sewer")));
    EXPECT_THAT(user.heard, Contains(L"confirm?"));
    EXPECT_EQ(target.keyOf(L"Tin").getHandle(), source.find(L"Tin").handle());
    EXPECT_EQ(shortcut(L"Tin").getHandle(), published) << "no shortcut is written on this road";
}

// The stored absolute paths are all outdated after the move, while source and target lie as before
// in relation to each other. One synchronization finds the source that way, updates every
// reference and stores the new path, so that a second one has nothing to repair.
TEST_F(RepairWithoutShortcut, FindsTheSourceOfAMovedWorkingFolderByItsRelativePath) {
    moveWorkingFolder(at(L"elsewhere"));
    source.edit(L"Sewer");
    EXPECT_TRUE(manager.synchronizeReferences(target.get()));
    EXPECT_THAT(user.heard, ElementsAre(L"repaired Road: 0", L"repaired Grade: 0", L"repaired Corridor: 0",
                                        L"repaired Sewer: 0"));
    target.reopen();
    EXPECT_EQ(target.pointsOf(L"Sewer"), kEdited);
    for (const ZkDbObjectId reference : target.references())
        EXPECT_EQ(Utils::getReferenceSourcePath(reference), source.file.text());
    EXPECT_THAT(shortcutFiles(), ElementsAre(Key("ShortcutsHistory.xml"))) << "no shortcut is written";

    user.heard.clear();
    EXPECT_TRUE(manager.synchronizeReferences(target.get()));
    EXPECT_THAT(user.heard, IsEmpty()) << "current now";
}

TEST_F(RepairWithoutShortcut, MayEraseTheReference) {
    // Neither an empty id nor an object of the source drawing is a reference that can be repaired.
    // Both calls return false, and together they are heard once.
    EXPECT_FALSE(manager.repairReference({}) || manager.repairReference(source.find(L"Sewer")));
    source.erase(L"Sewer");
    // Retry leads to a second question, and remove then erases the reference, leaving three of
    // four. The result is false, as there is no longer a reference that could have been repaired.
    user.unresolvedAnswers = {kUnresolvedRetry, kUnresolvedRemove};
    EXPECT_FALSE(manager.repairReference(target.find(L"Sewer")));
    EXPECT_THAT(user.heard, ElementsAre(L"unknown reference", L"unresolved?", L"unresolved?"));
    EXPECT_THAT(getReferenceRegistry(target.get())->references(), SizeIs(3));
}

}  // namespace
