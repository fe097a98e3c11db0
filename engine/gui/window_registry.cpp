/*
 * Looks up a creator by type key and calls it; a missing or null creator gives null, which lets
 * LoadWindow try its fallback factory.
 */
#include "engine/gui/window_registry.h"

KCWindowRegistry& KCWindowRegistry::Instance() {
    static KCWindowRegistry registry;
    return registry;
}

void KCWindowRegistry::Register(const std::string& key, Creator creator) {
    m_creators[key] = creator;
}

KCWindow* KCWindowRegistry::Create(const std::string& key) const {
    const auto it = m_creators.find(key);
    if (it == m_creators.end() || it->second == nullptr) return nullptr;
    return it->second();
}
