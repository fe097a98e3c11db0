/*
 * Draws a bar from two sprites on one transform, a background and a fill cut to the value. Sizes
 * come from the texture in AcquireResources, which then applies the value and the alpha, so a
 * value written earlier takes effect there.
 */
#include "engine/gui/progress_bar.h"

#include <algorithm>

namespace KES {

KC_GUI_PROGRESS_BAR::KC_GUI_PROGRESS_BAR() : KC_BASEPROGRESS(-1) {
    kind = GUI_KIND_PROGRESS_BAR;
    background.SetTransform(transform);
    fill.SetTransform(transform);
}

bool KC_GUI_PROGRESS_BAR::LoadXml(const pugi::xml_node& node) {
    const pugi::xml_attribute id = node.attribute("ID");
    if (!id) return false;
    event.id = id.as_int();
    background.LoadXml(node);
    fill.LoadXml(node);
    return true;
}

void KC_GUI_PROGRESS_BAR::Draw() {
    if (!visible) return;
    background.Draw();
    fill.Draw();
}

void KC_GUI_PROGRESS_BAR::AcquireResources() {
    background.AcquireTexture();
    fill.AcquireTexture();
    // A size set beforehand or kept from an earlier acquire stays; only the -1 default takes the
    // texture's.
    if (barWidth == -1.0f) {
        barWidth = static_cast<float>(static_cast<int>(background.width) / 2);
        barHeight = background.height;
    }
    background.SetSize(barWidth, barHeight);
    SetQuadUV(background.Quad(), 0.0f, 0.0f, 0.5f, 1.0f);
    ApplyValue();
    ApplyAlpha(alpha);
}

void KC_GUI_PROGRESS_BAR::ReleaseResources() {
    background.ReleaseTexture();
    fill.ReleaseTexture();
}

void KC_GUI_PROGRESS_BAR::ApplyAlpha(float value) {
    SetVertexAlpha(background.Quad(), 4, value);
    SetVertexAlpha(fill.Quad(), 4, value);
}

void KC_GUI_PROGRESS_BAR::ApplyValue() {
    // Past 0..1 the texture coordinates would leave the fill half of the picture.
    const float f = std::clamp(value, 0.0f, 1.0f);
    // With a bar 100 wide and a value of 0.25 the fill is 25 wide and shows u from 0.5 to 0.625,
    // so the picture is uncovered, not squeezed.
    fill.SetSize(f * barWidth, barHeight);
    SetQuadUV(fill.Quad(), 0.5f, 0.0f, 0.5f + f * 0.5f, 1.0f);
    fill.SetHotSpot(HS_ML, barWidth / 2.0f, 0.0f);
}

}  // namespace KES
