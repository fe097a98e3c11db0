// The game's own message box: every text the game can show fits an 800 by 600 screen, its glyphs
// are drawn in both languages, it closes as the system's box does, and the window has its caption
// while a box of the start shows.
#include <gtest/gtest.h>

#include <SDL2/SDL.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <set>
#include <utility>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/load_error.h"
#include "engine/core/message_box.h"
#include "engine/core/string_utils.h"
#include "engine/platform/audio.h"
#include "engine/platform/engine.h"
#include "engine/platform/file_system.h"
#include "engine/platform/frame_record.h"
#include "engine/platform/main_thread.h"
#include "engine/platform/render.h"
#include "game/data/application.h"
#include "game/data/user_file.h"
#include "game/shell/notice_box.h"
#include "shell/shell_fixture.h"

namespace {

namespace fs = std::filesystem;
using shell_test::ShellFixture;

// Checks the game's own message box from layout to closing, once for each language. Most tests
// start the game, lay a text out with Layout, and then measure the box, count pixels of a drawn
// frame, or push SDL events and let ShowMessageBox run its loop. Layout has to come before the
// boxes, lines or button are read, since those describe the last text laid out. The two caption
// tests instead prepare a bad start and afterwards read the boxes and window captions that the
// fixture recorded.
constexpr float kSmallScreenWidth = 800.0f;
constexpr float kSmallScreenHeight = 600.0f;

// Paths as long as a player's may be.
const std::string kPath = "/home/a-player-with-a-long-name/.local/share/Kestra/PictureLogic/players.xml";
// Neither path holds a space, so each is one unbroken word, 76 and 99 characters long. Such words
// are the hardest case for the line breaking.
const std::string kAside = kPath + ".broken-20261218-074926";

// The rows of the tables that are told in a box, with every "%s" a long path.
std::vector<std::string> BoxTexts(const KES::KC_LOCALIZATION& strings) {
    std::vector<std::string> texts;
    // Rows are picked by key, so a new row with one of these prefixes is tested without a change
    // here. Searching backwards from position 0 can match only at the start of the key, which
    // makes it a prefix test.
    for (const KES::KS_LOCALED& row : strings.Rows()) {
        const std::string& key = row.key;
        if (key.rfind("userfiles_txt_", 0) != 0 && key.rfind("save_txt_", 0) != 0 &&
            key != "loading_txt_failed")
            continue;
        texts.push_back(UserFileText(&strings, key, {kPath, kAside, kPath}));
    }
    // What one start can say at once about the players and their backup.
    texts.push_back(UserFileText(&strings, "userfiles_txt_players_kept_aside", {kPath, kAside}) + " " +
                    UserFileText(&strings, "userfiles_txt_backup_restored", {kPath + ".bak"}) + " " +
                    UserFileText(&strings, "userfiles_txt_backup_not_written",
                                 {kPath, UserFileText(&strings, "userfiles_txt_why_permission")}));
    // The longest reason inside the sentence that tells it.
    texts.push_back(UserFileText(&strings, "userfiles_txt_players_unusable",
                                 {kPath, UserFileText(&strings, "userfiles_txt_why_not_a_file")}));
    // A save that failed: the file on a line of its own, then the advice.
    texts.push_back(strings.Get("save_txt_progress_failed") + "\n" + kPath + ": " +
                    UserFileText(&strings, "userfiles_txt_why_no_space") + "\n" +
                    strings.Get("save_txt_settings_failed") + "\n" + kPath + ": " +
                    UserFileText(&strings, "userfiles_txt_why_no_space") + "\n" +
                    strings.Get("save_txt_failed_advice"));
    // The engine's own texts.
    texts.push_back(KES::LoadErrorText("data/share/main/other a_rather_long_resource_name_of_the_game.xml"));
    texts.push_back(KES::NO_SOUND_DEVICE_TEXT);
    texts.push_back(strings.Get("loading_txt_failed") + "\n\n" +
                    KES::LoadErrorText("data/share/font fonts.xml"));
    texts.push_back(
        "This font cannot be drawn and was left empty:\ndata/share/font label.xml: \"lineHeight\" is "
        "5000, outside 0 to 4096.");
    texts.push_back(
        "These levels cannot be played and were left out:\npack01/level_with_a_long_name_01.xml: the "
        "picture has no cells.\npack01/level_with_a_long_name_02.xml: the picture has no cells.");
    return texts;
}

// Drops spaces and line breaks, so a wrapped text compares equal to its source wherever the lines
// were broken, while a lost, doubled or added letter still shows. Removing single bytes is sound
// in UTF-8, because these two values never occur inside a longer character.
std::string Squeezed(const std::wstring& text) {
    std::string squeezed = KES::ToUtf8(text);
    std::erase_if(squeezed, [](char c) { return c == ' ' || c == '\n'; });
    return squeezed;
}

// All three channels must be dark: (100, 100, 100) counts as ink, while (200, 60, 60) does not,
// although two of its channels are low.
bool IsInk(const shell_test::Pixel& p) {
    return p.r < 110 && p.g < 120 && p.b < 130;
}

class NoticeBoxTest : public ShellFixture, public ::testing::WithParamInterface<const char*> {
protected:
    void SetUp() override {
        // The language is set here but the game is not started, so a test can still put files in
        // place or swap a factory before its own start.
        ShellFixture::SetUp();
        SetLanguage(GetParam());
    }
    void TearDown() override {
        // An empty value means that AllowDialogs was not called or found no variable, and then
        // there is nothing to put back. Otherwise the variable would stay removed for later tests,
        // since the environment belongs to the whole process.
        if (m_dialogsWere) setenv("KES_NO_DIALOGS", m_dialogsWere->c_str(), 1);
        ShellFixture::TearDown();
    }
    // Boxes really show (they are drawn by the game, not by the system).
    void AllowDialogs() {
        // The value is copied before the variable is removed, as the pointer from getenv need not
        // outlive the change. A second call finds no variable and keeps the first saved value.
        if (const char* value = std::getenv("KES_NO_DIALOGS")) m_dialogsWere = value;
        unsetenv("KES_NO_DIALOGS");
    }
    static void WriteDamagedPlayers() {
        const std::string folder = KES::UserDataFolder("Kestra", "PictureLogic");
        fs::create_directories(folder);
        // The text stops inside an attribute, so it is not well-formed XML. The temporary stream
        // closes at the end of the statement, which puts the bytes on disk before the game starts.
        std::ofstream(folder + "players.xml") << "<Players current=\"Anna\"><player name=\"An";
    }

    // Each box whose text holds `marker` was shown while the window had the game's name.
    void ExpectCaptionAtBoxesTelling(const std::string& marker) const {
        const std::string name = Data()->strings.Get("windowname_txt_premium");
        // Without this flag the test would pass when no box held the marker, as the loop would
        // then compare nothing.
        bool told = false;
        for (std::size_t i = 0; i < Boxes().size(); ++i) {
            if (Boxes()[i].find(marker) == std::string::npos) continue;
            told = true;
            // The two lists run in parallel: entry i of the captions belongs to box i.
            EXPECT_EQ(BoxWindowCaptions()[i], name) << Boxes()[i];
        }
        EXPECT_TRUE(told) << marker;
    }

    std::optional<std::string> m_dialogsWere;
};

TEST_P(NoticeBoxTest, EveryTextFitsASmallScreenWithItsWordsOnLines) {
    ASSERT_TRUE(StartToTitle());
    gcNoticeBox* box = gcGetNoticeBox();
    ASSERT_NE(box, nullptr);
    ASSERT_TRUE(box->Loaded());
    const std::vector<std::string> texts = BoxTexts(Data()->strings);
    // BoxTexts adds eight fixed texts, so more than 20 means that at least 13 table rows matched.
    // Renamed keys would otherwise shrink the test unnoticed.
    ASSERT_GT(texts.size(), 20u);
    for (const std::string& text : texts) {
        box->Layout(Data()->strings.Get("userfiles_txt_players_caption"), text, L"OK");
        const gcBoxRect r = box->Box();
        EXPECT_LE(r.width, kSmallScreenWidth) << text;
        EXPECT_LE(r.height, kSmallScreenHeight) << text;
        EXPECT_GE(r.x, 0.0f) << text;
        EXPECT_GE(r.y, 0.0f) << text;
        EXPECT_LE(r.x + r.width, static_cast<float>(gcApplication::kLogicalWidth)) << text;
        EXPECT_LE(r.y + r.height, static_cast<float>(gcApplication::kLogicalHeight)) << text;
        const gcBoxRect ok = box->OkButton();
        // The far corner is the button's last pixel: one at x 100 with width 50 ends at 149, not
        // 150.
        EXPECT_TRUE(r.Contains(ok.x, ok.y) && r.Contains(ok.x + ok.width - 1, ok.y + ok.height - 1)) << text;
        std::wstring all;
        for (const std::wstring& line : box->Lines()) {
            EXPECT_LE(box->TextFont().GetLineWidth(line), gcNoticeBox::TextWidth()) << KES::ToUtf8(line);
            all += line;
        }
        // Every word is on the box, none cut.
        EXPECT_EQ(Squeezed(all), Squeezed(KES::ToWide(text)));
        // The system's box, used before the game's fonts are up, gets lines it can show whole.
        for (const std::string& line : KES::Split(KES::WrapForSystemBox(text), '\n'))
            EXPECT_LE(KES::ToWide(line).size(), static_cast<std::size_t>(KES::SYSTEM_BOX_COLUMNS)) << text;
    }
}

TEST_P(NoticeBoxTest, DrawsItsGlyphsInsideTheScreen) {
    ASSERT_TRUE(StartToTitle());
    gcNoticeBox* box = gcGetNoticeBox();
    ASSERT_NE(box, nullptr);
    const KES::KC_LOCALIZATION& strings = Data()->strings;
    box->Layout(strings.Get("userfiles_txt_players_caption"),
                UserFileText(&strings, "userfiles_txt_players_kept_aside", {kPath, kAside}), L"OK");
    const shell_test::Image image = DrawAlone([box] { box->Draw(); });
    ASSERT_FALSE(image.Empty());
    const gcBoxRect r = box->Box();
    ASSERT_LE(r.x + r.width, static_cast<float>(image.width));
    ASSERT_LE(r.y + r.height, static_cast<float>(image.height));
    // Each line of text leaves ink on the paper of the box, on its own band of rows.
    ASSERT_GT(box->Lines().size(), 2u);
    // The counted columns reach 2 pixels into the padding on either side, so strokes at the very
    // edge of a line are still included.
    const int left = static_cast<int>(r.x + gcNoticeBox::kPadding) - 2;
    const int right = static_cast<int>(r.x + r.width - gcNoticeBox::kPadding) + 2;
    for (std::size_t i = 0; i < box->Lines().size(); ++i) {
        // Line i starts i line heights below the top of the text. With a height of 20, the third
        // line covers rows 40 to 59 from there, so ink of one line is not credited to its
        // neighbour.
        const int y0 = static_cast<int>(box->TextTop()) + static_cast<int>(i) * box->TextFont().lineHeight;
        int ink = 0;
        for (int y = y0; y < y0 + box->TextFont().lineHeight; ++y)
            for (int x = left; x < right; ++x) ink += IsInk(image.At(x, y));
        EXPECT_GT(ink, 40) << "line " << i << ": " << KES::ToUtf8(box->Lines()[i]);
    }
    // Outside the box nothing of it is drawn.
    const shell_test::Pixel back = image.At(0, 0);
    int drawnOutside = 0;
    for (int y = 0; y < image.height; ++y) {
        for (int x = 0; x < image.width; ++x) {
            // A rim around the box is left out of the count: 4 pixels at the left, right and top,
            // and 8 below.
            if (x >= r.x - 4 && x < r.x + r.width + 4 && y >= r.y - 4 && y < r.y + r.height + 8) continue;
            const shell_test::Pixel p = image.At(x, y);
            drawnOutside += p.r != back.r || p.g != back.g || p.b != back.b;
        }
    }
    EXPECT_EQ(drawnOutside, 0);
}

TEST_P(NoticeBoxTest, ShowsOverTheGamesPictureShaded) {
    ASSERT_TRUE(StartToTitle());
    gcNoticeBox* box = gcGetNoticeBox();
    ASSERT_NE(box, nullptr);
    const shell_test::Image title = CaptureFrame();
    // Taken before DrawAlone draws anything else, so it is the frame that shows the title. The
    // shared pointer keeps the record alive while the drawing below uses it through a raw pointer.
    const std::shared_ptr<const KES::KS_FRAME_RECORD> picture = KES::g_Render->ShownFrame();
    ASSERT_NE(picture, nullptr);
    const KES::KC_LOCALIZATION& strings = Data()->strings;
    box->Layout(strings.Get("userfiles_txt_players_caption"),
                UserFileText(&strings, "userfiles_txt_players_kept_aside", {kPath, kAside}), L"OK");
    const shell_test::Image image = DrawAlone([&] {
        // The backdrop goes first; drawn after the box, it would cover it.
        box->DrawBackdrop(picture.get());
        box->Draw();
    });
    ASSERT_FALSE(title.Empty());
    ASSERT_EQ(image.width, title.width);
    // Around the box the title stays, each channel darkened as under the game's questions.
    const gcBoxRect r = box->Box();
    int compared = 0, wrong = 0;
    std::set<int> shades;
    // Every fifth pixel in both directions is enough: one sample stands for 25 pixels, so the
    // 10000 demanded below speak for a quarter of a million.
    for (int y = 0; y < image.height; y += 5) {
        for (int x = 0; x < image.width; x += 5) {
            if (x >= r.x - 8 && x < r.x + r.width + 8 && y >= r.y - 8 && y < r.y + r.height + 12) continue;
            const shell_test::Pixel t = title.At(x, y), p = image.At(x, y);
            ++compared;
            shades.insert(t.r);
            // A channel of 200 should become 200 * 140 / 255 = 109, and 106 to 112 is accepted,
            // which leaves room for rounding in the blend.
            for (const auto& [was, is] : {std::pair{t.r, p.r}, std::pair{t.g, p.g}, std::pair{t.b, p.b}})
                wrong += std::abs(is - was * 140 / 255) > 3;
        }
    }
    EXPECT_GT(compared, 10000);
    EXPECT_GT(shades.size(), 20u) << "the title is a picture, not one colour";
    EXPECT_EQ(wrong, 0);
}

// One way to close the box. The events come from a function rather than a fixed list because the
// button's place is known only after Layout; quitKept tells whether a quit event must still be
// queued afterwards.
struct Closing {
    const char* name;
    std::vector<SDL_Event> (*events)(const gcNoticeBox& box);
    bool quitKept;
};

SDL_Event Key(SDL_Keycode key) {
    SDL_Event event{};
    event.type = SDL_KEYDOWN;
    event.key.keysym.sym = key;
    return event;
}

// Aims at the centre of the rectangle, cut to whole pixels: x 100 with width 50 gives 125.
SDL_Event Button(Uint32 type, const gcBoxRect& r) {
    SDL_Event event{};
    event.type = type;
    event.button.button = SDL_BUTTON_LEFT;
    event.button.x = static_cast<int>(r.x + r.width / 2.0f);
    event.button.y = static_cast<int>(r.y + r.height / 2.0f);
    return event;
}

const Closing kClosings[] = {
    {"click on OK",
     [](const gcNoticeBox& box) {
         // A click beside the button does nothing; the one on it closes the box.
         gcBoxRect beside = box.OkButton();
         // Moves the target one full button width left, so its centre lands half a width outside
         // the button. For a button from 400 to 500 the click falls at 350 instead of 450.
         beside.x -= beside.width;
         return std::vector<SDL_Event>{Button(SDL_MOUSEBUTTONDOWN, beside), Button(SDL_MOUSEBUTTONUP, beside),
                                       Key(SDLK_a), Button(SDL_MOUSEBUTTONDOWN, box.OkButton()),
                                       Button(SDL_MOUSEBUTTONUP, box.OkButton())};
     },
     false},
    {"Enter", [](const gcNoticeBox&) { return std::vector<SDL_Event>{Key(SDLK_RETURN)}; }, false},
    {"Escape", [](const gcNoticeBox&) { return std::vector<SDL_Event>{Key(SDLK_ESCAPE)}; }, false},
    {"close request",
     [](const gcNoticeBox&) {
         SDL_Event quit{};
         quit.type = SDL_QUIT;
         return std::vector<SDL_Event>{quit};
     },
     true},
};

TEST_P(NoticeBoxTest, ClosesLikeTheSystemBoxAndKeepsACloseRequest) {
    ASSERT_TRUE(StartToTitle());
    AllowDialogs();
    gcNoticeBox* box = gcGetNoticeBox();
    ASSERT_NE(box, nullptr);
    const KES::KC_LOCALIZATION& strings = Data()->strings;
    const std::string caption = strings.Get("userfiles_txt_players_caption");
    const std::string text = UserFileText(&strings, "userfiles_txt_players_kept_aside", {kPath, kAside});
    for (const Closing& closing : kClosings) {
        // Empties the queue for each case, so a quit event kept by one closing can't close the
        // next box.
        SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
        box->Layout(caption, text, L"OK");  // where the button will be
        // The events are queued beforehand because ShowMessageBox does not return until the box is
        // closed, and nothing else here could send them. SDL copies each event, so the loop
        // variable may go away.
        for (SDL_Event event : closing.events(*box)) SDL_PushEvent(&event);
        const std::uint32_t presented = KES::g_Render->FramesPresented();
        KES::ShowMessageBox(caption, text);  // returns once closed
        EXPECT_GT(KES::g_Render->FramesPresented(), presented) << closing.name << ": the box was drawn";
        SDL_Event left{};
        // Only peeks within the quit type, so the result is 1 when the request is still waiting
        // for the game and 0 when there was none.
        EXPECT_EQ(SDL_PeepEvents(&left, 1, SDL_PEEKEVENT, SDL_QUIT, SDL_QUIT), closing.quitKept ? 1 : 0)
            << closing.name;
    }
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    EXPECT_TRUE(Running());
}

// A worker's box comes up at the start of a frame, which may be a frame of another box's loop.
TEST_P(NoticeBoxTest, ABoxShownFromAnothersLoopLeavesItItsOwnText) {
    ASSERT_TRUE(StartToTitle());
    AllowDialogs();
    gcNoticeBox* box = gcGetNoticeBox();
    ASSERT_NE(box, nullptr);
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    // The join ends while the main thread is still waiting here, so the inner box can't have been
    // shown yet. It stays queued until the outer box's loop runs a frame.
    std::thread([] {
        KES::RunOnMainThread(nullptr, [] { KES::ShowMessageBox("inner", "the inner box"); });
    }).join();
    std::vector<std::wstring> drawn;  // the first line of each frame's box
    box->onFrame = [&drawn](const gcNoticeBox& shown) { drawn.push_back(shown.Lines().front()); };
    // One Enter for each box: the inner one runs inside the outer one's loop, so it takes the
    // first and the outer box gets the second.
    for (int i = 0; i < 2; ++i) {
        SDL_Event enter = Key(SDLK_RETURN);
        SDL_PushEvent(&enter);
    }
    KES::ShowMessageBox("outer", "the outer box");
    // The callback refers to a local vector, so it is removed before the assertions, any of which
    // could leave the test early.
    box->onFrame = nullptr;
    ASSERT_GE(drawn.size(), 2u);
    EXPECT_EQ(drawn.front(), L"the inner box");
    // The last frame must show the outer text again, although the inner box laid out its own in
    // the same object meanwhile.
    EXPECT_EQ(drawn.back(), L"the outer box");
    SDL_Event left{};
    EXPECT_EQ(SDL_PeepEvents(&left, 1, SDL_PEEKEVENT, SDL_KEYDOWN, SDL_KEYDOWN), 0)
        << "each box took one Enter";
}

TEST_P(NoticeBoxTest, TheWindowHasItsCaptionWhileTheStartTellsOfDamagedPlayers) {
    // Has to come before the start, which is when the players are read and the box is told.
    WriteDamagedPlayers();
    ASSERT_TRUE(StartToTitle());
    ExpectCaptionAtBoxesTelling("players.xml");
}

class SoundlessAudio : public KES::KC_AUDIO {
public:
    // Returns 0 without opening any device, and the test expects the start to answer this with the
    // text about the missing sound device.
    int Init() override { return 0; }
};

TEST_P(NoticeBoxTest, TheWindowHasItsCaptionWhenNoSoundDeviceIsTold) {
    const KES::KS_ENGINE_FACTORY saved = KES::g_EngineFactory;
    KES::g_EngineFactory.createAudio = []() -> KES::KC_AUDIO* { return new SoundlessAudio; };
    const bool started = StartUp();
    // The factory is global, so it is put back before the assertion; a failed ASSERT_TRUE returns
    // at once and would leave the soundless audio to later tests.
    KES::g_EngineFactory = saved;
    ASSERT_TRUE(started);
    ExpectCaptionAtBoxesTelling(KES::NO_SOUND_DEVICE_TEXT);
}

// Runs each test twice; SetUp receives the language code through GetParam.
INSTANTIATE_TEST_SUITE_P(Languages, NoticeBoxTest, ::testing::Values("en", "ru"));

}  // namespace
