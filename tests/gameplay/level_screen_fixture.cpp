/*
 * Builds the level screen for each test around the fixture's fakes and puts the engine's global
 * input and frame time back afterwards. SetUp swaps in the fixture's input, gives the player known
 * counters and creates the screen last; StartLevel then fills the packs, lays out the board and
 * starts a level. Frames drives the running screen by calling Update.
 */
#include "tests/gameplay/level_screen_fixture.h"

#include <cstring>

namespace kes_test {

void FillPacks(KCPackStore& store, int packCount, int levels, KEPack::Type type) {
    auto& list = store.GetPacks(type);
    for (int p = 0; p < packCount; ++p) {
        KCPack& pack = list.emplace_back();
        pack.type = type;
        pack.properties.SetString(
            "name", std::string(type == KEPack::TUTORIAL ? "tutorial0" : "pack0") + std::to_string(p + 1));
        for (int l = 0; l < levels; ++l) {
            auto* level = new KCLevel();
            level->properties.SetInt("number", l + 1);
            level->properties.SetString("name", pack.Name() + ".lvl0" + std::to_string(l + 1));
            pack.levels.items.push_back(level);
        }
    }
    // Needs at least one pack in the list, and the selected pack at least one level, since
    // LevelAt(0) becomes current.
    KCPack* first = store.SelectPack(list.front().Name());
    if (first) first->currentLevel = &first->LevelAt(0);
}

void LevelScreenTest::SetUp() {
    previousInput = KES::g_Input;
    KES::g_Input = &input;
    std::memset(input.keys, 0, sizeof(input.keys));
    previousDelta = KES::g_DeltaTime;
    for (const char* key :
         {"money", "hint_use", "without_hint_in_row", "without_error_in_row", "fail_level_in_row"})
        host.player.statistics.SetInt(key, 0);
    host.player.statistics.SetFloat("level_time_min", 9999.0f);
    host.player.SetItemCount("life", 5);
    host.player.health.count = 5;
    host.player.health.period = 3600;
    host.player.SetItemCount("hint_start", 0);
    board.dispatcher = &dispatcher;
    screen = std::make_unique<gcGameplay>(host, board, dispatcher);
}

void LevelScreenTest::TearDown() {
    // The screen goes first, while the global input still points at the fixture's.
    screen.reset();
    KES::g_Input = previousInput;
    KES::g_DeltaTime = previousDelta;
}

void LevelScreenTest::StartLevel(int errorsAllowed, KEPack::Type type) {
    host.player.SetItemCount("error", errorsAllowed);
    // Packs a test filled beforehand are kept, and a second start adds no duplicates.
    if (host.packs.GetPacks(KEPack::ORDINARY).empty() && type == KEPack::ORDINARY)
        FillPacks(host.packs, 2, 3);
    if (type == KEPack::TUTORIAL) FillPacks(host.packs, 1, 2, KEPack::TUTORIAL);
    // The board must be laid out here because the fake's Load creates no cells: 4 + 3 picture
    // cells and 3 empty ones.
    board.Build({"##.##", "#.##."});
    ASSERT_TRUE(screen->Start("pack01 lvl01.xml"));
}

void LevelScreenTest::Frames(int count, float dt) {
    KES::g_DeltaTime = dt;
    for (int i = 0; i < count; ++i) screen->Update();
}

std::vector<gcElement*> LevelScreenTest::Pictures() {
    std::vector<gcElement*> out;
    for (auto& cell : board.cells)
        if (cell->IsPicture()) out.push_back(cell.get());
    return out;
}

std::vector<gcElement*> LevelScreenTest::Empties() {
    std::vector<gcElement*> out;
    for (auto& cell : board.cells)
        if (!cell->IsPicture()) out.push_back(cell.get());
    return out;
}

}  // namespace kes_test
