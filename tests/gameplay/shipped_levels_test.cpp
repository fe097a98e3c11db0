#include <gtest/gtest.h>

#include <filesystem>

#include <pugixml.hpp>

#include "board_fixture.h"
#include "engine/platform/file_system.h"
#include "engine/platform/repository.h"

namespace fs = std::filesystem;

namespace gameplay_test {
namespace {

// Shipped level files copied into the test's Resources folder and read through the repository.
class ShippedLevelsTest : public BoardFixture {
protected:
    void SetUp() override {
        BoardFixture::SetUp();
        repo = new KES::KC_REPOSITORY;
        KES::g_Repository = repo;
    }
    void TearDown() override {
        if (document != nullptr) KES::ReleaseXmlResource(document);
        BoardFixture::TearDown();
        delete repo;
        KES::g_Repository = nullptr;
    }

    // "pack01 lvl01.xml" from the shipped pack folder.
    bool LoadShipped(const std::string& pack, const std::string& file) {
        const fs::path folder = fs::path(KES::KC_FILE_SYSTEM::Instance().ResourcesFolder()) / pack;
        fs::create_directories(folder);
        fs::copy_file(fs::path(KES_SOURCE_DIR) / "Resources" / pack / file, folder / file,
                      fs::copy_options::overwrite_existing);
        if (KES::LoadResources(pack.c_str()) != 1) return false;
        document = KES::AcquireXmlResource(pack + " " + file);
        if (document == nullptr) return false;
        const pugi::xml_node root = document->document_element();
        return settings.Load(root.child("settings")) && board.Load(root.child("gElements"));
    }

    KES::KC_REPOSITORY* repo = nullptr;
    pugi::xml_document* document = nullptr;
};

TEST_F(ShippedLevelsTest, TheFirstLevelLoadsWithItsLayoutAndPictureCells) {
    ASSERT_TRUE(LoadShipped("pack01", "lvl01.xml"));
    EXPECT_EQ(settings.grid, KES::KS_POINT(5, 5));
    // A small board is drawn with large cells: five of them and the 4-pixel gaps on both sides.
    const int cell = settings.cellSize.x;
    EXPECT_GE(cell, 50);
    EXPECT_EQ(settings.cellSize.y, cell);
    EXPECT_EQ(settings.boardSize, KES::KS_POINT(5 * cell + 8, 5 * cell + 8));
    EXPECT_EQ(board.List(GEElementList::all).size(), 25u);
    EXPECT_EQ(board.List(GEElementList::filled).size(), 18u);
    // The first cell's centre is 4 pixels and half a cell in from the board's top left corner.
    EXPECT_FLOAT_EQ(At(0, 0)->transform.position.x, settings.boardOrigin.x + 4.0f + cell / 2.0f);
    EXPECT_FLOAT_EQ(At(0, 0)->transform.position.y, settings.boardOrigin.y + 4.0f + cell / 2.0f);
    EXPECT_EQ(At(3, 0)->type, GEElement::cross);
    EXPECT_EQ(At(4, 2)->type, GEElement::square);
    int bonuses = 0;
    for (gcElement* cell : board.List(GEElementList::all)) bonuses += cell->bonus;
    EXPECT_EQ(bonuses, 1);
    EXPECT_EQ(board.Bundles().rowLines[2].size(), 2u);
}

TEST_F(ShippedLevelsTest, OnATwentyByTwentyBoardThePointerFindsEveryCellAcrossTheBlockGaps) {
    ASSERT_TRUE(LoadShipped("pack07", "lvl02.xml"));
    ASSERT_EQ(settings.grid, KES::KS_POINT(20, 20));
    EXPECT_EQ(settings.boardSize, KES::KS_POINT(540, 540));
    for (gcElement* cell : board.List(GEElementList::all)) {
        const int left = static_cast<int>(cell->left);
        const int top = static_cast<int>(cell->top);
        for (int dx : {0, 12, 25}) {
            for (int dy : {0, 12, 25}) {
                ASSERT_EQ(board.ElementAtPosition(left + dx, top + dy), cell)
                    << "cell " << cell->column << "," << cell->row << " at +" << dx << ",+" << dy;
            }
        }
    }
    // The right edge of the last cell of the fourth block, and the gap after it.
    const gcElement* last = At(19, 0);
    EXPECT_EQ(board.ElementAtPosition(static_cast<int>(last->left) + 26, static_cast<int>(last->top)),
              nullptr);
}

}  // namespace
}  // namespace gameplay_test
