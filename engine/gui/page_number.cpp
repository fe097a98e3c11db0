/*
 * Pages through a list with a previous and a next button and an optional row of dots marking the
 * current page. The widget holds its buttons in a state object and passes updates, input, drawing,
 * resources and alpha on to them itself. A click on either button moves currentPage within 0 to
 * pageCount - 1, refreshes the look of both ends and then calls pageRequest. Either button may be
 * missing from the description, so each use tests for null.
 */
#include "engine/gui/page_number.h"

#include "engine/core/string_utils.h"

namespace KES {

namespace {

// A missing node gives no button. The parent is set after parsing, so the described transform is
// relative to the pager.
KC_GUI_BUTTON5* LoadPagerButton(const pugi::xml_node& node, KS_TRANSFORM3* parent) {
    if (!node) return nullptr;
    auto* button =
        new KC_GUI_BUTTON5(ToInt(node.attribute("ID").as_string()), node.attribute("TEXTURE").as_string());
    if (const pugi::xml_node t = node.child("TRANSFORM")) button->transform->Parse(t.child_value());
    button->transform->parent = parent;
    return button;
}

// The button's move handling runs right after the state change instead of waiting for the
// pointer's next move.
void ShowEndLook(KC_GUI_BUTTON5* button, bool atEnd) {
    if (!button) return;
    button->SetState(atEnd ? KC_GUI_BUTTON5::DISABLED : KC_GUI_BUTTON5::NORMAL);
    button->DispatchMouseMove();
}

}  // namespace

KCGUI_PageNumberState::KCGUI_PageNumberState() : dotSprite(new G_SPRITE) {}

KCGUI_PageNumberState::~KCGUI_PageNumberState() {
    delete previousButton;
    delete nextButton;
    delete dotSprite;
}

// The end looks change nowhere else, so this must run after pageCount or currentPage changes. On
// page 0 of 3 the previous button is disabled and the next one normal; with a single page both are
// disabled.
void KCGUI_PageNumberState::UpdateButtons() {
    // Counted wide so that an empty list (no last page) disables both ends instead of wrapping.
    const std::int64_t last = static_cast<std::int64_t>(pageCount) - 1;
    const std::int64_t current = currentPage;
    ShowEndLook(nextButton, current >= last);
    ShowEndLook(previousButton, current <= 0);
}

KCGUI_PageNumber::KCGUI_PageNumber(const pugi::xml_node& node)
    : KC_GUI_OBJECT(ToInt(node.attribute("ID").as_string())), state(new KCGUI_PageNumberState) {
    state->dotTransform.parent = transform;
    SetDotTexture(node.attribute("FILE").as_string());
    // Without the attribute the state's default stands.
    if (const pugi::xml_attribute draw = node.attribute("DRAW_PAGINATION"))
        state->drawDots = ParseXmlBool(draw.as_string()) ? 1 : 0;
    pugi::xml_node described[2];
    int n = 0;
    // Order decides the role: the first element becomes the previous button, the second the next.
    // Comments and text between them are skipped, and stopping at two keeps the index inside the
    // array. Without a BUTTONS element the loop does not run and both buttons stay null.
    for (const pugi::xml_node child : node.child("BUTTONS").children()) {
        if (child.type() != pugi::node_element) continue;
        described[n++] = child;
        if (n == 2) break;
    }
    state->previousButton = LoadPagerButton(described[0], transform);
    state->nextButton = LoadPagerButton(described[1], transform);
}

KCGUI_PageNumber::~KCGUI_PageNumber() {
    delete state;
}

// An unbound sprite just remembers the name until AcquireResources. A bound one is released under
// its old name before the new one is stored and acquired.
void KCGUI_PageNumber::SetDotTexture(const std::string& name) {
    if (!state->dotSprite->IsBound()) {
        state->dotSprite->textureName = name;
        return;
    }
    state->dotSprite->ReleaseTexture();
    state->dotSprite->textureName = name;
    state->dotSprite->AcquireTexture();
}

// Stops at the first button that reports something, so the next button is then not asked. The
// caller receives the pager's own event, not the button's.
KS_GUI_EVENT* KCGUI_PageNumber::DispatchButtons(KS_GUI_EVENT* (KC_GUI_OBJECT::*dispatch)()) {
    for (KC_GUI_BUTTON5* button : {state->previousButton, state->nextButton})
        if (button && (button->*dispatch)()) return &event;
    return nullptr;
}

KS_GUI_EVENT* KCGUI_PageNumber::Update() {
    return DispatchButtons(&KC_GUI_OBJECT::DispatchUpdate);
}
KS_GUI_EVENT* KCGUI_PageNumber::OnKeyDown() {
    return DispatchButtons(&KC_GUI_OBJECT::DispatchKeyDown);
}
KS_GUI_EVENT* KCGUI_PageNumber::OnMouseMove() {
    KS_GUI_EVENT* r = DispatchButtons(&KC_GUI_OBJECT::DispatchMouseMove);
    // A report of the first button ends the move before the second, which may be the one the
    // pointer left (a hovered button can only leave here, so the reporter is untouched).
    if (r != nullptr && state->nextButton) state->nextButton->DispatchMoveElsewhere();
    return r;
}
// Both buttons are told, with no early end, since either may be the one the pointer left.
void KCGUI_PageNumber::OnMoveElsewhere() {
    for (KC_GUI_BUTTON5* button : {state->previousButton, state->nextButton})
        if (button) button->DispatchMoveElsewhere();
}

KS_GUI_EVENT* KCGUI_PageNumber::OnMouseUp() {
    // Signed and wide, so that stepping back from page 0 gives -1, which the range check rejects,
    // instead of wrapping to a huge page.
    std::int64_t page = state->currentPage;
    KS_GUI_EVENT* r = state->previousButton ? state->previousButton->DispatchMouseUp() : nullptr;
    // Anything but a click from the previous button lets the next button have its turn.
    if (r && r->code == GUI_CLICK) {
        --page;
    } else {
        r = state->nextButton ? state->nextButton->DispatchMouseUp() : nullptr;
        if (!r || r->code != GUI_CLICK) return nullptr;
        ++page;
    }
    // The page is stored before the callback, so pageRequest sees the new one. A click that would
    // leave the range keeps the old page but still triggers the request.
    if (page >= 0 && page < static_cast<std::int64_t>(state->pageCount))
        state->currentPage = static_cast<std::uint32_t>(page);
    state->UpdateButtons();
    state->pageRequest();
    return &event;
}

void KCGUI_PageNumber::DrawDots() {
    if (state->pageCount < 2) return;
    G_SPRITE* dot = state->dotSprite;
    const KS_TRANSFORM3 world = state->dotTransform.GetWorld();
    const float w = dot->width;
    // The dots hang by their left edge, so 4 dots of width 16 start 32 left of the anchor and end
    // 32 right of it.
    const float startX = world.position.x - static_cast<float>(state->pageCount / 2) * w;
    for (std::uint32_t i = 0; i < state->pageCount; ++i) {
        const bool current = i == state->currentPage;
        // The left half of the texture is the current page's dot, the right half the others'. All
        // dots share one quad, so the half is chosen before each draw.
        SetQuadUV(dot->Quad(), current ? 0.0f : 0.5f, 0.0f, current ? 0.5f : 1.0f, 1.0f);
        dot->DrawAt(startX + static_cast<float>(i) * w, world.position.y, 0.0f, 1.0f, 1.0f);
    }
}

// The buttons come after the dots and so cover them where they overlap.
void KCGUI_PageNumber::Draw() {
    if (!visible) return;
    if (state->drawDots) DrawDots();
    if (state->previousButton) state->previousButton->DrawTree();
    if (state->nextButton) state->nextButton->DrawTree();
}

void KCGUI_PageNumber::AcquireResources() {
    G_SPRITE* dot = state->dotSprite;
    dot->AcquireTexture();
    if (dot->texture) {
        // The texture holds two dots side by side, so one 32 wide gives dots of 16. Starting from
        // the texture's width keeps repeated calls from halving the size again.
        dot->SetSize(static_cast<float>(dot->texture->width / 2), dot->height);
        dot->SetHotSpot(HS_ML, 0.0f, 0.0f);
    }
    if (state->previousButton) state->previousButton->AcquireTreeResources();
    if (state->nextButton) state->nextButton->AcquireTreeResources();
}

void KCGUI_PageNumber::ReleaseResources() {
    state->dotSprite->ReleaseTexture();
    if (state->previousButton) state->previousButton->ReleaseTreeResources();
    if (state->nextButton) state->nextButton->ReleaseTreeResources();
}

// Reaches the buttons alone; the dots keep their own alpha.
void KCGUI_PageNumber::ApplyAlpha(float value) {
    if (state->previousButton) state->previousButton->SetAlpha(value);
    if (state->nextButton) state->nextButton->SetAlpha(value);
}

}  // namespace KES
