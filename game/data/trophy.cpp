/*
 * Loads trophies from XML and unlocks them from reported values. A report enters at UpdateTrophy,
 * which finds the trophy by name and lets Check compare the value with the trophy's condition; a
 * result of 1 or more unlocks it and the dispatcher, if set, broadcasts it. Only trophies with
 * exactly one condition can unlock this way. The unlocked flag is the state that makes each unlock
 * count once, until ResetAll clears it. Loading may be repeated with further resources: trophies
 * are appended, and names already held are skipped.
 */
#include "game/data/trophy.h"

#include <cstdio>
#include <set>
#include <string>
#include <type_traits>

#include "engine/core/events.h"
#include "engine/core/string_utils.h"
#include "engine/platform/repository.h"
#include "game/data/number_text.h"

namespace KES {

namespace {

// Progress of one comparison. A target of 0 or below has no meaningful ratio (and an integer one
// would divide by zero or overflow), so "==" and ">=" then compare exactly.
template <typename T>
double Compare(T v, T t, G_TROPHY::OPERATOR op) {
    // The four operators answered here are plain yes or no; "==" and ">=" leave the switch, as
    // they can also yield a ratio.
    switch (op) {
        case G_TROPHY::OP_GREATER:
            return v > t ? 1.0 : 0.0;
        case G_TROPHY::OP_LESS:
            return v < t ? 1.0 : 0.0;
        case G_TROPHY::OP_NOT_EQUAL:
            return v != t ? 1.0 : 0.0;
        case G_TROPHY::OP_LESS_EQUAL:
            return v <= t ? 1.0 : 0.0;
        case G_TROPHY::OP_EQUAL:
        case G_TROPHY::OP_GREATER_EQUAL:
            break;
    }
    // For bools both remaining operators mean equality: with a target of false, a report of true
    // gives 0 even under ">=".
    if constexpr (std::is_same_v<T, bool>) {
        return v == t ? 1.0 : 0.0;
    } else {
        // Floats give a true fraction, 3.5 of 5 being 0.7. Integers divide whole, so 7 of 10 gives
        // 0, 10 of 10 gives 1 and 25 of 10 gives 2; callers test for 1 or more.
        if (t > T(0)) {
            if constexpr (std::is_floating_point_v<T>)
                return static_cast<double>(v) / static_cast<double>(t);
            else
                return static_cast<double>(v / t);
        }
        if (op == G_TROPHY::OP_EQUAL) return v == t ? 1.0 : 0.0;
        // With a target of -5, a report of -3 gives 1 and one of -6 gives 0.
        return v >= t ? 1.0 : 0.0;
    }
}

// A child animation without a picture of its own keeps the one the trophy's attribute named.
void LoadImage(G_ANIMATION& image, const pugi::xml_node& trophy, const char* key) {
    image.SetTextureName(trophy.attribute(key).value());
    const pugi::xml_node child = trophy.child(key);
    if (!child) return;
    // Copied before LoadXml, which may overwrite the texture name while reading the child.
    const std::string named = image.textureName;
    image.LoadXml(child);
    if (!child.child("FILE") && !child.attribute("TEXTURE")) image.textureName = named;
}

}  // namespace

// A report under another name counts as no progress. The condition's own type picks the field that
// is read, so the reporter must have filled that one.
double G_TROPHY::CONDITION::Evaluate(const VALUE& value) const {
    if (value.name != name) return 0.0;
    switch (type) {
        case VT_FLOAT:
            return Compare(value.f, f, op);
        case VT_INT:
            return Compare(value.i, i, op);
        case VT_UINT:
            return Compare(value.u, u, op);
        case VT_BOOL:
            break;
    }
    return Compare(value.b, b, op);
}

// Unknown text falls back to bool; LoadConditions compares the text with the result to warn about
// it.
G_TROPHY::VALUE_TYPE G_TROPHY::ParseValueType(const std::string& text) {
    if (text == "float") return VT_FLOAT;
    if (text == "int") return VT_INT;
    if (text == "uint") return VT_UINT;
    return VT_BOOL;
}

// Unknown text falls back to ">=", which LoadConditions also reports.
G_TROPHY::OPERATOR G_TROPHY::ParseOperator(const std::string& text) {
    if (text == ">") return OP_GREATER;
    if (text == "<") return OP_LESS;
    if (text == "==") return OP_EQUAL;
    if (text == "!=") return OP_NOT_EQUAL;
    if (text == "<=") return OP_LESS_EQUAL;
    return OP_GREATER_EQUAL;
}

G_TROPHY::G_TROPHY(const pugi::xml_node& node)
    : name(node.attribute("name").value()),
      gc_id(node.attribute("gc_id").value()),
      desc(node.attribute("desc").value()) {
    LoadImage(image_open, node, "image_open");
    LoadImage(image_close, node, "image_close");
    bonus = ToInt(node.attribute("bonus").value());
    LoadConditions(node);
    // Counts the conditions that were kept, so a trophy whose sole condition was refused is
    // reported here with 0.
    if (conditions.size() != 1)
        std::fprintf(stderr, "Trophy \"%s\" has %zu conditions and can never be unlocked by a report\n",
                     name.c_str(), conditions.size());
}

// Starts at the first "condition" and takes every later sibling whatever its element name.
// Comments and elements lacking one of the three required attributes are passed over without a
// message.
void G_TROPHY::LoadConditions(const pugi::xml_node& node) {
    for (pugi::xml_node c = node.child("condition"); c; c = c.next_sibling()) {
        const pugi::xml_attribute typeText = c.attribute("value_type");
        const pugi::xml_attribute target = c.attribute("value");
        const pugi::xml_attribute opText = c.attribute("operator");
        if (!typeText || !target || !opText) continue;
        CONDITION condition;
        condition.name = c.attribute("name").value();
        condition.type = ParseValueType(typeText.value());
        condition.op = ParseOperator(opText.value());
        const std::string type = typeText.value();
        const std::string op = opText.value();
        if (type != "bool" && condition.type == VT_BOOL)
            std::fprintf(stderr, "Trophy \"%s\": value type \"%s\" read as bool\n", name.c_str(),
                         type.c_str());
        if (op != ">=" && condition.op == OP_GREATER_EQUAL)
            std::fprintf(stderr, "Trophy \"%s\": operator \"%s\" read as >=\n", name.c_str(), op.c_str());
        // Stays true for a bool, whose text is not checked; a number that does not parse exactly
        // refuses the condition.
        bool read = true;
        switch (condition.type) {
            case VT_BOOL:
                condition.b = ParseXmlBool(target.value());
                break;
            case VT_FLOAT:
                read = ParseExactFloats(target.value(), &condition.f, 1);
                break;
            case VT_INT:
                read = ParseExactInts(target.value(), &condition.i, 1);
                break;
            case VT_UINT:
                read = ParseExactUnsigned(target.value(), condition.u);
                break;
        }
        if (!read) {
            // Kept as text rather than printed, because the source name needed for the message is
            // known only to LoadTrophies.
            refusedConditions.push_back("the target \"" + std::string(target.value()) + "\" is not a " +
                                        type + " number; the condition is left out");
            continue;
        }
        conditions.push_back(condition);
    }
}

// True only on the call that unlocks the trophy. Later reports return false at once, even when
// they meet the target again, which keeps UpdateTrophy from broadcasting twice.
bool G_TROPHY::Check(const VALUE& value) {
    if (unlocked || conditions.size() != 1) return false;
    unlocked = conditions.front().Evaluate(value) >= 1.0;
    return unlocked;
}

}  // namespace KES

bool KCTrophyManager::Load(const std::string& resourceName) {
    pugi::xml_document* document = KES::AcquireXmlResource(resourceName);
    if (document == nullptr) {
        std::fprintf(stderr, "Trophies: \"%s\" not found or not readable\n", resourceName.c_str());
        return false;
    }
    const bool loaded = LoadTrophies(document->child("trophies"), resourceName);
    // Released only after LoadTrophies is done, since the nodes it walks belong to the document.
    KES::ReleaseXmlResource(document);
    return loaded;
}

// False only when the element is missing; one without trophies still counts as loaded.
bool KCTrophyManager::LoadTrophies(const pugi::xml_node& element, const std::string& source) {
    if (!element) return false;
    std::set<std::string> names;
    // Seeded with the trophies already held, so a name repeated in a later resource is refused as
    // well.
    for (const auto& trophy : m_trophies) names.insert(trophy->name);
    for (const pugi::xml_node& node : element.children()) {
        if (node.type() != pugi::node_element) continue;
        // Reports and the player's record find a trophy by its name: a second one of that name
        // could never be unlocked, and with it the award for holding all the others.
        const char* name = node.attribute("name").value();
        // The insert both tests and claims the name. Trophies without a name share the empty one,
        // so just the first of them is kept.
        if (!names.insert(name).second) {
            std::fprintf(stderr, "%s: trophy \"%s\" appears again; only the first is kept\n", source.c_str(),
                         name);
            continue;
        }
        m_trophies.push_back(std::make_unique<KES::G_TROPHY>(node));
        for (const std::string& reason : m_trophies.back()->refusedConditions)
            std::fprintf(stderr, "%s: trophy \"%s\": %s\n", source.c_str(), m_trophies.back()->name.c_str(),
                         reason.c_str());
    }
    return true;
}

KES::G_TROPHY* KCTrophyManager::FindTrophy(const std::string& name) const {
    for (const auto& trophy : m_trophies)
        if (trophy->name == name) return trophy.get();
    return nullptr;
}

// False covers an unknown name, a target not reached and a trophy unlocked earlier; true means
// this report unlocked it.
bool KCTrophyManager::UpdateTrophy(const std::string& name, KES::G_TROPHY::VALUE value) {
    KES::G_TROPHY* trophy = FindTrophy(name);
    if (trophy == nullptr) return false;
    const bool unlockedNow = trophy->Check(value);
    if (unlockedNow && dispatcher != nullptr) dispatcher->BroadcastTrophy(trophy);
    return unlockedNow;
}

// Clears the flags without a broadcast; afterwards each trophy can be unlocked and announced anew.
void KCTrophyManager::ResetAll() {
    for (const auto& trophy : m_trophies) trophy->unlocked = false;
}
