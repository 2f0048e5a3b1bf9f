#include "platform/base/drawing_loader.h"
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

}  // namespace
