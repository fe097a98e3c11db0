#pragma once
// Undo support: commands that may take effect over several frames, and the history that keeps the
// ones that took effect and undoes the newest one that has completed.
#include <cstddef>
#include <memory>
#include <string>
#include <utility>
#include <vector>

class KICommandBase {
public:
    explicit KICommandBase(std::string name = {}) : m_name(std::move(name)) {}
    virtual ~KICommandBase() = default;

    KICommandBase(const KICommandBase&) = delete;
    KICommandBase& operator=(const KICommandBase&) = delete;

    // True when the command took effect; only then does the history keep it.
    virtual bool Execute() = 0;
    virtual void Undo() = 0;
    // A command may only be undone once it has finished taking effect.
    virtual bool IsComplete() const = 0;

    const std::string& GetName() const { return m_name; }

private:
    std::string m_name;
};

class KCCommandHistory {
public:
    KCCommandHistory() = default;
    ~KCCommandHistory() { Clear(); }

    KCCommandHistory(const KCCommandHistory&) = delete;
    KCCommandHistory& operator=(const KCCommandHistory&) = delete;

    // Takes ownership of the command in every case: it is kept when it took effect and deleted
    // at once otherwise. A null command gives false.
    bool Execute(KICommandBase* command);

    // Undoes and deletes the newest complete command; newer incomplete ones stay. False when no
    // command is complete.
    bool Undo();

    // Deletes every command, oldest first.
    void Clear();

    std::size_t Size() const { return m_commands.size(); }

private:
    std::vector<std::unique_ptr<KICommandBase>> m_commands;  // oldest first
};
