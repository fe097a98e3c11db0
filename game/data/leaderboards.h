#pragma once
// Leaderboard names of the game ("Score", "Stars") and the ids a game service knows them by, and
// the callbacks of that service. No game service exists on this platform: it never answers and
// no score leaves the program.
#include <map>
#include <string>

#include <pugixml.hpp>

class KCLeaderboards {
public:
    // The resource is required: a missing or unreadable file is the fatal load error. True once
    // read (false only when the fatal error returned, as in tests).
    bool Load(const std::string& resourceName);
    // Every child of the element with both "name" and "leaderboard_id"; a name already present
    // keeps its first id.
    void LoadXml(const pugi::xml_node& element);

    // The id, or "" when the name is absent.
    std::string GetId(const std::string& name) const;

    const std::map<std::string, std::string>& Ids() const { return m_ids; }

private:
    std::map<std::string, std::string> m_ids;
};

// Answers of the game service; the game object implements it.
class KCGameCenter_Delegate {
public:
    virtual ~KCGameCenter_Delegate() = default;
    virtual void OnGameCenterSucceeded() = 0;
    virtual void OnGameCenterFailed() = 0;
};
