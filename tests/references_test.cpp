/*
 * Creates, synchronizes, promotes and reassigns references in a target drawing to objects
 * published from a source drawing, then checks the objects, the returned ids and the printed
 * messages. The fixture fills and publishes the source once per test. A table of types drives four
 * scenarios that every type must pass, and single tests cover what is special to one type or to
 * the manager. The tests share the fixture's drawings, its manager, the list of printed lines and
 * one id array; reading the messages empties the list, so each expectation covers only what came
 * after the previous one. The last test stands apart and compares the shortcut lookup with a plain
 * search.
 */
#include "datashortcut/alignment_ops.h"
#include "datashortcut/corridor_ops.h"
#include "datashortcut/object_creator.h"
#include "datashortcut/pipe_network_ops.h"
#include "datashortcut/pressure_pipe_network_ops.h"
#include "datashortcut/profile_ops.h"
#include "datashortcut/reference_modes.h"
#include "datashortcut/sample_line_ops.h"
#include "datashortcut/surface_ops.h"
#include "datashortcut/view_frame_group_ops.h"
#include "platform/base/drawing_loader.h"
#include "platform/base/registries.h"
#include "platform/base/value_store.h"
#include "platform/os/scope_exit.h"
#include "references/network_ops.h"
#include "references/value_lookup.h"
#include "shortcuts/pairs.h"
#include "tests/support/project_fixture.h"

namespace {

/// The source drawing has one object of every type, and all are published.
class References : public ProjectFixture {
protected:
    // The order matters: the sample line group is added under Road, which must exist by then, and
    // publishing comes last so that every object added here has a shortcut.
    References() {
        drawCorridor();
        VrelDbObjectPtr<VrelDbSampleLineGroup>(
            source.add<VrelDbSampleLineGroup>(L"Lines", source.find(L"Road")), kForWrite)
            ->addSampleLine(L"0+00", kDrawn);
        source.add<VrelDbSurfaceTin>(L"Tin");
        source.add<VrelDbSurfaceGrid>(L"Grid");
        source.add<VrelDbNetwork>(L"Sewer");
        source.add<VrelDbPressurePipeNetwork>(L"Water");
        source.add<VrelDbViewFrameGroup>(L"Sheets");
        publishAll(source);
    }

    /// The ids of the messages printed since the last call.
    std::vector<unsigned> messages() {
        // The exchange leaves the printed list empty, which is what makes the next call start
        // afresh.
        std::vector<unsigned> found;
        for (const std::wstring& line : std::exchange(printed, {})) {
            // A printed line has its placeholders filled in, so only the text before the first
            // percent sign of each format is compared. A format without one is compared whole,
            // since substr accepts npos as a length. Lines that match no id in the range are
            // dropped, so these results do not prove that nothing else was printed.
            for (unsigned id = kMsgCreatingReference; id <= kMsgReferenceCreated; ++id) {
                const std::wstring format = loadMessage(MessageId{id}).text();
                if (line.starts_with(format.substr(0, format.find(L'%'))))
                    found.push_back(id);
            }
        }
        return found;
    }

    // Clears the ids first, so that afterwards they describe this call alone. A test that needs an
    // id from an earlier call must copy it before calling again.
    template <class Ops>
    bool create(const std::wstring& name) {
        ids.clear();
        return Ops().createReference(shortcut(name), target.get(), ids);
    }

    void eraseSettings(const wchar_t* path) {
        VrelDbObjectPtr<VrelDbTreeNode>(findSettingsNode(target.get(), path).id(), kForWrite)->erase();
    }

    // Filled by the creating calls: the object asked for comes first, then the parents it depends
    // on, also when those were in the drawing already.
    ZkDbObjectIdArray ids;
};

// One row of the type table: how to create the type, where its settings lie, and in which ways it
// departs from the common behaviour.
struct TypeCase {
    const char* name;
    std::shared_ptr<Operations> ops;
    // Gives the class whose settings object decides the layer. Profiles and sample lines use the
    // alignment's, so this need not be the class of the object itself.
    ZkRxClass* (*layerClass)();
    // The style is set on the node at the feature path, while the command path is the one erased
    // to see how a type copes without settings.
    VrelSettingsPaths settings;
    VrelAttributeId styleSetting;
    // The parents that creation adds with the object, in the order their ids are returned. They
    // are also what remains as references once the object itself is promoted.
    Texts broughtAlong;
    // False where creation succeeds even though the command's settings node is gone.
    bool needsSettings = true;
    // False where creation still returns true and fills the ids after the utilities have refused
    // the object.
    bool heedsRefusal = true;
    // False where the reference lies in no folder of the target, even if its shortcut is filed in
    // one.
    bool isFiled = true;
};

// GoogleTest finds this by argument-dependent lookup and shows the type's name in failure output
// instead of the bytes of the struct.
void PrintTo(const TypeCase& type, std::ostream* out) { *out << type.name; }

class EveryType : public References, public WithParamInterface<TypeCase> {
protected:
    // Hides the template of the same name in the base class. The pair and the drawing are passed
    // on as they are, so a test can hand in an empty pair or a null drawing.
    bool create(const VrelShortcutPair& pair, ZkDbDatabase* drawing) {
        ids.clear();
        return type.ops->createReference(pair, drawing, ids);
    }

    // Must stay declared before the name, because members are initialized in order of declaration
    // and the name is read through this reference.
    const TypeCase& type = GetParam();
    std::wstring name = VrelOs::fromUtf8(type.name);
};

// The paths and ids are spelled out, since drawings that exist rely on them.
INSTANTIATE_TEST_SUITE_P(
    , EveryType,
    Values(TypeCase{"Road",
                    std::make_shared<VrelAlignmentOps>(),
                    VrelDbAlignment::desc,
                    {L"VrelAlignment\\VrelCreateAlignmentReference", L"VrelAlignment"},
                    0x1000d000},
           TypeCase{"Grade",
                    std::make_shared<VrelProfileOps>(),
                    VrelDbAlignment::desc,
                    {L"VrelVAlignment\\VrelCreateProfileReference", L"VrelVAlignment"},
                    0x0f02f003,
                    {L"Road"},
                    true,
                    true,
                    false},
           TypeCase{"Lines",
                    std::make_shared<VrelSampleLineOps>(),
                    VrelDbAlignment::desc,
                    {L"VrelSampleLine\\VrelCreateSampleLinesReference", L"VrelSampleLine"},
                    0x1002a00e,
                    {L"Road"},
                    true,
                    false,
                    false},
           TypeCase{"Tin",
                    std::make_shared<VrelSurfaceOps>(),
                    VrelDbSurface::desc,
                    {L"VrelTerrain\\VrelCreateSurfaceReference", L"VrelTerrain"},
                    0x0f011002},
           TypeCase{"Grid",
                    std::make_shared<VrelSurfaceOps>(),
                    VrelDbSurface::desc,
                    {L"VrelTerrain\\VrelCreateSurfaceReference", L"VrelTerrain"},
                    0x0f011002},
           TypeCase{"Sheets",
                    std::make_shared<VrelViewFrameGroupOps>(),
                    VrelPlanProd::objectKindClass1,
                    {L"VrelViewFrameGroup\\VrelCreateViewFrames", L"VrelViewFrameGroup"},
                    0x1006b001},
           TypeCase{"Sewer",
                    std::make_shared<VrelPipeNetworkOps>(),
                    VrelNetwork::objectKindClass1,
                    {L"VrelPipeNetwork\\VrelCreateNetworkReference", L"VrelPipeNetwork"},
                    0x0f061014,
                    {},
                    false},
           TypeCase{"Water",
                    std::make_shared<VrelPressurePipeNetworkOps>(),
                    VrelPressurePipes::objectKindClass1,
                    {L"VrelPressurePipeNetwork\\VrelCreatePressureNetworkRef", L"VrelPressurePipeNetwork"},
                    0x0f09d00a,
                    {},
                    false},
           TypeCase{"Corridor",
                    std::make_shared<VrelCorridorOps>(),
                    VrelDbCorridor::desc,
                    {L"VrelCorridor\\VrelCreateCorridorReference", L"VrelCorridor"},
                    0x10047500,
                    {L"Road", L"Grade"},
                    true,
                    false}));

TEST_P(EveryType, IsCreatedFromItsSourceAndTheSettingsAndFoundAgain) {
    source.makeWorking();  // The target need not be the working drawing.
    // Layer and style are set before the creation, to values a default would not give, so the
    // checks below can tell that the settings were read.
    addClassSettingsObject(*target.get(), type.layerClass()).setString(0x04028000, L"C-LAYER");
    findSettingsNode(target.get(), type.settings.feature)
        .setAttribute({type.styleSetting, findStyle(target.get(), L"Chosen", true)});
    if (name != L"Grade")
        fileIn(L"A", name);
    // For the corridor this becomes Corridor, Road, Grade: first the object, then its parents.
    Texts expected{name};
    expected.insert(expected.end(), type.broughtAlong.begin(), type.broughtAlong.end());

    ASSERT_TRUE(create(shortcut(name), target.get()));
    EXPECT_EQ(namesOf(ids), expected);
    EXPECT_THAT(messages(), ElementsAre(8787, 8791));
    reopenAll();

    // Looked up by name after the reopening, not taken from the ids gathered before it.
    const ZkDbObjectId reference = target.find(name);
    EXPECT_EQ(target.pointsOf(name), kDrawn);
    EXPECT_EQ(target.keyOf(name), *shortcut(name).getKey());
    EXPECT_EQ(Entity(reference)->layer(), L"C-LAYER");
    EXPECT_EQ(Entity(reference)->styleId(), findStyle(target.get(), L"Chosen", false));
    EXPECT_EQ(VrelDrawings::folderPathOf(reference), type.isFiled ? Texts{L"A"} : Texts{});
    EXPECT_FALSE(
        Utils::isReferenceOutOfDate(Entity(reference).get(), source.get(), shortcut(name).getHandle()));
    // Creating a reference also ties the target drawing to the project of the shortcut.
    EXPECT_EQ(manager.getAssociatedProjectUuid(target.get()), L"id-P1");

    // A second creation finds the existing reference, returns the same ids and adds nothing. The
    // target keeps one reference for the object and one for each parent, so three for the corridor
    // and one for a surface.
    ASSERT_TRUE(create(shortcut(name), target.get()));
    EXPECT_EQ(namesOf(ids), expected);
    EXPECT_EQ(messages(), name == L"Water" ? std::vector{8790U} : (std::vector{8787U, 8790U}));
    EXPECT_THAT(target.references(), SizeIs(expected.size()));
    // The source was the working drawing all along, so a reference made in the working drawing
    // instead of the given one would show up here.
    EXPECT_THAT(source.references(), IsEmpty());
}

TEST_P(EveryType, IsRefusedWithoutASourceOrATarget) {
    // An empty pair is turned down before anything is printed, whereas a missing or read-only
    // target is reported as a creation that began and failed.
    EXPECT_FALSE(create({}, target.get()));
    EXPECT_THAT(messages(), IsEmpty());
    EXPECT_FALSE(create(shortcut(name), nullptr));
    EXPECT_THAT(messages(), ElementsAre(8787, 8789));
    EXPECT_FALSE(create(shortcut(name), Utils::openSourceDrawing(target.file.text()).get()))
        << "it is read-only";
    EXPECT_THAT(messages(), ElementsAre(8787, 8789));

    // With the file gone, the message depends on what the project knows. Until it is refreshed the
    // shortcut still counts as good and the creation fails with 8789; after the refresh the
    // shortcut itself is reported, with 8788.
    fs::remove(native(source.file));
    EXPECT_FALSE(create(shortcut(name), target.get()));
    EXPECT_THAT(messages(), ElementsAre(8787, 8789));
    manager.refreshActiveProject();
    EXPECT_FALSE(create(shortcut(name), target.get()));
    EXPECT_THAT(messages(), ElementsAre(8787, 8788));
    EXPECT_THAT(target.references(), IsEmpty());
}

TEST_P(EveryType, MeetsMissingSettingsAndRefusingUtilities) {
    eraseSettings(type.settings.command);
    // The manager's result follows from the type alone: without the command's settings only the
    // types that do not need them succeed.
    EXPECT_EQ(manager.createReferences({shortcut(name)}), !type.needsSettings);
    Texts left = type.needsSettings ? Texts{} : Texts{name};
    // The corridor is not among these: it leaves nothing behind, although it too brings parents
    // along.
    if (name == L"Grade" || name == L"Lines")
        left = {L"Road"};  // The parent is made before the settings are looked for, and stays.
    EXPECT_EQ(namesOf(target.references()), left);

    // A second drawing is needed because the target has just lost its settings.
    Drawing other(project + L"other.drawing");
    installCallbacks();
    user.acceptsReference = [](ZkDbObjectId) { return false; };
    // The corridor's parents are accepted and only the corridor itself is refused, so the result
    // shows how the corridor takes a refusal and not how its parents do.
    if (name == L"Corridor")
        user.acceptsReference = [](ZkDbObjectId id) { return !id.isKindOf(VrelDbCorridor::desc()); };
    // A refusal comes after the object has been added. A false result with no ids therefore does
    // not mean that the drawing is unchanged.
    EXPECT_EQ(create(shortcut(name), other.get()), !type.heedsRefusal);
    EXPECT_EQ(ids.empty(), type.heedsRefusal);
    EXPECT_THAT(namesOf(other.references()), Contains(name)) << "a refused object stays";
}

TEST_P(EveryType, IsSynchronizedAndPromoted) {
    ASSERT_TRUE(manager.createDataReferences({shortcut(name)}));
    source.edit(name);
    reopenAll();
    EXPECT_TRUE(manager.synchronizeReferences(target.get()));
    EXPECT_EQ(target.pointsOf(name), kEdited);

    // Promotion touches only the chosen object: it keeps its synchronized geometry and leaves the
    // drawing's value store, while its parents go on as references.
    EXPECT_TRUE(manager.promoteReferences({shortcut(name)}));
    reopenAll();
    EXPECT_EQ(target.pointsOf(name), kEdited);
    EXPECT_EQ(namesOf(target.references()), type.broughtAlong);
    EXPECT_EQ(VrelShortcutValueStore::getStore(target.get())->getValue(*shortcut(name).getKey(), false),
              nullptr);
}

TEST_F(References, AnAlignmentFallsBackToTheDefaultsAndCanBeSilent) {
    const VrelDbTreeOid node = findSettingsNode(target.get(), L"VrelAlignment");
    // An attribute without a value takes the place of the style setting, which forces the fallback
    // to the default style.
    node.setAttribute(VrelAttribute(VrelLand::kAlignmentStyleSetting));
    installCallbacks();
    // The exception passes through the creating call to its caller. By then the alignment is in
    // the drawing with its style set, as the check further down shows.
    user.acceptsReference = [](ZkDbObjectId) -> bool { throw std::runtime_error("utilities crashed"); };
    EXPECT_THROW(VrelAlignmentOps::createDataReferenceSilently(shortcut(L"Road"), target.get(), ids, false),
                 std::runtime_error);
    EXPECT_THAT(messages(), IsEmpty());
    EXPECT_EQ(Entity(target.find(L"Road"))->styleId(),
              VrelLand::getDefaultAlignmentStyleId(target.get(), false));

    // With 0 as the first argument the call returns false and prints nothing; both messages below
    // come from the call with 1, which finds Road already there.
    EXPECT_FALSE(
        VrelAlignmentOps::createDataReference(0, shortcut(L"Road"), false, target.get(), ids, false));
    EXPECT_TRUE(VrelAlignmentOps::createDataReference(1, shortcut(L"Road"), false, target.get(), ids, false));
    EXPECT_THAT(messages(), ElementsAre(8787, 8790));
}

TEST_F(References, AProfileBringsItsAlignmentOnceEvenAnUnpublishedOne) {
    fileIn(L"A", L"Road");
    const VrelDbTreeOid settings = findClassSettingsObject(target.get(), VrelDbAlignment::desc());
    // The suffix is put behind the layer name, so layer 0 becomes 0-REF.
    settings.setAttribute({kLayerModifierAttribute, kSuffixModifier});
    settings.setString(kLayerModifierTextAttribute, L"-REF");
    // The order of the three calls is the point: the profile brings Road first, then the sample
    // lines and the explicit creation must reuse it. Road is thus listed once, and ahead of its
    // children.
    ASSERT_TRUE(create<VrelProfileOps>(L"Grade") && create<VrelSampleLineOps>(L"Lines") &&
                create<VrelAlignmentOps>(L"Road"));
    EXPECT_THAT(namesOf(target.references()), ElementsAre(L"Road", L"Grade", L"Lines"));
    EXPECT_THAT(VrelDrawings::folderPathOf(target.find(L"Road")), ElementsAre(L"A"));
    EXPECT_EQ(Entity(target.find(L"Road"))->layer(), L"0-REF");
    EXPECT_EQ(target.keyOf(L"Road").getRecordedPath(), shortcut(L"Road").getRecordedPath());

    // Only Ditch is published. Its parent Private has no shortcut, yet it must arrive with the
    // profile and still follow later changes in the source.
    manager.publishDataShortcuts(
        source.get(), {source.add<VrelDbVAlignment>(L"Ditch", source.add<VrelDbAlignment>(L"Private"))});
    ASSERT_TRUE(create<VrelProfileOps>(L"Ditch"));
    source.edit(L"Private");
    EXPECT_TRUE(manager.synchronizeReferences(target.get()));
    EXPECT_EQ(target.pointsOf(L"Private"), kEdited);
}

TEST_F(References, AProfileTakesItsNodesIdsAsTheyStandAndTheLayerZeroWithoutClassSettings) {
    VrelDbObjectPtr<VrelDbTreeNode>(findClassSettingsObject(target.get(), VrelDbAlignment::desc()).id(),
                                    kForWrite)
        ->erase();
    const VrelDbTreeOid node = findSettingsNode(target.get(), L"VrelVAlignment");
    // Unlike an alignment, a profile does not replace a missing style or label set by a default:
    // valueless settings end up as null ids on the object.
    node.setAttribute(VrelAttribute(VrelLand::kProfileStyleSetting));
    node.setAttribute(VrelAttribute(VrelLand::kProfileLabelSetSetting));
    ASSERT_TRUE(create<VrelAlignmentOps>(L"Road"));
    // Kept here because the next creation clears the array.
    const ZkDbObjectId road = ids[0];

    ASSERT_TRUE(create<VrelProfileOps>(L"Grade"));
    EXPECT_EQ(ids, (ZkDbObjectIdArray{target.find(L"Grade"), road}));
    EXPECT_THAT(target.references(), SizeIs(2));
    const Entity grade(ids[0]);
    EXPECT_TRUE(grade->styleId().isNull());
    VrelAttribute labelSet(kLabelSetAttribute);
    // The attribute must be present and hold a null id; an attribute that is absent would fail the
    // first half.
    EXPECT_TRUE(grade->readAttribute(labelSet) && labelSet.as<ZkDbObjectId>().isNull());
    EXPECT_EQ(grade->layer(), L"0");
    EXPECT_EQ(Entity(road)->layer(), L"0");
}

TEST_F(References, ASampleLineGroupGetsTheLinesItLacks) {
    using Group = VrelDbObjectPtr<VrelDbSampleLineGroup>;
    // Finds the group anew at each use, since the drawings are reopened between the checks.
    const auto lines = [&] { return namesOf(Group(target.find(L"Lines"))->getSampleLineIds()); };
    // Added before the group is created, because the new group is expected to sample the surface
    // that is already in the target.
    const ZkDbObjectId sampled = target.add<VrelDbSurfaceTin>(L"Local");
    ASSERT_TRUE(create<VrelSampleLineOps>(L"Lines"));
    EXPECT_THAT(Group(ids[0])->sampledObjectIds(), ElementsAre(sampled));
    Group(source.find(L"Lines"), kForWrite)->addSampleLine(L"0+50", kEdited);
    reopenAll();
    // Drops the messages of the first creation, so that the check below sees only the later calls.
    messages();

    // A repeated creation brings over the line that was added to the source meanwhile and keeps
    // the one already there.
    EXPECT_TRUE(create<VrelSampleLineOps>(L"Lines"));
    EXPECT_THAT(namesOf(ids), ElementsAre(L"Lines", L"Road"));
    EXPECT_THAT(lines(), ElementsAre(L"0+00", L"0+50"));
    EXPECT_FALSE(create<VrelSampleLineOps>(L"Lines")) << "nothing is missing";
    EXPECT_THAT(messages(), ElementsAre(8787, 8787));

    manager.synchronizeReferences(target.get());
    // Synchronizing also removes a line that is gone from the source, while a line whose points
    // have all been taken away stays, without points.
    source.erase(L"0+00");
    source.edit(L"0+50", {});
    EXPECT_TRUE(manager.synchronizeReferences(target.get()));
    EXPECT_THAT(lines(), ElementsAre(L"0+50"));
    EXPECT_THAT(target.pointsOf(L"0+50"), IsEmpty());
}

TEST_F(References, ASurfaceIsLockedUnlessTheSettingsSayOtherwise) {
    // Road is an alignment, so the surface operation turns its shortcut down.
    EXPECT_FALSE(create<VrelSurfaceOps>(L"Road"));
    ASSERT_TRUE(create<VrelSurfaceOps>(L"Tin"));
    // The setting counts at the moment of creation: Grid is made after it and is modifiable, while
    // Tin, made before, stays locked.
    findSettingsNode(target.get(), L"VrelTerrain").setAttribute({0x03011007, 1});
    ASSERT_TRUE(create<VrelSurfaceOps>(L"Grid"));

    // An object that is no reference and a null id both count as modifiable; in the next check the
    // one locked surface is enough to make the whole list fail.
    EXPECT_TRUE(areObjectsModifiable({target.find(L"Grid"), source.find(L"Tin"), {}}));
    EXPECT_FALSE(areObjectsModifiable({target.find(L"Grid"), target.find(L"Tin")}));
    // Allowing reference changes for the drawing overrides the lock on the single object.
    getReferenceRegistry(target.get())->setAllowsReferenceChanges(true);
    EXPECT_TRUE(isObjectModifiable(target.find(L"Tin")));
}

TEST_F(References, NetworksTakeTheirPartsLayersAndTextSettings) {
    for (const ZkRxClass* const kind :
         {VrelNetwork::objectKindClass3(), VrelPressurePipes::objectKindClass4()}) {
        const VrelDbTreeOid settings = addClassSettingsObject(*target.get(), kind);
        // Text L with the prefix m gives the layer name mL expected on the pressure network's
        // parts.
        settings.setString(kLayerTextAttribute, L"L");
        settings.setString(kLayerModifierTextAttribute, L"m");
        settings.setAttribute({kLayerModifierAttribute, kPrefixModifier});
    }
    findSettingsNode(target.get(), L"VrelPressurePipeNetwork").setString(0x0409a100, L"Valve %d");
    eraseSettings(L"VrelPipeNetwork");

    VrelPipeNetworkReferenceRequest request{.optionFlag = false};
    // Filled with a value that is not expected in any place, so an entry that the gathering leaves
    // untouched would show.
    request.parameters.layerModifiers.fill(-1);
    VrelPipeNetworkOps::gatherCreationParameters(shortcut(L"Sewer"), target.get(), request, false);
    EXPECT_THAT(request.parameters.layerModifiers, ElementsAre(0, 0, 1, 1, 0));
    // The option flag starts as false and must be switched on by the gathering. With the pipe
    // network's settings erased, the style stays null.
    EXPECT_TRUE(request.optionFlag && request.styleId.isNull());

    ASSERT_TRUE(create<VrelPressurePipeNetworkOps>(L"Water"));
    const VrelDbObjectPtr<VrelDbNetworkBase> water(ids[0]);
    // Only the three places from index 3 to 5 get a layer; the others stay empty.
    EXPECT_THAT(water->partLayers(), ElementsAre(L"", L"", L"", L"mL", L"mL", L"mL", L""));
    EXPECT_EQ(water->getString(0x0409a100), L"Valve %d");
    EXPECT_TRUE(water->getFirstReferenceFlag());
}

TEST_F(References, ANetworkCreationWithoutANetworkFails) {
    const VrelShortcutPair sewer = shortcut(L"Sewer");
    // A good status is not enough: with a null network id the set-up still fails and reports 8789.
    EXPECT_FALSE(setUpNetwork(ReferenceJob(sewer, target.get(), ids), Tolv::eOk, ZkDbObjectId(), {}, {}));
    EXPECT_THAT(messages(), ElementsAre(8789));
}

TEST_F(References, TheManagerReportsWhatWasCreatedAndGoesOnAfterAFailure) {
    getOperationRegistry().erase(kTypeSurfaceGrid);
    // This added operation would report failure, yet Sewer is expected below to be created and
    // reported as a success.
    getOperationRegistry().insert({kTypePipeNetwork, {kCreateReference, [](auto&&...) { return false; }}});
    // The flag is changed on a clone, not on the pair the fixture hands out.
    const VrelShortcutPair broken = cloneShortcutPair(shortcut(L"Tin"));
    setPairCurrent(broken, false);
    MockManagerCallbacks& callbacks = installCallbacks();
    EXPECT_CALL(callbacks, createReferencesTime(shortcut(L"Sewer"), Ge(0), std::wstring(L"id-P1")));
    EXPECT_CALL(callbacks, createReferencesResult(ElementsAre(shortcut(L"Sewer"))));
    // This answers the second call, where Grid is skipped and the list of created references is
    // empty. The third call, createDataReferences, must report no result at all, since a further
    // call would match neither expectation or exceed its count.
    EXPECT_CALL(callbacks, createReferencesResult(IsEmpty()));

    // The broken pair makes the result false but does not stop the run, so Sewer is still created.
    EXPECT_FALSE(manager.createReferences({broken, shortcut(L"Grid"), shortcut(L"Sewer")}));
    EXPECT_TRUE(manager.createReferencesNoFlag({shortcut(L"Grid")}))
        << "a type without an operation is skipped";
    EXPECT_FALSE(manager.createDataReferences({broken, shortcut(L"Water")}));
    EXPECT_THAT(namesOf(target.references()), ElementsAre(L"Sewer", L"Water"));
}

TEST_F(References, ACallReadsEachSourceDrawingOnceAndSeesWhatChangedBeforeIt) {
    // Both ways of creating must share one read of the source among all the shortcuts that point
    // into it.
    const std::function<bool(const VrelShortcutList&)> creations[] = {
        [&](const VrelShortcutList& chosen) { return manager.createReferences(chosen); },
        [&](const VrelShortcutList& chosen) { return manager.createDataReferences(chosen); }};
    for (const auto& makeReferences : creations) {
        const std::size_t reads = getDrawingLoader().readCount();
        EXPECT_EQ(statusCallsOn(source.file, [&] { EXPECT_TRUE(makeReferences(shortcuts())); }), 0)
            << "reading the drawing tells its status";
        EXPECT_EQ(getDrawingLoader().readCount(), reads + 1);
        EXPECT_THAT(target.references(), SizeIs(shortcuts().size()));
        // An empty list means every reference in the drawing, so the second round starts without
        // any.
        ASSERT_TRUE(manager.promoteReferences({}));
    }

    // A drawing held from before is looked at once, and read again only where it changed.
    std::shared_ptr<ZkDbDatabase> held;
    Drawing other(project + L"other.drawing");
    other.makeWorking();
    // Declared after the other drawing, so it runs before that one is destroyed, and it also runs
    // when a failed ASSERT leaves the test early.
    const VrelOs::ScopeExit backToTarget([&] { target.makeWorking(); });
    // Two rounds with a change and one without. The cast gives the three entries one common type,
    // which the braced list needs to be deduced.
    for (const VrelPoints* const edit : {&kEdited, &kDrawn, static_cast<const VrelPoints*>(nullptr)}) {
        // Opened before the edit, so what is held is out of date when the creation runs, except in
        // the last round.
        ASSERT_EQ(getDrawingLoader().openSideDrawing(held, shortcut(L"Tin").getSourceDrawingPath()),
                  Tolv::eOk);
        if (edit)
            source.edit(L"Tin", *edit);
        // Taken after the opening above, so only reads made by the creation itself are counted:
        // one after an edit, none without.
        const std::size_t reads = getDrawingLoader().readCount();
        EXPECT_EQ(
            statusCallsOn(source.file, [&] { EXPECT_TRUE(manager.createReferences({shortcut(L"Tin")})); }),
            1);
        EXPECT_EQ(getDrawingLoader().readCount(), reads + (edit ? 1 : 0));
        EXPECT_EQ(other.pointsOf(L"Tin"), source.pointsOf(L"Tin"));
        other.erase(L"Tin");
    }
}

TEST_F(References, AFailedPromotionShowsAndTheOthersStillRun) {
    // The text holds percent signs on purpose: it must be printed as it stands and not be taken
    // for a format.
    EXPECT_CALL(installCallbacks(), getNoReferencesForPromotionMessage).WillOnce(Return(L"100%s %n"));
    EXPECT_FALSE(manager.promoteReferences({}));
    EXPECT_THAT(printed, ElementsAre(L"100%s %n"));

    const VrelShortcutList both{shortcut(L"Tin"), shortcut(L"Sewer")};
    // The explicit list and the empty one, which means all, must behave alike. In the second round
    // Tin is still a reference from the first, while Sewer was promoted and is created again.
    for (const VrelShortcutList& chosen : {both, VrelShortcutList()}) {
        ASSERT_TRUE(manager.createReferences(both));
        // Holding Tin open makes its promotion fail while Sewer's goes through. The object is
        // released at the end of each round, so the promotion after the loop can succeed.
        const Entity inUse(target.find(L"Tin"));
        EXPECT_FALSE(manager.promoteReferences(chosen));
        EXPECT_THAT(namesOf(target.references()), ElementsAre(L"Tin"));
    }
    EXPECT_TRUE(manager.promoteReference(target.find(L"Tin"), kTypeSurfaceTin));
    EXPECT_TRUE(manager.promoteReferences({shortcut(L"Grid")}));
    EXPECT_THAT(namesOf(target.references()), ElementsAre(L"Grid"))
        << "a shortcut without a reference gets one";
}

TEST_F(References, AReferenceUnderAnOldHandleIsNoReferenceOfTheObjectPublishedAgain) {
    ASSERT_TRUE(manager.createReferences({shortcut(L"Tin")}));
    const ZkDbObjectId old = target.find(L"Tin");
    source.erase(L"Tin");
    source.add<VrelDbSurfaceTin>(L"Tin");
    ASSERT_TRUE(publishAll(source));
    // Makes sure the new object really has another handle; otherwise the test would prove nothing.
    ASSERT_NE(Entity(old)->getReferenceKey()->getHandle(), shortcut(L"Tin").getKey()->getHandle());

    // References are matched by handle and not by name. The old one does not count for the new
    // shortcut, which therefore gets a reference of its own, leaving two named Tin.
    EXPECT_TRUE(manager.promoteReferences({shortcut(L"Tin")}));
    EXPECT_THAT(namesOf(target.references()), ElementsAre(L"Tin", L"Tin"));
    EXPECT_TRUE(Entity(old)->isDataReference()) << "the old reference is left as it is";
}

TEST_F(References, AShortcutListedTwiceIsPromotedOnce) {
    ASSERT_TRUE(manager.createReferences({shortcut(L"Sewer")}));
    // Tin has no reference yet and gets one. If the second Sewer were handled again after the
    // first was promoted, it would get a new reference in the same way and appear in the list
    // below.
    EXPECT_TRUE(manager.promoteReferences({shortcut(L"Sewer"), shortcut(L"Tin"), shortcut(L"Sewer")}));
    EXPECT_THAT(namesOf(target.references()), ElementsAre(L"Tin"));
    EXPECT_THAT(namesOf(target->objectIds(VrelDbNetwork::desc())), ElementsAre(L"Sewer"));
}

TEST_F(References, AnAssignedReferenceFollowsItsNewShortcut) {
    source.add<VrelDbAlignment>(L"Avenue");
    // Gives Avenue points that differ from Road's, so the geometry tells which source a reference
    // follows.
    source.edit(L"Avenue");
    publishAll(source);
    ASSERT_TRUE(create<VrelAlignmentOps>(L"Road"));
    EXPECT_FALSE(manager.assignShortcut(ids[0], shortcut(L"Grade")));
    EXPECT_TRUE(manager.assignShortcut(ids[0], shortcut(L"Avenue")));
    // Assigning changes only what the reference points at; the geometry stays until the next
    // synchronization, which also brings the new name.
    EXPECT_EQ(target.pointsOf(L"Road"), kDrawn);

    manager.removeShortcuts(shortcuts());  // The drawing's own memory must have followed too.
    reopenAll();
    EXPECT_TRUE(manager.synchronizeReferences(target.get()));
    EXPECT_EQ(target.pointsOf(L"Avenue"), kEdited);
}

TEST_F(References, AnObjectOfTheDrawingsOwnIsNeverPointedAtAShortcut) {
    // Changes the source so that a synchronization would move Local if it had been tied to Road
    // after all.
    source.edit(L"Road");
    const ZkDbObjectId local = target.add<VrelDbAlignment>(L"Local");
    EXPECT_FALSE(manager.assignShortcut(local, shortcut(L"Road")));
    EXPECT_FALSE(manager.doAssignShortcut(local, shortcut(L"Road"), /*readOnly=*/true, /*editable=*/true));
    reopenAll();
    EXPECT_FALSE(Entity(target.find(L"Local"))->isDataReference());
    manager.synchronizeReferences(target.get());
    EXPECT_EQ(target.pointsOf(L"Local"), kDrawn);
}

TEST_F(References, AReferenceIsPointedOnlyAtAShortcutOfItsOwnClass) {
    source.add<VrelDbAlignment>(L"Avenue");
    publishAll(source);
    ASSERT_TRUE(create<VrelAlignmentOps>(L"Road"));
    const ZkDbObjectId road = ids[0];
    // Removes the tie to the project, so the checks below show that an assignment restores it and
    // announces it once.
    manager.removeDrawingAssociation(target.get());
    ZkDbObjectIdArray told;
    user.acceptsReference = [&](ZkDbObjectId reference) {
        told.push_back(reference);
        return false;
    };
    EXPECT_CALL(installCallbacks(), associateDrawing(std::wstring(L"P1")));

    const VrelShortcutPair avenue = shortcut(L"Avenue");
    const VrelShortcutPair otherCase = cloneShortcutPair(avenue);
    // Class names are compared without regard to case, so this pair must be accepted for an
    // alignment.
    otherCase.getKey()->setClassName(L"VRELDBALIGNMENT");
    // The first entry names the tuple type from which the braced entries take theirs. Another
    // class, a null reference and an empty pair are turned down; only the last row succeeds, and
    // only for it are the utilities told.
    for (const auto& [reference, pair, assigned] : {std::tuple(road, shortcut(L"Grade"), false),
                                                    {ZkDbObjectId(), avenue, false},
                                                    {road, VrelShortcutPair(), false},
                                                    {road, otherCase, true}})
        EXPECT_EQ(manager.doAssignShortcut(reference, pair, /*readOnly=*/true, /*editable=*/false), assigned)
            << pair.getName();
    EXPECT_THAT(told, ElementsAre(road)) << "what the utilities answer does not matter";
    EXPECT_EQ(manager.getAssociatedProjectUuid(target.get()), L"id-P1");
    {
        // The inner block closes the entity before the next assignment needs it.
        const Entity entity(road);
        EXPECT_EQ(*entity->getReferenceKey(), *otherCase.getKey());
        EXPECT_TRUE(entity->getFirstReferenceFlag() && !entity->getSecondReferenceFlag());
    }

    // An operation registered for the type takes the place of the manager's own work: its false is
    // returned and the key stays as it was.
    getOperationRegistry().insert({kTypeAlignment, {kAssignShortcut, [](auto&&...) { return false; }}});
    EXPECT_FALSE(manager.assignShortcut(road, avenue));
    EXPECT_EQ(*Entity(road)->getReferenceKey(), *otherCase.getKey()) << "the operation does it all";
}

TEST_F(References, AreCountedInModelSpaceOnly) {
    source.add<VrelDbAlignment>(L"Kerb", VrelDbAlignment::kCurbReturn);
    publishAndReference();
    // Moves Road into another block, so the curb return is the only alignment reference left in
    // model space. Road still appears in the full list of references.
    Entity(target.find(L"Road"), kForWrite)->setBlockId(target->addObject(std::make_unique<ZkDbRecord>()));
    target.add<VrelDbNetwork>(L"Local");

    std::set<std::wstring> paths;
    EXPECT_EQ(Utils::countAlignmentReferences(target.get(), &paths),
              VrelAlignmentReferenceCounts{.curbReturn = 1});
    // Local is a network but no reference, so only Sewer counts. Both counts add to the same set,
    // where the shared source path appears once.
    EXPECT_EQ(Utils::countDataReferences(VrelDbNetwork::desc(), target.get(), &paths), 1);
    EXPECT_THAT(paths, ElementsAre(source.file.text()));
    // The nine published types and Kerb make ten.
    EXPECT_THAT(target.references(), SizeIs(10));
    // A null id is taken for a reference, so callers cannot use this check to find out whether an
    // object exists.
    EXPECT_TRUE(Utils::isDataReference({}) && !Utils::isDataReference(target.find(L"Local")));

    VrelShortcutValueStore& store = *VrelShortcutValueStore::getStore(target.get());
    // The value is removed by hand so that registering the reference has something to put back.
    store.remove(target.keyOf(L"Tin"));
    manager.getUtils()->registerReferenceInStore(target.find(L"Tin"));
    EXPECT_NE(store.getValue(target.keyOf(L"Tin"), false), nullptr);
}

/// A value stands for the first shortcut of its drawing, without case, and handle, or else of its drawing and
/// name where that shortcut allows it; either only when of the value's class. The lookup must answer as a
/// walk over the shortcuts in their order would.
TEST(ValueLookup, FindsWhatAWalkOverTheShortcutsWould) {
    const std::wstring alignment = L"VrelDbAlignment";
    const std::wstring profile = L"VrelDbVAlignment";
    const auto make = [](ZkDbHandle handle, const std::wstring& drawing, const std::wstring& name,
                         const std::wstring& className, bool byName) {
        VrelDataShortcutKey key;
        key.setHandle(handle);
        key.setSourceDrawingPath(drawing);
        key.setClassName(className);
        VrelDataShortcutValue value;
        value.setHandle(handle);
        value.setSourceDrawingPath(drawing);
        value.setName(name);
        value.setClassName(className);
        value.setNameFlag(byName);
        return VrelShortcutPair(key, value);
    };
    // The entries collide on purpose: handle 7 occurs twice in one drawing under paths that differ
    // in case, two entries have handle 0, and Road and Path each occur in one drawing with two
    // classes.
    const VrelShortcutList shortcuts = {
        make(7, L"/p/One.drawing", L"Road", alignment, false),
        make(7, L"/p/ONE.drawing", L"Lane", alignment, true),
        make(7, L"/p/Two.drawing", L"Road", profile, true),
        make(8, L"/p/one.drawing", L"Road", profile, false),
        make(0, L"/p/One.drawing", L"Path", alignment, true),
        make(0, L"/p/one.DRAWING", L"Path", profile, true),
        make(9, L"/p/Two.drawing", L"Lane", alignment, true),
    };
    const auto walk = [&](const VrelDataShortcutValue& value) {
        // The first fitting shortcut decides, and its class is checked only afterwards. Asked for
        // handle 7, Road and the profile class in One.drawing, both steps stop at the first entry,
        // an alignment, so nothing is found although a profile named Road comes later.
        const auto first = [&](const auto& fits) {
            const auto found = std::ranges::find_if(shortcuts, [&](const VrelShortcutPair& pair) {
                return VrelOs::equalsNoCase(pair.getSourceDrawingPath(), value.getSourceDrawingPath()) &&
                       fits(pair);
            });
            return found != shortcuts.end() && found->getClassName() == value.getClassName()
                       ? *found
                       : VrelShortcutPair();
        };
        // Handle 0 means no handle. Without this check such a value would match the first Path
        // entry by handle, whatever its name.
        if (value.getHandle() != 0) {
            const VrelShortcutPair found =
                first([&](const VrelShortcutPair& pair) { return pair.getHandle() == value.getHandle(); });
            if (found.isValid())
                return found;
        }
        // Names are compared with case, unlike paths, so road does not find Road. Handle 10 with
        // Lane in One.drawing has no match by handle and reaches the second entry by name.
        const VrelShortcutPair namesake =
            first([&](const VrelShortcutPair& pair) { return pair.getName() == value.getName(); });
        return namesake.isValid() && namesake.getValue()->matchesByName() ? namesake : VrelShortcutPair();
    };

    const ShortcutValueLookup lookup(shortcuts);
    std::size_t found = 0;
    // Asks for 160 combinations, among them a handle no shortcut has, paths in other case, a path
    // with a trailing slash and one that is unknown.
    for (const ZkDbHandle handle : {0, 7, 8, 9, 10}) {
        for (const std::wstring drawing :
             {L"/p/one.drawing", L"/p/TWO.drawing", L"/p/One.drawing/", L"/p/x"}) {
            for (const std::wstring name : {L"Road", L"road", L"Lane", L"Path"}) {
                for (const std::wstring& className : {alignment, profile}) {
                    const VrelShortcutPair asked = make(handle, drawing, name, className, false);
                    const VrelShortcutPair expected = walk(*asked.getValue());
                    const VrelShortcutPair answered = lookup.find(*asked.getValue());
                    // A miss is an empty pair on both sides, so wrong finds are caught as well as
                    // missing ones.
                    EXPECT_EQ(answered.getValue(), expected.getValue())
                        << handle << ' ' << VrelOs::toUtf8(drawing + L' ' + name + L' ' + className);
                    found += expected.isValid();
                }
            }
        }
    }
    // Guards against a test that passes because both sides find nothing.
    EXPECT_GT(found, 10U);
}

}  // namespace
