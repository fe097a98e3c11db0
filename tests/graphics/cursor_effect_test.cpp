/*
 * Checks that a cursor loads its picture from an XML description, and that the effect list steps
 * and deletes the runners it holds. The cursor tests write their files first, then load group "g",
 * then load a description and acquire its texture; a later step depends on the earlier one. The
 * effect tests put scripted runners in a list and read two globals, a log of steps and a count of
 * deletions, which SetUp clears because they outlive a single test. Time passes only as far as
 * g_DeltaTime says.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/core/app.h"
#include "engine/core/timed_actions.h"
#include "engine/graphics/cursor.h"
#include "engine/graphics/effect_list.h"
#include "graphics_test_support.h"

namespace {

using namespace KES;

class Cursor : public kes_test::RepositoryTest {};

TEST_F(Cursor, LoadsAnUnboundSpriteAnchoredAtItsTopLeft) {
    kes_test::WriteResource("g/gCursor.xml", "<cursor><file>g arrow.png</file></cursor>");
    // On disk the picture is g/arrow.png, while a resource name puts a space between group and
    // file, so the description asks for "g arrow.png".
    kes_test::WriteResource("g/arrow.png", kes_test::FakePicture(32, 32));
    LoadGroup();
    G_CURSOR cursor;
    EXPECT_EQ(cursor.visible, 1);
    EXPECT_EQ(cursor.sprite, nullptr);
    ASSERT_TRUE(cursor.LoadFile("g gCursor.xml"));
    ASSERT_NE(cursor.sprite, nullptr);
    EXPECT_EQ(cursor.sprite->textureName, "g arrow.png");
    // Loading a description stores the texture's name only. The texture comes with AcquireTexture,
    // so the size is checked after that call.
    EXPECT_FALSE(cursor.sprite->IsBound());
    EXPECT_EQ(cursor.sprite->hotSpot, HS_UL);
    EXPECT_EQ(kes_test::RefCount("gCursor.xml"), 0);  // the document was held only while read
    cursor.sprite->AcquireTexture();
    EXPECT_EQ(cursor.sprite->transform->pivot, (KS_VECTOR3{0, 0, 0}));
    EXPECT_EQ(cursor.sprite->width, 32);
}

TEST_F(Cursor, ASecondLoadSwitchesTheBoundPictureOnTheSameSprite) {
    kes_test::WriteResource("g/one.xml", "<c><file>g a.png</file></c>");
    kes_test::WriteResource("g/two.xml", "<c><file>g b.png</file></c>");
    kes_test::WriteResource("g/a.png", kes_test::FakePicture(8, 8));
    kes_test::WriteResource("g/b.png", kes_test::FakePicture(16, 16));
    // The tags are left open, so this description cannot be parsed.
    kes_test::WriteResource("g/broken.xml", "<c><file>");
    LoadGroup();
    G_CURSOR cursor;
    ASSERT_TRUE(cursor.LoadFile("g one.xml"));
    G_SPRITE* sprite = cursor.sprite.get();
    // Bound before the second load, so that load has to give back a.png and take b.png on the live
    // sprite.
    sprite->AcquireTexture();
    ASSERT_TRUE(cursor.LoadFile("g two.xml"));
    EXPECT_EQ(cursor.sprite.get(), sprite);
    EXPECT_TRUE(sprite->IsBound());
    EXPECT_EQ(sprite->texture->width, 16u);
    // Zero and not -1000: the record of a.png is still in the repository, but nobody holds it.
    EXPECT_EQ(kes_test::RefCount("a.png"), 0);
    EXPECT_EQ(kes_test::RefCount("b.png"), 1);

    // A missing or broken description leaves everything as it was.
    EXPECT_FALSE(cursor.LoadFile("g missing.xml"));
    EXPECT_FALSE(cursor.LoadFile("g broken.xml"));
    EXPECT_EQ(cursor.sprite.get(), sprite);
    EXPECT_EQ(sprite->textureName, "g b.png");
    EXPECT_TRUE(sprite->IsBound());
}

TEST_F(Cursor, ADescriptionWithoutFileStillSucceeds) {
    kes_test::WriteResource("g/empty.xml", "<cursor/>");
    LoadGroup();
    G_CURSOR cursor;
    ASSERT_TRUE(cursor.LoadFile("g empty.xml"));
    // The sprite is made even though the description names no file; acquiring then leaves it
    // unbound.
    EXPECT_EQ(cursor.sprite->textureName, "");
    cursor.sprite->AcquireTexture();
    EXPECT_FALSE(cursor.sprite->IsBound());
}

// A runner whose steps the test scripts; counts its deletions.
int g_Deleted = 0;
std::vector<std::string> g_Steps;

class ScriptedRunner : public G_EFFECT_BASE {
public:
    ScriptedRunner(std::string label, int stepsToFinish) : m_label(std::move(label)), m_left(stepsToFinish) {}
    ~ScriptedRunner() override { ++g_Deleted; }
    // Runs in the middle of Update, and m_left is still touched afterwards, so the runner must
    // stay alive through the hook even when the hook empties the list.
    std::function<void()> onStep;
    bool Update() override {
        g_Steps.push_back(m_label);
        if (onStep) onStep();
        // True on the call that uses up the last step: a runner made with 2 returns false, then
        // true.
        return --m_left <= 0;
    }

private:
    std::string m_label;
    int m_left;
};

class EffectList : public ::testing::Test {
protected:
    void SetUp() override {
        g_Deleted = 0;
        g_Steps.clear();
    }
    // Holds raw pointers made with new. A runner is deleted when its Update returns true, or by
    // DeleteAll.
    G_EFFECT_LIST list;
};

TEST_F(EffectList, RunnersFinishingInTheSameFrameAreAllDeleted) {
    // Two runners finish with an unfinished one between them, so taking "a" out must not make the
    // walk skip "b" or "c".
    list.runners = {new ScriptedRunner("a", 1), new ScriptedRunner("b", 2), new ScriptedRunner("c", 1)};
    list.Update();
    EXPECT_EQ(g_Steps, (std::vector<std::string>{"a", "b", "c"}));
    EXPECT_EQ(g_Deleted, 2);
    ASSERT_EQ(list.runners.size(), 1u);
    list.Update();
    EXPECT_TRUE(list.runners.empty());
    EXPECT_EQ(g_Deleted, 3);
    list.Update();  // empty: nothing
}

TEST_F(EffectList, ARunnerAppendedDuringTheCallIsUpdatedInIt) {
    auto* first = new ScriptedRunner("first", 1);
    // The push_back can move the vector's storage while the list is being walked, so the walk
    // cannot rely on iterators or a size taken at the start.
    first->onStep = [this] { list.runners.push_back(new ScriptedRunner("late", 5)); };
    list.runners = {first};
    list.Update();
    EXPECT_EQ(g_Steps, (std::vector<std::string>{"first", "late"}));
    EXPECT_EQ(list.runners.size(), 1u);
}

TEST_F(EffectList, DeleteAllFromInsideAStepIsSafe) {
    auto* killer = new ScriptedRunner("killer", 5);
    killer->onStep = [this] { list.DeleteAll(); };
    list.runners = {new ScriptedRunner("a", 5), killer, new ScriptedRunner("c", 5)};
    list.Update();
    EXPECT_EQ(g_Deleted, 3);
    EXPECT_TRUE(list.runners.empty());
    // "c" is deleted without a step: once the list is emptied, the walk ends.
    EXPECT_EQ(g_Steps, (std::vector<std::string>{"a", "killer"}));
}

int g_Arrived = 0;
void Arrive(void*, int target) {
    // Appends the target as a decimal digit, so the total also shows the order: 1 then 2 gives 12,
    // the reverse would give 21.
    g_Arrived = g_Arrived * 10 + target;
}

TEST_F(EffectList, QueuedEffectsRunInTurnAndHandOverTheirTargets) {
    g_Arrived = 0;
    auto* runner = new G_EFFECT_T<int>;
    for (int target : {1, 2}) {
        // Adds one entry to effects, callbacks and targets together, so back() on the three means
        // the same queued effect.
        runner->AddEffect();
        runner->effects.back().objects.push_back(new KC_BOT_SLEEP(nullptr, 0.25f));
        runner->callbacks.back() = Closure<void(int)>(nullptr, &Arrive);
        runner->targets.back() = target;
    }
    list.runners = {runner};
    // As long as one wait, so one update finishes exactly one queued effect.
    g_DeltaTime = 0.25f;
    list.Update();  // the first wait ends: its callback, the second starts next time
    EXPECT_EQ(g_Arrived, 1);
    EXPECT_EQ(list.runners.size(), 1u);
    list.Update();
    EXPECT_EQ(g_Arrived, 12);
    EXPECT_TRUE(list.runners.empty());

    G_EFFECT_BASE idle;
    // The base runner never reports that it is finished, so a list would keep it.
    EXPECT_FALSE(idle.Update());
}

TEST_F(EffectList, DeletingARunnerDeletesItsQueuedActions) {
    int deleted = 0;
    // Counts its own destruction through a pointer, so deletion by way of a base pointer is seen
    // too.
    struct Counted : KC_BOT_SLEEP {
        int* count;
        Counted(int* c) : KC_BOT_SLEEP(nullptr, 9.0f), count(c) {}
        ~Counted() override { ++*count; }
    };
    auto* runner = new G_EFFECT_T<int>;
    runner->AddEffect();
    runner->effects.back().objects.push_back(new Counted(&deleted));
    runner->AddEffect();
    runner->effects.back().objects.push_back(new Counted(&deleted));
    list.runners = {runner};
    // No update comes before this, so both actions are deleted unfinished, including the second,
    // whose turn had not come.
    list.DeleteAll();
    EXPECT_EQ(deleted, 2);
}

}  // namespace
