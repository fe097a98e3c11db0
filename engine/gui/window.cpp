/*
 * Runs the life of a window in two independent layers: Open and Close hold and release resources,
 * while Show and Hide run the animations. Load fills the settings from XML, and SetupPositions
 * must follow it to work out where the window comes from, rests and goes to. Show and Hide queue
 * actions in one list, ending with a timer whose callback clears the busy flag and reports
 * completion. Update ticks that list, so nothing progresses without it. While busy is set, key,
 * button and pointer-move input is refused, and an unforced Close is put off.
 */
#include "engine/gui/window.h"

#include <cstring>

#include "engine/core/app.h"
#include "engine/core/string_utils.h"
#include "engine/core/timed_actions.h"
#include "engine/graphics/mesh_color_action.h"
#include "engine/graphics/sprite.h"
#include "engine/gui/bots.h"
#include "engine/gui/image.h"
#include "engine/gui/message_data.h"
#include "engine/gui/window_manager.h"
#include "engine/platform/repository.h"

using namespace KES;

namespace KES {

// The callback arrives by message rather than through the constructor, so it has to be sent before
// the delay runs out. Its record is copied, so the sender's copy need not outlive the call.
template <class Transform>
int KT_BOT_SLEEP<Transform>::HandleMessage(int code, float, float, float, void* data) {
    if (code == MSG_SET_CALLBACK) {
        if (data != nullptr) {
            m_callback = *static_cast<const KS_CALLBACK*>(data);
            m_hasCallback = true;
        }
        return 0;
    }
    if (code != MSG_TICK) return 0;
    m_delay -= g_DeltaTime;
    // A delay of zero still waits for the first tick; the copy is never made at construction.
    if (m_delay > 0.0f) return 0;
    *m_target = m_stored;
    if (m_hasCallback) InvokeCallback(&m_callback);
    return RESULT_FINISHED;
}

template class KT_BOT_SLEEP<KS_TRANSFORM3_AUTO>;

}  // namespace KES

KEShowType ParseShowType(const char* text) {
    static const struct {
        const char* name;
        KEShowType type;
    } kNames[] = {
        {"SH_FADE", SH_FADE},           {"SH_MOVE_UP", SH_MOVE_UP},       {"SH_MOVE_DOWN", SH_MOVE_DOWN},
        {"SH_MOVE_LEFT", SH_MOVE_LEFT}, {"SH_MOVE_RIGHT", SH_MOVE_RIGHT}, {"SH_MOMENTAL", SH_MOMENTAL}};
    for (const auto& entry : kNames)
        if (std::strcmp(text, entry.name) == 0) return entry.type;
    // The match is exact and case-sensitive, so "sh_fade" lands here too.
    return SH_OTHER;
}

KEPosType ParsePosType(const char* text) {
    if (std::strcmp(text, "POS_MIDDLE_SCREEN") == 0) return POS_MIDDLE_SCREEN;
    if (std::strcmp(text, "POS_IN_PIX") == 0) return POS_IN_PIX;
    // Unknown text counts as fractions, so a mistyped type makes a pixel position such as 400 be
    // multiplied by the screen width.
    return POS_FRACTIONS;
}

namespace {

float ScreenWidth() {
    return static_cast<float>(g_ScreenWidth);
}
float ScreenHeight() {
    return static_cast<float>(g_ScreenHeight);
}

float AttributeFloat(const pugi::xml_attribute& attribute) {
    float value = 0.0f;
    FromStringFloat(value, attribute.value());
    return value;
}

// Writes only the fractions and the position they give, as the show and hide animations need.
void PlaceByFractions(KS_TRANSFORM3_AUTO& target, float fx, float fy) {
    target.autoX = fx;
    target.autoY = fy;
    target.position.x = ScreenWidth() * fx;
    target.position.y = ScreenHeight() * fy;
}

// Setter handed to the fade actions; the context must be the KC_GUI that Show and Hide pass along.
void SetTreeAlpha(void* context, const float* value) {
    static_cast<KC_GUI*>(context)->root->SetAlpha(*value);
}

}  // namespace

// The widget tree hangs under liveTransform, so moving that one transform moves every widget below
// the root. Both completion records hold this object's address, which is why the window cannot be
// copied.
KCWindow::KCWindow() : gui(new KC_GUI()), liveTransform(new KS_TRANSFORM3_AUTO()) {
    gui->root->transform->parent = liveTransform;
    hideCompletion.argument = this;
    hideCompletion.function = &KCWindow::OnHideFinished;
    showCompletion.argument = this;
    showCompletion.function = &KCWindow::OnShowFinished;
}

// The actions go first because they hold pointers to the widgets, the background and
// liveTransform. liveTransform goes last, as the root's transform still names it as parent while
// the tree is being deleted.
KCWindow::~KCWindow() {
    showBots.DeleteAll();
    children.DeleteAll();
    animations.DeleteAll();
    delete gui;
    delete background;
    delete liveTransform;
}

void KCWindow::Load(pugi::xml_node node) {
    if (auto a = node.attribute("_name")) _name = a.value();
    if (auto a = node.attribute("_typeOpen")) openType = ParseShowType(a.value());
    if (auto a = node.attribute("_typeClose")) closeType = ParseShowType(a.value());
    if (auto a = node.attribute("_typePos")) posType = ParsePosType(a.value());
    if (openType != SH_MOMENTAL) {
        // The show time also serves as the hide time until _timeHide replaces it: with only
        // _timeShow="0.3", both become 0.3. The types must already be parsed here, since an
        // instant opening ignores this attribute and leaves both defaults.
        if (auto a = node.attribute("_timeShow")) showTime = hideTime = AttributeFloat(a);
    }
    if (closeType != SH_MOMENTAL) {
        if (auto a = node.attribute("_timeHide")) hideTime = AttributeFloat(a);
    }
    if (auto a = node.attribute("_delayHide")) hideDelay = AttributeFloat(a);
    if (auto a = node.attribute("_delayShow")) showDelay = AttributeFloat(a);
    if (auto a = node.attribute("_modal")) modal = ParseXmlBool(a.value());
    if (auto a = node.attribute("layer")) FromStringUnsigned(layer, a.value());
    // Both spellings are accepted; when both are present, the one with the underscore is read last
    // and wins.
    if (auto a = node.attribute("_layer")) FromStringUnsigned(layer, a.value());
    // Relies on posType being parsed above. A middle-screen window ignores this attribute, and
    // SetupPositions centres it instead.
    if (auto a = node.attribute("_position")) {
        KS_VECTOR2 position;
        position.Parse(a.value());
        if (posType == POS_IN_PIX) {
            onScreen.position = {position.x, position.y, 0.0f};
            // The animations place a window by its screen fractions; without them a pixel-placed
            // window would come from and go to the screen's corner.
            onScreen.autoX = position.x / ScreenWidth();
            onScreen.autoY = position.y / ScreenHeight();
        } else if (posType == POS_FRACTIONS) {
            PlaceByFractions(onScreen, position.x, position.y);
        }
    }

    // Runs after the attributes but before any widget exists; a derived window that needs its
    // widgets must use OnLoadGui or OnLoadSettings.
    OnLoad(node);

    if (pugi::xml_node guiNode = node.child("GUI")) {
        gui->LoadChildren(guiNode);
        OnLoadGui(guiNode);
    }

    if (pugi::xml_node backgroundNode = node.child("background")) {
        // Lets a second Load replace the background without leaking the first one.
        delete background;
        background = new G_SPRITE(backgroundNode.text().get());
        if (auto a = backgroundNode.attribute("START_COLOR")) backgroundStart.Parse(a.value());
        if (auto a = backgroundNode.attribute("END_COLOR")) backgroundEnd.Parse(a.value());
        if (auto a = backgroundNode.attribute("SIZE")) {
            KS_VECTOR2 size;
            size.Parse(a.value());
            background->SetSize(size.x, size.y);
        }
        ColorBackground(backgroundStart.ToU32());
        // Centred on the application window's size rather than the screen size that the widgets
        // use; the screen size is only the fallback when there is no application object.
        const float w = g_App != nullptr ? static_cast<float>(g_App->windowWidth) : ScreenWidth();
        const float h = g_App != nullptr ? static_cast<float>(g_App->windowHeight) : ScreenHeight();
        background->transform->position = {w * 0.5f, h * 0.5f, 0.0f};
        background->SetHotSpot(HS_MID, 0.0f, 0.0f);
    }

    if (pugi::xml_node bots = node.child("bots")) {
        for (pugi::xml_node child : bots.children()) {
            // Comments and plain text are child nodes as well and describe no bot.
            if (child.type() != pugi::node_element) continue;
            KCPropertyMap description;
            description.LoadXml(child);
            botDescriptions.push_back(description);
        }
    }

    if (pugi::xml_node sounds = node.child("sounds")) {
        // When an id is repeated, the last item wins.
        for (pugi::xml_node item : sounds.children("item"))
            clickSounds[ToInt(item.attribute("id").value())] = item.attribute("sound").value();
    }

    // Either spelling of the node works, the lower-case one being preferred. This step comes last
    // so that the hook finds the widgets, background, bots and sounds loaded.
    pugi::xml_node settings = node.child("settings");
    if (!settings) settings = node.child("SETTINGS");
    if (settings) OnLoadSettings(settings);
}

// Derives the start and end places from the resting fractions, so Load must have run. A moving
// window travels twice its own fraction: at fy = 0.5, moving up starts at 1.5, one full screen
// height below its resting place, and moving down starts at -0.5, one height above.
void KCWindow::SetupPositions() {
    if (posType == POS_MIDDLE_SCREEN) PlaceByFractions(onScreen, 0.5f, 0.5f);
    const float fx = onScreen.autoX;
    const float fy = onScreen.autoY;

    switch (openType) {
        case SH_MOVE_UP:
            PlaceByFractions(openStart, fx, 3.0f * fy);
            break;
        case SH_MOVE_DOWN:
            PlaceByFractions(openStart, fx, -fy);
            break;
        case SH_MOVE_LEFT:
            PlaceByFractions(openStart, 3.0f * fx, fy);
            break;
        case SH_MOVE_RIGHT:
            PlaceByFractions(openStart, -fx, fy);
            break;
        default:
            openStart = onScreen;
            break;
    }
    // Mirrors the opening: the direction names the motion, so a window closing upwards ends at
    // -fy, whereas one opening upwards started from 3 * fy.
    switch (closeType) {
        case SH_MOVE_UP:
            PlaceByFractions(closeEnd, fx, -fy);
            break;
        case SH_MOVE_DOWN:
            PlaceByFractions(closeEnd, fx, 3.0f * fy);
            break;
        case SH_MOVE_LEFT:
            PlaceByFractions(closeEnd, -fx, fy);
            break;
        case SH_MOVE_RIGHT:
            PlaceByFractions(closeEnd, 3.0f * fx, fy);
            break;
        default:
            closeEnd = onScreen;
            break;
    }
    // Puts the window at its starting place now, because Show moves it from wherever liveTransform
    // stands.
    SetLiveFromFractions(openStart);
}

// Recomputes the pixels from the fractions at the current screen size. The parent and the depth of
// liveTransform are left alone, unlike the full copy made by KT_BOT_SLEEP.
void KCWindow::SetLiveFromFractions(const KS_TRANSFORM3_AUTO& source) {
    PlaceByFractions(*liveTransform, source.autoX, source.autoY);
}

void KCWindow::ColorBackground(std::uint32_t argb) {
    if (background != nullptr) background->SetColor(argb);
}

void KCWindow::StartBackgroundTween(std::uint32_t from, std::uint32_t to, float delay, float time) {
    // With equal colours there is nothing to animate, and the background keeps the colour Load
    // gave it.
    if (background == nullptr || backgroundStart == backgroundEnd) return;
    ColorBackground(from);
    animations.objects.push_back(new KC_BOT_COLOR(background, to, delay, time));
}

// Does nothing while a hide is running, because shown stays set until OnHideFinished;
// reshowPending exists for that case. An immediate show drops the animation time but still waits
// for showDelay.
void KCWindow::Show(bool immediate) {
    if (shown) return;
    animations.DeleteAll();
    OnShowBegin();
    showBeginClosure();
    // Set only after the begin hook and closure, which therefore still see the previous state.
    // Clearing hidden is what lets Update tick the animations again.
    hidden = false;
    shown = true;
    busy = true;
    m_hiding = false;
    float t = showTime;
    const float d = showDelay;

    // A move of no length in time is an instant show: the move action would take a second.
    if (openType == SH_MOMENTAL || immediate || (openType != SH_FADE && t <= 0.0f)) {
        t = 0.0f;
        // Parks the window off screen for the length of the delay; the sleep action then copies
        // the resting transform over it.
        liveTransform->position = {-1000.0f, -1000.0f, 0.0f};
        animations.objects.push_back(new KT_BOT_SLEEP<KS_TRANSFORM3_AUTO>(liveTransform, onScreen, d));
    } else if (openType == SH_FADE) {
        gui->root->SetAlpha(0.0f);
        animations.objects.push_back(new KCBot_LerpTick<float>(0.0f, 1.0f, d, gui, &SetTreeAlpha, t));
    } else {
        animations.objects.push_back(
            new KC_BOT_MOVE(liveTransform, onScreen.position.x, onScreen.position.y, 0.0f, d, t));
    }
    // A tree faded out by an earlier fade-out stays invisible unless the show brings it back.
    if (openType != SH_FADE || immediate) gui->root->SetAlpha(1.0f);

    StartBackgroundTween(backgroundStart.ToU32(), backgroundEnd.ToU32(), d, t);
    // Completion comes after the delay plus the animation time: 0.2 and 0.5 give 0.7 seconds. An
    // instant show has t = 0 and so waits for the delay alone.
    animations.objects.push_back(new KC_BOT_SLEEP(&showCompletion, d + t));

    RunBots();
    OnShowStarted();
    showStartedClosure();
}

// Also accepts a window that is still opening, since Show sets shown at its start. The flag stays
// set during the hide, and IsHiding depends on that.
void KCWindow::Hide(bool immediate) {
    if (!shown) return;
    OnHideBegin();
    hideBeginClosure();
    busy = true;
    m_hiding = true;
    // A show still running would go on writing the transform and report shown in mid-hide.
    animations.DeleteAll();
    float t = hideTime;
    const float d = hideDelay;

    if (closeType == SH_MOMENTAL || immediate || (closeType != SH_FADE && t <= 0.0f)) {
        t = 0.0f;
        animations.objects.push_back(new KT_BOT_SLEEP<KS_TRANSFORM3_AUTO>(liveTransform, closeEnd, d));
    } else if (closeType == SH_FADE) {
        animations.objects.push_back(new KCBot_LerpTick<float>(1.0f, 0.0f, d, gui, &SetTreeAlpha, t));
    } else {
        animations.objects.push_back(
            new KC_BOT_MOVE(liveTransform, closeEnd.position.x, closeEnd.position.y, 0.0f, d, t));
    }

    // Runs the colours of the show in reverse, on the same delay and time as the window itself.
    StartBackgroundTween(backgroundEnd.ToU32(), backgroundStart.ToU32(), d, t);
    animations.objects.push_back(new KC_BOT_SLEEP(&hideCompletion, d + t));

    OnHideStarted();
    hideStartedClosure();
}

int KCWindow::OnShowFinished(void* argument) {
    auto* window = static_cast<KCWindow*>(argument);
    window->busy = false;
    // The fade tween starts a frame after the completion timer and is one frame short of its end
    // here; a hide now would delete it and leave the tree part transparent.
    if (window->openType == SH_FADE) window->gui->root->SetAlpha(1.0f);
    window->OnShown();
    window->shownClosure();
    return 0;
}

// The state is settled before the hooks run, so a handler may call Show again at once. The window
// is put back at its opening place for the next show.
int KCWindow::OnHideFinished(void* argument) {
    auto* window = static_cast<KCWindow*>(argument);
    window->hidden = true;
    window->busy = false;
    window->shown = false;
    window->m_hiding = false;
    window->SetLiveFromFractions(window->openStart);
    window->OnHidden();
    window->hiddenClosure();
    // Carries out a close that was requested while busy. The hidden hooks run first, with the
    // resources still held; if one of them started a new show, busy is set again and the close
    // stays pending.
    if (window->closePending) window->Close(false);
    return 0;
}

// Repeated calls are ignored, so each acquire is matched by one release in Close. Opening does not
// show the window.
void KCWindow::Open() {
    if (opened) return;
    opened = true;
    gui->root->AcquireTreeResources();
    if (background != nullptr) background->AcquireTexture();
    children.Send(MSG_OPEN, 0.0f, 0.0f, 0.0f, nullptr);
    OnOpen();
}

void KCWindow::Close(bool force) {
    if (!opened) return;
    // A request made during an animation is only noted and is picked up by OnHideFinished, not
    // when a show ends. Forcing releases the resources even in mid-animation.
    if (busy && !force) {
        closePending = true;
        return;
    }
    closePending = false;
    opened = false;
    gui->root->ReleaseTreeResources();
    if (background != nullptr) background->ReleaseTexture();
    children.Send(MSG_CLOSE, 0.0f, 0.0f, 0.0f, nullptr);
    OnClose();
    // Comes after the releases above, so that what this window has just let go can be freed too.
    if (g_Repository != nullptr) g_Repository->FreeUnreferenced();
}

int KCWindow::Update() {
    if (hidden) return 0;
    showBots.Tick();
    animations.Tick();
    gui->lastEvent = gui->root->DispatchUpdate();
    // Checked again because the animation tick may have just finished the hide; the hooks and
    // children must not run for a hidden window.
    if (hidden) return 0;
    OnUpdate();
    children.Tick();
    // The timer restarts from zero and drops the excess: 0.98 plus a 0.05 frame calls OnSecond
    // once and loses 0.03. A long frame therefore gives one call, not several.
    secondTimer += g_DeltaTime;
    if (secondTimer >= 1.0f) {
        OnSecond();
        secondTimer = 0.0f;
    }
    return 2;
}

// Drawing order is stacking order: the background lies lowest, and whatever OnDraw adds lands on
// top.
void KCWindow::Draw() {
    if (background != nullptr) background->Draw();
    gui->Draw();
    children.Draw();
    OnDraw();
}

KS_WINDOW_KEY_RESULT KCWindow::OnKeyDown(int key) {
    KS_WINDOW_KEY_RESULT result;
    if (busy) {
        result.busy = true;
        return result;
    }
    lastEvent = gui->root->DispatchKeyDown();
    gui->lastEvent = lastEvent;
    // The children hear of the press even when a widget has already reported an event.
    children.Send(MSG_MOUSE_DOWN, 0.0f, 0.0f, 0.0f, KeyToMessageData(key));
    // A click reported on the press reaches OnClick alone; the click sound and onClickClosure
    // belong to the release in OnMouseUp.
    if (lastEvent != nullptr && lastEvent->code == GUI_CLICK) OnClick(lastEvent->id);
    result.event = lastEvent;
    return result;
}

KS_GUI_EVENT* KCWindow::OnMouseUp(int button) {
    if (busy) return nullptr;
    KS_GUI_EVENT* event = gui->root->DispatchMouseUp();
    lastEvent = event;
    gui->lastEvent = event;
    children.Send(MSG_MOUSE_UP, 0.0f, 0.0f, 0.0f, KeyToMessageData(button));
    if (event != nullptr) {
        // Copied first: the handlers may change the widget's record.
        const int id = event->id;
        if (event->code == GUI_CLICK) {
            clickSoundClosure(GetClickSound(id));
            OnClick(id);
            // An event with code 0 plays the sound without counting as a click. A widget with no
            // sound entry still calls the sound closure, with an empty string.
            onClickClosure(id);
        } else if (event->code == 0) {
            clickSoundClosure(GetClickSound(id));
        }
    }
    return event;
}

KS_GUI_EVENT* KCWindow::OnMouseMove() {
    if (busy) return nullptr;
    children.Send(MSG_MOUSE_MOVE, 0.0f, 0.0f, 0.0f, nullptr);
    return gui->root->DispatchMouseMove();
}

// Unlike the other input methods this one ignores busy, so widgets can drop their hover state even
// during an animation.
void KCWindow::OnMoveElsewhere() {
    children.Send(MSG_MOUSE_MOVE_ELSEWHERE, 0.0f, 0.0f, 0.0f, nullptr);
    gui->root->DispatchMoveElsewhere();
}

std::string KCWindow::GetClickSound(int id) const {
    const auto it = clickSounds.find(id);
    return it == clickSounds.end() ? std::string() : it->second;
}

void KCWindow::RunBots() {
    // Bots left from the previous show are removed first; otherwise two sets would drive the same
    // widgets.
    showBots.DeleteAll();
    for (KCPropertyMap& description : botDescriptions) {
        const std::string type = description.Get("type").GetString();
        const std::string ids = description.Get("gui").GetString();
        if (type == "show" || type == "hide") {
            // Show and hide bots accept several widgets: "3|7" makes one bot for each id. The
            // other types read the whole text as a single id, and ids not found in the tree are
            // skipped.
            for (const std::string& part : Split(ids, '|')) {
                KC_GUI_OBJECT* widget = gui->root->FindById(ToInt(part));
                if (widget == nullptr) continue;
                if (type == "show")
                    showBots.objects.push_back(KCBot_GuiShow::CreateFromProperties(description, widget));
                else
                    showBots.objects.push_back(new KCBot_GuiHide(widget, description.Get("time").GetFloat(),
                                                                 description.Get("delay").GetFloat()));
            }
            continue;
        }
        KC_GUI_OBJECT* widget = gui->root->FindById(ToInt(ids));
        if (widget == nullptr) continue;
        if (type == "move") {
            showBots.objects.push_back(KCBot_Move::CreateFromProperties(description, widget->transform));
        } else if (type == "move_loop") {
            showBots.objects.push_back(KCBot_MoveLoop::CreateFromProperties(description, widget->transform));
        } else if (type == "animation") {
            auto* image = dynamic_cast<KC_GUI_IMAGE*>(widget);
            if (image == nullptr || image->animation == nullptr) continue;
            showBots.objects.push_back(
                new KCBot_Animation(image->animation, description.Get("delay").GetFloat()));
        }
    }
}

void KCWindow::HideIfOpen() {
    if (manager == nullptr || !manager->IsOpen(this)) return;
    // Withdraws a waiting request to show again, which would otherwise bring the window back once
    // this hide has ended.
    reshowPending = false;
    Hide(false);
}
