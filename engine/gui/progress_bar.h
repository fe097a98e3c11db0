#pragma once
// Value widgets share the value refresh: the progress bar redraws its fill from the value its owner
// wrote; the sliders set and clamp a new value.
#include <pugixml.hpp>

#include "engine/graphics/sprite.h"
#include "engine/gui/gui_object.h"

namespace KES {

class KC_BASEPROGRESS : public KC_GUI_OBJECT {
public:
    using KC_GUI_OBJECT::KC_GUI_OBJECT;
};

// One texture: its left half is the background, its right half the fill, which grows from the
// bar's left edge.
class KC_GUI_PROGRESS_BAR : public KC_BASEPROGRESS {
public:
    float value = 0.0f;      // the filled fraction; the owner writes it, then calls ApplyValue
    float barWidth = -1.0f;  // -1 until the texture is known
    float barHeight = -1.0f;
    G_SPRITE background;
    G_SPRITE fill;

    KC_GUI_PROGRESS_BAR();

    // False without an ID; otherwise both sprites read the element.
    bool LoadXml(const pugi::xml_node& node);

    void Draw() override;
    void AcquireResources() override;
    void ReleaseResources() override;
    void ApplyAlpha(float alpha) override;
    // The fill from the value; values outside 0..1 draw as empty or full.
    virtual void ApplyValue();
};

}  // namespace KES
