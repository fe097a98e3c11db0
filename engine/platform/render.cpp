#include "engine/platform/render.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_syswm.h>
#include <malloc.h>
#include <epoxy/egl.h>
#include <epoxy/gl.h>
#include <epoxy/glx.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <cstdio>
#include <numbers>
#include <unordered_set>
#include <utility>

#include "engine/core/callback.h"
#include "engine/core/load_error.h"
#include "engine/core/message_box.h"
#include "engine/platform/frame_record.h"
#include "engine/platform/letterbox.h"
#include "engine/platform/main_thread.h"
#include "engine/platform/window.h"

namespace KES {

KC_RENDER* g_Render = nullptr;
KC_RENDER* g_RenderInstance = nullptr;
const char* const NO_DEFAULT_TEXTURE_TEXT = "defaultTexture not exist!!!";

namespace {

constexpr float PI = std::numbers::pi_v<float>;
// Room of the streaming buffers: two full batches before a buffer is replaced (a whole screen
// rarely fills one).
constexpr std::size_t STREAM_VERTICES = KC_RENDER::VERTEX_CAPACITY * 2;
constexpr std::size_t STREAM_INDICES = KC_RENDER::INDEX_CAPACITY * 2;

// The fixed pipeline the words were made for, as two small shaders. Matrices arrive row by row,
// which GLSL reads as the transpose, so `matrix * p` is the row-vector product p x M.
const char* const VERTEX_SHADER = R"(#version 330 core
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec4 aColor;
layout(location = 2) in vec2 aTexCoord;
layout(location = 3) in float aSize;
uniform mat4 uMatrix;
out vec4 vColor;
out vec2 vTexCoord;
void main() {
    gl_Position = uMatrix * vec4(aPosition, 1.0);
    vColor = aColor;
    vTexCoord = aTexCoord;
    gl_PointSize = clamp(aSize, 1.0, 64.0);
}
)";

// One program per need, so that the software rasteriser runs no branch per pixel: texture times
// vertex colour, the vertex colour alone, and the general one for lighting and point sprites.
// Lighting with no light set leaves only the (black) ambient term and the vertex alpha.
const char* const TEXTURED_FRAGMENT_SHADER = R"(#version 330 core
in vec4 vColor;
in vec2 vTexCoord;
uniform sampler2D uTexture;
out vec4 fragColor;
void main() {
    fragColor = texture(uTexture, vTexCoord) * vColor;
}
)";

const char* const COLOR_FRAGMENT_SHADER = R"(#version 330 core
in vec4 vColor;
out vec4 fragColor;
void main() {
    fragColor = vColor;
}
)";

const char* const GENERAL_FRAGMENT_SHADER = R"(#version 330 core
in vec4 vColor;
in vec2 vTexCoord;
uniform sampler2D uTexture;
uniform int uTextured;
uniform int uPointSprite;
uniform int uLighting;
out vec4 fragColor;
void main() {
    vec4 diffuse = uLighting != 0 ? vec4(0.0, 0.0, 0.0, vColor.a) : vColor;
    vec2 uv = uPointSprite != 0 ? gl_PointCoord : vTexCoord;
    fragColor = uTextured != 0 ? texture(uTexture, uv) * diffuse : diffuse;
}
)";

enum ProgramKind { PROGRAM_TEXTURED, PROGRAM_COLOR, PROGRAM_GENERAL, PROGRAM_COUNT };
const char* const FRAGMENT_SHADERS[PROGRAM_COUNT] = {TEXTURED_FRAGMENT_SHADER, COLOR_FRAGMENT_SHADER,
                                                     GENERAL_FRAGMENT_SHADER};

GLuint CompileShader(GLenum kind, const char* source) {
    GLuint shader = glCreateShader(kind);
    glShaderSource(shader, 1, &source, nullptr);
    glCompileShader(shader);
    GLint ok = GL_FALSE;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (ok != GL_TRUE) {
        char log[1024] = {};
        glGetShaderInfoLog(shader, sizeof log, nullptr, log);
        std::fprintf(stderr, "Renderer: shader not compiled: %s\n", log);
        glDeleteShader(shader);
        return 0;
    }
    return shader;
}

GLuint LinkProgram(const char* fragmentShader) {
    const GLuint vs = CompileShader(GL_VERTEX_SHADER, VERTEX_SHADER);
    const GLuint fs = CompileShader(GL_FRAGMENT_SHADER, fragmentShader);
    if (!vs || !fs) {
        if (vs) glDeleteShader(vs);
        if (fs) glDeleteShader(fs);
        return 0;
    }
    GLuint program = glCreateProgram();
    glAttachShader(program, vs);
    glAttachShader(program, fs);
    glLinkProgram(program);
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint ok = GL_FALSE;
    glGetProgramiv(program, GL_LINK_STATUS, &ok);
    if (ok != GL_TRUE) {
        char log[1024] = {};
        glGetProgramInfoLog(program, sizeof log, nullptr, log);
        std::fprintf(stderr, "Renderer: shaders not linked: %s\n", log);
        glDeleteProgram(program);
        return 0;
    }
    return program;
}

bool IsSoftwareRasteriser(const char* renderer) {
    if (renderer == nullptr) return false;
    const std::string name(renderer);
    for (const char* software : {"llvmpipe", "softpipe", "SwiftShader"})
        if (name.find(software) != std::string::npos) return true;
    return false;
}

GLint GlFilter(KE_TEXTURE_FILTER filter) {
    return filter == FILTER_POINT ? GL_NEAREST : GL_LINEAR;
}

GLint GlAddress(bool wrap) {
    return wrap ? GL_REPEAT : GL_CLAMP_TO_EDGE;
}

// ARGB words to the RGBA bytes OpenGL takes.
std::vector<std::uint8_t> ArgbToRgba(const std::uint32_t* argb, std::size_t count) {
    std::vector<std::uint8_t> rgba(count * 4);
    for (std::size_t i = 0; i < count; ++i) {
        rgba[i * 4 + 0] = static_cast<std::uint8_t>(argb[i] >> 16);
        rgba[i * 4 + 1] = static_cast<std::uint8_t>(argb[i] >> 8);
        rgba[i * 4 + 2] = static_cast<std::uint8_t>(argb[i]);
        rgba[i * 4 + 3] = static_cast<std::uint8_t>(argb[i] >> 24);
    }
    return rgba;
}

// Writes into the bound buffer without waiting for draws that still read other parts of it (the
// NOOVERWRITE lock of the original device).
void WriteUnsynchronized(GLenum target, std::size_t first, const void* data, std::size_t count,
                         std::size_t elementSize) {
    const auto offset = static_cast<GLintptr>(first * elementSize);
    const auto size = static_cast<GLsizeiptr>(count * elementSize);
    void* memory = glMapBufferRange(
        target, offset, size, GL_MAP_WRITE_BIT | GL_MAP_UNSYNCHRONIZED_BIT | GL_MAP_INVALIDATE_RANGE_BIT);
    if (memory) {
        std::memcpy(memory, data, static_cast<std::size_t>(size));
        glUnmapBuffer(target);
    } else {
        glBufferSubData(target, offset, size, data);
    }
}

// The batch buffers hold many batches: each flush appends behind the last one, and a full buffer is
// replaced by a fresh store (the DISCARD lock). Returns the element at which the data starts.
std::size_t Stream(GLenum target, GLuint buffer, std::size_t& next, std::size_t capacity, const void* data,
                   std::size_t count, std::size_t elementSize) {
    glBindBuffer(target, buffer);
    if (count > capacity) {  // a batch larger than the whole buffer gets a store of its own
        glBufferData(target, static_cast<GLsizeiptr>(count * elementSize), data, GL_STREAM_DRAW);
        next = capacity;
        return 0;
    }
    if (next + count > capacity) {
        glBufferData(target, static_cast<GLsizeiptr>(capacity * elementSize), nullptr, GL_STREAM_DRAW);
        next = 0;
    }
    const std::size_t first = next;
    WriteUnsynchronized(target, first, data, count, elementSize);
    next = first + count;
    return first;
}

bool OpaqueAlpha(const std::vector<std::uint8_t>& rgba) {
    for (std::size_t i = 3; i < rgba.size(); i += 4)
        if (rgba[i] != 0xFF) return false;
    return true;
}

template <class Vertex>
bool OpaqueColors(const Vertex* vertices, std::size_t count) {
    for (std::size_t i = 0; i < count; ++i)
        if ((vertices[i].color >> 24) != 0xFF) return false;
    return true;
}

// How the renderer learns what the window's back buffer holds when a frame begins.
enum class BufferAge {
    Unknown,  // nothing dependable: frames that change are drawn whole
    Glx,      // GLX_EXT_buffer_age
    Egl,      // EGL_EXT_buffer_age
    Kept,     // a single-buffered surface: it always holds the last frame
    // GLX_MESA_copy_sub_buffer on a software rasteriser: the back buffer is never swapped, and only
    // the changed rectangles are copied to the window, since there every copied pixel costs.
    CopySub,
};

BufferAge FindBufferAge(const char* driver, bool software) {
    if (driver != nullptr && std::strcmp(driver, "x11") == 0 && glXGetCurrentContext() != nullptr) {
        Display* display = glXGetCurrentDisplay();
        if (display == nullptr) return BufferAge::Unknown;
        const int screen = DefaultScreen(display);
        if (software && epoxy_has_glx_extension(display, screen, "GLX_MESA_copy_sub_buffer"))
            return BufferAge::CopySub;
        return epoxy_has_glx_extension(display, screen, "GLX_EXT_buffer_age") ? BufferAge::Glx
                                                                              : BufferAge::Unknown;
    }
    // The offscreen driver draws into a pbuffer, which a swap leaves as it is.
    if (driver != nullptr && std::strcmp(driver, "offscreen") == 0) return BufferAge::Kept;
    if (!epoxy_has_egl() || eglGetCurrentContext() == EGL_NO_CONTEXT) return BufferAge::Unknown;
    EGLDisplay display = eglGetCurrentDisplay();
    EGLSurface surface = eglGetCurrentSurface(EGL_DRAW);
    EGLint age = 0;
    if (epoxy_has_egl_extension(display, "EGL_EXT_buffer_age") &&
        eglQuerySurface(display, surface, EGL_BUFFER_AGE_EXT, &age))
        return BufferAge::Egl;
    EGLint buffer = 0;
    if (eglQuerySurface(display, surface, EGL_RENDER_BUFFER, &buffer) && buffer == EGL_SINGLE_BUFFER)
        return BufferAge::Kept;
    return BufferAge::Unknown;
}

// Copying a rectangle the X server refuses (one outside the buffer Mesa still has, when the window
// changed size under it) must not end the process the way Xlib's default handler does: the error is
// noted, and the frame is presented again by a swap.
std::atomic<bool> g_CopyRefused{false};

int NoteCopyRefused(Display*, XErrorEvent*) {
    g_CopyRefused.store(true);
    return 0;
}

// Whatever changes what the window shows must be drawn again: exposure, size, visibility, focus.
int WatchWindow(void* flag, SDL_Event* event) {
    if (event->type != SDL_WINDOWEVENT) return 0;
    switch (event->window.event) {
        case SDL_WINDOWEVENT_MOVED:
        case SDL_WINDOWEVENT_ENTER:
        case SDL_WINDOWEVENT_LEAVE:
        case SDL_WINDOWEVENT_CLOSE:
            return 0;
        default:
            static_cast<std::atomic<bool>*>(flag)->store(true);
            return 0;
    }
}

}  // namespace

struct KC_RENDER::GlObjects {
    struct Program {
        GLuint id = 0;
        GLint uMatrix = -1;
        GLint uTextured = -1;
        GLint uPointSprite = -1;
        GLint uLighting = -1;
        bool matrixSent = false;
        KS_MATRIX matrix;
        int textured = -1;  // uniform values last sent
        int pointSprite = -1;
        int lighting = -1;
        bool failed = false;
    };
    static bool LinkKind(Program& program, int kind);
    SDL_GLContext context = nullptr;
    Program programs[PROGRAM_COUNT];
    int program = -1;  // in use
    GLuint batchVao = 0;
    GLuint pointVao = 0;
    GLuint vertexBuffer = 0;
    GLuint indexBuffer = 0;
    std::size_t vertexStream = 0;  // next free vertex of the vertex buffer
    std::size_t indexStream = 0;   // next free index of the index buffer
    GLuint pointBuffer = 0;
    GLuint sampler = 0;
    GLuint boundTexture = 0;
    std::unordered_set<GLuint> opaqueTextures;  // every texel's alpha is 255
    bool anisotropy = false;
    float maxAnisotropy = 1.0f;
    bool flushAfterSwap = false;
    // The pipeline as last sent; unknown after a reset.
    bool sentValid = false;
    KS_DEVICE_STATE sent;
    bool sentBlend = false;
    // How the age of the window's back buffer is known, so that a frame draws only what changed
    // since the picture that buffer holds.
    BufferAge bufferAge = BufferAge::Unknown;
    // The window has no depth buffer: a frame that asks for depth testing draws, from its first
    // such draw on, into this target, which is copied to the window before the swap.
    GLuint depthFramebuffer = 0;
    GLuint depthColor = 0;
    GLuint depthBuffer = 0;
    int depthWidth = 0;
    int depthHeight = 0;
    bool depthTargetBound = false;
};

bool KC_RENDER::GlObjects::LinkKind(Program& program, int kind) {
    if (program.id) return true;
    if (program.failed) return false;
    program.id = LinkProgram(FRAGMENT_SHADERS[kind]);
    if (!program.id) {
        program.failed = true;
        return false;
    }
    program.uMatrix = glGetUniformLocation(program.id, "uMatrix");
    program.uTextured = glGetUniformLocation(program.id, "uTextured");
    program.uPointSprite = glGetUniformLocation(program.id, "uPointSprite");
    program.uLighting = glGetUniformLocation(program.id, "uLighting");
    glUseProgram(program.id);
    glUniform1i(glGetUniformLocation(program.id, "uTexture"), 0);
    return true;
}

KC_RENDER::KC_RENDER() : m_frame(std::make_unique<FrameRecord>()), m_shown(std::make_unique<FrameRecord>()) {
    m_vertices.reserve(VERTEX_CAPACITY);
    m_indices.reserve(INDEX_CAPACITY);
    g_RenderInstance = this;
}

KC_RENDER::~KC_RENDER() {
    KC_RENDER::Destroy();
    CancelMainThreadTasks(this);
    if (g_RenderInstance == this) g_RenderInstance = nullptr;
}

void KC_RENDER::RequestContextAttributes() {
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    // Nothing tests depth on most frames and nothing uses stencil: without them the software
    // rasteriser can take its fast path. Depth testing, when a word asks for it, gets a target.
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 0);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 0);
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
}

int KC_RENDER::Init(void* window, float nearPlane, float farPlane) {
    m_window = window;
    m_nearPlane = nearPlane;
    m_farPlane = farPlane;
    if (!m_window) {
        std::fprintf(stderr, "Renderer: no window to draw into\n");
        return -1;
    }
    SetDisplayMode(1024, 768, false, false);
    if (!m_gl) return -1;
    m_defaultTexture = CreateTexture(DEFAULT_TEXTURE_SIZE, DEFAULT_TEXTURE_SIZE);
    if (!m_defaultTexture) return -1;
    EndBatch();
    SelectCamera2D();
    return 1;
}

bool KC_RENDER::CreateDevice() {
    auto* window = static_cast<SDL_Window*>(m_window);
    if (!window) return false;
    SDL_GLContext context = SDL_GL_CreateContext(window);
    if (!context) {
        std::fprintf(stderr, "Renderer: no OpenGL 3.3 context: %s\n", SDL_GetError());
        return false;
    }
    SDL_GL_MakeCurrent(window, context);
    // Frames are paced by the loop as well, so a refused swap interval costs only tearing.
    if (SDL_GL_SetSwapInterval(1) != 0)
        std::fprintf(stderr, "Renderer: vertical sync refused: %s\n", SDL_GetError());

    auto gl = std::make_unique<GlObjects>();
    gl->context = context;
    // The others are linked when first needed: most screens never light or draw point sprites.
    if (!GlObjects::LinkKind(gl->programs[PROGRAM_TEXTURED], PROGRAM_TEXTURED)) {
        SDL_GL_DeleteContext(context);
        return false;
    }

    glGenBuffers(1, &gl->vertexBuffer);
    glGenBuffers(1, &gl->indexBuffer);
    glGenBuffers(1, &gl->pointBuffer);

    glGenVertexArrays(1, &gl->batchVao);
    glBindVertexArray(gl->batchVao);
    glBindBuffer(GL_ARRAY_BUFFER, gl->vertexBuffer);
    glBufferData(GL_ARRAY_BUFFER, STREAM_VERTICES * sizeof(KS_VERTEX3), nullptr, GL_STREAM_DRAW);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(KS_VERTEX3),
                          reinterpret_cast<void*>(offsetof(KS_VERTEX3, x)));
    // The colour word is B, G, R, A in memory.
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, GL_BGRA, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(KS_VERTEX3),
                          reinterpret_cast<void*>(offsetof(KS_VERTEX3, color)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, sizeof(KS_VERTEX3),
                          reinterpret_cast<void*>(offsetof(KS_VERTEX3, u)));
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, gl->indexBuffer);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, STREAM_INDICES * sizeof(std::uint16_t), nullptr, GL_STREAM_DRAW);

    glGenVertexArrays(1, &gl->pointVao);
    glBindVertexArray(gl->pointVao);
    glBindBuffer(GL_ARRAY_BUFFER, gl->pointBuffer);
    glBufferData(GL_ARRAY_BUFFER, POINT_CAPACITY * sizeof(KS_POINT_VERTEX), nullptr, GL_STREAM_DRAW);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(KS_POINT_VERTEX),
                          reinterpret_cast<void*>(offsetof(KS_POINT_VERTEX, x)));
    glEnableVertexAttribArray(3);
    glVertexAttribPointer(3, 1, GL_FLOAT, GL_FALSE, sizeof(KS_POINT_VERTEX),
                          reinterpret_cast<void*>(offsetof(KS_POINT_VERTEX, size)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, GL_BGRA, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(KS_POINT_VERTEX),
                          reinterpret_cast<void*>(offsetof(KS_POINT_VERTEX, color)));
    // Batches carry no point size and points no texture coordinates.
    glVertexAttrib1f(3, 1.0f);
    glVertexAttrib2f(2, 0.0f, 0.0f);

    glGenSamplers(1, &gl->sampler);
    glBindSampler(0, gl->sampler);
    glActiveTexture(GL_TEXTURE0);
    gl->anisotropy = epoxy_gl_version() >= 46 || epoxy_has_gl_extension("GL_EXT_texture_filter_anisotropic");
    if (gl->anisotropy) glGetFloatv(GL_MAX_TEXTURE_MAX_ANISOTROPY_EXT, &gl->maxAnisotropy);
    // Our quads face the screen unrotated, where more anisotropic samples change nothing; software
    // rasterisers still pay for them on every pixel (about 25 times the frame on llvmpipe), so
    // there the anisotropic filter samples as plain linear filtering.
    if (IsSoftwareRasteriser(reinterpret_cast<const char*>(glGetString(GL_RENDERER))))
        gl->maxAnisotropy = 1.0f;

    // The offscreen driver swaps a pbuffer without flushing: undrawn frames would pile up.
    const char* driver = SDL_GetCurrentVideoDriver();
    gl->flushAfterSwap = driver != nullptr && std::strcmp(driver, "offscreen") == 0;
    gl->bufferAge =
        FindBufferAge(driver, IsSoftwareRasteriser(reinterpret_cast<const char*>(glGetString(GL_RENDERER))));
    SDL_AddEventWatch(&WatchWindow, &m_exposed);

    glDisable(GL_CULL_FACE);
    glEnable(GL_PROGRAM_POINT_SIZE);
    glDepthFunc(GL_LEQUAL);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    m_gl = std::move(gl);
    return true;
}

KC_RENDER::DeviceStatus KC_RENDER::CheckDevice() const {
    // An OpenGL context is not lost the way a Direct3D device is; the reset path stays for the
    // platforms where it is.
    return DeviceStatus::Ok;
}

void KC_RENDER::ResetDevice() {
    if (m_gl) Flush();
    m_vertices.clear();
    m_indices.clear();
    m_pointRing = 0;
    Invalidate();
    if (!m_gl && !CreateDevice()) return;

    m_state = 0x20002;
    m_device = KS_DEVICE_STATE{};  // what the word 0x20002 asks for
    m_gl->sentValid = false;
    m_viewTurn = KS_MATRIX::RotationYawPitchRoll(PI, 0.0f, PI);
    RefreshBackBuffer();
    UpdateLetterbox();
    UpdateProjection();
    CallHook(OnDeviceReset);
}

void KC_RENDER::SetDisplayMode(int width, int height, bool fullscreen, bool useDesktopSize) {
    RunOnMainThread(this, [this, width, height, fullscreen, useDesktopSize] {
        if (width == m_logicalWidth && height == m_logicalHeight && fullscreen == m_fullscreen &&
            useDesktopSize == m_useDesktopSize)
            return;
        m_logicalWidth = width;
        m_logicalHeight = height;
        m_fullscreen = fullscreen;
        m_useDesktopSize = useDesktopSize;
        ResetDevice();
    });
}

void KC_RENDER::DrawableSize(void* window, int& width, int& height) {
    SDL_Window* sdlWindow = static_cast<SDL_Window*>(window);
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (SDL_GetWindowWMInfo(sdlWindow, &info) == SDL_TRUE && info.subsystem == SDL_SYSWM_X11) {
        Window root = 0;
        int x = 0, y = 0;
        unsigned int w = 0, h = 0, border = 0, depth = 0;
        if (XGetGeometry(info.info.x11.display, info.info.x11.window, &root, &x, &y, &w, &h, &border, &depth)) {
            width = static_cast<int>(w);
            height = static_cast<int>(h);
            return;
        }
    }
    SDL_GL_GetDrawableSize(sdlWindow, &width, &height);
}

bool KC_RENDER::RefreshBackBuffer() {
    int width = m_logicalWidth, height = m_logicalHeight;
    if (m_gl && m_window) DrawableSize(m_window, width, height);
    if (width == m_backBufferWidth && height == m_backBufferHeight) return false;
    m_backBufferWidth = width;
    m_backBufferHeight = height;
    m_swapPresents = SWAPS_AFTER_RESIZE;
    return true;
}

void KC_RENDER::UpdateLetterbox() {
    m_letterbox.SetIdentity();
    // A window the window manager sized otherwise is letterboxed as full screen is: the pointer
    // mapping of the window follows the same box.
    if (m_backBufferWidth == m_logicalWidth && m_backBufferHeight == m_logicalHeight) return;
    float xScale = 1.0f, yScale = 1.0f;
    LetterboxAxisScale(m_logicalWidth, m_logicalHeight, m_backBufferWidth, m_backBufferHeight, xScale,
                       yScale);
    m_letterbox.m[0][0] = xScale;
    m_letterbox.m[1][1] = yScale;
}

void KC_RENDER::UpdateProjection() {
    const float width = static_cast<float>(m_logicalWidth);
    const float height = static_cast<float>(m_logicalHeight);
    const float aspect = (width + 1.0f) / (height + 1.0f);
    if (m_farPlane == 0.0f) m_farPlane = (height + 1.0f) * 0.5f / std::tan(PI / 8.0f) * 2.0f;
    const KS_MATRIX perspective = KS_MATRIX::PerspectiveFovLH(PI / 4.0f, aspect, m_nearPlane, m_farPlane);
    perspective.Multiply(m_projection, m_letterbox);
    if (!m_camera3D)
        m_camera3D = std::make_unique<KC_CAMERA>(width, height);
    else
        m_camera3D->SetSize(width, height);
    if (!m_camera2D)
        m_camera2D = std::make_unique<KC_CAMERA>(width, height);
    else
        m_camera2D->SetSize(width, height);
    m_matrixDirty = true;
}

void KC_RENDER::SelectCamera2D() {
    EndBatch();
    m_currentCamera = m_camera2D.get();
    m_matrixDirty = true;
}

void KC_RENDER::SelectCamera3D() {
    EndBatch();
    m_currentCamera = m_camera3D.get();
    m_matrixDirty = true;
}

void KC_RENDER::Clear() {
    glViewport(0, 0, m_backBufferWidth, m_backBufferHeight);
    const std::uint32_t color = m_frame->clearColor;
    glClearColor(static_cast<float>((color >> 16) & 0xFF) / 255.0f,
                 static_cast<float>((color >> 8) & 0xFF) / 255.0f, static_cast<float>(color & 0xFF) / 255.0f,
                 static_cast<float>((color >> 24) & 0xFF) / 255.0f);
    glClear(GL_COLOR_BUFFER_BIT);
}

void KC_RENDER::Invalidate() {
    m_shownValid = false;
    if (!m_frameClosed) m_frameTainted = true;
}

int KC_RENDER::BeginFrame() {
    RunMainThreadTasks();
    UploadPendingTextures();
    if (!m_frameClosed || !m_gl) return FRAME_FAILED;
    switch (CheckDevice()) {
        case DeviceStatus::Lost:
            return FRAME_FAILED;
        case DeviceStatus::NotReset:
            ResetDevice();
            return FRAME_RESET;
        case DeviceStatus::Ok:
            break;
    }
    // The drawable follows the window a little later when the mode changes.
    if (RefreshBackBuffer()) {
        UpdateLetterbox();
        UpdateProjection();
        Invalidate();
        // A size the window manager gave without telling SDL comes to light here.
        if (g_Window) g_Window->UpdateLetterbox();
    }
    if (m_exposed.exchange(false)) Invalidate();
    m_frame->Reset(m_clearColor, m_backBufferWidth, m_backBufferHeight);
    m_holding = m_shownValid && m_shown->clearColor == m_clearColor && m_shown->width == m_backBufferWidth &&
                m_shown->height == m_backBufferHeight;
    m_frameTainted = false;
    if (!m_holding) Clear();
    m_frameClosed = false;
    m_batchesAdded = m_drawsIssued = m_statesApplied = 0;
    return FRAME_BEGUN;
}

void KC_RENDER::EndFrame() {
    if (m_frameClosed) return;
    EndBatch();
    m_frameClosed = true;
    // What this frame changes on the picture shown; all of it unless the frame was held back.
    KS_FRAME_DAMAGE damage;
    damage.whole = true;
    std::vector<KS_PIXEL_RECT> presented;  // what the window needs of the back buffer; empty: all
    if (m_holding && !m_frameTainted) {
        damage = FrameDamage(*m_frame, *m_shown);
        if (!damage.whole && damage.rects.empty()) {
            // The window shows this very frame already.
            m_holding = false;
            // The picture has settled: what loading and drawing freed (decoded pictures, compiled
            // pixel programs) goes back to the system instead of staying in the allocator's heaps.
            if (m_freedSinceTrim) {
                malloc_trim(0);
                m_freedSinceTrim = false;
            }
            return;
        }
        if (!damage.whole) {
            // The back buffer holds the picture of some presentations ago: what changed since is
            // drawn too.
            const int age = BackBufferAge();
            KS_FRAME_DAMAGE redraw;
            redraw.whole = age < 1 || static_cast<std::size_t>(age - 1) > m_presentedDamage.size();
            std::vector<KS_PIXEL_RECT> rects = damage.rects;
            for (int i = 0; i + 1 < age && !redraw.whole; ++i) {
                const KS_FRAME_DAMAGE& earlier = m_presentedDamage[static_cast<std::size_t>(i)];
                redraw.whole = earlier.whole;
                rects.insert(rects.end(), earlier.rects.begin(), earlier.rects.end());
            }
            if (!redraw.whole) redraw = MergeDamage(std::move(rects), m_backBufferWidth, m_backBufferHeight);
            if (!redraw.whole) {
                SendDamagedDraws(redraw.rects);
                presented = redraw.rects;
            }
        }
    }
    if (m_holding) SendHeldDraws();
    PresentDepthTarget();
    Present(presented);
    ++m_framesPresented;
    m_freedSinceTrim = true;
    m_presentedDamage.insert(m_presentedDamage.begin(), std::move(damage));
    if (m_presentedDamage.size() > DAMAGE_HISTORY) m_presentedDamage.pop_back();
    std::swap(m_frame, m_shown);
    m_shownValid = !m_frameTainted && !m_backBufferReplaced;
    m_backBufferReplaced = false;
}

void KC_RENDER::Present(const std::vector<KS_PIXEL_RECT>& rects) {
    if (m_gl->bufferAge == BufferAge::CopySub) {
        Display* display = glXGetCurrentDisplay();
        const GLXDrawable drawable = glXGetCurrentDrawable();
        // Mesa's software buffer keeps the size it had at the last swap: a copy in the new size's
        // coordinates would miss it. Until the window and that buffer agree again, frames are
        // swapped whole, and each swap lets Mesa size the buffer afresh for the next frame.
        if (m_swapPresents > 0 || display == nullptr) {
            int width = 0, height = 0;
            DrawableSize(m_window, width, height);
            if (width == m_backBufferWidth && height == m_backBufferHeight) --m_swapPresents;
            SDL_GL_SwapWindow(static_cast<SDL_Window*>(m_window));
            m_backBufferReplaced = true;
            return;
        }
        g_CopyRefused.store(false);
        XErrorHandler previous = XSetErrorHandler(&NoteCopyRefused);
        if (rects.empty()) {
            glXCopySubBufferMESA(display, drawable, 0, 0, m_backBufferWidth, m_backBufferHeight);
        } else {
            for (const KS_PIXEL_RECT& r : rects)
                glXCopySubBufferMESA(display, drawable, r.x0, r.y0, r.x1 - r.x0, r.y1 - r.y0);
        }
        XSync(display, False);
        XSetErrorHandler(previous);
        if (g_CopyRefused.load()) {
            m_swapPresents = SWAPS_AFTER_RESIZE;
            SDL_GL_SwapWindow(static_cast<SDL_Window*>(m_window));
            m_backBufferReplaced = true;
        }
        return;
    }
    SDL_GL_SwapWindow(static_cast<SDL_Window*>(m_window));
    if (m_gl->flushAfterSwap) glFlush();
}

bool KC_RENDER::PresentsByCopy() const {
    return m_gl && m_gl->bufferAge == BufferAge::CopySub;
}

int KC_RENDER::BackBufferAge() const {
    switch (m_gl->bufferAge) {
        case BufferAge::Glx: {
            unsigned int age = 0;
            Display* display = glXGetCurrentDisplay();
            const GLXDrawable drawable = glXGetCurrentDrawable();
            if (display == nullptr || drawable == 0) return 0;
            glXQueryDrawable(display, drawable, GLX_BACK_BUFFER_AGE_EXT, &age);
            return static_cast<int>(std::min(age, 1000u));
        }
        case BufferAge::Egl: {
            EGLint age = 0;
            if (!eglQuerySurface(eglGetCurrentDisplay(), eglGetCurrentSurface(EGL_DRAW), EGL_BUFFER_AGE_EXT,
                                 &age))
                return 0;
            return static_cast<int>(age);
        }
        case BufferAge::Kept:
        case BufferAge::CopySub:
            return 1;
        case BufferAge::Unknown:
            break;
    }
    return 0;
}

void KC_RENDER::SendDamagedDraws(const std::vector<KS_PIXEL_RECT>& rects) {
    m_holding = false;
    const FrameRecord& frame = *m_frame;
    std::vector<KS_PIXEL_RECT> bounds(frame.draws.size());
    std::vector<char> bounded(frame.draws.size());
    for (std::size_t i = 0; i < frame.draws.size(); ++i)
        bounded[i] = DrawBounds(frame, frame.draws[i], bounds[i]);
    // A scissor the caller set still limits what is drawn.
    const bool scissored = glIsEnabled(GL_SCISSOR_TEST) == GL_TRUE;
    GLint outer[4] = {0, 0, m_backBufferWidth, m_backBufferHeight};
    if (scissored) glGetIntegerv(GL_SCISSOR_BOX, outer);
    glEnable(GL_SCISSOR_TEST);
    for (const KS_PIXEL_RECT& damaged : rects) {
        const KS_PIXEL_RECT rect{std::max(damaged.x0, outer[0]), std::max(damaged.y0, outer[1]),
                                 std::min(damaged.x1, outer[0] + outer[2]),
                                 std::min(damaged.y1, outer[1] + outer[3])};
        if (rect.Empty()) continue;
        glScissor(rect.x0, rect.y0, rect.x1 - rect.x0, rect.y1 - rect.y0);
        Clear();
        for (std::size_t i = 0; i < frame.draws.size(); ++i)
            if (!bounded[i] || bounds[i].Touches(rect)) Send(frame.draws[i], frame);
    }
    if (scissored)
        glScissor(outer[0], outer[1], outer[2], outer[3]);
    else
        glDisable(GL_SCISSOR_TEST);
}

const KS_MATRIX& KC_RENDER::DrawMatrix() {
    if (m_matrixDirty) {
        const KS_MATRIX world = m_currentCamera ? m_currentCamera->view : KS_MATRIX{};
        m_drawMatrix = world * m_viewTurn * m_projection;
        m_matrixDirty = false;
    }
    return m_drawMatrix;
}

void KC_RENDER::Record(const DrawRecord& draw) {
    FrameRecord& frame = *m_frame;
    frame.draws.push_back(draw);
    if (m_frameClosed) {  // outside a frame: drawn at once, and kept for nothing
        Send(draw, frame);
        frame.Reset(frame.clearColor, frame.width, frame.height);
        return;
    }
    if (m_holding) return;  // the frame's end sends what differs from the picture shown
    Send(draw, frame);
}

void KC_RENDER::SendHeldDraws() {
    if (!m_holding) return;
    m_holding = false;
    Clear();
    for (const DrawRecord& draw : m_frame->draws) Send(draw, *m_frame);
}

void KC_RENDER::UseDepthTarget() {
    GlObjects& gl = *m_gl;
    if (gl.depthTargetBound) return;
    const int width = m_backBufferWidth, height = m_backBufferHeight;
    if (!gl.depthFramebuffer || gl.depthWidth != width || gl.depthHeight != height) {
        if (!gl.depthFramebuffer) {
            glGenFramebuffers(1, &gl.depthFramebuffer);
            glGenRenderbuffers(1, &gl.depthColor);
            glGenRenderbuffers(1, &gl.depthBuffer);
        }
        glBindRenderbuffer(GL_RENDERBUFFER, gl.depthColor);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, width, height);
        glBindRenderbuffer(GL_RENDERBUFFER, gl.depthBuffer);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, width, height);
        glBindFramebuffer(GL_FRAMEBUFFER, gl.depthFramebuffer);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, gl.depthColor);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, gl.depthBuffer);
        gl.depthWidth = width;
        gl.depthHeight = height;
    }
    // What the frame drew so far comes along; depth starts at the far plane, as a cleared buffer.
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, gl.depthFramebuffer);
    glBlitFramebuffer(0, 0, width, height, 0, 0, width, height, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    glBindFramebuffer(GL_FRAMEBUFFER, gl.depthFramebuffer);
    glDepthMask(GL_TRUE);
    glClearDepth(1.0);
    glClear(GL_DEPTH_BUFFER_BIT);
    gl.depthTargetBound = true;
}

void KC_RENDER::PresentDepthTarget() {
    GlObjects& gl = *m_gl;
    if (!gl.depthTargetBound) return;
    glBindFramebuffer(GL_READ_FRAMEBUFFER, gl.depthFramebuffer);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    glBlitFramebuffer(0, 0, gl.depthWidth, gl.depthHeight, 0, 0, gl.depthWidth, gl.depthHeight,
                      GL_COLOR_BUFFER_BIT, GL_NEAREST);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    gl.depthTargetBound = false;
}

bool KC_RENDER::SendDevice(const DrawRecord& draw) {
    GlObjects& gl = *m_gl;
    const KS_DEVICE_STATE& next = draw.device;
    const KS_DEVICE_STATE& old = gl.sent;
    const bool force = !gl.sentValid;
    if (force || draw.blend != gl.sentBlend) draw.blend ? glEnable(GL_BLEND) : glDisable(GL_BLEND);
    if (force || next.additive != old.additive)
        glBlendFunc(GL_SRC_ALPHA, next.additive ? GL_ONE : GL_ONE_MINUS_SRC_ALPHA);
    if (force || next.depth != old.depth) next.depth ? glEnable(GL_DEPTH_TEST) : glDisable(GL_DEPTH_TEST);
    if (force || next.magFilter != old.magFilter || next.minFilter != old.minFilter) {
        glSamplerParameteri(gl.sampler, GL_TEXTURE_MAG_FILTER, GlFilter(next.magFilter));
        glSamplerParameteri(gl.sampler, GL_TEXTURE_MIN_FILTER, GlFilter(next.minFilter));
        if (gl.anisotropy) {
            const bool anisotropic =
                next.magFilter == FILTER_ANISOTROPIC || next.minFilter == FILTER_ANISOTROPIC;
            glSamplerParameterf(gl.sampler, GL_TEXTURE_MAX_ANISOTROPY_EXT,
                                anisotropic ? gl.maxAnisotropy : 1.0f);
        }
    }
    if (force || next.wrapU != old.wrapU)
        glSamplerParameteri(gl.sampler, GL_TEXTURE_WRAP_S, GlAddress(next.wrapU));
    if (force || next.wrapV != old.wrapV)
        glSamplerParameteri(gl.sampler, GL_TEXTURE_WRAP_T, GlAddress(next.wrapV));
    if (force || next.wrapW != old.wrapW)
        glSamplerParameteri(gl.sampler, GL_TEXTURE_WRAP_R, GlAddress(next.wrapW));
    if (force || next.antialias != old.antialias)
        next.antialias ? glEnable(GL_LINE_SMOOTH) : glDisable(GL_LINE_SMOOTH);
    gl.sent = next;
    gl.sentBlend = draw.blend;
    gl.sentValid = true;

    // A record without pixels draws as untextured.
    const int textured = draw.texture != 0 ? 1 : 0;
    const int kind = next.lighting || next.pointSprite ? PROGRAM_GENERAL
                     : textured                        ? PROGRAM_TEXTURED
                                                       : PROGRAM_COLOR;
    GlObjects::Program& program = gl.programs[kind];
    if (gl.program != kind) {
        if (!GlObjects::LinkKind(program, kind)) return false;
        glUseProgram(program.id);
        gl.program = kind;
    }
    if (!program.matrixSent || std::memcmp(program.matrix.m, draw.matrix.m, sizeof draw.matrix.m) != 0) {
        glUniformMatrix4fv(program.uMatrix, 1, GL_FALSE, &draw.matrix.m[0][0]);
        program.matrix = draw.matrix;
        program.matrixSent = true;
    }
    if (kind == PROGRAM_GENERAL) {
        if (textured != program.textured) glUniform1i(program.uTextured, program.textured = textured);
        const int sprite = next.pointSprite ? 1 : 0;
        if (sprite != program.pointSprite) glUniform1i(program.uPointSprite, program.pointSprite = sprite);
        const int lighting = next.lighting ? 1 : 0;
        if (lighting != program.lighting) glUniform1i(program.uLighting, program.lighting = lighting);
    }
    // Uploads may have bound other textures since.
    if (draw.texture != gl.boundTexture) {
        glBindTexture(GL_TEXTURE_2D, draw.texture);
        gl.boundTexture = draw.texture;
    }
    return true;
}

void KC_RENDER::Send(const DrawRecord& draw, const FrameRecord& frame) {
    GlObjects& gl = *m_gl;
    if (draw.device.depth) UseDepthTarget();
    if (!SendDevice(draw)) return;  // no program to draw it with: said once when linking failed
    if (draw.points) {
        glBindVertexArray(gl.pointVao);
        glBindBuffer(GL_ARRAY_BUFFER, gl.pointBuffer);
        std::uint32_t ring = draw.pointRing;
        std::size_t done = 0;
        for (;;) {
            const std::size_t n = std::min<std::size_t>(POINT_CHUNK, draw.vertexCount - done);
            if (n == 0) break;
            // Writing at the start of the ring orphans the old store, like a discarding lock.
            if (ring == 0)
                glBufferData(GL_ARRAY_BUFFER, POINT_CAPACITY * sizeof(KS_POINT_VERTEX), nullptr,
                             GL_STREAM_DRAW);
            WriteUnsynchronized(GL_ARRAY_BUFFER, ring, &frame.points[draw.firstVertex + done], n,
                                sizeof(KS_POINT_VERTEX));
            glDrawArrays(GL_POINTS, static_cast<GLint>(ring), static_cast<GLsizei>(n));
            done += n;
            if (n < POINT_CHUNK) break;
            ring += POINT_CHUNK;
            if (ring >= POINT_CAPACITY) ring = 0;
        }
        return;
    }
    glBindVertexArray(gl.batchVao);
    const auto baseVertex =
        static_cast<GLint>(Stream(GL_ARRAY_BUFFER, gl.vertexBuffer, gl.vertexStream, STREAM_VERTICES,
                                  &frame.vertices[draw.firstVertex], draw.vertexCount, sizeof(KS_VERTEX3)));
    if (draw.indexCount == 0) {
        glDrawArrays(draw.mode, baseVertex, draw.count);
    } else {
        const std::size_t firstIndex =
            Stream(GL_ELEMENT_ARRAY_BUFFER, gl.indexBuffer, gl.indexStream, STREAM_INDICES,
                   &frame.indices[draw.firstIndex], draw.indexCount, sizeof(std::uint16_t));
        glDrawElementsBaseVertex(draw.mode, draw.count, GL_UNSIGNED_SHORT,
                                 reinterpret_cast<void*>(firstIndex * sizeof(std::uint16_t)), baseVertex);
    }
}

void KC_RENDER::AddVertices(const KS_VERTEX3* vertices, const KS_TEXTURE* texture,
                            const KS_RENDER_STATE* state, std::uint32_t count, const std::uint16_t* indices,
                            std::uint32_t indexCount) {
    KC_RENDER* self = g_RenderInstance;
    if (!self || !state || !self->m_gl) return;
    ++self->m_batchesAdded;
    if (!vertices || count == 0) return;
    if (!indices) indexCount = 0;
    const KS_RENDER_STATE word = *state;
    // Room is checked for indices as well as vertices, and a batch too large for the buffers is
    // drawn on its own instead of overrunning them.
    const bool oversize = count > VERTEX_CAPACITY || indexCount > INDEX_CAPACITY;
    if (StatesDiffer(word, self->m_state) || texture != self->m_currentTexture ||
        self->m_vertices.size() + count > VERTEX_CAPACITY ||
        self->m_indices.size() + indexCount > INDEX_CAPACITY || oversize) {
        self->EndBatch();
        const bool bind = (word & RS_TEXTURED) && texture;
        self->BindTexture(bind ? texture : nullptr);
        self->m_currentTexture = bind ? texture : nullptr;
        self->ApplyState(word);
    }
    self->Queue(vertices, count, indices, indexCount);
    if (oversize) self->EndBatch();
}

void KC_RENDER::Queue(const KS_VERTEX3* vertices, std::uint32_t count, const std::uint16_t* indices,
                      std::uint32_t indexCount) {
    const auto base = static_cast<std::uint32_t>(m_vertices.size());
    for (std::uint32_t i = 0; i < count; ++i) {
        KS_VERTEX3 v = vertices[i];
        model.TransformPoint(v.x, v.y, v.z);
        m_vertices.push_back(v);
    }
    for (std::uint32_t i = 0; i < indexCount; ++i)
        m_indices.push_back(static_cast<std::uint16_t>(indices[i] + base));
}

void KC_RENDER::Flush() {
    EndBatch();
    if (m_gl && !m_frameClosed) SendHeldDraws();
}

std::shared_ptr<const KS_FRAME_RECORD> KC_RENDER::ShownFrame() const {
    if (!m_shownValid) return nullptr;
    return std::make_shared<const FrameRecord>(*m_shown);
}

void KC_RENDER::DrawFrame(const KS_FRAME_RECORD& picture) {
    if (m_frameClosed || !m_gl) return;
    EndBatch();
    FrameRecord& frame = *m_frame;
    const auto vertexBase = static_cast<std::uint32_t>(frame.vertices.size());
    const auto indexBase = static_cast<std::uint32_t>(frame.indices.size());
    const auto pointBase = static_cast<std::uint32_t>(frame.points.size());
    frame.vertices.insert(frame.vertices.end(), picture.vertices.begin(), picture.vertices.end());
    frame.indices.insert(frame.indices.end(), picture.indices.begin(), picture.indices.end());
    frame.points.insert(frame.points.end(), picture.points.begin(), picture.points.end());
    for (DrawRecord draw : picture.draws) {
        if (draw.texture != 0 && !glIsTexture(draw.texture)) continue;
        draw.firstVertex += draw.points ? pointBase : vertexBase;
        draw.firstIndex += indexBase;
        ++m_drawsIssued;
        Record(draw);
    }
}

void KC_RENDER::EndBatch() {
    if (m_vertices.empty() || !m_gl) return;
    ++m_drawsIssued;
    const auto n = static_cast<GLsizei>(m_indices.empty() ? m_vertices.size() : m_indices.size());
    DrawRecord draw;
    switch ((m_state & RS_PRIMITIVE_MASK) >> RS_PRIMITIVE_SHIFT) {
        case 0:
        case 3:
            draw.mode = GL_POINTS;
            draw.count = n;
            break;
        case 1:
            draw.mode = GL_LINES;
            draw.count = n / 2 * 2;
            break;
        case 2:
            draw.mode = GL_TRIANGLES;
            draw.count = n / 3 * 3;
            break;
        default:
            break;
    }
    if (draw.count > 0) {
        FrameRecord& frame = *m_frame;
        draw.device = m_device;
        draw.texture = m_currentTexture ? m_currentTexture->texture : 0;
        draw.blend = m_device.blend;
        // Blending an opaque picture over the screen changes nothing but the rasteriser's path.
        if (draw.blend && !m_device.additive &&
            (draw.texture == 0 || m_gl->opaqueTextures.count(draw.texture)) &&
            OpaqueColors(m_vertices.data(), m_vertices.size()))
            draw.blend = false;
        draw.matrix = DrawMatrix();
        draw.firstVertex = static_cast<std::uint32_t>(frame.vertices.size());
        draw.vertexCount = static_cast<std::uint32_t>(m_vertices.size());
        draw.firstIndex = static_cast<std::uint32_t>(frame.indices.size());
        draw.indexCount = static_cast<std::uint32_t>(m_indices.size());
        frame.vertices.insert(frame.vertices.end(), m_vertices.begin(), m_vertices.end());
        frame.indices.insert(frame.indices.end(), m_indices.begin(), m_indices.end());
        Record(draw);
    }
    m_vertices.clear();
    m_indices.clear();
}

void KC_RENDER::DrawPoints(const KS_POINT_VERTEX* points, std::size_t count, const KS_TEXTURE* texture,
                           const KS_RENDER_STATE* state) {
    KC_RENDER* self = g_RenderInstance;
    if (!self || !state || !self->m_gl) return;
    self->DrawPointArray(points, count, texture, *state);
}

void KC_RENDER::DrawPointArray(const KS_POINT_VERTEX* points, std::size_t count, const KS_TEXTURE* texture,
                               KS_RENDER_STATE state) {
    EndBatch();
    if (!points || count == 0) return;
    ApplyState(state);
    // The bound texture becomes the current one, so a following batch binds its own again.
    const bool bind = (m_state & RS_TEXTURED) && texture;
    BindTexture(bind ? texture : nullptr);
    m_currentTexture = bind ? texture : nullptr;
    if (m_pointRing >= POINT_CAPACITY) m_pointRing = 0;

    FrameRecord& frame = *m_frame;
    DrawRecord draw;
    draw.points = true;
    draw.device = m_device;
    draw.texture = m_currentTexture ? m_currentTexture->texture : 0;
    draw.mode = GL_POINTS;
    draw.count = static_cast<GLsizei>(count);
    draw.pointRing = m_pointRing;
    draw.matrix = DrawMatrix();
    draw.firstVertex = static_cast<std::uint32_t>(frame.points.size());
    draw.vertexCount = static_cast<std::uint32_t>(count);
    for (std::size_t i = 0; i < count; ++i) {
        KS_POINT_VERTEX p = points[i];
        model.TransformPoint(p.x, p.y, p.z);
        frame.points.push_back(p);
    }
    draw.blend = m_device.blend &&
                 !(!m_device.additive && (draw.texture == 0 || m_gl->opaqueTextures.count(draw.texture)) &&
                   OpaqueColors(points, count));
    // Chunks of 512 through the ring, as Send writes them; every call starts on a fresh chunk.
    for (std::size_t done = 0;;) {
        const std::size_t n = std::min<std::size_t>(POINT_CHUNK, count - done);
        if (n == 0) break;
        done += n;
        if (n < POINT_CHUNK) break;
        m_pointRing += POINT_CHUNK;
        if (m_pointRing >= POINT_CAPACITY) m_pointRing = 0;
    }
    m_pointRing += POINT_CHUNK;
    Record(draw);
}

void KC_RENDER::BindTexture(const KS_TEXTURE* texture) {
    if (texture && texture->texture == 0) {
        // Made on another thread and not uploaded yet: the first use uploads it.
        std::vector<std::uint8_t> pixels;
        {
            std::lock_guard guard(m_textureLock);
            auto it = m_pendingPixels.find(texture);
            if (it != m_pendingPixels.end()) {
                pixels = std::move(it->second);
                m_pendingPixels.erase(it);
            }
        }
        if (!pixels.empty()) UploadPixels(const_cast<KS_TEXTURE*>(texture), pixels);
    }
    // Sent with the draw.
}

bool KC_RENDER::ApplyState(KS_RENDER_STATE next) {
    if (StatesEqual(m_state, next)) return false;
    ++m_statesApplied;
    const KS_RENDER_STATE current = m_state;
    KS_DEVICE_STATE d = m_device;
    // Blending follows the word as a whole: an opaque word never blends, an alpha word always does.
    d.blend = (next & RS_ALPHA_BLEND) && !(next & RS_OPAQUE);
    d.additive = (next & RS_ADDITIVE) != 0;
    d.depth = (next & RS_DEPTH) != 0;
    d.lighting = (next & RS_LIGHTING) != 0;
    const unsigned newFilter = (next & RS_FILTER_MASK) >> RS_FILTER_SHIFT;
    const unsigned oldFilter = (current & RS_FILTER_MASK) >> RS_FILTER_SHIFT;
    if (newFilter != oldFilter) {
        switch (newFilter) {
            case 0:
            case 1:
                d.magFilter = d.minFilter = FILTER_POINT;
                break;
            case 2:
                d.magFilter = d.minFilter = FILTER_LINEAR;
                break;
            case 3:
                d.magFilter = d.minFilter = m_gl && m_gl->anisotropy ? FILTER_ANISOTROPIC : FILTER_LINEAR;
                break;
            default:
                break;  // 4 to 15 leave the filters as they are
        }
    }
    d.pointSprite = ((next & RS_PRIMITIVE_MASK) >> RS_PRIMITIVE_SHIFT) == 3;
    if ((current ^ next) & RS_CAMERA_2D) {
        if (next & RS_CAMERA_2D)
            SelectCamera2D();
        else
            SelectCamera3D();
    }
    const unsigned address = (next & RS_ADDRESS_MASK) >> RS_ADDRESS_SHIFT;
    d.wrapU = (address & 1) != 0;
    d.wrapV = (address & 2) != 0;
    d.wrapW = address != 0;
    d.antialias = (next & RS_ANTIALIAS) != 0;
    m_state = next;
    m_device = d;  // reaches OpenGL with the next draw
    return true;
}

// Textures.

KS_TEXTURE* KC_RENDER::AddTexture(std::uint32_t width, std::uint32_t height, std::vector<std::uint8_t> rgba) {
    auto owned = std::make_unique<KS_TEXTURE>();
    KS_TEXTURE* texture = owned.get();
    texture->width = width;
    texture->height = height;
    const bool now = IsMainThread();
    {
        std::lock_guard guard(m_textureLock);
        m_textures.emplace(texture, std::move(owned));
        if (!now) m_pendingPixels[texture] = std::move(rgba);
    }
    if (now) UploadPixels(texture, rgba);
    return texture;
}

void KC_RENDER::TextureChanged() {
    // Draws held back so far show the pixels as they were.
    if (!m_frameClosed) SendHeldDraws();
    Invalidate();
}

void KC_RENDER::UploadPixels(KS_TEXTURE* texture, const std::vector<std::uint8_t>& rgba) {
    if (!m_gl) return;
    if (texture->texture == 0) {
        GLuint name = 0;
        glGenTextures(1, &name);
        texture->texture = name;
        glBindTexture(GL_TEXTURE_2D, name);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_BASE_LEVEL, 0);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, static_cast<GLsizei>(texture->width),
                     static_cast<GLsizei>(texture->height), 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    } else {
        TextureChanged();
        glBindTexture(GL_TEXTURE_2D, texture->texture);
        glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, static_cast<GLsizei>(texture->width),
                        static_cast<GLsizei>(texture->height), GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    }
    m_gl->boundTexture = texture->texture;
    if (OpaqueAlpha(rgba))
        m_gl->opaqueTextures.insert(texture->texture);
    else
        m_gl->opaqueTextures.erase(texture->texture);
}

void KC_RENDER::UploadPendingTextures() {
    if (!m_gl) return;
    std::unordered_map<const KS_TEXTURE*, std::vector<std::uint8_t>> pending;
    {
        std::lock_guard guard(m_textureLock);
        pending.swap(m_pendingPixels);
    }
    for (auto& [texture, pixels] : pending) UploadPixels(const_cast<KS_TEXTURE*>(texture), pixels);
}

KS_TEXTURE* KC_RENDER::CreateTexture(std::uint32_t width, std::uint32_t height) {
    if (!m_gl || width == 0 || height == 0 || width > MAX_IMAGE_SIDE || height > MAX_IMAGE_SIDE)
        return nullptr;
    return AddTexture(width, height, std::vector<std::uint8_t>(std::size_t{width} * height * 4, 0));
}

bool KC_RENDER::WriteTexture(KS_TEXTURE* texture, const std::uint32_t* argb) {
    if (!texture || !argb || !OwnsTexture(texture)) return false;
    std::vector<std::uint8_t> rgba = ArgbToRgba(argb, std::size_t{texture->width} * texture->height);
    if (!IsMainThread()) {
        std::lock_guard guard(m_textureLock);
        m_pendingPixels[texture] = std::move(rgba);
        return true;
    }
    {
        std::lock_guard guard(m_textureLock);
        m_pendingPixels.erase(texture);
    }
    EndBatch();  // queued vertices drawn with the old pixels keep them
    UploadPixels(texture, rgba);
    return true;
}

KS_TEXTURE* KC_RENDER::MissingTexture() {
    if (m_defaultTexture) return m_defaultTexture;
    ShowMessageBox("error", NO_DEFAULT_TEXTURE_TEXT);
    // A record without an OpenGL texture, known to the renderer so that it can be released.
    auto owned = std::make_unique<KS_TEXTURE>();
    KS_TEXTURE* texture = owned.get();
    std::lock_guard guard(m_textureLock);
    m_textures.emplace(texture, std::move(owned));
    return texture;
}

KS_TEXTURE* KC_RENDER::TextureFromImage(bool decoded, KS_IMAGE& image) {
    if (!decoded || !m_gl) return MissingTexture();
    return AddTexture(static_cast<std::uint32_t>(image.width), static_cast<std::uint32_t>(image.height),
                      std::move(image.rgba));
}

KS_TEXTURE* KC_RENDER::LoadTexture(const std::string& path) {
    KC_RENDER* self = g_RenderInstance;
    if (!self) return nullptr;
    if (path.empty()) return self->m_defaultTexture;
    KS_IMAGE image;
    const bool decoded = DecodeImageFile(path, image);
    return self->TextureFromImage(decoded, image);
}

KS_TEXTURE* KC_RENDER::LoadTextureFromMemory(const void* data, std::size_t size) {
    KC_RENDER* self = g_RenderInstance;
    if (!self) return nullptr;
    KS_IMAGE image;
    const bool decoded = DecodeImage(data, size, image);
    return self->TextureFromImage(decoded, image);
}

bool KC_RENDER::OwnsTexture(const KS_TEXTURE* texture) {
    std::lock_guard guard(m_textureLock);
    return m_textures.count(texture) != 0;
}

void KC_RENDER::FreeTexture(KS_TEXTURE* texture) {
    if (texture == m_currentTexture) {
        Flush();
        m_currentTexture = nullptr;
    }
    if (m_gl && texture->texture != 0) {
        TextureChanged();
        const GLuint name = texture->texture;
        if (m_gl->boundTexture == name) m_gl->boundTexture = 0;
        m_gl->opaqueTextures.erase(name);
        glDeleteTextures(1, &name);
    }
    delete texture;
}

bool KC_RENDER::DestroyTexture(KS_TEXTURE* texture) {
    if (!texture) return false;
    std::unique_ptr<KS_TEXTURE> owned;
    {
        std::lock_guard guard(m_textureLock);
        auto it = m_textures.find(texture);
        if (it == m_textures.end()) return false;  // unknown: nothing of it is touched
        owned = std::move(it->second);
        m_textures.erase(it);
        m_pendingPixels.erase(texture);
    }
    if (texture == m_defaultTexture) m_defaultTexture = nullptr;
    KS_TEXTURE* record = owned.release();
    RunOnMainThread(this, [this, record] { FreeTexture(record); });
    return true;
}

int KC_RENDER::ReleaseTexture(KS_TEXTURE* texture) {
    if (!texture || texture == m_defaultTexture) return -1;
    return DestroyTexture(texture) ? 1 : -1;
}

void KC_RENDER::ReleaseGl() {
    if (!m_gl) return;
    GlObjects& gl = *m_gl;
    SDL_DelEventWatch(&WatchWindow, &m_exposed);
    if (gl.depthTargetBound) glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glDeleteFramebuffers(1, &gl.depthFramebuffer);
    glDeleteRenderbuffers(1, &gl.depthColor);
    glDeleteRenderbuffers(1, &gl.depthBuffer);
    glDeleteSamplers(1, &gl.sampler);
    glDeleteBuffers(1, &gl.vertexBuffer);
    glDeleteBuffers(1, &gl.indexBuffer);
    glDeleteBuffers(1, &gl.pointBuffer);
    glDeleteVertexArrays(1, &gl.batchVao);
    glDeleteVertexArrays(1, &gl.pointVao);
    for (GlObjects::Program& program : gl.programs) glDeleteProgram(program.id);
    SDL_GL_DeleteContext(gl.context);
    m_gl.reset();
}

void KC_RENDER::Destroy() {
    if (m_defaultTexture) DestroyTexture(m_defaultTexture);
    m_defaultTexture = nullptr;
    m_currentCamera = nullptr;
    m_camera2D.reset();
    m_camera3D.reset();
    std::unordered_map<const KS_TEXTURE*, std::unique_ptr<KS_TEXTURE>> textures;
    {
        std::lock_guard guard(m_textureLock);
        textures.swap(m_textures);
        m_pendingPixels.clear();
    }
    for (auto& entry : textures) FreeTexture(entry.second.release());
    m_vertices.clear();
    m_indices.clear();
    m_currentTexture = nullptr;
    ReleaseGl();
    m_frameClosed = true;
}

}  // namespace KES
