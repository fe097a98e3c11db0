#pragma once
// A board on its own dispatcher, levels written from row patterns, a recorder of the board's events
// and frame steps with a test-chosen frame time.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/core/events.h"
#include "game/gameplay/process.h"

namespace gameplay_test {

// The level file's "settings" element with its three sprites.
std::string SettingsXml(const std::string& grid, const std::string& block = "5 5",
                        const std::string& cell = "32 32", const std::string& shift = "-4 -4",
                        const std::string& position = "512 400", const std::string& bonuses = "0");
// A whole level: rows of '#' (picture cell) and '.' (empty cell).
std::string LevelXml(const std::vector<std::string>& rows, const std::string& block = "5 5");

// One delivered event with what it carried.
struct RecordedEvent {
    int id = 0;
    KES::KS_POINT cell{-1, -1};
    int tool = 0;
    std::vector<KES::KS_POINT> cells;
};

class EventRecorder : public KES::gListener {
public:
    explicit EventRecorder(KES::gDispatcher& dispatcher);
    std::vector<int> Ids() const;
    std::vector<RecordedEvent> events;
    // Called after recording, for tests that react to an event.
    std::function<void(const RecordedEvent&)> react;

private:
    void Add(RecordedEvent event);
    template <int Id>
    static void OnCellTool(void* self, gcElement* cell, GEElement::Type tool);
    template <int Id>
    static void OnPlain(void* self);
    template <int Id>
    static void OnCell(void* self, gcElement* cell);
    template <int Id>
    static void OnList(void* self, const std::vector<gcElement*>* cells);
};

class BoardFixture : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    // Loads the level into the settings and the board; false when either refuses it.
    bool LoadLevel(const std::string& xml);
    // One frame of `dt` seconds.
    void Step(float dt);
    gcElement* At(int column, int row) { return board.ElementAt({column, row}); }

    pugi::xml_document level;
    KES::gDispatcher dispatcher;
    gsProcess_Settings settings;
    gcProcess board{&settings, &dispatcher};
    EventRecorder recorder{dispatcher};
};

std::vector<KES::KS_POINT> Points(const std::vector<gcElement*>& cells);

}  // namespace gameplay_test
