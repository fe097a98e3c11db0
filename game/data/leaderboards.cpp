/*
 * Fills a table of names and ids from an XML resource and answers lookups from it; the strings are
 * copied into the map, so the document can be released as soon as LoadXml returns.
 */
#include "game/data/leaderboards.h"

#include "engine/core/load_error.h"
#include "engine/platform/repository.h"

bool KCLeaderboards::Load(const std::string& resourceName) {
    pugi::xml_document* document = KES::AcquireXmlResource(resourceName);
    KES::CheckResourceLoaded(document, resourceName);
    if (document == nullptr) return false;
    LoadXml(document->document_element());
    KES::ReleaseXmlResource(document);
    return true;
}

void KCLeaderboards::LoadXml(const pugi::xml_node& element) {
    for (const pugi::xml_node& node : element.children()) {
        const pugi::xml_attribute name = node.attribute("name");
        const pugi::xml_attribute id = node.attribute("leaderboard_id");
        // An attribute that is present but empty still passes, and GetId then answers "" just as
        // for an absent name.
        if (name && id) m_ids.emplace(name.value(), id.value());
    }
}

std::string KCLeaderboards::GetId(const std::string& name) const {
    const auto it = m_ids.find(name);
    return it == m_ids.end() ? std::string() : it->second;
}
