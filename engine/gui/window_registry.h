#pragma once
// Window type keys (the "_type" of a window file) to the functions that make a window of that
// class. Filled by one static registration per class before the program's entry runs; the map is
// made on first use so registration order between files does not matter.
#include <map>
#include <string>

class KCWindow;

class KCWindowRegistry {
public:
    using Creator = KCWindow* (*)();

    static KCWindowRegistry& Instance();

    // A key already present has its creator replaced.
    void Register(const std::string& key, Creator creator);
    // A new window of the key's class; null for an unknown key.
    KCWindow* Create(const std::string& key) const;

private:
    KCWindowRegistry() = default;
    std::map<std::string, Creator> m_creators;
};

// A static instance of this registers one creator.
struct KSWindowRegistration {
    KSWindowRegistration(const char* key, KCWindowRegistry::Creator creator) {
        KCWindowRegistry::Instance().Register(key, creator);
    }
};
