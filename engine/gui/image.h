#pragma once
// The image widget: a frame animation (or a still picture) on the widget's own transform. It is
// the only widget that reports a texture, so images are what the draw lists group.
#include <string>

#include <pugixml.hpp>

#include "engine/graphics/animation.h"
#include "engine/gui/gui_object.h"

namespace KES {

class KC_GUI_IMAGE : public KC_GUI_OBJECT {
public:
    G_ANIMATION* animation;  // owned; its transform is the widget's

    // Id from the ID attribute (0 when absent); the element is the animation's description, and a
    // HOT_SPOT attribute names the sprite's anchor.
    explicit KC_GUI_IMAGE(const pugi::xml_node& node);
    ~KC_GUI_IMAGE() override;

    KS_GUI_EVENT* Update() override;
    void Draw() override;
    float GetWidth() const override;
    float GetHeight() const override;
    const KS_TEXTURE* GetTexture() const override;
    void AcquireResources() override;
    void ReleaseResources() override;
    void ApplyAlpha(float value) override;

    // Unbound: only the name changes; bound: the new texture is taken at once.
    void SetTexture(const std::string& name);
};

}  // namespace KES
