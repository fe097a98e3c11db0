#pragma once
// The phased bots that act on widgets and animations: fade a widget in or out, play a frame
// animation to its end. The bot base and the bots that need nothing above the core are in
// engine/core/bot.h.
#include "engine/core/bot.h"

class KCPropertyMap;

namespace KES {
class KC_GUI_OBJECT;
class G_ANIMATION;
}  // namespace KES

// What the show and the hide share: the widget, the fade's time and the end state a finish
// jumps to.
class KCBot_GuiFade : public KCBot {
public:
    KES::KC_GUI_OBJECT* object = nullptr;
    float time = 0.0f;

protected:
    KCBot_GuiFade(KES::KC_GUI_OBJECT* object, float time, float delay);

    // A child tween of the widget's alpha over the time.
    void AddFade(float from, float to);
    // The end state at once; the fade (or the delay) must not write the alpha afterwards.
    void FinishAt(bool visible, float alpha);

    bool m_finished = false;
};

// Makes a widget visible and fades its alpha from 0 to 1 over the time. Ends when the fade is over.
class KCBot_GuiShow : public KCBot_GuiFade {
public:
    KCBot_GuiShow(KES::KC_GUI_OBJECT* object, float time, float delay);

    // "delay" and "time"; the widget is hidden with alpha 0 at once, so it stays hidden during the
    // delay.
    static KCBot_GuiShow* CreateFromProperties(KCPropertyMap& map, KES::KC_GUI_OBJECT* object);

protected:
    void OnStart() override;
    int Tick(float dt) override;
    void Finish() override { FinishAt(true, 1.0f); }
};

// Fades a widget's alpha from 1 to 0 over the time, then hides it and ends.
class KCBot_GuiHide : public KCBot_GuiFade {
public:
    KCBot_GuiHide(KES::KC_GUI_OBJECT* object, float time, float delay);

protected:
    void OnStart() override;
    int Tick(float dt) override;
    void Finish() override { FinishAt(false, 0.0f); }
};

// Plays an animation from its start and ends once it stopped playing.
class KCBot_Animation : public KCBot {
public:
    KES::G_ANIMATION* animation = nullptr;

    KCBot_Animation(KES::G_ANIMATION* animation, float delay);

protected:
    void OnStart() override;
    int Tick(float dt) override;
    void Finish() override {}
};
