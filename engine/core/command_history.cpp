#include "engine/core/command_history.h"

#include <iterator>
#include <utility>

bool KCCommandHistory::Execute(KICommandBase* command) {
    if (command == nullptr) return false;
    std::unique_ptr<KICommandBase> owned(command);
    if (!owned->Execute()) return false;
    m_commands.push_back(std::move(owned));
    return true;
}

bool KCCommandHistory::Undo() {
    for (auto it = m_commands.rbegin(); it != m_commands.rend(); ++it) {
        if (!(*it)->IsComplete()) continue;
        // Out of the list before it runs, so that an undo that reaches back into the history
        // cannot find this command a second time.
        std::unique_ptr<KICommandBase> command = std::move(*it);
        m_commands.erase(std::next(it).base());
        command->Undo();
        return true;
    }
    return false;
}

void KCCommandHistory::Clear() {
    // Taken out first: a command's destructor must not see a half-emptied history.
    std::vector<std::unique_ptr<KICommandBase>> commands;
    commands.swap(m_commands);
    for (auto& command : commands) command.reset();
}
