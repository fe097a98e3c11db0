/*
 * Implements the on-screen controls of the level screen and the manager that runs them. The
 * manager loads each control from its own document, offers mouse presses and releases to them one
 * after another until one returns a nonzero result, and passes text messages to them, which they
 * filter by name. Show and Hide pair the acquiring and releasing of textures, while Update
 * advances the queued slides and fades. The hint and store buttons share one place and one count:
 * the store is drawn when the hints have run out. Tool changes and selection resets reach the
 * board through delegates, windows and sounds through the host.
 */
#include "game/gameplay/controls.h"

#include <algorithm>

#include "engine/core/string_utils.h"
#include "engine/core/timed_actions.h"
#include "engine/gui/gui_object.h"
#include "game/gameplay/element.h"
#include "game/gameplay/gameplay_host.h"

namespace {

// A colour fade over the four vertices of a quad.
class QuadColorFade : public KES::KC_BOT_COLOR_FADE {
public:
    // The fade is started in this constructor because virtual calls made by the base constructor
    // would not reach the overrides below.
    QuadColorFade(KES::G_SPRITE* sprite, std::uint32_t endColor, float duration)
        : KC_BOT_COLOR_FADE(endColor, 0.0f, duration), m_sprite(sprite) {
        StartIfNoDelay();
    }

protected:
    std::uint32_t ReadColor() const override {
        // The first vertex stands for the whole quad, as WriteColor gives the sprite a single
        // colour. Without a quad the fade reads 0.
        const KES::KS_VERTEX3* quad = m_sprite->Quad();
        return quad ? quad[0].color : 0;
    }
    void WriteColor(std::uint32_t argb) override { m_sprite->SetColor(argb); }

private:
    // Borrowed: the sprite must outlive the queued fade.
    KES::G_SPRITE* m_sprite;
};

// Queues a move to an absolute position and keeps the target's depth. The completion is copied
// into the action, but the target is borrowed and must stay alive while the move runs. An action
// with a completion is also one that FinishSlides leaves alone.
void MoveTo(KES::KC_BASE_MANAGER& actions, KES::KS_TRANSFORM3* target, float x, float y, float duration,
            const KES::KS_CALLBACK* completion = nullptr) {
    auto* move = new KES::KC_BOT_MOVE(target, x, y, target->position.z, 0.0f, duration);
    if (completion) move->callback = *completion;
    actions.objects.push_back(move);
}

// Ends at once the moves and fades that nobody waits for; one with a completion (a hint being
// taken) runs its course.
void FinishSlides(KES::KC_BASE_MANAGER& actions) {
    for (KES::KC_BASE* object : actions.objects)
        if (auto* action = dynamic_cast<KES::KC_TIMED_ACTION*>(object); action && !action->callback.function)
            action->HandleMessage(KES::MSG_FINISH, 0.0f, 0.0f, 0.0f, nullptr);
}

}  // namespace

// --- gcControl_Base ---

gcControl_Base::gcControl_Base(std::string controlName, KES::gDispatcher* dispatcher, gcGameplayHost* host)
    : name(std::move(controlName)), m_dispatcher(dispatcher), m_host(host) {
    // A starting level resets the control and lifts a block left over from before, such as the one
    // set by the hint's SlideOut.
    Subscribe(EV_LEVEL_STARTED, this, &gcControl_Base::OnLevelStarted);
    if (m_dispatcher) m_dispatcher->AddListener(this);
}

gcControl_Base::~gcControl_Base() = default;

void gcControl_Base::OnLevelStarted(void* self) {
    auto* control = static_cast<gcControl_Base*>(self);
    control->Reset();
    control->SetBlocked(false);
}

// Reads what the controls have in common. The background hangs on the control's own transform, so
// it moves along with it; an element without a background drops the one loaded earlier.
void gcControl_Base::LoadCommon(const pugi::xml_node& element) {
    if (const pugi::xml_node node = element.child("background")) {
        background = std::make_unique<KES::G_SPRITE>(node);
        if (background->transform) background->transform->parent = &transform;
    } else {
        background.reset();
    }
    if (const pugi::xml_node node = element.child("TRANSFORM")) transform.LoadXml(node);
}

void gcControl_Base::Draw() {
    if (background) background->Draw();
}

void gcControl_Base::Layout() {
    // The auto values are fractions of the screen: an autoX of 0.5 on a screen 1024 wide gives x =
    // 512.
    transform.position.x = static_cast<float>(KES::g_ScreenWidth) * transform.autoX;
    transform.position.y = static_cast<float>(KES::g_ScreenHeight) * transform.autoY;
}

void gcControl_Base::Show() {
    // The shown flag keeps texture acquires and releases in pairs, however often Show or Hide is
    // called.
    if (shown) return;
    if (background) background->AcquireTexture();
    shown = true;
}

void gcControl_Base::Hide() {
    if (background && shown) background->ReleaseTexture();
    shown = false;
}

// The parts are the control's name, a command and a value: "pause::visible::1" changes the pause
// control and is ignored by the others, which is why the manager can send a message to all of
// them.
void gcControl_Base::OnMessage(const Tokens& tokens) {
    if (tokens.size() < 3 || tokens[0] != name) return;
    if (tokens[1] == "is_block")
        SetBlocked(KES::ToBool(tokens[2]));
    else if (tokens[1] == "visible")
        visible = KES::ToBool(tokens[2]);
}

void gcControl_Base::PostMessage(const std::string& text) {
    OnMessage(KES::SplitByString(text, "::"));
}

void gcControl_Base::AddDelegate(gcControl_Delegate* delegate) {
    // Null and repeated delegates are dropped, so one registered twice is still told once. The
    // list does not own them.
    if (delegate && std::find(delegates.begin(), delegates.end(), delegate) == delegates.end())
        delegates.push_back(delegate);
}

void gcControl_Base::NotifyDelegates(GEControl control) {
    for (gcControl_Delegate* delegate : delegates) delegate->OnControl(control);
}

// --- gcControl_CheckMode ---

gcControl_CheckMode::gcControl_CheckMode(KES::gDispatcher* dispatcher, gcGameplayHost* host)
    : gcControl_Base("check_mode", dispatcher, host) {}

bool gcControl_CheckMode::Load(const pugi::xml_node& element) {
    // The tree is built once; a second call returns false and leaves it as it is, which LoadAll
    // reports as a failure.
    if (loaded) return false;
    loaded = true;
    gui.LoadChildren(element);
    KES::LocalizeGuiTree(gui.root, m_host ? m_host->Strings() : nullptr);
    // Null when the widget with id 0 is absent or is no checkbox; SetMode then does nothing.
    checkBox = dynamic_cast<KES::KC_GUI_CHECKBOX_INTERFACE*>(gui.root->FindById(0));
    return true;
}

int gcControl_CheckMode::Update() {
    gui.lastEvent = gui.root->DispatchUpdate();
    return 0;
}

void gcControl_CheckMode::Draw() {
    gui.Draw();
}

void gcControl_CheckMode::Show() {
    // This class tracks its widget tree with treeShown and does not go through the base Show and
    // Hide, so a common background plays no part here.
    if (treeShown) return;
    gui.root->AcquireTreeResources();
    treeShown = shown = true;
}

void gcControl_CheckMode::Hide() {
    if (treeShown) gui.root->ReleaseTreeResources();
    treeShown = shown = false;
}

int gcControl_CheckMode::OnMouseDown(int button) {
    (void)button;
    if (blocked) return 0;
    gui.lastEvent = gui.root->DispatchKeyDown();
    // Only an event from the widget with id 0 counts as a change of tool; a press that yields
    // another event or none goes on to the next control.
    if (gui.lastEvent && gui.lastEvent->id == 0) {
        NotifyDelegates(CONTROL_CHECK_MODE);
        return CONTROL_CONSUMED;
    }
    return 0;
}

void gcControl_CheckMode::SetMode(bool squareTool, bool immediate) {
    if (!checkBox) return;
    checkBox->SetChecked(squareTool, immediate);
    // Delegates are told even when the box already had this state.
    NotifyDelegates(CONTROL_CHECK_MODE);
}

void gcControl_CheckMode::OnMessage(const Tokens& tokens) {
    // "check_mode::tool::value" switches the tool without the immediate flag; other messages take
    // the common path.
    if (tokens.size() >= 3 && tokens[0] == name && tokens[1] == "tool") {
        SetMode(KES::ToBool(tokens[2]), false);
        return;
    }
    gcControl_Base::OnMessage(tokens);
}

// --- gcControl_ButtonHint ---

gcControl_ButtonHint::gcControl_ButtonHint(KES::gDispatcher* dispatcher, gcGameplayHost* host)
    : gcControl_Base("hint", dispatcher, host) {
    // The completion is a plain function with an argument, so this object travels as the argument
    // and must stay at the same address.
    slideOutDone.argument = this;
    slideOutDone.function = &gcControl_ButtonHint::OnSlideOutDone;
}

bool gcControl_ButtonHint::Load(const pugi::xml_node& element) {
    LoadCommon(element);
    speed = element.attribute("speed").as_float(speed);
    delay = element.attribute("delay").as_float(delay);
    // At least 1, because the cell height and the texture coordinates are divided by it.
    sheetRows = std::max(1, element.attribute("rows").as_int(1));
    capCell = element.attribute("cap_cell").as_int(-1);
    if (const pugi::xml_node node = element.child("hint")) hint.LoadXml(node);
    if (const pugi::xml_node node = element.child("button_sprite")) {
        button.LoadXml(node);
        // Both positions start equal; Show moves the hidden one down once the height of a cell is
        // known.
        shownX = hiddenX = button.transform->position.x;
        shownY = hiddenY = button.transform->position.y;
    }
    return true;
}

// Prepares the button in a fixed order: the textures first, since the cell size comes from the
// sheet, then size and hot spot, the hidden position and the count cell. A sheet of 500 by 200
// with two rows gives cells of 100 by 100, and the hidden place lies 100 below the shown one.
void gcControl_ButtonHint::Show() {
    if (shown) return;
    gcControl_Base::Show();
    hint.AcquireTexture();
    button.AcquireTexture();
    // One cell of the five-column sheet.
    const float cellWidth = button.texture ? static_cast<float>(button.texture->width) / 5.0f : button.width;
    const float cellHeight = button.texture
                                 ? static_cast<float>(button.texture->height) / static_cast<float>(sheetRows)
                                 : button.height;
    button.SetSize(cellWidth, cellHeight);
    button.SetHotSpot(KES::HS_MID, 0.0f, 0.0f);
    hiddenY = shownY + cellHeight;
    ShowCountCell();
    if (count != 0)
        SlideIn();
    else
        SlideOut(false);
}

void gcControl_ButtonHint::Hide() {
    if (shown) {
        button.ReleaseTexture();
        hint.ReleaseTexture();
    }
    gcControl_Base::Hide();
}

void gcControl_ButtonHint::ShowCountCell() {
    // Without a quad there is nothing to set; Show comes back here after acquiring the texture, so
    // a count given earlier is not lost.
    if (!button.Quad()) return;
    int shown = std::max(count, 0);
    // A sheet of one row repeats its five cells; a taller sheet shows its cap cell (else its last
    // cell) for any count beyond it rather than a count it does not hold.
    if (capCell >= 0 && capCell < sheetRows * 5)
        shown = std::min(shown, capCell);
    else if (sheetRows > 1)
        shown = std::min(shown, sheetRows * 5 - 1);
    // The sheet has five columns, each 0.2 wide. With two rows and no cap cell a count of 12 is
    // held to 9, which is column 4 of row 1: left 0.8, top 0.5.
    const float left = static_cast<float>(shown % 5) * 0.2f;
    const float rows = static_cast<float>(sheetRows);
    const float top = static_cast<float>(shown / 5) / rows;
    button.SetTexel(left, top, left + 0.2f, top + 1.0f / rows);
}

void gcControl_ButtonHint::SetCount(int n) {
    count = n;
    ShowCountCell();
    if (n != 0)
        SlideIn();
    else
        SlideOut(false);
}

// Brings the button back and fades the hint sprite to opaque. It does not lift the block that
// SlideOut set.
void gcControl_ButtonHint::SlideIn() {
    actions.objects.push_back(new QuadColorFade(&hint, 0xFFFFFFFF, speed));
    MoveTo(actions, button.transform, shownX, shownY, speed);
}

void gcControl_ButtonHint::SlideOut(bool notify) {
    // Blocks the button so that a second press cannot take another hint while it slides. With
    // notify the block ends in OnSlideOutDone; without it the block stays until something else
    // calls SetBlocked(false), such as the level start.
    SetBlocked(true);
    MoveTo(actions, button.transform, hiddenX, hiddenY, speed, notify ? &slideOutDone : nullptr);
    actions.objects.push_back(new QuadColorFade(&hint, 0x00FFFFFF, speed));
}

int gcControl_ButtonHint::OnSlideOutDone(void* self) {
    auto* control = static_cast<gcControl_ButtonHint*>(self);
    // The hint is given once the button has gone, and before the block is lifted, so presses stay
    // shut out while the callback runs. The count is not lowered here; that is up to SetCount.
    if (control->hintCallback) control->hintCallback();
    control->SetBlocked(false);
    return 0;
}

int gcControl_ButtonHint::OnMouseDown(int button_) {
    // Reacts to button 1 alone, and only while hints are left and the pointer is on the button.
    if (button_ != 1 || blocked || count == 0 || !button.IsMouseOver()) return 0;
    if (m_host) m_host->PlaySound("hint");
    SlideOut(true);
    return CONTROL_CONSUMED;
}

void gcControl_ButtonHint::Draw() {
    // At a count of 0 the control vanishes at once, although its slide goes on in Update; the
    // store button is drawn in its place.
    if (!visible || count == 0) return;
    gcControl_Base::Draw();
    hint.Draw();
    button.Draw();
}

int gcControl_ButtonHint::Update() {
    actions.Tick();
    return 0;
}

// --- gcControl_ButtonPause ---

gcControl_ButtonPause::gcControl_ButtonPause(KES::gDispatcher* dispatcher, gcGameplayHost* host)
    : gcControl_Base("pause", dispatcher, host) {}

namespace {

// A BUTTON5 child of the element, parented to the control's transform; null when there is none.
std::unique_ptr<KES::KC_GUI_BUTTON5> LoadButton(const pugi::xml_node& element, KES::KS_TRANSFORM3* parent) {
    const pugi::xml_node node = element.child("BUTTON5");
    if (!node) return nullptr;
    // Held by a smart pointer from the start, so a created object of another type is deleted on
    // the early return.
    std::unique_ptr<KES::KC_GUI_OBJECT> widget(KES::CreateGuiObject(node));
    auto* button = dynamic_cast<KES::KC_GUI_BUTTON5*>(widget.get());
    if (!button) return nullptr;
    // Ownership is let go only after the cast has succeeded, and the returned pointer takes it
    // over.
    widget.release();
    button->transform->parent = parent;
    return std::unique_ptr<KES::KC_GUI_BUTTON5>(button);
}

}  // namespace

bool gcControl_ButtonPause::Load(const pugi::xml_node& element) {
    widget.reset();
    LoadCommon(element);
    widget = LoadButton(element, &transform);
    // The button is required: without it LoadAll fails.
    return widget != nullptr;
}

void gcControl_ButtonPause::Draw() {
    if (widget) widget->DrawTree();
}

int gcControl_ButtonPause::Update() {
    if (widget) widget->DispatchUpdate();
    return 0;
}

int gcControl_ButtonPause::OnMouseMove() {
    if (widget) widget->DispatchMouseMove();
    return 0;
}

int gcControl_ButtonPause::OnMouseDown(int button) {
    (void)button;
    if (!widget || blocked) return 0;
    // The press is consumed when the widget answers it, which keeps it from the later controls;
    // the menu opens on release.
    return widget->DispatchKeyDown() ? CONTROL_CONSUMED : 0;
}

int gcControl_ButtonPause::OnMouseUp(int button) {
    (void)button;
    if (!widget || blocked) return 0;
    const KES::KS_GUI_EVENT* event = widget->DispatchMouseUp();
    // A release that does not complete a click is left for the other controls.
    if (!event || event->code != KES::GUI_CLICK) return 0;
    if (m_host) {
        m_host->PlaySound("btnclick");
        m_host->ShowWindow("GP_Menu", {});
    }
    return CONTROL_CONSUMED;
}

void gcControl_ButtonPause::Show() {
    if (shown) return;
    gcControl_Base::Show();
    if (widget) widget->AcquireTreeResources();
}

void gcControl_ButtonPause::Hide() {
    // The widget's resources go back before the base call, which clears the shown flag tested
    // here.
    if (shown && widget) widget->ReleaseTreeResources();
    gcControl_Base::Hide();
}

// --- gcControl_ButtonResetSelection ---

gcControl_ButtonResetSelection::gcControl_ButtonResetSelection(KES::gDispatcher* dispatcher,
                                                               gcGameplayHost* host)
    : gcControl_Base("reset_selection", dispatcher, host) {
    // The board raises it with the first cell and the tool.
    SubscribeElementType<gcElement, GEElement::Type>(
        EV_SELECTION_STARTED, this,
        [](void* self, gcElement*, GEElement::Type) { OnSelectionStarted(self); });
    Subscribe(EV_SELECTION_RESET, this, &gcControl_ButtonResetSelection::OnSelectionReset);
    // Set here for the time before loading; Load sets it again after reading the sprite.
    sprite.transform->parent = &transform;
}

void gcControl_ButtonResetSelection::OnSelectionStarted(void* self) {
    static_cast<gcControl_ButtonResetSelection*>(self)->Activate();
}

void gcControl_ButtonResetSelection::OnSelectionReset(void* self) {
    auto* control = static_cast<gcControl_ButtonResetSelection*>(self);
    // Ignored at rest, so a reset event that follows the control's own reset changes nothing.
    if (control->active) control->Reset();
}

bool gcControl_ButtonResetSelection::Load(const pugi::xml_node& element) {
    LoadCommon(element);
    time = element.attribute("time").as_float(time);
    beginColor.Parse(element.attribute("begin_color").as_string());
    midColor.Parse(element.attribute("mid_color").as_string());
    endColor.Parse(element.attribute("end_color").as_string());
    const pugi::xml_node node = element.child("sprite");
    // The sprite is optional: without a usable one the control is switched off, but Load still
    // returns true so that the remaining controls load.
    if (!node || !node.child("ANIMATION") || !sprite.LoadXml(node)) enabled = false;
    if (sprite.transform) sprite.transform->parent = &transform;
    return true;
}

void gcControl_ButtonResetSelection::Show() {
    if (!enabled || shown) return;
    gcControl_Base::Show();
    sprite.AcquireTexture();
    // Starts in the rest colour, after the texture has been acquired.
    sprite.SetColor(beginColor.ToU32());
}

void gcControl_ButtonResetSelection::Hide() {
    if (!enabled) return;
    if (shown) sprite.ReleaseTexture();
    gcControl_Base::Hide();
}

void gcControl_ButtonResetSelection::FadeTo(KES::KS_COLOR32 color) {
    // The colours stand for three states: begin at rest, mid while a selection is active, end
    // while the pointer is on the button. The fade starts from the colour the sprite has at that
    // moment, so changing state midway does not jump.
    actions.objects.push_back(new QuadColorFade(&sprite, color.ToU32(), time));
}

void gcControl_ButtonResetSelection::Activate() {
    FadeTo(midColor);
    active = true;
}

void gcControl_ButtonResetSelection::SetFocus(bool value) {
    // Mouse moves call this repeatedly; without the check each one would queue another fade.
    if (value == focus) return;
    FadeTo(value ? endColor : midColor);
    focus = value;
}

void gcControl_ButtonResetSelection::DoReset() {
    // The delegates come first. Should one of them raise the reset event, OnSelectionReset has
    // already brought the control to rest, and the Reset below finds both flags clear and queues
    // no second fade.
    NotifyDelegates(CONTROL_RESET_SELECTION);
    Reset();
}

void gcControl_ButtonResetSelection::Reset() {
    if (active || focus) FadeTo(beginColor);
    active = false;
    focus = false;
}

bool gcControl_ButtonResetSelection::PointerOverSprite() const {
    const KES::KS_TRANSFORM3 world = sprite.transform->GetWorld();
    // The pivot is taken off the world position to get the top left corner: a position of 300, a
    // pivot of 50 and a width of 100 cover 250 to 350, edges included.
    const float left = world.position.x - world.pivot.x;
    const float top = world.position.y - world.pivot.y;
    const KES::KS_VECTOR2 pointer = KES::GuiPointer();
    return pointer.x >= left && pointer.x <= left + sprite.width && pointer.y >= top &&
           pointer.y <= top + sprite.height;
}

int gcControl_ButtonResetSelection::OnMouseMove() {
    // Focus follows the pointer only during an active selection; at rest the button does not light
    // up.
    if (enabled && active && !blocked) SetFocus(PointerOverSprite());
    return 0;
}

// Decides what a release means. During a selection, with the pointer on the button, it discards
// the selection and is consumed, so later controls do not see it. Elsewhere it returns 0 and the
// release goes on.
int gcControl_ButtonResetSelection::OnMouseUp(int button) {
    (void)button;
    if (!enabled) return 0;
    // A release away from the button ends the drag: the board opens the selection, so the button
    // goes back to rest instead of staying lit until the next drag.
    if (active && (blocked || !focus)) {
        Reset();
        return 0;
    }
    if (blocked) return 0;
    if (!active) {
        // Without a selection there is nothing to reset, so a release on the button shows a tip
        // instead. The callback holds this control, which must still exist when the host runs it.
        if (PointerOverSprite() && m_host) m_host->ShowTip("GP_FeedBack_Reset", [this] { CloseFeedback(); });
        return 0;
    }
    DoReset();
    return CONTROL_CONSUMED;
}

void gcControl_ButtonResetSelection::CloseFeedback() {
    if (m_host) m_host->HideWindow("GP_FeedBack_Reset");
}

void gcControl_ButtonResetSelection::OnMessage(const Tokens& tokens) {
    if (tokens.size() >= 2 && tokens[0] == name) {
        if (tokens[1] == "reset") {
            // A switched-off control still swallows its own "reset" message without telling the
            // delegates.
            if (enabled) DoReset();
            return;
        }
        if (tokens[1] == "focus" && tokens.size() >= 3) {
            if (enabled) SetFocus(KES::ToBool(tokens[2]));
            return;
        }
    }
    gcControl_Base::OnMessage(tokens);
}

void gcControl_ButtonResetSelection::Draw() {
    if (!enabled || !visible) return;
    gcControl_Base::Draw();
    sprite.Draw();
}

int gcControl_ButtonResetSelection::Update() {
    if (enabled) actions.Tick();
    return 0;
}

// --- gcControl_ButtonStore ---

gcControl_ButtonStore::gcControl_ButtonStore(KES::gDispatcher* dispatcher, gcGameplayHost* host)
    : gcControl_Base("store", dispatcher, host) {}

bool gcControl_ButtonStore::Load(const pugi::xml_node& element) {
    LoadCommon(element);
    speed = element.attribute("speed").as_float(speed);
    delay = element.attribute("delay").as_float(delay);
    // The assignment below destroys the old widget, so the resources it holds are released first.
    if (widget && shown) widget->ReleaseTreeResources();
    widget = LoadButton(element, &transform);
    if (widget) {
        shownX = hiddenX = widget->transform->position.x;
        shownY = hiddenY = widget->transform->position.y;
    }
    // Without a button there is nothing to show in the hint button's place.
    return widget != nullptr;
}

void gcControl_ButtonStore::Show() {
    if (shown) return;
    gcControl_Base::Show();
    if (!widget) return;
    widget->AcquireTreeResources();
    // Hidden means one button height lower, as for the hint button; the height is read after the
    // resources are acquired.
    hiddenY = shownY + widget->GetHeight();
    // The reverse of the hint button: the store comes in when no hints are left and goes out
    // otherwise.
    if (count <= 0)
        SlideIn();
    else
        SlideOut();
}

void gcControl_ButtonStore::Hide() {
    if (shown && widget) widget->ReleaseTreeResources();
    gcControl_Base::Hide();
}

void gcControl_ButtonStore::SlideIn() {
    if (widget) MoveTo(actions, widget->transform, shownX, shownY, speed);
}

void gcControl_ButtonStore::SlideOut() {
    if (widget) MoveTo(actions, widget->transform, hiddenX, hiddenY, speed);
}

void gcControl_ButtonStore::Draw() {
    // With hints left the store is not drawn at all, so its slide out is not seen.
    if (count > 0 || !widget) return;
    gcControl_Base::Draw();
    widget->DrawTree();
}

int gcControl_ButtonStore::Update() {
    // The slide is advanced even while the button is not drawn, so it reaches its place either
    // way; the widget itself rests until the count drops to 0.
    actions.Tick();
    if (widget && count <= 0) widget->DispatchUpdate();
    return 0;
}

int gcControl_ButtonStore::OnMouseMove() {
    if (widget && count <= 0 && !blocked) widget->DispatchMouseMove();
    return 0;
}

int gcControl_ButtonStore::OnMouseUp(int button) {
    (void)button;
    if (widget && count <= 0 && !blocked) widget->DispatchMouseUp();
    return 0;
}

int gcControl_ButtonStore::OnMouseDown(int button) {
    (void)button;
    // The dispatch stands last, so the widget does not get a press while the button is blocked or
    // hints remain. Unlike the pause button, the window opens on the press, not on the release.
    if (!widget || blocked || count > 0 || !widget->DispatchKeyDown()) return 0;
    if (!m_host) return 0;
    m_host->PlaySound("btnclick");
    m_host->ShowWindow("Shop", {});
    return CONTROL_CONSUMED;
}

// --- gcControl_Manager ---

gcControl_Manager::gcControl_Manager(KES::gDispatcher* dispatcher, gcGameplayHost* host,
                                     std::function<void()> hintCallback) {
    controls[CONTROL_CHECK_MODE] = std::make_unique<gcControl_CheckMode>(dispatcher, host);
    // Built apart from the others because the callback belongs to the concrete type and has to be
    // set before the pointer goes into the container.
    auto hint = std::make_unique<gcControl_ButtonHint>(dispatcher, host);
    hint->hintCallback = std::move(hintCallback);
    controls[CONTROL_HINT] = std::move(hint);
    controls[CONTROL_PAUSE] = std::make_unique<gcControl_ButtonPause>(dispatcher, host);
    controls[CONTROL_STORE] = std::make_unique<gcControl_ButtonStore>(dispatcher, host);
    controls[CONTROL_RESET_SELECTION] = std::make_unique<gcControl_ButtonResetSelection>(dispatcher, host);
}

// Maps a control to the key of its document. These keys are not the message names: the hint
// control loads from "hint_button" but answers to "hint".
const char* gcControl_Manager::DocumentKey(GEControl control) {
    switch (control) {
        case CONTROL_CHECK_MODE:
            return "check_mode";
        case CONTROL_HINT:
            return "hint_button";
        case CONTROL_PAUSE:
            return "pause_button";
        case CONTROL_STORE:
            return "store_button";
        case CONTROL_RESET_SELECTION:
            return "reset_selection";
    }
    return "";
}

bool gcControl_Manager::LoadAll(const DocumentLoader& loader) {
    for (auto& [key, control] : controls) {
        // The document lives for one turn of the loop, so a control must copy what it needs and
        // not keep nodes. The first failure ends loading and leaves the controls already read as
        // they are.
        pugi::xml_document document;
        if (!loader(DocumentKey(key), document)) return false;
        if (!control->Load(document.document_element())) return false;
    }
    return true;
}

int gcControl_Manager::Update() {
    // The five controls return 0 from Update, so each gets its turn; a nonzero result would cut
    // the round short.
    for (auto& [key, control] : controls)
        if (const int result = control->Update()) return result;
    return 0;
}

int gcControl_Manager::OnMouseDown(int button) {
    // The first control that consumes the press ends the round, and its result tells the caller
    // that the press is used up.
    for (auto& [key, control] : controls)
        if (const int result = control->OnMouseDown(button)) return result;
    return 0;
}

int gcControl_Manager::OnMouseUp(int button) {
    for (auto& [key, control] : controls)
        if (const int result = control->OnMouseUp(button)) return result;
    return 0;
}

void gcControl_Manager::OnMouseMove() {
    // Moves go to every control, with no consuming, so that one left by the pointer can drop its
    // highlight.
    for (auto& [key, control] : controls) control->OnMouseMove();
}

void gcControl_Manager::OnMessage(const Tokens& tokens) {
    if (tokens.empty()) return;
    // "is_block" with a value but no control name blocks or frees all controls at once; any other
    // message is passed to each of them.
    if (tokens[0] == "is_block") {
        if (tokens.size() < 2) return;
        const bool value = KES::ToBool(tokens[1]);
        for (auto& [key, control] : controls) control->SetBlocked(value);
        return;
    }
    for (auto& [key, control] : controls) control->OnMessage(tokens);
}

void gcControl_Manager::ShowAll() {
    for (auto& [key, control] : controls) control->Show();
}

void gcControl_Manager::HideAll() {
    for (auto& [key, control] : controls) control->Hide();
}

void gcControl_Manager::DrawAll() {
    // A fixed drawing order, independent of the container: later ones cover earlier ones, with the
    // pause button on top.
    for (const GEControl key :
         {CONTROL_HINT, CONTROL_STORE, CONTROL_RESET_SELECTION, CONTROL_CHECK_MODE, CONTROL_PAUSE})
        controls.at(key)->Draw();
}

bool gcControl_Manager::IsSquareTool() const {
    return CheckMode().IsSquareTool();
}

// Keeps the two buttons that share a place in step. At 0 the hint slides out and the store slides
// in; at 3 it is the other way round. With atOnce the slides just queued are brought to their end
// in the same call.
void gcControl_Manager::SetHintCount(int n, bool atOnce) {
    Hint().SetCount(n);
    gcControl_ButtonStore& store = Store();
    store.count = n;
    if (n == 0)
        store.SlideIn();
    else
        store.SlideOut();
    // Otherwise the arriving button would stand a button-height low, over the reset button, until
    // the level runs again.
    if (atOnce)
        for (KES::KC_BASE_MANAGER* actions : {&Hint().actions, &store.actions}) FinishSlides(*actions);
}

void gcControl_Manager::AddDelegate(gcControl_Delegate* delegate) {
    for (auto& [key, control] : controls) control->AddDelegate(delegate);
}

gcControl_CheckMode& gcControl_Manager::CheckMode() const {
    // The cast is valid because the constructor puts exactly this type under the key; the same
    // holds for the accessors below.
    return static_cast<gcControl_CheckMode&>(*controls.at(CONTROL_CHECK_MODE));
}
gcControl_ButtonHint& gcControl_Manager::Hint() const {
    return static_cast<gcControl_ButtonHint&>(*controls.at(CONTROL_HINT));
}
gcControl_ButtonPause& gcControl_Manager::Pause() const {
    return static_cast<gcControl_ButtonPause&>(*controls.at(CONTROL_PAUSE));
}
gcControl_ButtonStore& gcControl_Manager::Store() const {
    return static_cast<gcControl_ButtonStore&>(*controls.at(CONTROL_STORE));
}
gcControl_ButtonResetSelection& gcControl_Manager::ResetSelection() const {
    return static_cast<gcControl_ButtonResetSelection&>(*controls.at(CONTROL_RESET_SELECTION));
}
