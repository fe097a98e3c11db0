/*
 * Forwards the widget calls to one owned animation, which draws through the widget's transform and
 * supplies its size and texture. The tree's resource walk takes and releases the texture, and
 * alpha is written straight into the four corners of the animation's quad.
 */
#include "engine/gui/image.h"

namespace KES {

KC_GUI_IMAGE::KC_GUI_IMAGE(const pugi::xml_node& node)
    : KC_GUI_OBJECT(node.attribute("ID").as_int(0)), animation(new G_ANIMATION) {
    kind = GUI_KIND_IMAGE;
    animation->Reset();
    animation->SetTransform(transform);
    animation->LoadXml(node);
    if (const pugi::xml_attribute hs = node.attribute("HOT_SPOT"))
        animation->SetHotSpot(ParseHotSpot(hs.as_string()), 0.0f, 0.0f);
}

KC_GUI_IMAGE::~KC_GUI_IMAGE() {
    // Must happen here, before the base destructor deletes the transform the animation points to.
    delete animation;
}

KS_GUI_EVENT* KC_GUI_IMAGE::Update() {
    animation->Update();
    // Null lets the update walk go on to the siblings.
    return nullptr;
}

void KC_GUI_IMAGE::Draw() {
    if (visible) animation->Draw();
}

float KC_GUI_IMAGE::GetWidth() const {
    return animation->width;
}
float KC_GUI_IMAGE::GetHeight() const {
    return animation->height;
}
const KS_TEXTURE* KC_GUI_IMAGE::GetTexture() const {
    return animation->texture;
}

void KC_GUI_IMAGE::AcquireResources() {
    animation->AcquireTexture();
    ApplyAlpha(alpha);
}

void KC_GUI_IMAGE::ReleaseResources() {
    animation->ReleaseTexture();
}

void KC_GUI_IMAGE::ApplyAlpha(float value) {
    SetVertexAlpha(animation->Quad(), 4, value);
}

void KC_GUI_IMAGE::SetTexture(const std::string& name) {
    if (!animation->IsBound()) {
        animation->textureName = name;
        return;
    }
    // The old texture goes back while its name is still set; the new name must be in place before
    // AcquireTexture, which is given no name.
    animation->ReleaseTexture();
    animation->textureName = name;
    animation->AcquireTexture();
}

}  // namespace KES
