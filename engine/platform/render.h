#pragma once
// The renderer: frames, batches of vertices per texture and render state, textures, cameras.
#include <cstdint>

namespace KES {

class KC_RENDER {
public:
    KC_RENDER();
    virtual ~KC_RENDER();
    virtual int Init(void* window, float nearPlane, float farPlane);
    virtual void SetDisplayMode(int width, int height, bool fullscreen, bool useDesktopSize);
    // 1 when the frame may be drawn.
    virtual int BeginFrame();
    virtual void EndFrame();
    virtual void Destroy();
    void SetClearColor(std::uint32_t argb) { m_clearColor = argb; }
    std::uint32_t ClearColor() const { return m_clearColor; }

private:
    std::uint32_t m_clearColor = 0xFF000000;
};

extern KC_RENDER* g_Render;

}  // namespace KES
