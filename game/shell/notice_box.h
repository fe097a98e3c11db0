#pragma once
// The game's own message box: the notice drawn with the game's fonts and window kit once the window
// and the renderer are up, so that it reads the same in every language on any display (the system's
// box draws with the X server's fonts, which may have no Cyrillic). Its text is broken into lines
// that fit an 800 by 600 screen. It blocks as the system's box does, in a loop of its own on the main
// thread, until OK, Enter, Escape or a close request; a close request then still reaches the game.
#include <SDL2/SDL.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/graphics/font.h"
#include "engine/graphics/sprite.h"
#include "engine/graphics/sprite9.h"

namespace KES {
struct KS_FRAME_RECORD;
}

// A rectangle in logical pixels.
struct gcBoxRect {
    float x = 0.0f, y = 0.0f, width = 0.0f, height = 0.0f;
    bool Contains(float px, float py) const {
        return px >= x && px < x + width && py >= y && py < y + height;
    }
};

// What one box shows, as laid out, and the state of its button.
struct gcNoticePage {
    std::wstring caption;
    std::wstring okText;
    std::vector<std::wstring> lines;
    gcBoxRect box;
    gcBoxRect ok;
    float textTop = 0.0f;
    bool hover = false;
    bool pressed = false;
};

class gcNoticeBox {
public:
    // The largest box, in logical pixels: it fits an 800 by 600 screen even unscaled.
    static constexpr float kMaxWidth = 640.0f;
    static constexpr float kMaxHeight = 560.0f;
    static constexpr float kMinWidth = 400.0f;
    static constexpr float kPadding = 32.0f;

    gcNoticeBox();
    gcNoticeBox(const gcNoticeBox&) = delete;
    gcNoticeBox& operator=(const gcNoticeBox&) = delete;
    ~gcNoticeBox();

    // Takes the fonts and pictures from the repository; false when any of them is missing or refused
    // (then the system's box is the one to use).
    bool Load();
    bool Loaded() const { return m_loaded; }
    // Gives the pictures back.
    void Release();
    // Forgets the pictures without giving them back: the engine that lent them is gone.
    void Abandon();

    // Breaks the text into lines and sizes and centres the box on the logical screen. A text taller
    // than the largest box ends its last line with an ellipsis.
    void Layout(const std::string& caption, const std::string& text, const std::wstring& okText);
    // Queues the box's drawing into the open frame.
    void Draw();
    // Queues the picture under the box, shaded as under the game's questions; without one, the
    // frame's clear colour stays.
    void DrawBackdrop(const KES::KS_FRAME_RECORD* picture);
    // One event; true when it closes the box. Events the game must still see (a close request, the
    // focus coming and going) are added to `kept`.
    bool Handle(const SDL_Event& event, std::vector<SDL_Event>& kept);
    // Draws frames and waits for events until the box is closed; the kept events are put back into
    // SDL's queue afterwards.
    void Run();

    // The box and its button in logical pixels, and the lines as laid out.
    gcBoxRect Box() const { return m_page.box; }
    gcBoxRect OkButton() const { return m_page.ok; }
    const std::vector<std::wstring>& Lines() const { return m_page.lines; }
    // Where the first line's top stands.
    float TextTop() const { return m_page.textTop; }
    // A box shown from another one's loop lays itself out over it: the outer one takes its page
    // back afterwards.
    const gcNoticePage& Page() const { return m_page; }
    void SetPage(const gcNoticePage& page) { m_page = page; }

    // Called in the loop after each frame's drawing, before it is presented (tests read it there).
    std::function<void(const gcNoticeBox&)> onFrame;
    const KCFont& TextFont() const { return m_text; }
    // The widest room a line of the text has.
    static float TextWidth() { return kMaxWidth - 2.0f * kPadding; }

private:
    bool OverOk(int windowX, int windowY) const;

    KCFont m_text;
    KCFont m_bold;
    std::vector<const KES::KS_TEXTURE*> m_fontTextures;
    KES::G_SPRITE9 m_panel;
    KES::G_SPRITE m_button;
    KES::G_SPRITE m_shade;
    bool m_loaded = false;
    gcNoticePage m_page;
};

// Shows boxes with the game's own box from now on; the system's box stays for what cannot be drawn.
void gcInstallNoticeBox();
// Back to the system's box, the pictures given back (before the repository lets them go).
void gcRemoveNoticeBox();
// The installed box, for tests; null when none.
gcNoticeBox* gcGetNoticeBox();
