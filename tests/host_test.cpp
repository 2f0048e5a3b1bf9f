#include <fstream>

#include "platform/base/drawing_loader.h"
#include "platform/base/tree.h"
#include "platform/os/native_path.h"
#include "tests/support/project_fixture.h"

namespace {

class Host : public Sandbox {
protected:
    Drawing drawing{at(L"a.drawing")};
    ZkDbObjectId road = drawing.add<VrelDbAlignment>(L"Road", VrelDbAlignment::kRail);
};

TEST_F(Host, EnforcesOpenModes) {
    const Entity reader(road);
    EXPECT_THROW(reader->setPoints(kEdited), ZkDbNotOpenForWrite);
    EXPECT_FALSE(Entity(road, kForWrite));
    EXPECT_FALSE(VrelDbObjectPtr<VrelDbCorridor>(road));
    {
        const Entity second(road);
        EXPECT_NE(reader->upgradeOpen(), Tolv::eOk);
        EXPECT_EQ(ZkDbObject::openCount(), 2U);
    }
    EXPECT_EQ(reader->upgradeOpen(), Tolv::eOk);
    EXPECT_FALSE(Entity(road));
}

TEST_F(Host, ADrawingKeepsItsObjectsAndNeverGivesAHandleTwice) {
    const ZkDbHandle erased = drawing.add<VrelDbNetwork>(L"Gone").handle();
    drawing.erase(L"Gone");
    VrelDrawings::moveToFolder(road, {L"A", L"B"});
    drawing.reopen();

    EXPECT_FALSE(road.isValid()) << "ids end with their drawing";
    const ZkDbObjectId again = drawing->getZkDbObjectId(road.handle());
    EXPECT_EQ(Entity(again)->getClassName(), L"VrelDbAlignmentRail");
    EXPECT_EQ(Entity(again)->points(), kDrawn);
    EXPECT_THAT(VrelDrawings::folderPathOf(again), ElementsAre(L"A", L"B"));
    EXPECT_TRUE(drawing->getZkDbObjectId(erased).isNull());
    EXPECT_GT(drawing.add<VrelDbNetwork>(L"New").handle(), erased);
}

TEST_F(Host, AnAbortUndoesWhatANestedTransactionCommitted) {
    ZkDbTransactionManager& transactions = *drawing->transactionManager();
    transactions.startTransaction();
    drawing.edit(L"Road");
    transactions.startTransaction();
    const ZkDbObjectId added = drawing.add<VrelDbNetwork>(L"New");
    drawing.edit(L"Road", {});
    drawing.erase(L"Road");
    transactions.endTransaction();
    transactions.abortTransaction();

    EXPECT_FALSE(added.isValid());
    EXPECT_EQ(drawing.pointsOf(L"Road"), kDrawn);
}

TEST_F(Host, ASideDrawingIsSharedUntilItsFileChanges) {
    const auto first = Utils::openSourceDrawing(drawing.file.text());
    EXPECT_EQ(Utils::openSourceDrawing(drawing.file.text()), first);
    EXPECT_FALSE(Entity(first->getZkDbObjectId(road.handle()), kForWrite));

    drawing.edit(L"Road");
    const auto second = Utils::openSourceDrawing(drawing.file.text());
    EXPECT_EQ(Entity(second->getZkDbObjectId(road.handle()))->points(), kEdited);
}

/// A drawing's text with one more folder, below the folder of the given handle.
std::string withFolderBelow(std::string text, ZkDbHandle parent) {
    const std::string lastHandle = "lastHandle=\"";
    const std::size_t at = text.find(lastHandle) + lastHandle.size();
    const std::size_t end = text.find('"', at);
    const std::string handle = std::to_string(std::stoull(text.substr(at, end - at)) + 1);
    text.replace(at, end - at, handle);
    text.insert(text.rfind("</Drawing>"), "<Object class=\"VrelDbTreeFolder\" handle=\"" + handle +
                                              "\" parent=\"" + std::to_string(parent) + "\"/>");
    return text;
}

TEST_F(Host, FoldersNestNoDeeperThanEveryReaderAccepts) {
    // Below the alignments' category folder and the folder of the alignment's kind.
    std::vector<std::wstring> path(VrelDbTreeFolder::kDeepestNesting - 2, L"f");
    ASSERT_TRUE(VrelDrawings::moveToFolder(road, path));
    drawing.reopen();
    road = drawing.find(L"Road");
    EXPECT_EQ(VrelDrawings::folderPathOf(road), path);

    path.emplace_back(L"deeper");
    EXPECT_FALSE(VrelDrawings::moveToFolder(road, path));
    EXPECT_EQ(VrelDrawings::folderPathOf(road).size(), path.size() - 1);

    const std::string saved = contentOf(drawing.file);
    const ZkDbObjectId deepest = Entity(road)->getFolderId();
    drawing->addObject(std::make_unique<VrelDbTreeFolder>(L"made past the check", deepest, /*isRoot=*/false));
    EXPECT_NE(drawing->saveAs(drawing.file), Tolv::eOk);
    EXPECT_TRUE(contentOf(drawing.file) == saved);

    writeFile(drawing.file, withFolderBelow(saved, deepest.handle()));
    EXPECT_FALSE(ZkDbDatabase::readFile(drawing.file));
}

TEST_F(Host, ADrawingWhoseNameHasATwinInOtherCaseNeitherOpensNorSaves) {
    const fs::path twin = native(drawing.file).parent_path() / "A.drawing";
    fs::copy_file(native(drawing.file), twin);
    for (const VrelFilename& file : {drawing.file, at(L"A.drawing"), at(L"A.DRAWING")})
        EXPECT_FALSE(ZkDbDatabase::readFile(file)) << file.text();
    EXPECT_EQ(drawing->saveAs(drawing.file), Tolv::eAmbiguousFileName);
    EXPECT_THAT(printed, Contains(HasSubstr(L"same name in other letter case")));

    fs::remove(twin);
    EXPECT_TRUE(ZkDbDatabase::readFile(at(L"A.drawing")));
    EXPECT_EQ(drawing->saveAs(drawing.file), Tolv::eOk);
}

TEST_F(Host, ATwinMadeAfterAReadRefusesTheNextReadBySpelling) {
    const Drawing inFolder(at(L"Plans/b.drawing"));
    const VrelFilename spellings[] = {inFolder.file, at(L"plans/B.drawing"), at(L"PLANS/b.DRAWING")};
    for (const VrelFilename& file : spellings) {
        std::shared_ptr<ZkDbDatabase> read;
        EXPECT_EQ(getDrawingLoader().openSideDrawing(read, file.text()), Tolv::eOk) << file.text();
    }
    EXPECT_THAT(printed, IsEmpty());

    fs::copy_file(native(inFolder.file), native(inFolder.file).parent_path() / "B.drawing");
    for (const VrelFilename& file : spellings) {
        std::shared_ptr<ZkDbDatabase> read;
        EXPECT_EQ(getDrawingLoader().openSideDrawing(read, file.text()), Tolv::eBadDrawingFile)
            << file.text();
    }
    EXPECT_THAT(printed, Each(HasSubstr(L"same name in other letter case")));
    EXPECT_THAT(printed, SizeIs(std::size(spellings)));

    std::shared_ptr<ZkDbDatabase> missing;
    EXPECT_EQ(getDrawingLoader().openSideDrawing(missing, at(L"Plans/c.drawing").text()),
              Tolv::eFileAccessErr);
}

/// The host takes any spelling of a path for the file it names, so a file whose whole path equals another's
/// without case is as ambiguous as one whose name alone does. A twin folder without a namesake is harmless.
TEST_F(Host, ADrawingWhosePathHasATwinAmongItsFoldersNeitherOpensNorSaves) {
    struct Case {
        std::vector<std::wstring> made;  ///< By another tool, each a copy of one drawing.
        std::wstring checked;
        VrelOs::CaseTwin twin;
    };
    using enum VrelOs::CaseTwin;
    const Case cases[] = {
        {{L"Design/road.drawing", L"DESIGN/road.drawing"}, L"Design/road.drawing", AmongFolders},
        {{L"Design/road.drawing", L"DESIGN/road.drawing"}, L"DESIGN/road.drawing", AmongFolders},
        {{L"Design/road.drawing", L"DESIGN/ROAD.drawing"}, L"design/Road.drawing", AmongFolders},
        {{L"P/Q/Design/road.drawing", L"p/Q/Design/road.drawing"}, L"P/Q/Design/road.drawing", AmongFolders},
        {{L"P/Design/Sub/road.drawing", L"p/design/SUB/Road.drawing"},
         L"P/Design/Sub/road.drawing",
         AmongFolders},
        {{L"P/Design/road.drawing", L"P/DESIGN/road.drawing", L"P/Design/ROAD.drawing"},
         L"P/DESIGN/road.drawing",
         AmongFolders},
        {{L"Design/road.drawing", L"DESIGN/"}, L"DESIGN/road.drawing", AmongFolders},
        {{L"Design/road.drawing", L"DESIGN/"}, L"design/road.drawing", AmongFolders},
        {{L"Design/road.drawing"}, L"DESIGN/road.drawing", None},
        {{L"Design/road.drawing", L"DESIGN/other.drawing", L"design/"}, L"Design/road.drawing", None},
        {{L"Design/Sub/road.drawing", L"DESIGN/road.drawing", L"DESIGN/sub/"},
         L"Design/Sub/road.drawing",
         None},
        {{L"Design/road.drawing", L"DESIGN"}, L"Design/road.drawing", None},
        {{L"Design/road.drawing", L"Design/Road.drawing", L"DESIGN/"}, L"Design/road.drawing", OfName},
    };
    int number = 0;
    for (const Case& checked : cases) {
        const VrelFilename folder = at(L"case" + std::to_wstring(++number));
        for (const std::wstring& made : checked.made) {
            const fs::path path = native(folder + made);
            fs::create_directories(made.ends_with(L".drawing") ? path.parent_path() : path);
            if (made.ends_with(L".drawing"))
                fs::copy_file(native(drawing.file), path);
            else if (!made.ends_with(L"/"))
                std::ofstream(path) << "a file";
        }
        const VrelFilename file = folder + checked.checked;
        printed.clear();
        EXPECT_EQ(VrelOs::caseTwinOf(file.text()), checked.twin) << file.text();
        const bool usable = checked.twin == None;
        EXPECT_EQ(ZkDbDatabase::readFile(file) != nullptr, usable) << file.text();
        EXPECT_EQ(drawing->saveAs(file), usable ? Tolv::eOk : Tolv::eAmbiguousFileName) << file.text();
        if (!usable) {
            EXPECT_THAT(printed, Each(HasSubstr(checked.twin == AmongFolders
                                                    ? L"with a folder's name in other letter case"
                                                    : L"same name in other letter case")))
                << file.text();
        }
    }
}

TEST_F(Host, OnlyTheNamesBelowADrivesOwnFolderCanBeTwins) {
    for (const VrelFilename& folder : {at(L"drive"), at(L"DRIVE")}) {
        fs::create_directories(native(folder + L"Design"));
        fs::copy_file(native(drawing.file), native(folder + L"Design/road.drawing"));
    }
    VrelOs::mount(L"C:", at(L"drive").text());
    EXPECT_TRUE(ZkDbDatabase::readFile(VrelFilename(L"C:\\design\\road.drawing")));
    EXPECT_FALSE(ZkDbDatabase::readFile(at(L"drive/Design/road.drawing")));

    fs::create_directories(native(at(L"drive/DESIGN")));
    fs::copy_file(native(drawing.file), native(at(L"drive/DESIGN/road.drawing")));
    EXPECT_FALSE(ZkDbDatabase::readFile(VrelFilename(L"C:\\Design\\road.drawing")));
}

/// On a shared drive a folder's status need not show that names were added to it, so no listing is trusted
/// past the run that made it, and none is kept outside a run.
TEST_F(Host, NoListingOutlivesItsRunThoughItsFolderLooksUnchanged) {
    const Drawing inFolder(at(L"Plans/b.drawing"));
    const fs::path twin = native(inFolder.file).parent_path() / "B.drawing";
    const auto read = [](const VrelFilename& file) { return ZkDbDatabase::readFile(file) != nullptr; };
    const StandingFolder standing(inFolder.file.folder());
    for (const bool inRun : {false, true}) {
        {
            std::optional<VrelOs::FolderListingsKept> run;
            if (inRun)
                run.emplace();
            EXPECT_TRUE(read(inFolder.file)) << inRun;
        }
        fs::copy_file(native(inFolder.file), twin);
        EXPECT_FALSE(read(inFolder.file)) << inRun;
        fs::remove(twin);
    }
}

/// A run keeps the listings of its twin checks. A name that a kept listing does not show is checked against a
/// new one, and the listings go with the run.
TEST_F(Host, ARunChecksADrawingMadeDuringItAgainstItsTwinsAndForgetsItsListings) {
    const Drawing first(at(L"Plans/a.drawing"));
    auto run = std::make_optional<VrelOs::FolderListingsKept>();
    EXPECT_TRUE(ZkDbDatabase::readFile(first.file));

    const Drawing second(at(L"Plans/b.drawing"));
    fs::copy_file(native(second.file), native(second.file).parent_path() / "B.drawing");
    EXPECT_FALSE(ZkDbDatabase::readFile(second.file));
    EXPECT_FALSE(ZkDbDatabase::readFile(at(L"Plans/B.drawing")));

    fs::copy_file(native(first.file), native(first.file).parent_path() / "A.drawing");
    run.reset();
    EXPECT_FALSE(ZkDbDatabase::readFile(first.file));
}

}  // namespace
