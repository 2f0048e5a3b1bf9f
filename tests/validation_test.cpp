/*
 * Checks what validating a project's shortcuts finds, reports, asks and stores. The fixtures
 * publish four objects from one source drawing and reference them in a target. Tests then erase,
 * rename, move or damage sources and shortcut files, validate, and read the verdict from the key
 * and value status of each shortcut and from the key of the reference. Several tests reopen
 * everything or refresh the project before looking, to show that a result was saved and not just
 * held in memory.
 */
#include "platform/base/drawing_loader.h"
#include "tests/support/project_fixture.h"

namespace {

/// Nobody stands behind the validator's callbacks.
class ValidationByDefault : public ProjectFixture {
protected:
    ValidationByDefault() {
        drawCorridor();
        source.add<VrelDbNetwork>(L"Sewer");
        publishAndReference();
    }
};

// Adds callbacks that record what the user hears and give the answers a test sets. They are
// installed after the base constructor, so publishing runs without them.
class Validation : public ValidationByDefault {
protected:
    Validation() { installCallbacks(); }

    /// What the user hears of a validation.
    Texts validate() {
        // Expects success for every caller. A run that should answer false has to call the manager
        // directly.
        EXPECT_TRUE(manager.validateDataShortcuts());
        // Empties the record while returning it, so that each call yields the messages since the
        // last one.
        return std::exchange(user.heard, {});
    }

    // A shortcut counts as sound only if both its key and its value are current. The filter works
    // on a local copy of the list.
    Texts broken() const {
        VrelShortcutList pairs = shortcuts();
        std::erase_if(
            pairs, [](const VrelShortcutPair& pair) { return pair.isKeyCurrent() && pair.isValueCurrent(); });
        return namesOf(pairs);
    }
};

TEST_F(Validation, ASoundProjectCostsOneReadAndNoWrite) {
    std::vector<std::uint64_t> progress;
    const VrelOs::SinkRedirection listening(VrelProgress::sink(),
                                            [&](std::uint64_t done) { progress.push_back(done); });
    const std::size_t reads = getDrawingLoader().readCount();
    // Set up just before the run, after the fixture has written its files, and in force until the
    // test ends.
    const FullDisk anyWriteThrows;
    EXPECT_THAT(validate(), ElementsAre(L"checked 4 of 4"));
    EXPECT_THAT(progress, ElementsAre(1, 2, 3, 4, VrelProgress::kEnd));
    // Four shortcuts, one source path: the drawing is opened once for all of them.
    EXPECT_EQ(getDrawingLoader().readCount(), reads + 1);
}

TEST_F(Validation, EachSpellingOfADrawingsPathIsAGroupOfItsOwn) {
    VrelDataShortcutKey spelled = *shortcut(L"Sewer").getKey();
    // Only Sewer's key gets the other spelling. The remaining three form one group and Sewer
    // another, hence two reads of what is one file on disk.
    spelled.setSourceDrawingPath(sourcePathSpelledOtherwise());
    ASSERT_TRUE(manager.updateDataShortcut(shortcut(L"Sewer"), &spelled, nullptr));
    const std::size_t reads = getDrawingLoader().readCount();
    EXPECT_THAT(validate(), ElementsAre(L"checked 4 of 4"));
    EXPECT_EQ(getDrawingLoader().readCount(), reads + 2);
}

/// On a shared drive a folder's status need not move when another user adds a name to it.
TEST_F(Validation, ATwinThatAppearsAfterAValidationIsSeenByTheNext) {
    Drawing plans(project + L"Plans/0.drawing");
    for (int object = 0; object < 20; ++object)
        plans.add<VrelDbNetwork>(L"Network " + std::to_wstring(object));
    ASSERT_TRUE(publishAll(plans));
    // Has to stand before the first validation, so that the folder's status is the same for both
    // runs and cannot give the new file away.
    const StandingFolder standing(plans.file.folder());
    validate();
    EXPECT_THAT(broken(), IsEmpty());

    // The copy differs from the original in letter case alone, so the file system must tell case
    // apart: copy_file throws if its target exists.
    fs::copy_file(native(plans.file), native(project + L"Plans/0.DRAWING"));
    validate();
    // With a twin beside it the drawing is no longer taken as a source, so all 20 of its shortcuts
    // break, while the fixture's four stay sound.
    EXPECT_THAT(broken(), SizeIs(20));
    EXPECT_THAT(printed, Contains(HasSubstr(L"same name in other letter case")));
}

TEST_F(Validation, AVerdictOutlivesAReloadAndReachesTheReferences) {
    // Kept from before the erasure, so writing it back later restores Sewer along with the
    // readable file.
    const std::string sound = contentOf(source.file);
    source.erase(L"Sewer");
    EXPECT_THAT(validate(), ElementsAre(L"object missing: Sewer", L"checked 4 of 4"));
    reopenAll();
    EXPECT_THAT(broken(), ElementsAre(L"Sewer"));
    EXPECT_FALSE(target.keyOf(L"Sewer").isCurrent());

    writeFile(source.file, "damaged");
    // A drawing that cannot be read brings no message about single objects, yet it breaks all four
    // shortcuts.
    EXPECT_THAT(validate(), ElementsAre(L"checked 4 of 4"));
    EXPECT_THAT(broken(), SizeIs(4));

    writeFile(source.file, sound);
    validate();
    manager.refreshActiveProject();
    EXPECT_THAT(broken(), IsEmpty());
    EXPECT_TRUE(target.keyOf(L"Sewer").isCurrent());
}

TEST_F(Validation, TheUserDecidesAboutARenamedSource) {
    fileIn(L"A", L"Sewer");
    source.rename(L"Sewer", L"Drain");
    const std::wstring question = L"Sewer is now Drain?";
    user.renameAnswer = kRenameAbort;
    // Sewer is the last of the four, so aborting at its question leaves three checked. Keeping the
    // name counts as checked, but the question returns with the next run because the names still
    // differ.
    EXPECT_THAT(validate(), ElementsAre(question, L"checked 3 of 4"));
    user.renameAnswer = kRenameKeep;
    EXPECT_THAT(validate(), ElementsAre(question, L"checked 4 of 4"));

    // As a repair leaves it when it found the drawing under another spelling of its path.
    const std::wstring otherSpelling = sourcePathSpelledOtherwise();
    VrelDataShortcutValue spelled = *shortcut(L"Sewer").getValue();
    // Only the value takes the other spelling; the key still holds the first.
    spelled.setSourceDrawingPath(otherSpelling);
    manager.updateDataShortcut(shortcut(L"Sewer"), nullptr, &spelled);
    user.renameAnswer = kRenameShortcut;
    EXPECT_THAT(validate(), ElementsAre(question, L"checked 4 of 4"));
    reopenAll();
    // The new id is made of the path as the value spells it, a colon and the new name.
    EXPECT_EQ(shortcut(L"Drain").getKey()->getShortcutId(), otherSpelling + L":Drain");
    EXPECT_EQ(folderOf(L"Drain"), L"A");
}

TEST_F(Validation, ARemovedShortcutIsNeverWrittenAgain) {
    user.renameAnswer = kRenameRemoveShortcut;
    source.rename(L"Grade", L"Slope");
    source.rename(L"Corridor", L"Highway");
    // A file can be removed only if its folder is writable. The removal therefore fails in the
    // first run, and no message claims that it happened.
    setReadOnly(fileOf(L"Grade").folder());
    setReadOnly(fileOf(L"Corridor").folder());
    EXPECT_THAT(validate(),
                ElementsAre(L"Grade is now Slope?", L"Corridor is now Highway?", L"checked 4 of 4"));

    setReadOnly(fileOf(L"Grade").folder(), false);
    setReadOnly(fileOf(L"Corridor").folder(), false);
    // Now both removals succeed. The missing dependency is named Slope, as the source object is
    // called now, not Grade as its shortcut was.
    EXPECT_THAT(validate(), IsSupersetOf({L"removed: Grade", L"removed: Corridor", L"lacks: Slope"}));
    manager.refreshActiveProject();
    EXPECT_THAT(namesOf(shortcuts()), ElementsAre(L"Road", L"Sewer"));
}

TEST_F(Validation, ShortcutsWithoutAFileLeaveUnlessItComesBack) {
    // Held to show that Sewer leaves its folder as well as the list.
    const Folder* const folder = fileIn(L"A", L"Sewer");
    const VrelFilename corridorFile = fileOf(L"Corridor");
    const std::string corridor = contentOf(corridorFile);
    fs::remove(native(corridorFile));
    fs::remove(native(fileOf(L"Sewer")));
    // Puts the file back while the validation is reporting it missing. Corridor therefore stays
    // and is checked with Road and Grade, which makes three, while Sewer is dropped.
    user.onFileMissing = [&] { writeFile(corridorFile, corridor); };

    EXPECT_THAT(validate(),
                ElementsAre(L"file missing: Corridor", L"file missing: Sewer", L"checked 3 of 3"));
    EXPECT_THAT(namesOf(shortcuts()), ElementsAre(L"Road", L"Grade", L"Corridor"));
    EXPECT_THAT(folder->m_shortcuts, IsEmpty());
    EXPECT_TRUE(corridorFile.exists());

    manager.removeShortcuts(shortcuts());
    // Without shortcuts there is nothing to validate: the answer is false and the user hears
    // nothing.
    EXPECT_FALSE(manager.validateDataShortcuts());
    EXPECT_THAT(user.heard, IsEmpty());
}

TEST_F(Validation, AShortcutWhoseFileIsALinkToNothingIsMissing) {
    const VrelFilename elsewhere = at(L"elsewhere");
    fs::create_directory(native(elsewhere));
    fs::rename(native(fileOf(L"Corridor")), native(elsewhere + L"corridor.xml"));
    // This link leads to a real file, so Corridor is not missing. What counts is whether the
    // link's target exists, not whether the link does.
    fs::create_symlink(native(elsewhere + L"corridor.xml"), native(fileOf(L"Corridor")));
    fs::remove(native(fileOf(L"Sewer")));
    fs::create_symlink(native(elsewhere + L"gone.xml"), native(fileOf(L"Sewer")));
    fs::remove(native(fileOf(L"Road")));
    fs::create_symlink(native(elsewhere), native(fileOf(L"Road")));  // Names a folder, which is there.

    EXPECT_THAT(validate(), ElementsAre(L"file missing: Sewer", L"checked 3 of 3"));
    EXPECT_THAT(namesOf(shortcuts()), ElementsAre(L"Road", L"Grade", L"Corridor"));
}

TEST_F(Validation, ACorridorsMissingDependenciesAreNamed) {
    const ZkDbObjectId unnamed = source->addObject(std::make_unique<VrelDbAlignment>());
    // The second baseline uses an alignment without a name, which the message below leaves out.
    // The write pointer is a temporary, so the corridor is closed again before the drawing is
    // saved.
    VrelDbObjectPtr<VrelDbCorridor>(source.find(L"Corridor"), kForWrite)
        ->setBaselines({{source.find(L"Road"), source.find(L"Grade")}, {unnamed, {}}});
    source.save();
    manager.removeShortcuts({shortcut(L"Road"), shortcut(L"Grade")});
    EXPECT_THAT(validate(), ElementsAre(L"lacks: Road , Grade", L"checked 2 of 2"));
    reopenAll();
    EXPECT_THAT(broken(), ElementsAre(L"Corridor"));

    const FullDisk anyWriteThrows;  // Found, then lacking again, is no change.
    EXPECT_THAT(validate(), ElementsAre(L"lacks: Road , Grade", L"checked 2 of 2"));
}

TEST_F(Validation, ChangedPairsAreSortedAnewAtOnce) {
    const VrelDataObjectFiler& store = storeOf(manager);
    fileIn(L"A", L"Sewer");
    source.erase(L"Road");
    source.erase(L"Sewer");
    validate();
    // An erased source object makes the shortcut stale on both sides, so both lookups must list
    // it.
    for (const bool keySide : {true, false})
        EXPECT_THAT(namesOf(store.findByStatus(false, keySide)), UnorderedElementsAre(L"Road", L"Sewer"));

    Drawing other(project + L"other.drawing");
    // The first object in a new drawing gets the same handle as Road has in the source, as the
    // lookup by handle shows below. Handles are unique only within one drawing.
    const ZkDbHandle handle = other.add<VrelDbNetwork>(L"Sewer").handle();
    EXPECT_TRUE(VrelDataObjectValidator::relinkShortcut(shortcut(L"Sewer"), handle, other.file.text()));
    EXPECT_THAT(namesOf(store.findByHandle(handle)), UnorderedElementsAre(L"Road", L"Sewer"));
    // Sewer has left the stale list at once, with no refresh or new validation in between.
    EXPECT_THAT(namesOf(store.findByStatus(false, true)), ElementsAre(L"Road"));
    EXPECT_EQ(shortcut(L"Sewer").getSourceDrawingPath(), other.file.text());
    reopenAll();
    EXPECT_EQ(folderOf(L"Sewer"), L"A");
}

/// Sewer was erased and drawn again, and published again under its new handle; its reference keeps the old.
class ValidationOfARedrawnSource : public Validation {
protected:
    ValidationOfARedrawnSource() {
        source.erase(L"Sewer");
        source.add<VrelDbNetwork>(L"Sewer");
        EXPECT_TRUE(publishAll(source));
        // Guards the premise of the tests below: with equal handles the reference would be found
        // by handle and never by name.
        EXPECT_NE(target.keyOf(L"Sewer").getHandle(), shortcut(L"Sewer").getKey()->getHandle());
        user.confirms = true;
    }
};

TEST_F(ValidationOfARedrawnSource, TheReferenceTakenByNameFollowsTheVerdict) {
    // Moving the source after it was published leaves the recorded path pointing nowhere, which
    // makes the verdict a bad one.
    source.moveTo(project + L"moved/source.drawing");
    validate();
    EXPECT_FALSE(target.keyOf(L"Sewer").isCurrent());
    // The reference takes over the shortcut's new handle together with the verdict.
    EXPECT_EQ(target.keyOf(L"Sewer").getHandle(), shortcut(L"Sewer").getKey()->getHandle());
}

/// A changed shortcut of another drawing under the reference's old handle matches its key by handle, but the
/// lookup finds no shortcut of the key through it: the search goes on to the reference's own.
TEST_F(ValidationOfARedrawnSource, AShortcutOfAnotherDrawingUnderTheOldHandleEndsNoSearch) {
    Drawing first(project + L"A.drawing");
    const ZkDbHandle old = target.keyOf(L"Sewer").getHandle();
    ZkDbHandle made = 0;
    // Adds objects until their handles reach the old one. Stepping past it would also end the
    // loop, which the assertion after it catches.
    for (int object = 0; made < old; ++object)
        made = first.add<VrelDbNetwork>(L"Network " + std::to_wstring(object)).handle();
    ASSERT_EQ(made, old);
    ASSERT_TRUE(publishAll(first));
    // Both drawings move, so the shortcuts of both are stale and the misleading one is among the
    // changed ones.
    first.moveTo(project + L"moved/A.drawing");
    source.moveTo(project + L"moved/source.drawing");
    validate();
    EXPECT_THAT(broken(), SizeIs(shortcuts().size()));
    EXPECT_FALSE(target.keyOf(L"Sewer").isCurrent());
    EXPECT_EQ(target.keyOf(L"Sewer").getHandle(), shortcut(L"Sewer").getKey()->getHandle());
}

TEST_F(ValidationByDefault, StopsAtTheFirstRenamedSourceAndKeepsWhatItFound) {
    std::vector<std::uint64_t> progress;
    const VrelOs::SinkRedirection listening(VrelProgress::sink(),
                                            [&](std::uint64_t done) { progress.push_back(done); });
    source.erase(L"Road");
    source.rename(L"Grade", L"Slope");
    source.erase(L"Sewer");
    EXPECT_TRUE(manager.validateDataShortcuts());
    // Road is the first checked and Grade the second. Grade's rename raises a question nobody
    // answers, so the run ends there, before Corridor and Sewer, and still reports success.
    EXPECT_THAT(progress, ElementsAre(1, 2, VrelProgress::kEnd));
    manager.refreshActiveProject();
    EXPECT_FALSE(shortcut(L"Road").isValueCurrent()) << "found before the question, and saved";
    EXPECT_TRUE(shortcut(L"Grade").isValueCurrent()) << "kept under its name";
    EXPECT_TRUE(shortcut(L"Sewer").isValueCurrent()) << "never checked";
    EXPECT_FALSE(target.keyOf(L"Road").isCurrent());
}

}  // namespace
