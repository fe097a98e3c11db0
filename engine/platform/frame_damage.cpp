#include <epoxy/gl.h>

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/platform/frame_record.h"

namespace KES {

namespace {

// Filtering and smoothed lines reach a pixel past the geometry; two keeps rounding on the safe side.
constexpr int MARGIN = 2;
// Each rectangle sends the frame's draws once more, so a few suffice.
constexpr std::size_t MAX_RECTS = 8;
// Rectangles met one by one are merged as they come while there are more than this.
constexpr std::size_t MERGE_AT = 64;
// Pixels two rectangles may cover beyond their own to be drawn as one: a pass over the draws costs
// about as much as filling this many pixels.
constexpr long long JOIN_SLACK = 4096;
// Past this share of the picture, one whole drawing costs less than drawing by rectangles.
constexpr double WHOLE_SHARE = 0.5;

// Bounds in drawable pixels of the vertices added so far.
class Box {
public:
    Box(const KS_MATRIX& m, int width, int height) : m_m(m), m_width(width), m_height(height) {}

    void Add(float x, float y, float z, float radius) {
        const float(&m)[4][4] = m_m.m;
        // Row vectors, as the vertex program multiplies by the matrix sent untransposed.
        const float cx = x * m[0][0] + y * m[1][0] + z * m[2][0] + m[3][0];
        const float cy = x * m[0][1] + y * m[1][1] + z * m[2][1] + m[3][1];
        const float cw = x * m[0][3] + y * m[1][3] + z * m[2][3] + m[3][3];
        if (!(cw > 1e-6f)) {  // at or behind the eye, or not a number: clipping makes it anything
            m_unbounded = true;
            return;
        }
        const float sx = (cx / cw + 1.0f) * 0.5f * static_cast<float>(m_width);
        const float sy = (cy / cw + 1.0f) * 0.5f * static_cast<float>(m_height);
        if (!std::isfinite(sx) || !std::isfinite(sy)) {
            m_unbounded = true;
            return;
        }
        m_x0 = std::min(m_x0, sx - radius);
        m_y0 = std::min(m_y0, sy - radius);
        m_x1 = std::max(m_x1, sx + radius);
        m_y1 = std::max(m_y1, sy + radius);
    }
    void Add(const KS_VERTEX3& v) { Add(v.x, v.y, v.z, 0.0f); }
    // As the vertex program clamps the size.
    void Add(const KS_POINT_VERTEX& p) { Add(p.x, p.y, p.z, std::clamp(p.size, 1.0f, 64.0f) * 0.5f); }

    bool Unbounded() const { return m_unbounded; }

    // The pixels touched, clamped to the drawable; empty when nothing was added.
    KS_PIXEL_RECT Rect() const {
        KS_PIXEL_RECT r;
        if (m_x1 < m_x0 || m_y1 < m_y0) return r;
        const auto clampTo = [](float v, int limit) {
            return static_cast<int>(std::clamp(v, 0.0f, static_cast<float>(limit)));
        };
        r.x0 = clampTo(std::floor(m_x0) - MARGIN, m_width);
        r.y0 = clampTo(std::floor(m_y0) - MARGIN, m_height);
        r.x1 = clampTo(std::ceil(m_x1) + MARGIN, m_width);
        r.y1 = clampTo(std::ceil(m_y1) + MARGIN, m_height);
        return r;
    }

private:
    const KS_MATRIX& m_m;
    int m_width, m_height;
    float m_x0 = std::numeric_limits<float>::max(), m_y0 = std::numeric_limits<float>::max();
    float m_x1 = std::numeric_limits<float>::lowest(), m_y1 = std::numeric_limits<float>::lowest();
    bool m_unbounded = false;
};

KS_PIXEL_RECT Union(const KS_PIXEL_RECT& a, const KS_PIXEL_RECT& b) {
    if (a.Empty()) return b;
    if (b.Empty()) return a;
    return {std::min(a.x0, b.x0), std::min(a.y0, b.y0), std::max(a.x1, b.x1), std::max(a.y1, b.y1)};
}

int VerticesPerPrimitive(const KS_DRAW_RECORD& draw) {
    if (draw.points || draw.mode == GL_POINTS) return 1;
    return draw.mode == GL_LINES ? 2 : 3;
}

template <class T>
bool SameData(const std::vector<T>& a, std::size_t aFirst, const std::vector<T>& b, std::size_t bFirst,
              std::size_t count) {
    if (count == 0) return true;
    if (aFirst + count > a.size() || bFirst + count > b.size()) return false;
    return std::memcmp(a.data() + aFirst, b.data() + bFirst, count * sizeof(T)) == 0;
}

bool SameIndices(const KS_FRAME_RECORD& af, const KS_DRAW_RECORD& a, const KS_FRAME_RECORD& bf,
                 const KS_DRAW_RECORD& b) {
    return a.indexCount == b.indexCount &&
           SameData(af.indices, a.firstIndex, bf.indices, b.firstIndex, a.indexCount);
}

// The same draw, data included.
bool SameDraw(const KS_FRAME_RECORD& af, const KS_DRAW_RECORD& a, const KS_FRAME_RECORD& bf,
              const KS_DRAW_RECORD& b) {
    if (!a.SameKind(b)) return false;
    if (a.points) return SameData(af.points, a.firstVertex, bf.points, b.firstVertex, a.vertexCount);
    return SameData(af.vertices, a.firstVertex, bf.vertices, b.firstVertex, a.vertexCount) &&
           SameIndices(af, a, bf, b);
}

// The vertex of a draw's primitive `k`, corner `e`; null when the draw's indices point outside it.
template <class Vertex>
const Vertex* Corner(const KS_FRAME_RECORD& frame, const std::vector<Vertex>& vertices,
                     const KS_DRAW_RECORD& draw, std::size_t k, int e, int per) {
    std::size_t at = k * static_cast<std::size_t>(per) + static_cast<std::size_t>(e);
    if (draw.indexCount != 0) {
        if (at >= draw.indexCount || draw.firstIndex + at >= frame.indices.size()) return nullptr;
        at = frame.indices[draw.firstIndex + at];
    }
    if (at >= draw.vertexCount || draw.firstVertex + at >= vertices.size()) return nullptr;
    return &vertices[draw.firstVertex + at];
}

class Collector {
public:
    Collector(int width, int height) : m_width(width), m_height(height) {}

    bool Whole() const { return m_whole; }
    void SetWhole() { m_whole = true; }

    void Add(const KS_PIXEL_RECT& r) {
        if (r.Empty() || m_whole) return;
        // Neighbours met in a row (the two triangles of a quad, cells of one strip) join at once.
        if (!m_rects.empty() && Joinable(m_rects.back(), r)) {
            m_rects.back() = Union(m_rects.back(), r);
            return;
        }
        m_rects.push_back(r);
        if (m_rects.size() > MERGE_AT) Reduce(MAX_RECTS);
    }

    // Every pixel of the draw, in its frame.
    void AddDraw(const KS_FRAME_RECORD& frame, const KS_DRAW_RECORD& draw) {
        KS_PIXEL_RECT r;
        if (!DrawBounds(frame, draw, r)) {
            m_whole = true;
            return;
        }
        Add(r);
    }

    // The primitives in which two draws of one kind and the same indices differ, in both frames.
    template <class Vertex>
    void AddChanged(const KS_FRAME_RECORD& af, const std::vector<Vertex>& av, const KS_DRAW_RECORD& a,
                    const KS_FRAME_RECORD& bf, const std::vector<Vertex>& bv, const KS_DRAW_RECORD& b) {
        const int per = VerticesPerPrimitive(a);
        const std::size_t primitives =
            static_cast<std::size_t>(std::max(a.count, 0)) / static_cast<std::size_t>(per);
        for (std::size_t k = 0; k < primitives && !m_whole; ++k) {
            bool changed = false;
            const Vertex* ac[3] = {};
            const Vertex* bc[3] = {};
            for (int e = 0; e < per; ++e) {
                ac[e] = Corner(af, av, a, k, e, per);
                bc[e] = Corner(bf, bv, b, k, e, per);
                if (!ac[e] || !bc[e]) {
                    AddDraw(af, a);
                    AddDraw(bf, b);
                    return;
                }
                changed = changed || std::memcmp(ac[e], bc[e], sizeof(Vertex)) != 0;
            }
            if (!changed) continue;
            Box boxA(a.matrix, m_width, m_height), boxB(b.matrix, m_width, m_height);
            for (int e = 0; e < per; ++e) {
                boxA.Add(*ac[e]);
                boxB.Add(*bc[e]);
            }
            if (boxA.Unbounded() || boxB.Unbounded()) {
                m_whole = true;
                return;
            }
            Add(boxA.Rect());
            Add(boxB.Rect());
        }
    }

    KS_FRAME_DAMAGE Finish() {
        KS_FRAME_DAMAGE damage;
        if (!m_whole) Reduce(MAX_RECTS);
        long long area = 0;
        for (const KS_PIXEL_RECT& r : m_rects) area += r.Area();
        if (m_whole || static_cast<double>(area) > WHOLE_SHARE * m_width * m_height) {
            damage.whole = true;
            return damage;
        }
        damage.rects = std::move(m_rects);
        return damage;
    }

private:
    // Two rectangles are drawn as one when that covers few pixels more than the two do: neighbours
    // and nested ones join, a row crossing a column does not.
    static bool Joinable(const KS_PIXEL_RECT& a, const KS_PIXEL_RECT& b) {
        return Union(a, b).Area() <= a.Area() + b.Area() + JOIN_SLACK;
    }

    // Merges joinable rectangles, then the pairs whose union adds least, until at most `limit` remain;
    // changes scattered wider than that are taken as one.
    void Reduce(std::size_t limit) {
        for (bool merged = true; merged;) {
            merged = false;
            for (std::size_t i = 0; i < m_rects.size() && !merged; ++i)
                for (std::size_t j = i + 1; j < m_rects.size(); ++j)
                    if (Joinable(m_rects[i], m_rects[j])) {
                        m_rects[i] = Union(m_rects[i], m_rects[j]);
                        m_rects.erase(m_rects.begin() + static_cast<std::ptrdiff_t>(j));
                        merged = true;
                        break;
                    }
        }
        if (m_rects.size() > 2 * limit) {
            KS_PIXEL_RECT all;
            for (const KS_PIXEL_RECT& r : m_rects) all = Union(all, r);
            m_rects.assign(1, all);
        }
        while (m_rects.size() > limit) {
            std::size_t bi = 0, bj = 1;
            long long best = std::numeric_limits<long long>::max();
            for (std::size_t i = 0; i < m_rects.size(); ++i)
                for (std::size_t j = i + 1; j < m_rects.size(); ++j) {
                    const long long growth =
                        Union(m_rects[i], m_rects[j]).Area() - m_rects[i].Area() - m_rects[j].Area();
                    if (growth < best) {
                        best = growth;
                        bi = i;
                        bj = j;
                    }
                }
            m_rects[bi] = Union(m_rects[bi], m_rects[bj]);
            m_rects.erase(m_rects.begin() + static_cast<std::ptrdiff_t>(bj));
        }
    }

    int m_width, m_height;
    bool m_whole = false;
    std::vector<KS_PIXEL_RECT> m_rects;
};

}  // namespace

bool DrawBounds(const KS_FRAME_RECORD& frame, const KS_DRAW_RECORD& draw, KS_PIXEL_RECT& bounds) {
    Box box(draw.matrix, frame.width, frame.height);
    if (draw.points) {
        for (std::size_t i = 0; i < draw.vertexCount && draw.firstVertex + i < frame.points.size(); ++i)
            box.Add(frame.points[draw.firstVertex + i]);
    } else {
        for (std::size_t i = 0; i < draw.vertexCount && draw.firstVertex + i < frame.vertices.size(); ++i)
            box.Add(frame.vertices[draw.firstVertex + i]);
    }
    bounds = box.Rect();
    return !box.Unbounded();
}

KS_FRAME_DAMAGE MergeDamage(std::vector<KS_PIXEL_RECT> rects, int width, int height) {
    Collector damage(width, height);
    for (const KS_PIXEL_RECT& r : rects) damage.Add(r);
    return damage.Finish();
}

KS_FRAME_DAMAGE FrameDamage(const KS_FRAME_RECORD& now, const KS_FRAME_RECORD& shown) {
    Collector damage(now.width, now.height);
    if (now.width != shown.width || now.height != shown.height || now.clearColor != shown.clearColor)
        damage.SetWhole();
    // Depth testing makes a draw's pixels depend on draws far from it in the list.
    for (const KS_FRAME_RECORD* frame : {&now, &shown})
        for (const KS_DRAW_RECORD& draw : frame->draws)
            if (draw.device.depth) damage.SetWhole();
    if (damage.Whole()) return damage.Finish();

    // The draws alike at the start and at the end of both lists leave their pixels alone; those
    // between are compared pair by pair where the lists have as many, else taken whole.
    const std::size_t n = now.draws.size(), m = shown.draws.size();
    std::size_t head = 0;
    while (head < n && head < m && SameDraw(now, now.draws[head], shown, shown.draws[head])) ++head;
    std::size_t tail = 0;
    while (tail < n - head && tail < m - head &&
           SameDraw(now, now.draws[n - 1 - tail], shown, shown.draws[m - 1 - tail]))
        ++tail;
    const std::size_t nowEnd = n - tail, shownEnd = m - tail;
    if (nowEnd - head == shownEnd - head) {
        for (std::size_t i = head; i < nowEnd && !damage.Whole(); ++i) {
            const KS_DRAW_RECORD& a = now.draws[i];
            const KS_DRAW_RECORD& b = shown.draws[i];
            if (SameDraw(now, a, shown, b)) continue;
            if (a.SameKind(b) && (a.points || SameIndices(now, a, shown, b))) {
                if (a.points)
                    damage.AddChanged(now, now.points, a, shown, shown.points, b);
                else
                    damage.AddChanged(now, now.vertices, a, shown, shown.vertices, b);
            } else {
                damage.AddDraw(now, a);
                damage.AddDraw(shown, b);
            }
        }
    } else {
        for (std::size_t i = head; i < nowEnd && !damage.Whole(); ++i) damage.AddDraw(now, now.draws[i]);
        for (std::size_t i = head; i < shownEnd && !damage.Whole(); ++i)
            damage.AddDraw(shown, shown.draws[i]);
    }
    return damage.Finish();
}

}  // namespace KES
