/*
 * Bots that fade a widget's alpha or run an animation. Showing and hiding start a child tween in
 * OnStart, and their Tick only waits until the list of children is empty. FinishAt jumps to the
 * end state and sets a flag that OnStart checks, so a bot finished during its delay does not start
 * a fade later.
 */
#include "engine/gui/bots.h"

#include "engine/core/property_map.h"
#include "engine/core/results.h"
#include "engine/graphics/animation.h"
#include "engine/gui/gui_object.h"

namespace {

void SetObjectAlpha(void* object, const float* alpha) {
    // The cast from void* adjusts nothing, so the tween must be given exactly a KC_GUI_OBJECT
    // pointer, as AddFade does.
    static_cast<KES::KC_GUI_OBJECT*>(object)->SetAlpha(*alpha);
}

}  // namespace

// --- KCBot_GuiFade ---

KCBot_GuiFade::KCBot_GuiFade(KES::KC_GUI_OBJECT* object, float time, float delay)
    : KCBot(delay), object(object), time(time) {}

void KCBot_GuiFade::AddFade(float from, float to) {
    children.objects.push_back(new KCBot_LerpTick<float>(from, to, 0.0f, object, &SetObjectAlpha, time));
}

void KCBot_GuiFade::FinishAt(bool visible, float alpha) {
    m_finished = true;
    object->SetAlpha(alpha);
    object->SetVisible(visible);
    children.Send(KES::MSG_FINISH, 0, 0, 0, nullptr);
}

// --- KCBot_GuiShow ---

KCBot_GuiShow::KCBot_GuiShow(KES::KC_GUI_OBJECT* object, float time, float delay)
    : KCBot_GuiFade(object, time, delay) {}

// The widget changes here, before the bot has started. The caller receives a newly allocated bot.
KCBot_GuiShow* KCBot_GuiShow::CreateFromProperties(KCPropertyMap& map, KES::KC_GUI_OBJECT* object) {
    object->SetVisible(false);
    object->SetAlpha(0.0f);
    return new KCBot_GuiShow(object, map.Get("time").GetFloat(), map.Get("delay").GetFloat());
}

void KCBot_GuiShow::OnStart() {
    // A show finished during its delay stays at its end state.
    if (m_finished) return;
    object->SetVisible(true);
    object->SetAlpha(0.0f);
    AddFade(0.0f, 1.0f);
}

int KCBot_GuiShow::Tick(float) {
    return children.Empty() ? KES::RESULT_FINISHED : 0;
}

// --- KCBot_GuiHide ---

KCBot_GuiHide::KCBot_GuiHide(KES::KC_GUI_OBJECT* object, float time, float delay)
    : KCBot_GuiFade(object, time, delay) {}

void KCBot_GuiHide::OnStart() {
    if (m_finished) return;
    // With no time there is no tween; the children stay empty and the next Tick ends the bot.
    if (time == 0.0f) {
        object->SetAlpha(0.0f);
        object->SetVisible(false);
        return;
    }
    // The fade starts from full alpha, whatever alpha the widget had before.
    object->SetAlpha(1.0f);
    AddFade(1.0f, 0.0f);
}

int KCBot_GuiHide::Tick(float) {
    if (!children.Empty()) return 0;
    // Hidden only after the tween is gone, so the whole fade stays visible.
    object->SetVisible(false);
    return KES::RESULT_FINISHED;
}

// --- KCBot_Animation ---

KCBot_Animation::KCBot_Animation(KES::G_ANIMATION* animation, float delay)
    : KCBot(delay), animation(animation) {}

void KCBot_Animation::OnStart() {
    animation->Play();
}

int KCBot_Animation::Tick(float) {
    // The bot advances the animation itself, then asks whether that step ended it.
    animation->Update();
    return animation->IsPlaying() ? 0 : KES::RESULT_FINISHED;
}
