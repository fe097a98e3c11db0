/*
 * Exercises KCCommandHistory, which executes commands, keeps those that took effect and undoes
 * them one per call. The test commands write their undo and their deletion into a shared log, so
 * both the order of the calls and the moment the history frees a command can be compared exactly.
 */
#include "engine/core/command_history.h"

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

namespace {

using Log = std::vector<std::string>;

// Logs "undo <name>" and "delete <name>"; completes when told.
class TestCommand : public KICommandBase {
public:
    TestCommand(std::string name, Log* log, bool takesEffect = true, bool complete = true)
        : KICommandBase(std::move(name)), m_log(log), m_takesEffect(takesEffect), m_complete(complete) {}
    // Logging from the destructor means the log has to outlive every command that points to it.
    ~TestCommand() override { m_log->push_back("delete " + GetName()); }

    bool Execute() override { return m_takesEffect; }
    void Undo() override {
        m_log->push_back("undo " + GetName());
        if (onUndo) onUndo();
    }
    bool IsComplete() const override { return m_complete; }

    void Complete() { m_complete = true; }
    std::function<void()> onUndo;

private:
    Log* m_log;
    bool m_takesEffect;
    bool m_complete;
};

class CommandHistory : public ::testing::Test {
protected:
    // Declared before the history on purpose: members are destroyed in reverse order, so commands
    // still held at the end can log their deletion.
    Log log;
    KCCommandHistory history;

    // The history owns the command. The returned pointer is good only until that command is undone
    // or cleared.
    TestCommand* Run(const std::string& name, bool complete = true) {
        auto* command = new TestCommand(name, &log, true, complete);
        EXPECT_TRUE(history.Execute(command));
        return command;
    }
    // Empties the log as it returns it, so each check sees only what happened since the last one.
    Log Take() { return std::exchange(log, {}); }
};

TEST_F(CommandHistory, CommandWithoutEffectIsDeletedAtOnce) {
    Run("first");
    EXPECT_FALSE(history.Execute(new TestCommand("void", &log, false)));
    EXPECT_FALSE(history.Execute(nullptr));
    EXPECT_EQ(Take(), (Log{"delete void"}));
    // Neither the command without effect nor the null pointer was kept; only "first" is left.
    EXPECT_EQ(history.Size(), 1u);
}

TEST_F(CommandHistory, UndoesNewestFirst) {
    Run("1");
    Run("2");
    Run("3");
    EXPECT_TRUE(history.Undo());
    EXPECT_TRUE(history.Undo());
    EXPECT_TRUE(history.Undo());
    EXPECT_FALSE(history.Undo());
    EXPECT_EQ(Take(), (Log{"undo 3", "delete 3", "undo 2", "delete 2", "undo 1", "delete 1"}));
}

TEST_F(CommandHistory, StepsOverNewerIncompleteCommands) {
    Run("1");
    Run("2");
    TestCommand* third = Run("3", false);
    // "3" is newest but incomplete, so it is passed over and stays. "2" goes, leaving "1" and "3".
    EXPECT_TRUE(history.Undo());
    EXPECT_EQ(Take(), (Log{"undo 2", "delete 2"}));
    EXPECT_EQ(history.Size(), 2u);

    EXPECT_TRUE(history.Undo());
    EXPECT_EQ(Take(), (Log{"undo 1", "delete 1"}));
    EXPECT_FALSE(history.Undo());  // only the incomplete one is left
    EXPECT_TRUE(Take().empty());

    third->Complete();
    EXPECT_TRUE(history.Undo());
    EXPECT_EQ(Take(), (Log{"undo 3", "delete 3"}));
}

TEST_F(CommandHistory, NewerCommandUndoneOnceItCompletes) {
    Run("1");
    Run("2");
    // Completed after Execute returned: the history asks IsComplete when undoing and does not
    // remember the earlier answer.
    Run("3", false)->Complete();
    EXPECT_TRUE(history.Undo());
    EXPECT_EQ(Take(), (Log{"undo 3", "delete 3"}));
}

TEST_F(CommandHistory, NothingCompleteOrEmptyChangesNothing) {
    EXPECT_FALSE(history.Undo());
    history.Clear();
    Run("1", false);
    Run("2", false);
    EXPECT_FALSE(history.Undo());
    EXPECT_EQ(history.Size(), 2u);
    EXPECT_TRUE(Take().empty());
}

TEST_F(CommandHistory, ClearAndDestructionDeleteOldestFirst) {
    Run("1");
    Run("2", false);
    // Clear deletes without undoing, and incomplete commands are not spared.
    history.Clear();
    EXPECT_EQ(Take(), (Log{"delete 1", "delete 2"}));
    EXPECT_EQ(history.Size(), 0u);
    {
        KCCommandHistory owned;
        owned.Execute(new TestCommand("a", &log));
        owned.Execute(new TestCommand("b", &log));
    }
    EXPECT_EQ(Take(), (Log{"delete a", "delete b"}));
}

TEST_F(CommandHistory, UndoReachingBackIntoTheHistoryDoesNotRepeatItself) {
    Run("1");
    TestCommand* second = Run("2");
    // The inner Undo runs while "2" is still being undone. It must find "1" and not "2" again, or
    // it would recurse without end. "1" is finished and deleted first, because "2" is deleted only
    // after its own Undo returns.
    second->onUndo = [&] { history.Undo(); };
    EXPECT_TRUE(history.Undo());
    EXPECT_EQ(Take(), (Log{"undo 2", "undo 1", "delete 1", "delete 2"}));
    EXPECT_EQ(history.Size(), 0u);
}

}  // namespace
