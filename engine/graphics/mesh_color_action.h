#pragma once
// The colour fade on a mesh: every vertex takes the fading colour; the start colour is that of the
// first vertex.
#include "engine/core/timed_actions.h"
#include "engine/graphics/mesh.h"

namespace KES {

class KC_BOT_COLOR : public KC_BOT_COLOR_FADE {
public:
    KC_BOT_COLOR(KC_MESH* target, std::uint32_t endColor, float delay, float duration);

protected:
    std::uint32_t ReadColor() const override;
    void WriteColor(std::uint32_t argb) override;

private:
    KC_MESH* m_target;
    std::uint32_t m_endColor;
};

}  // namespace KES
