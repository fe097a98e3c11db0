// The widget base: tree dispatch with its hot capture, the walkers, draw lists and hit shapes.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/gui/gui.h"
#include "engine/gui/gui_object.h"
#include "gui/gui_test_support.h"

namespace {

using KES::KC_GUI_OBJECT;
using KES::KS_GUI_EVENT;

// Shared by the probes of a test, which append "tag:handler" in call order. It outlives each test,
// so SetUp empties it, and tests with several phases clear it again between them.
std::vector<std::string> g_Log;

// A widget that logs its handlers and answers with a chosen code (-1: null).
class Probe : public KC_GUI_OBJECT {
public:
    // By default a probe reports nothing and has no texture, so a test names only what matters to
    // it.
    Probe(int id, std::string tag, int answer = -1, const KES::KS_TEXTURE* texture = nullptr)
        : KC_GUI_OBJECT(id), m_answer(answer), m_tag(std::move(tag)), m_texture(texture) {}

    KS_GUI_EVENT* Update() override { return Answer("update"); }
    KS_GUI_EVENT* OnMouseUp() override { return Answer("up"); }
    KS_GUI_EVENT* OnKeyDown() override { return Answer("down"); }
    KS_GUI_EVENT* OnMouseMove() override { return Answer("move"); }
    void Draw() override { g_Log.push_back(m_tag + ":draw"); }
    const KES::KS_TEXTURE* GetTexture() const override { return m_texture; }
    void ApplyAlpha(float value) override {
        // std::to_string writes 0.5 as "0.500000"; the first three characters keep the log entry
        // short.
        g_Log.push_back(m_tag + ":alpha" + std::to_string(value).substr(0, 3));
    }
    void AcquireResources() override { g_Log.push_back(m_tag + ":acquire"); }

    // Public so that a test can change the answer between two dispatches on the same tree.
    int m_answer;

private:
    // Logs before it decides, so probes that answer null show up in the log too. The result points
    // to the widget's own event, which is how a caller can read the reporter's id from it.
    KS_GUI_EVENT* Answer(const char* what) {
        g_Log.push_back(m_tag + ":" + what);
        if (m_answer < 0) return nullptr;
        event.code = m_answer;
        return &event;
    }
    std::string m_tag;
    const KES::KS_TEXTURE* m_texture;
};

// Returns the child with its own type, so a tree can be built in single lines. The child comes
// from new, and no test deletes it.
Probe* Add(KC_GUI_OBJECT* parent, Probe* child) {
    parent->AttachChild(child);
    return child;
}

class GuiObjectTest : public ::testing::Test {
protected:
    void SetUp() override { g_Log.clear(); }
    kes_test::InputScript in;
};

TEST_F(GuiObjectTest, FirstReportingChildEndsEveryDispatch) {
    // The difference between -1 and 0 matters: a null result lets the walk go on, while an event
    // with code 0 ends it like any other code.
    struct Case {
        int firstAnswer;
        std::vector<std::string> log;
        int code;  // -1: null result
    };
    const Case cases[] = {
        {-1, {"a:move", "b:move", "root:move"}, -1},  // nothing reported: the parent answers
        {0, {"a:move"}, 0},                           // handled with nothing to report still stops
        {3, {"a:move"}, 3},
        {7, {"a:move"}, 7},
    };
    for (const Case& c : cases) {
        g_Log.clear();
        Probe root(0, "root");
        Add(&root, new Probe(1, "a", c.firstAnswer));
        Add(&root, new Probe(2, "b"));
        KS_GUI_EVENT* r = root.DispatchMouseMove();
        EXPECT_EQ(g_Log, c.log) << "answer " << c.firstAnswer;
        if (c.code < 0) {
            EXPECT_EQ(r, nullptr);
        } else {
            ASSERT_NE(r, nullptr);
            EXPECT_EQ(r->code, c.code);
            // The id is 1 and not 0, so the event that comes back is the child's own and was not
            // rewritten by the root.
            EXPECT_EQ(r->id, 1);
        }
    }
}

TEST_F(GuiObjectTest, ChildrenAreAskedBeforeTheirParent) {
    Probe root(0, "root");
    Probe* a = Add(&root, new Probe(1, "a"));
    // The tree is root with a and b, and a1 below a. Nobody answers, so the walk covers the whole
    // tree and its full order can be read from the log.
    Add(a, new Probe(3, "a1"));
    Add(&root, new Probe(2, "b"));
    root.DispatchKeyDown();
    EXPECT_EQ(g_Log, (std::vector<std::string>{"a1:down", "a:down", "b:down", "root:down"}));
}

TEST_F(GuiObjectTest, PressMarksThePathAndClearsTheOtherSubtrees) {
    Probe root(0, "root");
    Probe* first = Add(&root, new Probe(1, "first", KES::GUI_PRESS));
    Probe* second = Add(&root, new Probe(2, "second"));
    Probe* below = Add(second, new Probe(3, "below"));
    // The flags are set beforehand so that clearing them is visible. The root starts without one,
    // which shows that the press marks the path down to the reporter.
    first->hot = second->hot = below->hot = 1;
    root.DispatchKeyDown();
    EXPECT_EQ(root.hot, 1);
    EXPECT_EQ(first->hot, 1);  // the input dispatch keeps the reporter's own flag
    EXPECT_EQ(second->hot, 0);
    EXPECT_EQ(below->hot, 0);

    // The per-frame update clears the reporter as well.
    first->m_answer = KES::GUI_CLICK;
    first->hot = 1;
    root.DispatchUpdate();
    EXPECT_EQ(first->hot, 0);
}

TEST_F(GuiObjectTest, EnterDoesNotCaptureTheHotFlags) {
    Probe root(0, "root");
    // An enter event ends the walk as a press does, but it must leave the flags alone: the root
    // gains none and the second child keeps its own.
    Add(&root, new Probe(1, "first", KES::GUI_ENTER));
    Probe* second = Add(&root, new Probe(2, "second"));
    second->hot = 1;
    root.DispatchMouseMove();
    EXPECT_EQ(root.hot, 0);
    EXPECT_EQ(second->hot, 1);
}

TEST_F(GuiObjectTest, DisabledContainerBlocksItsSubtreeEvenWhenAChildIsReEnabled) {
    Probe root(0, "root");
    Probe* box = Add(&root, new Probe(1, "box"));
    Probe* child = Add(box, new Probe(2, "child", KES::GUI_CLICK));
    box->SetEnabled(false);
    EXPECT_EQ(child->enabled, 0);
    // Disabling the box also disabled the child, and this undoes it for the child alone. The walk
    // still stops at the box, so neither of them appears in the log although the child would
    // answer.
    child->SetEnabled(true);
    EXPECT_EQ(root.DispatchMouseUp(), nullptr);
    EXPECT_EQ(g_Log, (std::vector<std::string>{"root:up"}));
}

TEST_F(GuiObjectTest, PointerMoveStoresThePointerOnlyWhereTheWalkGoes) {
    in.MoveTo(40, 50);
    Probe root(0, "root");
    Probe* reporter = Add(&root, new Probe(1, "a", 0));
    Probe* later = Add(&root, new Probe(2, "b"));
    root.DispatchMouseMove();
    // The reporter ends the walk, yet it has already stored the pointer, so the position is
    // written no later than the handler's answer.
    EXPECT_EQ(reporter->lastMouseX, 40.0f);
    EXPECT_EQ(reporter->lastMouseY, 50.0f);
    EXPECT_EQ(later->lastMouseX, 0.0f);  // not reached after the first report
}

TEST_F(GuiObjectTest, FindByIdIsDepthFirstAndNeverMatchesItself) {
    // The root and one child share id 5, and two widgets share id 7. The first pair shows that a
    // search skips the widget it starts from, the second that the subtree of a is searched before
    // its later siblings.
    Probe root(5, "root");
    Probe* a = Add(&root, new Probe(1, "a"));
    Probe* deep = Add(a, new Probe(7, "deep"));
    Add(&root, new Probe(7, "later"));
    Probe* self = Add(&root, new Probe(5, "five"));
    EXPECT_EQ(root.FindById(7), deep);
    EXPECT_EQ(root.FindById(5), self);
    EXPECT_EQ(a->FindById(1), nullptr);
    EXPECT_EQ(root.FindById(99), nullptr);
}

TEST_F(GuiObjectTest, WalkersReachTheWholeSubtree) {
    Probe root(0, "root");
    Probe* a = Add(&root, new Probe(1, "a"));
    Probe* a1 = Add(a, new Probe(2, "a1"));
    root.SetAlpha(0.5f);
    // Alpha is applied to children before their parent, while resources further down are acquired
    // parent first. Code in these handlers must not assume one order for both.
    EXPECT_EQ(g_Log, (std::vector<std::string>{"a1:alpha0.5", "a:alpha0.5", "root:alpha0.5"}));
    EXPECT_EQ(a1->alpha, 0.5f);

    root.SetHot(true);
    EXPECT_EQ(a1->hot, 1);
    a->SetVisible(false);
    EXPECT_EQ(a1->visible, 0);
    EXPECT_EQ(root.visible, 1);

    g_Log.clear();
    root.DrawTree();  // an invisible widget hides its subtree
    EXPECT_EQ(g_Log, (std::vector<std::string>{"root:draw"}));

    g_Log.clear();
    root.AcquireTreeResources();
    EXPECT_EQ(g_Log, (std::vector<std::string>{"root:acquire", "a:acquire", "a1:acquire"}));
}

TEST_F(GuiObjectTest, AttachingChainsTransformsAndCopiesTheContext) {
    int marker = 0;
    Probe root(0, "root");
    // Set before Add, because attaching is the step that hands the pointer to the child.
    root.context = &marker;
    Probe* a = Add(&root, new Probe(1, "a"));
    EXPECT_EQ(a->parent, &root);
    EXPECT_EQ(a->transform->parent, root.transform);
    EXPECT_EQ(a->context, &marker);
    EXPECT_EQ(a->transform->scale.x, 1.0f);
    EXPECT_EQ(a->alpha, 1.0f);
}

TEST_F(GuiObjectTest, DrawListsGoDepthByDepthGroupedByTexture) {
    // A and E share the first texture and B has the second, though they are attached in the order
    // A, B, E. Grouping by texture therefore has to move E ahead of B.
    KES::KS_TEXTURE t1{0, 4, 4}, t2{0, 8, 8};
    KES::KC_GUI gui;
    Probe* a = Add(gui.root, new Probe(1, "A", -1, &t1));
    Probe* b = Add(gui.root, new Probe(2, "B", -1, &t2));
    Probe* e = Add(gui.root, new Probe(3, "E", -1, &t1));
    Add(a, new Probe(4, "la"));
    Add(b, new Probe(5, "lb"));
    Add(e, new Probe(6, "le"));
    gui.Rebuild();
    ASSERT_EQ(gui.drawLists.size(), 3u);  // the last list is the empty one below the labels
    EXPECT_EQ(gui.drawLists[0], (std::vector<KC_GUI_OBJECT*>{a, e, b}));
    EXPECT_EQ(gui.drawLists[1].size(), 3u);
    EXPECT_TRUE(gui.drawLists[2].empty());
    gui.Draw();
    // A whole depth is drawn before the next one starts, so the child of A comes after B and can
    // cover it.
    EXPECT_EQ(g_Log,
              (std::vector<std::string>{"A:draw", "E:draw", "B:draw", "la:draw", "lb:draw", "le:draw"}));
}

TEST(HitShapeTest, RectangleScalesAroundACentredPivotWithStrictEdges) {
    KES::KS_TRANSFORM3 t;
    t.position = {100.0f, 100.0f, 0.0f};
    t.pivot = {50.0f, 20.0f, 0.0f};  // the centre of a 100 by 40 quad
    t.scale = {2.0f, 2.0f, 1.0f};
    const KES::KS_HIT_SHAPE rect(KES::KS_HIT_SHAPE::RECTANGLE, 100.0f, 40.0f, &t);
    struct Case {
        float x, y;
        bool hit;
    };
    // The scale doubles the half sizes 50 and 20 to 100 and 40, so hits lie within x 0 to 200 and
    // y 60 to 140. The edges themselves miss: 199 is a hit and 200 is not.
    const Case cases[] = {
        {100, 100, true},  {199, 100, true}, {1, 100, true},    {100, 139, true},
        {200, 100, false}, {0, 100, false},  {100, 140, false}, {100, 60, false},
    };
    for (const Case& c : cases) EXPECT_EQ(rect.HitTest(c.x, c.y), c.hit) << c.x << ", " << c.y;
}

TEST(HitShapeTest, CircleRadiusIgnoresScaleAndOtherTypesNeverHit) {
    KES::KS_TRANSFORM3 parent;
    parent.position = {10.0f, 20.0f, 0.0f};
    KES::KS_TRANSFORM3 t;
    t.parent = &parent;
    t.position = {5.0f, 0.0f, 0.0f};
    t.scale = {2.0f, 2.0f, 1.0f};
    const KES::KS_HIT_SHAPE circle(KES::KS_HIT_SHAPE::CIRCLE, 10.0f, 0.0f, &t);
    // The parent's position adds up to a centre of (15, 20). At radius 10 a distance of 9 hits and
    // 10 misses; a distance of 18 would hit if the scale of 2 applied to the radius.
    EXPECT_TRUE(circle.HitTest(15.0f, 20.0f));
    EXPECT_TRUE(circle.HitTest(24.0f, 20.0f));
    EXPECT_FALSE(circle.HitTest(25.0f, 20.0f));
    EXPECT_FALSE(circle.HitTest(33.0f, 20.0f));
    const KES::KS_HIT_SHAPE none(KES::KS_HIT_SHAPE::NONE, 10.0f, 10.0f, &t);
    EXPECT_FALSE(none.HitTest(15.0f, 20.0f));
}

TEST(AlphaTest, AlphaBytesClampAndRound) {
    // 0.5 * 255 = 127.5 rounds up to 128, and 0.1 gives 25.5 and so 26. NaN needs its own row
    // because range checks with < or > are false for it and converting it to an integer is
    // undefined in C++.
    const std::pair<float, int> cases[] = {{0.5f, 128}, {0.0f, 0},  {-1.0f, 0}, {1.0f, 255},
                                           {3.0f, 255}, {0.1f, 26}, {NAN, 0}};
    for (const auto& [alpha, byte] : cases) EXPECT_EQ(KES::AlphaToByte(alpha), byte) << alpha;
    KES::KS_VERTEX3 quad[4];
    for (auto& v : quad) v.color = 0xFF336699;
    KES::SetVertexAlpha(quad, 4, 0.5f);
    // Only the top byte changes, from FF to 80 (128); the colour bytes 336699 stay.
    for (const auto& v : quad) EXPECT_EQ(v.color, 0x80336699u);
}

}  // namespace
