/*
 * Load turns each child element into a property map, and AddProvider resolves its name, creates a
 * wrapper and stores it under the provider only after Init succeeds. The manager owns the stored
 * wrappers, and GetWrapper lends out plain pointers to them.
 */
#include "game/data/ads.h"

KCAdManager& KCAdManager::Instance() {
    static KCAdManager manager;
    return manager;
}

bool KCAdManager::Load(const pugi::xml_node& adElement) {
    for (const pugi::xml_node& node : adElement.children()) {
        if (node.type() != pugi::node_element) continue;
        KCPropertyMap settings;
        settings.LoadXml(node);
        // The result is ignored, so a refused provider does not stop the ones after it.
        AddProvider(settings);
    }
    return true;
}

bool KCAdManager::AddProvider(const KCPropertyMap& settings) {
    const KEAdProvider provider = ProviderFromName(settings.GetConst("name").GetString());
    // The first registration wins; a duplicate is refused before a wrapper is made.
    if (m_wrappers.count(provider) != 0) return false;
    std::unique_ptr<KIAdWrapper> wrapper = CreateWrapper(provider);
    if (!wrapper || !wrapper->Init(settings)) return false;
    m_wrappers.emplace(provider, std::move(wrapper));
    return true;
}

std::unique_ptr<KIAdWrapper> KCAdManager::CreateWrapper(KEAdProvider provider) {
    // AD_UNKNOWN is 13 and gets null here, which is how AddProvider refuses an unlisted name.
    if (provider < AD_IAD || provider > AD_UNITYADS) return nullptr;
    return std::make_unique<KCAdWrapperTest>(this);
}

KIAdWrapper* KCAdManager::GetWrapper(KEAdProvider provider) const {
    const auto it = m_wrappers.find(provider);
    return it == m_wrappers.end() ? nullptr : it->second.get();
}

KEAdProvider KCAdManager::ProviderFromName(const std::string& name) {
    static const std::map<std::string, KEAdProvider> names = {
        {"iad", AD_IAD},
        {"iad_fs", AD_IAD_FS},
        {"admob", AD_ADMOB},
        {"chartboost", AD_CHARTBOOST},
        {"adbuddiz", AD_ADBUDDIZ},
        {"adcolony", AD_ADCOLONY},
        {"flurry", AD_FLURRY},
        {"millennialmedia", AD_MILLENNIALMEDIA},
        {"sponsorpay", AD_SPONSORPAY},
        {"tapjoy", AD_TAPJOY},
        {"unityads", AD_UNITYADS},
    };
    const auto it = names.find(name);
    return it == names.end() ? AD_UNKNOWN : it->second;
}
