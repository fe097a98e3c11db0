/*
 * Builds level documents as text, records the board's events and runs the board under a frame time
 * chosen by the test. LevelXml wraps the settings from SettingsXml and one element per cell into a
 * document, which LoadLevel parses and hands to the settings and then to the board. Events the
 * board sends through the dispatcher reach EventRecorder, which keeps them in order of delivery.
 */
#include "board_fixture.h"

#include <pugixml.hpp>

#include "engine/core/app.h"
#include "support/temp_working_folder.h"

namespace gameplay_test {

namespace {

// Registered while globals are initialised, so it is in place before the tests run. Googletest
// owns the environment and deletes it; the pointer exists only to make the call happen.
[[maybe_unused]] ::testing::Environment* const g_Environment =
    ::testing::AddGlobalTestEnvironment(new kes_test::TempWorkingFolder("kes_gameplay"));

}  // namespace

// The values are pasted in unescaped between single quotes, so they must not contain an
// apostrophe.
std::string SettingsXml(const std::string& grid, const std::string& block, const std::string& cell,
                        const std::string& shift, const std::string& position, const std::string& bonuses) {
    return "<settings elSize='" + cell + "' grid='" + grid + "' block='" + block + "' shiftBlock='" + shift +
           "' position='" + position + "' bonuses='" + bonuses +
           "'><block TEXTURE='block.png'/><selection_yes TEXTURE='yes.png'/>"
           "<selection_no TEXTURE='no.png'/></settings>";
}

std::string LevelXml(const std::vector<std::string>& rows, const std::string& block) {
    // Columns come first and are taken from the first row, so all rows should be equally long.
    // Three rows of two characters give "2 3".
    const std::string grid =
        std::to_string(rows.empty() ? 0 : rows[0].size()) + " " + std::to_string(rows.size());
    std::string xml = "<level>" + SettingsXml(grid, block) + "<gElements>";
    for (const std::string& row : rows) {
        for (char c : row) xml += c == '#' ? "<c type='100'/>" : "<c type='101'/>";
    }
    return xml + "</gElements></level>";
}

std::vector<KES::KS_POINT> Points(const std::vector<gcElement*>& cells) {
    std::vector<KES::KS_POINT> points;
    for (const gcElement* cell : cells) points.push_back(cell->Point());
    return points;
}

// The event's number is a template argument because the callbacks are not told which event they
// serve. A cell of -1, -1 marks an event that carried no single cell.
template <int Id>
void EventRecorder::OnCellTool(void* self, gcElement* cell, GEElement::Type tool) {
    static_cast<EventRecorder*>(self)->Add({Id, cell->Point(), tool, {}});
}
template <int Id>
void EventRecorder::OnPlain(void* self) {
    static_cast<EventRecorder*>(self)->Add({Id, {-1, -1}, 0, {}});
}
template <int Id>
void EventRecorder::OnCell(void* self, gcElement* cell) {
    static_cast<EventRecorder*>(self)->Add({Id, cell->Point(), 0, {}});
}
template <int Id>
void EventRecorder::OnList(void* self, const std::vector<gcElement*>* cells) {
    // The positions are copied at delivery, so later changes to the list do not alter the record.
    static_cast<EventRecorder*>(self)->Add({Id, {-1, -1}, 0, Points(*cells)});
}

// Each handler must match what its event carries: a cell and a tool for 12 to 15, nothing for 16
// and 17, a cell for 18 and 19, a list for 20 to 22.
EventRecorder::EventRecorder(KES::gDispatcher& dispatcher) {
    SubscribeElementType<gcElement, GEElement::Type>(12, this, &OnCellTool<12>);
    SubscribeElementType<gcElement, GEElement::Type>(13, this, &OnCellTool<13>);
    SubscribeElementType<gcElement, GEElement::Type>(14, this, &OnCellTool<14>);
    SubscribeElementType<gcElement, GEElement::Type>(15, this, &OnCellTool<15>);
    Subscribe(16, this, &OnPlain<16>);
    Subscribe(17, this, &OnPlain<17>);
    SubscribeElement<gcElement>(18, this, &OnCell<18>);
    SubscribeElement<gcElement>(19, this, &OnCell<19>);
    SubscribeElementList<gcElement>(20, this, &OnList<20>);
    SubscribeElementList<gcElement>(21, this, &OnList<21>);
    SubscribeElementList<gcElement>(22, this, &OnList<22>);
    dispatcher.AddListener(this);
}

void EventRecorder::Add(RecordedEvent event) {
    events.push_back(event);
    // The event is stored first, so a reaction finds it in events. Its reference holds only until
    // another event is recorded, which may move the storage.
    if (react) react(events.back());
}

std::vector<int> EventRecorder::Ids() const {
    std::vector<int> ids;
    for (const RecordedEvent& e : events) ids.push_back(e.id);
    return ids;
}

void BoardFixture::SetUp() {
    KES::g_DeltaTime = 0.0f;
    settings.properties.SetFloat("open_delay", 0.125f);
}

void BoardFixture::TearDown() {
    // Runs while the dispatcher, settings and recorder still exist, before the members are
    // destroyed.
    board.Clear();
    KES::g_DeltaTime = 0.0f;
}

bool BoardFixture::LoadLevel(const std::string& xml) {
    if (!level.load_string(xml.c_str())) return false;
    const pugi::xml_node root = level.document_element();
    // The settings come first because the board works from them; if they are refused, the board is
    // not touched.
    return settings.Load(root.child("settings")) && board.Load(root.child("gElements"));
}

void BoardFixture::Step(float dt) {
    KES::g_DeltaTime = dt;
    board.Update();
}

}  // namespace gameplay_test
