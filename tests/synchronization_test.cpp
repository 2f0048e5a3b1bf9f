/*
 * Checks how synchronizing brings a target drawing's references in line with the source drawing
 * they were published from. The fixture draws a corridor and a network, publishes them and
 * references them in the target, which gives four references. Tests then change the source, the
 * target, a shortcut or a file, run the manager, and compare the points, names and keys that the
 * target ends up with. What happened on the way is read from mocked callbacks, the messages the
 * user heard and the collected notices.
 */
#include "datashortcut/object_creator.h"
#include "datashortcut/reference_modes.h"
#include "platform/base/drawing_loader.h"
#include "platform/base/references.h"
#include "platform/base/registries.h"
#include "tests/support/project_fixture.h"

namespace {

class Synchronization : public ProjectFixture {
protected:
    // Member initializers run before this body, so the mock callbacks and the notice redirection
    // are already in place while the fixture publishes.
    Synchronization() {
        drawCorridor();
        source.add<VrelDbNetwork>(L"Sewer");
        publishAndReference();
    }

    bool synchronize() { return manager.synchronizeReferences(target.get()); }

    MockManagerCallbacks& callbacks = installCallbacks();
    // Declared before the redirection whose lambda fills it, so that it is built first and
    // destroyed last.
    ZkDbObjectIdArray synchronized;
    VrelOs::SinkRedirection<ZkDbObjectId, VrelReferenceNotice> notices{
        referenceNoticeSink(), [this](ZkDbObjectId id, VrelReferenceNotice notice) {
            if (notice == VrelReferenceNotice::Synchronized)
                synchronized.push_back(id);
        }};
};

TEST_F(Synchronization, CurrentReferencesCostOneReadAndNoRepairUnlessForced) {
    const InSequence inOrder;
    EXPECT_CALL(callbacks, synchronizeReferencesStart(SizeIs(4)));
    EXPECT_CALL(callbacks, synchronizeReferencesDone);
    EXPECT_CALL(callbacks, updateView);
    const std::size_t reads = getDrawingLoader().readCount();
    EXPECT_TRUE(synchronize());
    EXPECT_THAT(user.heard, IsEmpty());
    EXPECT_THAT(synchronized, SizeIs(4));
    EXPECT_EQ(getDrawingLoader().readCount(), reads + 1);
    // Each expectation above allows a single call. Clearing them lets the forced run go through
    // the same callbacks again.
    Mock::VerifyAndClearExpectations(&callbacks);

    EXPECT_TRUE(manager.synchronizeReferences(target.get(), {}, /*force=*/true));
    EXPECT_THAT(user.heard, SizeIs(4));
    // Counted from the same start as before: one read for the plain run, one more for the forced
    // run.
    EXPECT_EQ(getDrawingLoader().readCount(), reads + 2);
}

TEST_F(Synchronization, LooksAtEachSourceDrawingOnceAndSeesAnEditMadeBeforeIt) {
    std::shared_ptr<ZkDbDatabase> held;  // Keeps the loader's copy from before the edit.
    ASSERT_EQ(getDrawingLoader().openSideDrawing(held, shortcut(L"Sewer").getSourceDrawingPath()), Tolv::eOk);
    source.edit(L"Sewer");
    // Taken after the held copy was opened and the source edited, so neither counts. If the held
    // copy were served again, the count would stay put and Sewer would keep its old points.
    const std::size_t reads = getDrawingLoader().readCount();
    EXPECT_EQ(statusCallsOn(source.file, [&] { EXPECT_TRUE(synchronize()); }), 2)
        << "once for the references, once as the closing refresh resolves the project's drawings";
    EXPECT_EQ(getDrawingLoader().readCount(), reads + 1);
    EXPECT_EQ(target.pointsOf(L"Sewer"), kEdited);
    EXPECT_THAT(synchronized, SizeIs(4));
}

TEST_F(Synchronization, DoesNotStartWhenRefusedOrWithoutReferences) {
    EXPECT_CALL(callbacks, synchronizeReferencesStart).Times(0);
    // The first call is refused and answers false. The second is allowed, but the source drawing
    // holds no references, which counts as success.
    EXPECT_CALL(callbacks, synchronizeReferencesEnabled).WillOnce(Return(false)).WillOnce(Return(true));
    // The text holds printf conversions on purpose: it has to be printed character for character,
    // not used as a format.
    EXPECT_CALL(callbacks, synchronizeReferencesNoneFound).WillOnce(Return(L"none %s%n"));
    EXPECT_FALSE(synchronize());
    EXPECT_TRUE(manager.synchronizeReferences(source.get()));
    EXPECT_THAT(printed, ElementsAre(L"none %s%n"));
}

TEST_F(Synchronization, ARenamedSourceRenamesShortcutAndReference) {
    // Filed in a folder first, to show at the end that the renamed shortcut keeps its place.
    fileIn(L"A", L"Sewer");
    source.rename(L"Sewer", L"Drain");
    EXPECT_TRUE(Utils::isSourceObjectRenamed(Entity(target.find(L"Sewer")).get()));
    EXPECT_TRUE(synchronize());
    EXPECT_THAT(user.heard, ElementsAre(L"repaired Sewer: 1"));
    reopenAll();
    EXPECT_EQ(target.keyOf(L"Drain"), *shortcut(L"Drain").getKey());
    EXPECT_EQ(folderOf(L"Drain"), L"A");
}

TEST_F(Synchronization, AnOwnNameIsKeptIfTheShortcutAndTheUserAllowIt) {
    VrelDataShortcutValue value = *shortcut(L"Sewer").getValue();
    value.options().ownReferenceName = true;
    manager.updateDataShortcut(shortcut(L"Sewer"), nullptr, &value);
    target.rename(L"Sewer", L"Mine");
    // The round that keeps names has to come first, since the other one gives the reference the
    // name Sewer and leaves no own name to keep.
    for (const bool keeps : {true, false}) {
        user.keepsNames = keeps;
        EXPECT_TRUE(synchronize());
        EXPECT_THAT(namesOf(target.references()), Contains(keeps ? L"Mine" : L"Sewer"));
    }
    // Both rounds report the reference as Mine, even the second, which ends with it named Sewer.
    EXPECT_THAT(user.heard, ElementsAre(L"repaired Mine: -1", L"repaired Mine: 2"));
}

TEST_F(Synchronization, ANetworkThatWasChangedHereIsCopiedAgain) {
    // Only the copy in the target changes. The source is untouched, so the points must return to
    // those drawn there.
    target.edit(L"Sewer");
    EXPECT_TRUE(synchronize());
    EXPECT_EQ(target.pointsOf(L"Sewer"), kDrawn);
}

TEST_F(Synchronization, AReferenceWhoseSourceCannotBeHadFailsAndStaysAsItIs) {
    // Carries the four names the references stand for, but on surfaces only, so that finding a
    // matching name cannot be enough.
    Drawing impostor(at(L"impostor.drawing"));
    for (const wchar_t* const name : {L"Road", L"Grade", L"Corridor", L"Sewer"})
        impostor.add<VrelDbSurfaceTin>(name);
    // Erased before the first case, which therefore does no damage of its own and still has one
    // failure.
    source.erase(L"Sewer");
    // The cases run in order on the same file and nothing is restored between them. With four
    // references, one failure leaves three synchronized, and four failures leave none.
    const std::pair<std::function<void()>, std::size_t> cases[] = {
        {[] {}, 1},
        {[&] { writeFile(source.file, "<Drawing"); }, 4},
        {[&] { writeFile(source.file, contentOf(impostor.file)); }, 4},
        {[&] { fs::remove(native(source.file)); }, 4},
    };
    // Saved once before the failures and once after them, so that equal bytes show that no
    // reference was altered in memory either.
    target.save();
    const std::string before = contentOf(target.file);
    const auto files = shortcutFiles();
    for (const auto& [damage, failures] : cases) {
        damage();
        dialogs.clear();
        synchronized.clear();
        EXPECT_FALSE(synchronize());
        EXPECT_EQ(
            dialogs,
            Texts(failures, L"Synchronizing references: Synchronization has failed! Invalid references"));
        EXPECT_THAT(synchronized, SizeIs(4 - failures));
    }
    target.save();
    EXPECT_EQ(contentOf(target.file), before);
    EXPECT_EQ(shortcutFiles(), files);
}

TEST_F(Synchronization, ATypeWithoutAnOperationFails) {
    getOperationRegistry().erase(kTypePipeNetwork);
    // Gives the synchronization something to bring over for the type whose operation was just
    // taken away.
    source.edit(L"Sewer");
    EXPECT_FALSE(synchronize());
}

TEST_F(Synchronization, ACorridorComesAfterWhatItIsBuiltOnAndIsRebuilt) {
    for (const wchar_t* const name : {L"Road", L"Grade", L"Sewer"})
        source.edit(name);
    const ZkDbObjectId corridor = target.find(L"Corridor");
    // Opens the corridor anew at each call, so it reads the present state and leaves nothing open
    // in between.
    const auto isOutOfDate = [&] { return VrelDbObjectPtr<VrelDbCorridor>(corridor)->isOutOfDate(); };
    EXPECT_TRUE(manager.synchronizeReferences(target.get(), target.find(L"Grade"), false));
    EXPECT_TRUE(isOutOfDate());
    EXPECT_TRUE(manager.synchronizeReferences(target.get(), corridor, false));
    // The list gathers both calls: Grade from the first, then Road, Grade and Corridor from the
    // second. Sewer is missing because the corridor is not built on it, and so it keeps its old
    // points.
    EXPECT_THAT(namesOf(synchronized), ElementsAre(L"Grade", L"Road", L"Grade", L"Corridor"));
    EXPECT_FALSE(isOutOfDate());
    EXPECT_EQ(target.pointsOf(L"Sewer"), kDrawn);

    manager.promoteReferences({shortcut(L"Grade")});
    EXPECT_TRUE(manager.synchronizeReferences(target.get(), corridor, false))
        << "a promoted dependency is passed over";
}

TEST_F(Synchronization, AShortcutCanBeAppliedToOneReference) {
    source.edit(L"Road");
    EXPECT_TRUE(manager.getUtils()->applyShortcutToReference(Entity(target.find(L"Road")).get(), false));
    EXPECT_EQ(target.pointsOf(L"Road"), kEdited);
    // The source's own Road is an object but no reference, so there is nothing to apply the
    // shortcut to.
    EXPECT_FALSE(manager.getUtils()->applyShortcutToReference(Entity(source.find(L"Road")).get(), false));
}

TEST_F(Synchronization, TheWholeWorkingFolderCanMove) {
    fileIn(L"A", L"Road");
    tree.save();
    moveWorkingFolder(at(L"elsewhere"));

    for (const VrelShortcutPair& pair : shortcuts())
        EXPECT_TRUE(pair.isKeyCurrent() && pair.getSourceDrawingPath() == source.file.text());
    EXPECT_EQ(folderOf(L"Road"), L"A");
    EXPECT_EQ(manager.getUtils()->resolveReferenceSourcePath(Entity(target.find(L"Road")).get()),
              source.file);
    // All four are referenced already. The count at the end of the test shows that asking again
    // adds no second reference.
    EXPECT_TRUE(manager.createReferences(shortcuts()));
    for (const wchar_t* const name : {L"Grade", L"Corridor"})
        source.edit(name);
    EXPECT_TRUE(synchronize());
    reopenAll();
    EXPECT_EQ(target.pointsOf(L"Grade"), kEdited);
    EXPECT_EQ(target.pointsOf(L"Corridor"), kEdited);
    EXPECT_THAT(target.references(), SizeIs(4));
}

TEST_F(Synchronization, AnExceptionInASourceCheckLeavesNothingSwitched) {
    struct Crashing : Utils {
        using Utils::Utils;
        // Throws in the middle of the check, after which only stack unwinding can put back what
        // the check had switched.
        std::unique_ptr<VrelDataObjectCreator> createDataObjectCreator(ZkDbDatabase*) override {
            throw std::runtime_error("crashed");
        }
    };
    VrelDataShortcutKey stale = target.keyOf(L"Sewer");
    stale.setSourceDrawingPath(L"/old.drawing");
    source.erase(L"Sewer");
    EXPECT_THROW(Crashing(manager.getUtilsData()).shortcutMatchesReference(shortcut(L"Sewer"), stale, L""),
                 std::runtime_error);
    // Both are state shared beyond the check: left switched, they would change how later work in
    // the same process behaves.
    EXPECT_EQ(zkdbHostApplicationServices()->workingDatabase(), target.get());
    EXPECT_FALSE(isDataReferencesValidating());
    EXPECT_TRUE(manager.getUtils()->shortcutMatchesReference(shortcut(L"Road"), stale, L""))
        << "drawings are still looked into";
}

}  // namespace
