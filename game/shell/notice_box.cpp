/*
 * Replaces the engine's message box handler with a box drawn in the game's own fonts.
 * gcInstallNoticeBox creates the box and remembers the handler it replaced. ShowNotice loads the
 * pictures on first need, then calls Layout, which fills m_page, and Run, which draws that page
 * and feeds SDL events to Handle until one closes the box. When the box cannot be drawn, the
 * remembered handler takes the notice. Draw takes its sizes and lines from the page, so Layout has
 * to come first.
 */
#include "game/shell/notice_box.h"

#include <algorithm>
#include <cmath>

#include <pugixml.hpp>

#include "engine/core/app.h"
#include "engine/core/message_box.h"
#include "engine/core/string_utils.h"
#include "engine/graphics/texture_binding.h"
#include "engine/platform/render.h"
#include "engine/platform/repository.h"
#include "engine/platform/window.h"
#include "game/data/application.h"
#include "game/shell/window_helpers.h"

namespace {

constexpr const char* kTextFont = "data/share/font label";
constexpr const char* kBoldFont = "data/share/font label_bold";
constexpr const char* kButton = "data/share/image/gui button_medium.png";
constexpr const char* kShade = "data/share/image/gui white.png";
// Black at alpha 0x73, 115 of 255, or about 45 percent.
constexpr std::uint32_t kShadeColor = 0x73000000;  // as the questions' backgrounds end
constexpr int kButtonColumns = 5;                  // normal, hover, pressed, unused, disabled
constexpr std::uint32_t kInk = 0xFF2E3A4A;
constexpr std::uint32_t kOnButton = 0xFFFFFFFF;
constexpr float kGap = 16.0f;
constexpr wchar_t kEllipsis[] = L"\u2026";

// Never destroyed at exit: a start that failed leaves it holding the repository's pictures.
gcNoticeBox* g_Box = nullptr;
KES::MessageBoxHandler g_SystemBox = nullptr;

// A font of the kit by its base name: "<name>.xml" with "<name>.png". The font's texture stays
// acquired until the box gives it back.
bool LoadFont(KCFont& font, const std::string& name, std::vector<const KES::KS_TEXTURE*>& textures) {
    const KES::KS_TEXTURE* texture = KES::AcquireTextureResource(name + ".png");
    if (!texture) return false;
    // Listed before the description is read, so a later failure still leaves the texture where
    // Release finds it.
    textures.push_back(texture);
    pugi::xml_document* description = KES::AcquireXmlResource(name + ".xml");
    if (!description) return false;
    // A refused font is the system box's case, not a box of its own.
    const bool loaded = font.Load(description, texture, KCFont::LIBRARY_GLYPH_SLOTS);
    KES::ReleaseXmlResource(description);
    return loaded;
}

std::wstring OkText() {
    gcGameData* data = gcApplication::Instance().GameData();
    constexpr const char* key = "messagebox_txt_ok";
    const std::string text = data ? data->strings.Get(key) : "";
    return text.empty() || text == key ? L"OK" : KES::ToWide(text);
}

void ShowNotice(const std::string& caption, const std::string& text) {
    // The order matters: without a device Load is not tried, and after a failed Load the next
    // notice tries again.
    if (g_Box && KES::g_Render && KES::g_Render->HasDevice() && (g_Box->Loaded() || g_Box->Load())) {
        // A box shown from another one's loop: the outer one goes on with its own text.
        const gcNoticePage outer = g_Box->Page();
        g_Box->Layout(caption, text, OkText());
        g_Box->Run();
        g_Box->SetPage(outer);
    } else if (g_SystemBox) {
        g_SystemBox(caption, text);
    }
}

}  // namespace

gcNoticeBox::gcNoticeBox() {
    const std::string gui = "data/share/image/gui panel_";
    m_panel.SetTextures(gui + "1_1.png", gui + "1_2.png", gui + "1_3.png", gui + "2_1.png", gui + "2_2.png",
                        gui + "2_3.png", gui + "3_1.png", gui + "3_2.png", gui + "3_3.png");
    m_button.SetTextureName(kButton);
    m_shade.SetTextureName(kShade);
    m_text.color = KES::KS_COLOR32(kInk);
    m_bold.color = KES::KS_COLOR32(kInk);
    m_text.hotSpot = KES::HS_UL;
}

gcNoticeBox::~gcNoticeBox() {
    Release();
}

// All or nothing: whatever was taken before a picture turned out missing goes back through
// Release. The Release at the start keeps a second Load from holding the pictures twice.
bool gcNoticeBox::Load() {
    Release();
    bool complete =
        LoadFont(m_text, kTextFont, m_fontTextures) && LoadFont(m_bold, kBoldFont, m_fontTextures);
    m_panel.AcquireTextures();
    for (const KES::G_SPRITE& piece : m_panel.pieces) complete = complete && piece.IsBound();
    m_button.AcquireTexture();
    m_shade.AcquireTexture();
    complete = complete && m_button.IsBound() && m_shade.IsBound();
    if (!complete) {
        Release();
        return false;
    }
    // The picture holds the button's states side by side: a sheet 600 wide gives a button 120
    // wide.
    const float columnWidth = static_cast<float>(m_button.texture->width) / kButtonColumns;
    m_button.SetSize(columnWidth, static_cast<float>(m_button.texture->height));
    m_loaded = true;
    return true;
}

// Can be called repeatedly: the emptied list gives nothing back twice. The fonts only borrow their
// textures, so those go back through m_fontTextures and the font pointers are cleared.
void gcNoticeBox::Release() {
    m_loaded = false;
    for (KES::G_SPRITE& piece : m_panel.pieces) piece.ReleaseTexture();
    m_button.ReleaseTexture();
    m_shade.ReleaseTexture();
    for (const KES::KS_TEXTURE* texture : m_fontTextures) KES::ReleaseAcquiredTexture(texture);
    m_fontTextures.clear();
    m_text.texture = nullptr;
    m_bold.texture = nullptr;
}

// Afterwards the destructor's Release finds an empty font list and sprites without a texture, so
// nothing is given back to the vanished engine.
void gcNoticeBox::Abandon() {
    m_loaded = false;
    for (KES::G_SPRITE& piece : m_panel.pieces) piece.SetTexture(nullptr);
    m_button.SetTexture(nullptr);
    m_shade.SetTexture(nullptr);
    m_fontTextures.clear();
    m_text.texture = nullptr;
    m_bold.texture = nullptr;
}

// Works from the text outwards: caption and lines are fitted to 640 - 2 * 32 = 576 pixels, surplus
// lines are cut, and the box is then sized around what is left.
void gcNoticeBox::Layout(const std::string& caption, const std::string& text, const std::wstring& okText) {
    const float room = TextWidth();
    m_page.caption = gcFitName(m_bold, L"%s", KES::ToWide(caption), static_cast<int>(room));
    m_page.okText = okText;
    const auto measure = [this](std::wstring_view line) { return m_text.GetLineWidth(line); };
    m_page.lines = KES::WrapText(KES::ToWide(text), static_cast<int>(room), measure);

    const float lineHeight = static_cast<float>(m_text.lineHeight);
    const float captionHeight =
        m_page.caption.empty() ? 0.0f : static_cast<float>(m_bold.lineHeight) + kGap / 2.0f;
    // All of the height but the text lines. With a caption line of 24 and a button of 48 that is
    // 64 + 32 + 16 + 48 = 160; at 20 a line, (560 - 160) / 20 leaves room for 20 lines, which fill
    // the 560 exactly.
    const float fixed = 2.0f * kPadding + captionHeight + kGap + m_button.height;
    // The inner max avoids a division by zero, and the outer one keeps at least one line, which
    // back() below relies on.
    const std::size_t maxLines =
        static_cast<std::size_t>(std::max((kMaxHeight - fixed) / std::max(lineHeight, 1.0f), 1.0f));
    if (m_page.lines.size() > maxLines) {
        m_page.lines.resize(maxLines);
        // Letters come off until the ellipsis fits as well; a line emptied that way still gets it.
        std::wstring& last = m_page.lines.back();
        while (!last.empty() && m_text.GetLineWidth(last + kEllipsis) > room) last.pop_back();
        last += kEllipsis;
    }

    float widest = std::max(static_cast<float>(m_bold.GetLineWidth(m_page.caption)), m_button.width);
    for (const std::wstring& line : m_page.lines)
        widest = std::max(widest, static_cast<float>(m_text.GetLineWidth(line)));
    // The clamp acts on the padded width: a widest line of 300 makes 364, raised to 400, and one
    // of 500 makes 564.
    m_page.box.width = std::clamp(widest + 2.0f * kPadding, kMinWidth, kMaxWidth);
    m_page.box.height = fixed + lineHeight * static_cast<float>(m_page.lines.size());
    const float screenWidth =
        static_cast<float>(KES::g_App ? KES::g_App->windowWidth : gcApplication::kLogicalWidth);
    const float screenHeight =
        static_cast<float>(KES::g_App ? KES::g_App->windowHeight : gcApplication::kLogicalHeight);
    m_page.box.x = std::floor((screenWidth - m_page.box.width) / 2.0f);
    m_page.box.y = std::floor((screenHeight - m_page.box.height) / 2.0f);
    m_page.ok = {m_page.box.x + std::floor((m_page.box.width - m_button.width) / 2.0f),
                 m_page.box.y + m_page.box.height - kPadding - m_button.height, m_button.width,
                 m_button.height};
    m_page.textTop = m_page.box.y + kPadding + captionHeight;
    // The page is reused, so the button's state from the notice before must not carry over.
    m_page.hover = m_page.pressed = false;
}

void gcNoticeBox::Draw() {
    if (!m_loaded) return;
    m_panel.width = m_page.box.width;
    m_panel.height = m_page.box.height;
    m_panel.Layout();
    m_panel.transform.position = {m_page.box.x + m_page.box.width / 2.0f,
                                  m_page.box.y + m_page.box.height / 2.0f, 0.0f};
    m_panel.Draw();

    if (!m_page.caption.empty()) {
        // Caption and button label share m_bold, so colour and hot spot are set anew before both
        // draws.
        m_bold.color = KES::KS_COLOR32(kInk);
        m_bold.hotSpot = KES::HS_MU;
        m_bold.Draw(m_page.box.x + m_page.box.width / 2.0f, m_page.box.y + kPadding, L"%s", m_page.caption);
    }
    float y = m_page.textTop;
    for (const std::wstring& line : m_page.lines) {
        m_text.Draw(m_page.box.x + kPadding, y, L"%s", line);
        y += static_cast<float>(m_text.lineHeight);
    }

    // The pressed look needs the pointer on the button: dragged off, it shows column 0, and
    // dragged back, column 2. Column 1, the hover look, covers texels 0.2 to 0.4.
    const int column = m_page.pressed && m_page.hover ? 2 : m_page.hover ? 1 : 0;
    const float step = 1.0f / kButtonColumns;
    m_button.SetTexel(step * static_cast<float>(column), 0.0f, step * static_cast<float>(column + 1), 1.0f);
    m_button.DrawAt(m_page.ok.x + m_page.ok.width / 2.0f, m_page.ok.y + m_page.ok.height / 2.0f, 0.0f, 1.0f,
                    1.0f);
    m_bold.color = KES::KS_COLOR32(kOnButton);
    m_bold.hotSpot = KES::HS_MID;
    m_bold.Draw(m_page.ok.x + m_page.ok.width / 2.0f, m_page.ok.y + m_page.ok.height / 2.0f - 3.0f, L"%s",
                m_page.okText);
}

void gcNoticeBox::DrawBackdrop(const KES::KS_FRAME_RECORD* picture) {
    if (!picture || !m_loaded || !KES::g_Render) return;
    KES::g_Render->DrawFrame(*picture);
    const float width =
        static_cast<float>(KES::g_App ? KES::g_App->windowWidth : gcApplication::kLogicalWidth);
    const float height =
        static_cast<float>(KES::g_App ? KES::g_App->windowHeight : gcApplication::kLogicalHeight);
    m_shade.SetSize(width, height);
    m_shade.SetColor(kShadeColor);
    m_shade.DrawAt(width / 2.0f, height / 2.0f, 0.0f, 1.0f, 1.0f);
}

bool gcNoticeBox::OverOk(int windowX, int windowY) const {
    if (KES::g_Window) KES::g_Window->ToLogical(windowX, windowY);
    return m_page.ok.Contains(static_cast<float>(windowX), static_cast<float>(windowY));
}

// The result says whether to close; kept says what the game gets afterwards. Keys, mouse events
// and the types not named here are swallowed while the box is open.
bool gcNoticeBox::Handle(const SDL_Event& event, std::vector<SDL_Event>& kept) {
    switch (event.type) {
        case SDL_QUIT:
            kept.push_back(event);
            return true;
        case SDL_WINDOWEVENT:
            if (event.window.event == SDL_WINDOWEVENT_EXPOSED) {
                if (KES::g_Render) KES::g_Render->Invalidate();
                return false;
            }
            kept.push_back(event);
            return event.window.event == SDL_WINDOWEVENT_CLOSE;
        case SDL_KEYDOWN:
            switch (event.key.keysym.sym) {
                case SDLK_RETURN:
                case SDLK_KP_ENTER:
                case SDLK_ESCAPE:
                case SDLK_SPACE:
                    return true;
                default:
                    return false;
            }
        case SDL_MOUSEMOTION:
            m_page.hover = OverOk(event.motion.x, event.motion.y);
            return false;
        case SDL_MOUSEBUTTONDOWN:
            if (event.button.button != SDL_BUTTON_LEFT) return false;
            m_page.hover = OverOk(event.button.x, event.button.y);
            m_page.pressed = m_page.hover;
            return false;
        case SDL_MOUSEBUTTONUP: {
            if (event.button.button != SDL_BUTTON_LEFT) return false;
            // A click counts only when both press and release fall on the button. The pressed flag
            // is read before it is cleared.
            const bool clicked = m_page.pressed && OverOk(event.button.x, event.button.y);
            m_page.pressed = false;
            return clicked;
        }
        default:
            return false;
    }
}

void gcNoticeBox::Run() {
    KES::KC_RENDER* render = KES::g_Render;
    if (!render) return;
    // A box raised while the game draws: that frame is closed and opened again afterwards.
    const bool frameWasOpen = render->FrameOpen();
    if (frameWasOpen) render->EndFrame();
    // The game may draw its own pointer, which does not move while the box waits.
    const int cursor = SDL_ShowCursor(SDL_QUERY);
    SDL_ShowCursor(SDL_ENABLE);
    // What the game showed stays under the box, shaded.
    const std::shared_ptr<const KES::KS_FRAME_RECORD> picture = render->ShownFrame();
    render->Invalidate();
    std::vector<SDL_Event> kept;
    bool closed = false;
    while (!closed) {
        // When no frame can be begun, the loop still handles events, so the box can be closed.
        if (render->BeginFrame() == KES::FRAME_BEGUN) {
            DrawBackdrop(picture.get());
            Draw();
            if (onFrame) onFrame(*this);
            render->EndFrame();
        }
        SDL_Event event;
        // The timeout has the box redrawn after about 50 milliseconds without an event.
        if (SDL_WaitEventTimeout(&event, 50) == 0) continue;
        // Takes what is queued before drawing again. Once closed it stops, so events behind the
        // closing one stay in SDL's queue for the game.
        do {
            closed = Handle(event, kept);
        } while (!closed && SDL_PollEvent(&event));
    }
    // Pushed only now: put back inside the loop, they would be polled and kept again without end.
    for (SDL_Event& event : kept) SDL_PushEvent(&event);
    SDL_ShowCursor(cursor);
    render->Invalidate();
    if (frameWasOpen) render->BeginFrame();
}

void gcInstallNoticeBox() {
    // A box that the shutdown hook did not remove (the start failed and the engine was destroyed)
    // holds the pictures of an engine that is gone.
    if (g_Box) g_Box->Abandon();
    delete g_Box;
    g_Box = new gcNoticeBox;
    const KES::MessageBoxHandler previous = KES::SetMessageBoxHandler(&ShowNotice);
    // On a second install the handler replaced is ShowNotice itself; kept as the system box, it
    // would call itself without end whenever the box cannot draw.
    if (previous != &ShowNotice) g_SystemBox = previous;
}

void gcRemoveNoticeBox() {
    if (!g_Box) return;
    // The handler goes back first, so no message can reach the box while it is deleted.
    KES::SetMessageBoxHandler(g_SystemBox);
    g_SystemBox = nullptr;
    delete g_Box;
    g_Box = nullptr;
}

gcNoticeBox* gcGetNoticeBox() {
    return g_Box;
}
