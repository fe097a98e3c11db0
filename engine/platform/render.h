#pragma once
// The renderer, on OpenGL: one frame per render step, textured vertex batches merged while texture
// and render-state word stay the same and transformed on the CPU by the model matrix, point lists
// for particles, the textures with their 16 by 16 default texture, the projection of the logical
// screen (letterboxed in full screen) and the two cameras.
//
// A frame that would be identical to the one on screen is neither drawn nor presented: the draws of
// a frame are recorded and held back while they repeat the last presented frame, and sent at the
// first difference (or when somebody flushes to read the pixels). A window exposure, a resize, a
// mode change or a texture change presents the next frame whatever it holds.
//
// OpenGL is touched only on the main thread. Textures may be asked for on any thread: the record
// with its size exists at once, and its pixels reach OpenGL at the start of the next render step
// on the main thread (or when it is first drawn).
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/platform/camera.h"
#include "engine/platform/image.h"
#include "engine/platform/matrix.h"

namespace KES {

// The vertex of every batch, 36 bytes: position, normal, colour (ARGB, alpha in the top byte),
// texture coordinates.
struct KS_VERTEX3 {
    float x = 0.0f, y = 0.0f, z = 0.0f;
    float nx = 0.0f, ny = 0.0f, nz = 0.0f;
    std::uint32_t color = 0xFFFFFFFF;
    float u = 0.0f, v = 0.0f;
};
static_assert(sizeof(KS_VERTEX3) == 36);

// The point of a point list, 20 bytes: position, size in drawable pixels, colour (ARGB). A particle
// record starts with these fields (it derives from this type) and links its successor in `next`.
struct KS_POINT_VERTEX {
    float x = 0.0f, y = 0.0f, z = 0.0f;
    float size = 1.0f;
    std::uint32_t color = 0xFFFFFFFF;
};
static_assert(sizeof(KS_POINT_VERTEX) == 20);

// A texture made by the renderer. Users hold read-only pointers and never free them themselves.
struct KS_TEXTURE {
    std::uint32_t texture = 0;  // the OpenGL name; 0 until the pixels reached OpenGL
    std::uint32_t width = 0;    // of the picture it was made from
    std::uint32_t height = 0;
};

// The 32-bit render-state word passed with every batch. Bits 0 to 17 take part in comparisons.
using KS_RENDER_STATE = std::uint32_t;
constexpr KS_RENDER_STATE RS_OPAQUE = 0x1;
constexpr KS_RENDER_STATE RS_ALPHA_BLEND = 0x2;
constexpr KS_RENDER_STATE RS_ADDITIVE = 0x4;
constexpr KS_RENDER_STATE RS_FILTER_MASK = 0xF0;  // 0, 1 point; 2 linear; 3 anisotropic; 4-15 no change
constexpr int RS_FILTER_SHIFT = 4;
constexpr KS_RENDER_STATE RS_DEPTH = 0x200;
constexpr KS_RENDER_STATE RS_TEXTURED = 0x400;
constexpr KS_RENDER_STATE RS_LIGHTING = 0x800;
constexpr KS_RENDER_STATE RS_PRIMITIVE_MASK = 0x7000;  // 0 points, 1 lines, 2 triangles, 3 sprites
constexpr int RS_PRIMITIVE_SHIFT = 12;
constexpr KS_RENDER_STATE RS_ADDRESS_MASK = 0x18000;  // bit 15 wraps u, bit 16 wraps v
constexpr int RS_ADDRESS_SHIFT = 15;
constexpr KS_RENDER_STATE RS_CAMERA_2D = 0x20000;
constexpr KS_RENDER_STATE RS_ANTIALIAS = 0x40000;
constexpr KS_RENDER_STATE RS_COMPARED_BITS = 0x3FFFF;
// The words the drawables use: sprites and every other quad; particles.
constexpr KS_RENDER_STATE RS_SPRITE = 0x2432;
constexpr KS_RENDER_STATE RS_PARTICLES = 0x3416;

enum KE_TEXTURE_FILTER : int { FILTER_POINT = 0, FILTER_LINEAR = 1, FILTER_ANISOTROPIC = 2 };

// What the pipeline does at the moment; a word changes only what it asks to change.
struct KS_DEVICE_STATE {
    bool blend = true;
    bool additive = false;
    bool depth = false;
    bool lighting = false;
    KE_TEXTURE_FILTER magFilter = FILTER_POINT;
    KE_TEXTURE_FILTER minFilter = FILTER_POINT;
    bool pointSprite = false;
    bool wrapU = false;
    bool wrapV = false;
    bool wrapW = false;
    bool antialias = false;

    friend bool operator==(const KS_DEVICE_STATE&, const KS_DEVICE_STATE&) = default;
};

// Frame results.
constexpr int FRAME_BEGUN = 1;
constexpr int FRAME_FAILED = -1;
constexpr int FRAME_RESET = -110;

struct KS_DRAW_RECORD;
struct KS_FRAME_RECORD;
struct KS_PIXEL_RECT;
struct KS_FRAME_DAMAGE;

class KC_RENDER {
public:
    static constexpr std::uint32_t VERTEX_CAPACITY = 8192;
    static constexpr std::uint32_t INDEX_CAPACITY = (VERTEX_CAPACITY - 2) * 3;
    static constexpr std::uint32_t POINT_CAPACITY = 4096;
    static constexpr std::uint32_t POINT_CHUNK = 512;
    static constexpr std::uint32_t DEFAULT_TEXTURE_SIZE = 16;

    // Drawing code resets and builds this before each AddVertices or DrawPoints.
    KS_MATRIX model;

    // No OpenGL work here: tests derive fakes from this class.
    KC_RENDER();
    virtual ~KC_RENDER();

    // Makes the OpenGL context on the SDL window (a KC_APP_WINDOW handle) and the default texture.
    // 1, or -1 when either cannot be made.
    virtual int Init(void* window, float nearPlane, float farPlane);
    // Nothing when all four equal the current ones; otherwise the new mode and a device reset.
    virtual void SetDisplayMode(int width, int height, bool fullscreen, bool useDesktopSize);
    // Runs what waits for the main thread, then clears: 1 when drawing may start; -1 when a frame is
    // already open or there is no context; -110 after a device reset (never on OpenGL).
    virtual int BeginFrame();
    // Draws what is queued and presents (vertical sync asked for). Nothing without an open frame.
    virtual void EndFrame();
    // Teardown: the default texture, the cameras, every texture still known, the context.
    virtual void Destroy();

    void SetClearColor(std::uint32_t argb) { m_clearColor = argb; }
    std::uint32_t ClearColor() const { return m_clearColor; }

    // Queues vertices (with 16-bit indices into them, or none) for the texture and word; a null word
    // does nothing. Works on g_RenderInstance.
    static void AddVertices(const KS_VERTEX3* vertices, const KS_TEXTURE* texture,
                            const KS_RENDER_STATE* state, std::uint32_t count,
                            const std::uint16_t* indices = nullptr, std::uint32_t indexCount = 0);
    // Draws a point list at once, in chunks of 512 through a ring of 4096 points. Works on
    // g_RenderInstance.
    static void DrawPoints(const KS_POINT_VERTEX* points, std::size_t count, const KS_TEXTURE* texture,
                           const KS_RENDER_STATE* state);
    // The same for a linked list of particles (each derived from KS_POINT_VERTEX, linked by `next`).
    template <class Particle>
    static void DrawPoints(const Particle* first, const KS_TEXTURE* texture, const KS_RENDER_STATE* state);

    // A texture of that size, transparent black; null without a context or for an empty size.
    KS_TEXTURE* CreateTexture(std::uint32_t width, std::uint32_t height);
    // A picture file or encoded picture bytes as a texture at the picture's size; the default
    // texture for "" and for anything that cannot be decoded. Without a default texture the box
    // "defaultTexture not exist!!!" is shown and an empty record returned. Any thread.
    static KS_TEXTURE* LoadTexture(const std::string& path);
    static KS_TEXTURE* LoadTextureFromMemory(const void* data, std::size_t size);
    // Replaces every pixel of the texture with `argb` (width x height values, 0xAARRGGBB).
    bool WriteTexture(KS_TEXTURE* texture, const std::uint32_t* argb);
    // 1 when destroyed; -1 for null, the default texture and a texture the renderer does not know.
    int ReleaseTexture(KS_TEXTURE* texture);
    // True when the renderer knew the texture and destroyed it (the default texture included).
    bool DestroyTexture(KS_TEXTURE* texture);
    KS_TEXTURE* DefaultTexture() const { return m_defaultTexture; }
    // True while the renderer knows the texture.
    bool OwnsTexture(const KS_TEXTURE* texture);

    // Draws what is queued, and what this frame held back, so that the pixels can be read.
    void Flush();
    // A copy of the picture the window shows (null before the first frame or once the picture is
    // not known any more), to be drawn again under something that waits over it.
    std::shared_ptr<const KS_FRAME_RECORD> ShownFrame() const;
    // Queues the draws of such a picture into the open frame; a draw whose texture has been
    // destroyed since is left out.
    void DrawFrame(const KS_FRAME_RECORD& picture);
    // The next frame is drawn and presented even when it repeats the one on screen.
    void Invalidate();
    // Frames presented (swapped to the window) since Init.
    std::uint32_t FramesPresented() const { return m_framesPresented; }
    // The pixels of textures made on other threads, and other queued main-thread work.
    void UploadPendingTextures();

    static bool StatesEqual(KS_RENDER_STATE a, KS_RENDER_STATE b) {
        return ((a ^ b) & RS_COMPARED_BITS) == 0;
    }
    static bool StatesDiffer(KS_RENDER_STATE a, KS_RENDER_STATE b) { return !StatesEqual(a, b); }

    // The context the renderer needs, asked of SDL before the window is created.
    static void RequestContextAttributes();
    // The size in pixels the window really has. Under X, SDL records the size it asked for: with
    // no window manager to grant full screen, the window keeps its old size while SDL reports the
    // desktop's.
    static void DrawableSize(void* window, int& width, int& height);
    // Whether changed frames reach the window as copied rectangles (Mesa's software rasteriser
    // under GLX) rather than by swapping buffers.
    bool PresentsByCopy() const;

    // Per frame: batches added, draws issued, words applied (zeroed by BeginFrame).
    std::uint32_t BatchesAdded() const { return m_batchesAdded; }
    std::uint32_t DrawsIssued() const { return m_drawsIssued; }
    std::uint32_t StatesApplied() const { return m_statesApplied; }
    KS_RENDER_STATE CurrentState() const { return m_state; }
    const KS_TEXTURE* CurrentTexture() const { return m_currentTexture; }
    const KS_DEVICE_STATE& DeviceState() const { return m_device; }
    std::uint32_t QueuedVertices() const { return static_cast<std::uint32_t>(m_vertices.size()); }
    std::uint32_t QueuedIndices() const { return static_cast<std::uint32_t>(m_indices.size()); }
    std::uint32_t PointRingPosition() const { return m_pointRing; }
    const KS_MATRIX& Projection() const { return m_projection; }
    const KS_MATRIX& LetterboxMatrix() const { return m_letterbox; }
    const KC_CAMERA* CurrentCamera() const { return m_currentCamera; }
    const KC_CAMERA* Camera2D() const { return m_camera2D.get(); }
    const KC_CAMERA* Camera3D() const { return m_camera3D.get(); }
    int BackBufferWidth() const { return m_backBufferWidth; }
    int BackBufferHeight() const { return m_backBufferHeight; }
    float FarPlane() const { return m_farPlane; }
    bool FrameOpen() const { return !m_frameClosed; }
    bool HasDevice() const { return m_gl != nullptr; }

    // Applies a word: false when it equals the current one, true after applying it.
    bool ApplyState(KS_RENDER_STATE next);

protected:
    void ResetDevice();
    bool CreateDevice();
    void SelectCamera2D();
    void SelectCamera3D();
    void UpdateProjection();
    void UpdateLetterbox();
    void Clear();

private:
    struct GlObjects;
    using DrawRecord = KS_DRAW_RECORD;
    using FrameRecord = KS_FRAME_RECORD;
    enum class DeviceStatus { Ok, Lost, NotReset };

    void EndBatch();
    void Record(const DrawRecord& draw);
    void SendHeldDraws();
    void Send(const DrawRecord& draw, const FrameRecord& frame);
    bool SendDevice(const DrawRecord& draw);
    void UseDepthTarget();
    int BackBufferAge() const;
    void Present(const std::vector<KS_PIXEL_RECT>& rects);
    void SendDamagedDraws(const std::vector<KS_PIXEL_RECT>& rects);
    void PresentDepthTarget();
    const KS_MATRIX& DrawMatrix();
    void TextureChanged();
    void Queue(const KS_VERTEX3* vertices, std::uint32_t count, const std::uint16_t* indices,
               std::uint32_t indexCount);
    void DrawPointArray(const KS_POINT_VERTEX* points, std::size_t count, const KS_TEXTURE* texture,
                        KS_RENDER_STATE state);
    void BindTexture(const KS_TEXTURE* texture);
    DeviceStatus CheckDevice() const;
    bool RefreshBackBuffer();
    KS_TEXTURE* AddTexture(std::uint32_t width, std::uint32_t height, std::vector<std::uint8_t> rgba);
    KS_TEXTURE* TextureFromImage(bool decoded, KS_IMAGE& image);
    KS_TEXTURE* MissingTexture();
    void UploadPixels(KS_TEXTURE* texture, const std::vector<std::uint8_t>& rgba);
    void FreeTexture(KS_TEXTURE* texture);
    void ReleaseGl();

    std::uint32_t m_batchesAdded = 0;
    std::uint32_t m_drawsIssued = 0;
    std::uint32_t m_statesApplied = 0;
    KS_RENDER_STATE m_state = 0x20002;
    const KS_TEXTURE* m_currentTexture = nullptr;
    KS_TEXTURE* m_defaultTexture = nullptr;
    bool m_frameClosed = true;
    void* m_window = nullptr;
    std::uint32_t m_clearColor = 0xFF444444;
    float m_nearPlane = 0.1f;
    float m_farPlane = 0.0f;
    KS_MATRIX m_projection;
    KS_MATRIX m_letterbox;
    KS_MATRIX m_viewTurn;
    KC_CAMERA* m_currentCamera = nullptr;
    std::unique_ptr<KC_CAMERA> m_camera3D;
    std::unique_ptr<KC_CAMERA> m_camera2D;
    std::uint32_t m_pointRing = 0;
    std::vector<KS_VERTEX3> m_vertices;
    std::vector<std::uint16_t> m_indices;
    KS_DEVICE_STATE m_device;
    bool m_matrixDirty = true;
    KS_MATRIX m_drawMatrix;
    // This frame's draws and the last presented frame's. While `m_holding`, nothing of this frame
    // has reached OpenGL: at its end, only what differs from `m_shown` is drawn again.
    std::unique_ptr<FrameRecord> m_frame;
    std::unique_ptr<FrameRecord> m_shown;
    // What each of the last presented frames changed, the latest first.
    static constexpr std::size_t DAMAGE_HISTORY = 4;
    std::vector<KS_FRAME_DAMAGE> m_presentedDamage;
    bool m_holding = false;
    bool m_shownValid = false;    // m_shown is what the window shows
    bool m_frameTainted = false;  // something changed under this frame's draws
    std::uint32_t m_framesPresented = 0;
    bool m_freedSinceTrim = false;       // frames were drawn since memory was last handed back
    std::atomic<bool> m_exposed{false};  // set by the window's events
    bool m_fullscreen = false;
    bool m_useDesktopSize = false;
    int m_logicalWidth = 0;  // 0 until the first mode, so that Init's mode always takes effect
    int m_logicalHeight = 0;
    int m_backBufferWidth = 0;
    int m_backBufferHeight = 0;
    // Presenting by copying rectangles: after a size change, frames are swapped whole until the
    // window and the buffer behind it agree; a swap may leave a new back buffer behind.
    static constexpr int SWAPS_AFTER_RESIZE = 2;
    int m_swapPresents = SWAPS_AFTER_RESIZE;
    bool m_backBufferReplaced = false;
    std::unique_ptr<GlObjects> m_gl;

    // Texture records and the pixels that wait for the main thread; any thread, under the lock.
    std::mutex m_textureLock;
    std::unordered_map<const KS_TEXTURE*, std::unique_ptr<KS_TEXTURE>> m_textures;
    std::unordered_map<const KS_TEXTURE*, std::vector<std::uint8_t>> m_pendingPixels;
};

template <class Particle>
void KC_RENDER::DrawPoints(const Particle* first, const KS_TEXTURE* texture, const KS_RENDER_STATE* state) {
    static thread_local std::vector<KS_POINT_VERTEX> points;
    points.clear();
    for (const Particle* p = first; p; p = p->next) points.push_back(static_cast<const KS_POINT_VERTEX&>(*p));
    DrawPoints(points.data(), points.size(), texture, state);
}

extern KC_RENDER* g_Render;
// The renderer the static entry points work on; set by the constructor.
extern KC_RENDER* g_RenderInstance;

// The box shown when a texture cannot be loaded and there is no default texture either.
extern const char* const NO_DEFAULT_TEXTURE_TEXT;

}  // namespace KES
