#include "engine/graphics/mesh_color_action.h"

namespace KES {

KC_BOT_COLOR::KC_BOT_COLOR(KC_MESH* target, std::uint32_t endColor, float delay, float duration)
    : KC_BOT_COLOR_FADE(endColor, delay, duration), m_target(target), m_endColor(endColor) {
    StartIfNoDelay();
}

std::uint32_t KC_BOT_COLOR::ReadColor() const {
    // A mesh without vertices has no colour to start from: it fades from the end colour.
    if (!m_target || !m_target->vertices || m_target->vertexCount <= 0) return m_endColor;
    return m_target->vertices[0].color;
}

void KC_BOT_COLOR::WriteColor(std::uint32_t argb) {
    if (!m_target || !m_target->vertices || m_target->vertexCount <= 0) return;
    SetMeshColor(m_target->vertices, static_cast<std::size_t>(m_target->vertexCount), argb);
}

}  // namespace KES
