#include "game/gameplay/element.h"

#include "engine/core/bot.h"
#include "game/gameplay/process_settings.h"

namespace GEElement {
Type FromString(std::string_view text) {
    return text == "cross" ? cross : square;
}
}  // namespace GEElement

gcElement::gcElement(GEElement::Type type, int row, int column) : column(column), row(row), type(type) {
    animSquare.Reset();
    animCross.Reset();
    animEffect.Reset();
}

gcElement::~gcElement() {
    KES::DeleteBotQueue(actions);
}

bool gcElement::Open(GEElement::Type tool, void* target, void (*function)(void*, gcElement*, bool),
                     float delay) {
    if (opened || IsBusy()) return false;
    report = Closure<void(gcElement*, bool)>(target, function);
    // A plain timer: it fires in the first tick at which its time has passed, so a delay of 0
    // opens the cell at the next board update and the cells of one command stay `delay` apart.
    actions.push_back(new KCTimer(Closure<void()>(this, &OnTimer), delay));
    right = type == tool ? 1 : 0;
    return true;
}

void gcElement::OnTimer(void* cell) {
    static_cast<gcElement*>(cell)->Reveal();
}

void gcElement::Reveal() {
    opened = 1;
    if (type == GEElement::square)
        animSquare.Play();
    else if (type == GEElement::cross)
        animCross.Play();
    // A copy: the report may undo the command and so end the owner's interest in this cell.
    const Closure<void(gcElement*, bool)> call = report;
    call(this, right != 0);
}

void gcElement::ApplySettings(const gsProcess_Settings& settings) {
    if (const KES::G_ANIMATION* a = settings.FindAnimation("square")) animSquare = *a;
    if (const KES::G_ANIMATION* a = settings.FindAnimation("cross")) animCross = *a;
    markSquare = settings.selectionYes;
    markCross = settings.selectionNo;
    for (KES::G_SPRITE* drawable : {static_cast<KES::G_SPRITE*>(&animSquare),
                                    static_cast<KES::G_SPRITE*>(&animCross), &markSquare, &markCross}) {
        if (drawable->transform != nullptr) drawable->transform->parent = &transform;
    }
}

void gcElement::PlayEffect(const KES::G_ANIMATION& animation) {
    animEffect = animation;
    if (animEffect.transform != nullptr) animEffect.transform->parent = &transform;
    animEffect.Play();
}

void gcElement::DrawSelection(GEElement::Type tool) {
    if (tool == GEElement::square)
        markSquare.Draw();
    else if (tool == GEElement::cross)
        markCross.Draw();
}

void gcElement::ReleaseGraphics() {
    animSquare.ReleaseTexture();
    animCross.ReleaseTexture();
}
