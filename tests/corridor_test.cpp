/*
 * Tests how a reference to a corridor is created and synchronized together with the alignments and
 * profiles that it is built on. The fixture draws a corridor in a source drawing; a test changes
 * it, publishes it, and then creates the reference in the target drawing through create(). What
 * was made is read from ids, from the target's references and from the events and printed lines.
 * Failure cases compare the saved target before and after, so they show that a creation which
 * fails leaves nothing behind.
 */
#include <regex>

#include "datashortcut/corridor_creation.h"
#include "datashortcut/corridor_ops.h"
#include "references/messages.h"
#include "tests/support/project_fixture.h"

namespace {

using Corridor = VrelDbObjectPtr<VrelDbCorridor>;

class Corridors : public ProjectFixture {
protected:
    Corridors() { drawCorridor(); }

    // Clears ids first, so that after a call they hold the outcome of that call alone.
    bool create(bool useCommandSettings = false) {
        ids.clear();
        return VrelCorridorOps::createDataReference(1, shortcut(L"Corridor"), false, target.get(), ids,
                                                    useCommandSettings);
    }

    /// Adds a baseline to the source corridor, on a new alignment with a profile.
    void addBaseline(const std::wstring& name, std::vector<VrelCorridorRegion> regions = {}) {
        // Saves the source but does not publish it. Until the next publishAll() the new alignment
        // and profile have no shortcuts, which some tests use to get a baseline that cannot be
        // mapped.
        const ZkDbObjectId alignment = source.add<VrelDbAlignment>(name);
        const ZkDbObjectId profile = source.add<VrelDbVAlignment>(name + L" grade", alignment);
        const Corridor corridor(source.find(L"Corridor"), kForWrite);
        auto baselines = corridor->baselines();
        baselines.push_back({alignment, profile, std::move(regions)});
        corridor->setBaselines(baselines);
        source.save();
    }

    /// The whole drawing, but for the count of handles that it has given.
    std::string targetAsSaved() {
        target.save();
        // Handles used up by a creation that was taken back are not given again, so the count may
        // differ while the drawing is otherwise the same.
        return std::regex_replace(contentOf(target.file), std::regex("lastHandle=\"\\d+\""), "");
    }

    ZkDbObjectIdArray ids;
};

// Road is referenced beforehand and must be reused: the seven names become seven references, with
// no second Road. The region had two targets, and only the profile Edge is left in the target
// drawing, since Ground is a surface.
TEST_F(Corridors, BaselinesAndProfileTargetsAreMappedButNoSurface) {
    const ZkDbObjectId edge = source.add<VrelDbVAlignment>(L"Edge", source.add<VrelDbAlignment>(L"Offset"));
    addBaseline(L"Ramp", {{{L"width", edge}, {L"daylight", source.add<VrelDbSurfaceTin>(L"Ground")}}});
    publishAll(source);
    manager.createReferences({shortcut(L"Road")});

    ASSERT_TRUE(create());
    EXPECT_THAT(namesOf(ids),
                ElementsAre(L"Corridor", L"Road", L"Grade", L"Offset", L"Edge", L"Ramp", L"Ramp grade"));
    reopenAll();
    EXPECT_THAT(target.references(), SizeIs(7));
    const VrelCorridorBaseline ramp = Corridor(target.find(L"Corridor"))->baselines().at(1);
    EXPECT_EQ(ramp.profileId, target.find(L"Ramp grade"));
    EXPECT_THAT(ramp.regions,
                ElementsAre(ElementsAre(Field(&VrelRegionTarget::targetId, target.find(L"Edge")))));

    // A second creation answers the same seven names, now with both baselines ahead of the
    // region's target, and reports nothing.
    ASSERT_TRUE(create());
    EXPECT_THAT(namesOf(ids),
                ElementsAre(L"Corridor", L"Road", L"Grade", L"Ramp", L"Ramp grade", L"Offset", L"Edge"));
    EXPECT_THAT(events, IsEmpty());
}

// Publishing comes before addBaseline(), so the second baseline has no shortcut to map to. The
// callback records Road and Grade as they are made, which proves that there was something to take
// back when the creation failed.
TEST_F(Corridors, AnUnmappableBaselineLeavesTheDrawingAsItWas) {
    publishAll(source);
    fileIn(L"A", L"Road");
    addBaseline(L"Unpublished");
    const std::string before = targetAsSaved();
    installCallbacks();
    Texts madeOnTheWay;
    user.acceptsReference = [&](ZkDbObjectId id) {
        madeOnTheWay.push_back(namesOf({id}).front());
        return true;
    };

    EXPECT_FALSE(create());
    EXPECT_THAT(madeOnTheWay, ElementsAre(L"Road", L"Grade")) << "the first baseline was mapped";
    EXPECT_THAT(events,
                ElementsAre(L"4 Corridor: " + loadMessage(kMsgBaseLineNotMapped).format(L"Unpublished")));
    EXPECT_THAT(printed.back(), HasSubstr(L"could not be created"));
    EXPECT_EQ(targetAsSaved(), before);
    EXPECT_THAT(getReferenceRegistry(target.get())->references(), IsEmpty());
    EXPECT_THAT(ids, IsEmpty());
}

// The callback lets the alignment and the profile through and throws at the corridor itself. The
// exception must reach the caller, with no transaction left open and the drawing as before.
TEST_F(Corridors, AnExceptionTakesBackWhatTheCreationMade) {
    publishAll(source);
    const std::string before = targetAsSaved();
    installCallbacks();
    user.acceptsReference = [](ZkDbObjectId id) -> bool {
        if (id.isKindOf(VrelDbCorridor::desc()))
            throw std::runtime_error("utilities crashed");
        return true;
    };
    EXPECT_THROW(create(), std::runtime_error);
    EXPECT_EQ(target->transactionManager()->numActiveTransactions(), 0U);
    EXPECT_EQ(targetAsSaved(), before);
}

TEST_F(Corridors, ASynchronizationMapsNewBaselinesOrChangesNothing) {
    publishAndReference();
    addBaseline(L"Ramp");
    publishAll(source);
    // Ramp could be mapped by now, but this further baseline could not. The synchronization must
    // then leave out Ramp too, instead of adding half of the new baselines.
    addBaseline(L"Unpublished");
    const std::string before = targetAsSaved();
    EXPECT_FALSE(manager.synchronizeReferences(target.get()));
    EXPECT_EQ(targetAsSaved(), before);

    publishAll(source);
    EXPECT_TRUE(manager.synchronizeReferences(target.get()));
    EXPECT_THAT(namesOf(Corridor(target.find(L"Corridor"))->dependencyIds()),
                ElementsAre(L"Road", L"Grade", L"Ramp", L"Ramp grade", L"Unpublished", L"Unpublished grade"));
    // The corridor itself and the six objects it depends on, two for each of three baselines.
    EXPECT_THAT(target.references(), SizeIs(7));
}

// Gives the target a second reference to Road and to Grade, and builds the corridor on those. A
// synchronization that looked references up by shortcut alone could fall back to the first ones,
// and so move the corridor to other objects.
TEST_F(Corridors, ASynchronizationKeepsTheReferencesThatTheCorridorIsBuiltOn) {
    publishAll(source);
    ASSERT_TRUE(create());
    const auto addReference = [&](std::unique_ptr<VrelDbEntityBase> object, const std::wstring& name) {
        const ZkDbObjectId id = VrelDrawings::add(*target.get(), std::move(object), name, {});
        Entity(id, kForWrite)->setReferenceKey(*shortcut(name).getKey());
        // A handle is returned because the checks after reopenAll() look the object up again by
        // it.
        return id.handle();
    };
    const ZkDbHandle road = addReference(std::make_unique<VrelDbAlignment>(), L"Road");
    const ZkDbHandle grade =
        addReference(std::make_unique<VrelDbVAlignment>(target->getZkDbObjectId(road)), L"Grade");
    Corridor(target.find(L"Corridor"), kForWrite)
        ->setBaselines({{target->getZkDbObjectId(road), target->getZkDbObjectId(grade)}});
    // Gives the synchronization a change to bring over; the points checked below show that it
    // really ran.
    source.edit(L"Corridor");
    reopenAll();

    ASSERT_TRUE(manager.synchronizeReferences(target.get()));
    EXPECT_EQ(target.pointsOf(L"Corridor"), kEdited);
    const VrelCorridorBaseline baseline = Corridor(target.find(L"Corridor"))->baselines().at(0);
    EXPECT_EQ(baseline.alignmentId, target->getZkDbObjectId(road)) << "not the drawing's first reference";
    EXPECT_EQ(baseline.profileId, target->getZkDbObjectId(grade));
}

// The baseline runs on Road, but its profile belongs to Other, so Other has to be referenced
// before Borrowed can be. Editing Road after the corridor was set makes the corridor out of date,
// which is reported without stopping the creation.
TEST_F(Corridors, AProfileOfAnotherAlignmentBringsThatAlong) {
    const ZkDbObjectId borrowed =
        source.add<VrelDbVAlignment>(L"Borrowed", source.add<VrelDbAlignment>(L"Other"));
    Corridor(source.find(L"Corridor"), kForWrite)->setBaselines({{source.find(L"Road"), borrowed}});
    source.edit(L"Road");
    publishAll(source);
    ASSERT_TRUE(create());
    EXPECT_THAT(namesOf(ids), ElementsAre(L"Corridor", L"Road", L"Other", L"Borrowed"));
    EXPECT_THAT(events, ElementsAre(StartsWith(L"2 Source corridor Corridor is out of date")));
}

TEST_F(Corridors, AProfileReferenceOnTheWrongAlignmentOrAForeignStyleFails) {
    publishAll(source);
    // The style comes from the source drawing, so the target's settings name an object of another
    // database. This failure reports no event.
    findSettingsNode(target.get(), L"VrelCorridor")
        .setAttribute({VrelRoadway::kStyleSetting, findStyle(source.get(), L"Corridor", false)});
    EXPECT_FALSE(create(/*useCommandSettings=*/false));
    EXPECT_THAT(events, IsEmpty());

    // Promoting Road after Grade was referenced leaves Grade on an alignment that no longer counts
    // as the reference to Road. The single event below tells this failure from the silent one
    // above.
    manager.createReferences({shortcut(L"Grade")});
    manager.promoteReferences({shortcut(L"Road")});
    EXPECT_FALSE(create(/*useCommandSettings=*/true));
    EXPECT_THAT(events, SizeIs(1));
}

// The template turns Corridor into "Ref Corridor". The loop takes that name and the numbers 1 to
// 1000, 1001 names in all, so the first free one is number 1001.
TEST_F(Corridors, TheNameCountsOnUntilItIsFree) {
    publishAll(source);
    findClassSettingsObject(target.get(), VrelDbCorridor::desc())
        .setString(kNameTemplateAttribute, L"Ref <name>");
    for (int taken = 0; taken <= 1000; ++taken)
        VrelDrawings::add(*target.get(), std::make_unique<VrelDbCorridor>(),
                          taken == 0 ? L"Ref Corridor" : L"Ref Corridor - (" + std::to_wstring(taken) + L")",
                          {});
    ASSERT_TRUE(create());
    EXPECT_EQ(Entity(ids[0])->name(), L"Ref Corridor - (1001)");
    EXPECT_THAT(printed.back(), EndsWith(L"Ref Corridor - (1001)"));
}

// Both rounds start from a drawing whose association was removed and with the skip flag set. The
// command's round passes no database, so the working drawing is used; it uses up the flag and
// leaves the drawing without an association. The other round associates the drawing and leaves the
// flag set.
TEST_F(Corridors, OnlyACommandsCreationSkipsTheNotification) {
    publishAll(source);
    for (const bool useCommandSettings : {false, true}) {
        Drawing drawing(project + L"other.drawing");
        drawing.makeWorking();
        manager.createReferences({shortcut(L"Grade")});
        manager.removeDrawingAssociation(drawing.get());
        setSkipCorridorNotification(true);
        EXPECT_TRUE(VrelCorridorOps::createDataReference(1, shortcut(L"Corridor"), false,
                                                         useCommandSettings ? nullptr : drawing.get(), ids,
                                                         useCommandSettings));
        EXPECT_EQ(manager.getAssociatedProjectUuid(drawing.get()).empty(), useCommandSettings);
        EXPECT_EQ(takeSkipCorridorNotification(), !useCommandSettings);
    }
}

// Two baselines on Road count as one for the resolver, with both profiles under it. The creation
// likewise makes four references, not five, because Road is made once.
TEST_F(Corridors, BaselinesOnOneAlignmentShareItsReference) {
    const ZkDbObjectId road = source.find(L"Road");
    const ZkDbObjectId ditch = source.add<VrelDbVAlignment>(L"Ditch", road);
    Corridor(source.find(L"Corridor"), kForWrite)
        ->setBaselines({{road, source.find(L"Grade")}, {road, ditch}});
    source.save();
    publishAll(source);
    const VrelShortcutPair pair = shortcut(L"Corridor");
    VrelCorridorCreationContext context{.m_shortcut = &pair, .m_database = target.get()};
    std::wstring alignment;
    Texts profiles;
    EXPECT_EQ(context.getBaseLineResolver()->getBaseLineCount(), 1);
    EXPECT_TRUE(context.getBaseLineResolver()->getBaseLineNames(0, alignment, profiles));
    EXPECT_THAT(profiles, ElementsAre(L"Grade", L"Ditch"));

    ASSERT_TRUE(create());
    EXPECT_THAT(namesOf(ids), ElementsAre(L"Corridor", L"Road", L"Grade", L"Ditch"));
    EXPECT_THAT(target.references(), SizeIs(4));
}

// A corridor without baselines is refused with a printed line but no event. collectDependencies()
// refuses a profile and adds nothing to ids.
TEST_F(Corridors, NeitherACorridorWithoutBaselinesNorAnotherObjectCounts) {
    source.addCorridor(L"Bare", {});
    publishAll(source);
    EXPECT_FALSE(VrelCorridorOps::createDataReference(1, shortcut(L"Bare"), false, target.get(), ids, false));
    EXPECT_THAT(printed.back(), HasSubstr(L"could not be created"));
    EXPECT_THAT(events, IsEmpty());
    EXPECT_THAT(target.references(), IsEmpty());

    ASSERT_TRUE(manager.createReferences({shortcut(L"Grade")}));
    EXPECT_FALSE(VrelCorridorOps::collectDependencies(ids, target.find(L"Grade")));
    EXPECT_THAT(ids, IsEmpty());
}

TEST_F(Corridors, TheResolverNamesTheBaselinesAndCreatesNothing) {
    addBaseline(L"Ramp", {{{L"height", source.add<VrelDbVAlignment>(L"Kerb", source.find(L"Road"))}}});
    Entity(source.find(L"Ramp"), kForWrite)->writeAttribute({kAlignmentFlagAttribute, 1});
    source.save();
    publishAll(source);
    const VrelShortcutPair pair = shortcut(L"Corridor");
    VrelCorridorCreationContext context{.m_shortcut = &pair, .m_database = target.get()};
    VrelCorridorBaseLineResolver* const resolver = context.getBaseLineResolver();
    ASSERT_NE(resolver, nullptr);

    std::wstring alignment;
    Texts profiles;
    EXPECT_STREQ(resolver->getCorridorName(), L"Corridor");
    EXPECT_EQ(resolver->getBaseLineCount(), 2);
    EXPECT_TRUE(resolver->getBaseLineNames(0, alignment, profiles));
    EXPECT_EQ(alignment, L"Road");
    // Kerb is a region target of Ramp, yet it is listed here because it is a profile of Road.
    EXPECT_THAT(profiles, ElementsAre(L"Grade", L"Kerb"));
    // Index 1 lies within the count of 2 and is refused all the same: it is Ramp, whose alignment
    // was given the flag attribute above. The other two lie outside the range.
    for (const int index : {-1, 1, 2})
        EXPECT_FALSE(resolver->getBaseLineNames(index, alignment, profiles));
    EXPECT_THAT(target.references(), IsEmpty());
}

}  // namespace
