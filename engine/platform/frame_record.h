#pragma once
// A frame as the renderer sends it to OpenGL: its draws with their states, and the vertex data
// they read. The renderer keeps the last presented frame to tell which pixels a new one changes.
#include <cstdint>
#include <cstring>
#include <vector>

#include "engine/platform/matrix.h"
#include "engine/platform/render.h"

namespace KES {

// One draw: everything that decides its pixels, and where its vertices lie in the frame's arrays.
struct KS_DRAW_RECORD {
    bool points = false;  // a point list (KS_POINT_VERTEX), else a batch (KS_VERTEX3)
    KS_DEVICE_STATE device;
    bool blend = false;  // as sent: off when every pixel of the batch is opaque anyway
    std::uint32_t texture = 0;
    std::uint32_t mode = 0;  // GL_TRIANGLES, GL_LINES or GL_POINTS
    std::int32_t count = 0;  // vertices, indices or points drawn
    std::uint32_t firstVertex = 0;
    std::uint32_t vertexCount = 0;
    std::uint32_t firstIndex = 0;
    std::uint32_t indexCount = 0;
    std::uint32_t pointRing = 0;  // where the points go in the ring: no part of the picture
    KS_MATRIX matrix;

    // Draws alike in all but where their data lies in their frames.
    bool SameKind(const KS_DRAW_RECORD& o) const {
        return points == o.points && device == o.device && blend == o.blend && texture == o.texture &&
               mode == o.mode && count == o.count && vertexCount == o.vertexCount &&
               indexCount == o.indexCount && std::memcmp(matrix.m, o.matrix.m, sizeof matrix.m) == 0;
    }
};

struct KS_FRAME_RECORD {
    std::vector<KS_DRAW_RECORD> draws;
    std::vector<KS_VERTEX3> vertices;
    std::vector<std::uint16_t> indices;
    std::vector<KS_POINT_VERTEX> points;
    std::uint32_t clearColor = 0;
    int width = 0;
    int height = 0;

    void Reset(std::uint32_t color, int w, int h) {
        draws.clear();
        vertices.clear();
        indices.clear();
        points.clear();
        clearColor = color;
        width = w;
        height = h;
    }
};

// A rectangle of the drawable in OpenGL's window coordinates (origin at the bottom left), x0 and y0
// inside, x1 and y1 just outside.
struct KS_PIXEL_RECT {
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;

    bool Empty() const { return x1 <= x0 || y1 <= y0; }
    long long Area() const { return Empty() ? 0 : static_cast<long long>(x1 - x0) * (y1 - y0); }
    bool Touches(const KS_PIXEL_RECT& o) const { return x0 < o.x1 && o.x0 < x1 && y0 < o.y1 && o.y0 < y1; }
    friend bool operator==(const KS_PIXEL_RECT&, const KS_PIXEL_RECT&) = default;
};

// Which pixels may differ between the picture `shown` left and the one `now` draws, both of the same
// size and clear colour. `whole` when the whole picture must be drawn again (a draw that cannot be
// bounded, depth testing, or changes over most of the picture); otherwise `rects`, disjoint and few,
// empty when the two pictures are the same.
struct KS_FRAME_DAMAGE {
    bool whole = false;
    std::vector<KS_PIXEL_RECT> rects;
};
KS_FRAME_DAMAGE FrameDamage(const KS_FRAME_RECORD& now, const KS_FRAME_RECORD& shown);

// The same bounds and merging for rectangles gathered from several frames' damage.
KS_FRAME_DAMAGE MergeDamage(std::vector<KS_PIXEL_RECT> rects, int width, int height);

// The pixels a draw may touch, clamped to the frame; false when they cannot be bounded (a vertex at
// or behind the eye).
bool DrawBounds(const KS_FRAME_RECORD& frame, const KS_DRAW_RECORD& draw, KS_PIXEL_RECT& bounds);

}  // namespace KES
