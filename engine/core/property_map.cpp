/*
 * Keeps several ready-made forms of a value in step and tells a map's listener when an entry
 * changes. A setter fills the forms first and then, SetBool aside, calls back through the owner
 * pointer and function that the map put into the entry. The map finds the key that belongs to the
 * entry and passes both on. Copying a property leaves this link out, so the map has to adopt its
 * entries again after copying them.
 */
#include "engine/core/property_map.h"

#include <cmath>
#include <cstdint>
#include <limits>
#include <type_traits>
#include <utility>

#include "engine/core/string_utils.h"

namespace KES {
KCPropertyMap* g_CommandLine = nullptr;

void SetCommandLineValue(const std::string& key, const std::string& text) {
    if (g_CommandLine != nullptr) g_CommandLine->SetString(key, text);
}
}  // namespace KES

namespace {

// Float to integer truncated toward zero. Out of range the plain conversion is undefined: the value
// saturates at the type's limits instead, and NaN gives 0.
template <typename Integer>
Integer TruncateSaturating(float value) {
    // Both range tests below are false for NaN, which would then reach the undefined cast.
    if (std::isnan(value)) return 0;
    // Both limits are powers of two (or zero), exact in float.
    constexpr float kLow = static_cast<float>(std::numeric_limits<Integer>::min());
    // One past the maximum, built from the minimum because the maximum itself is not exact in
    // float. For a 32-bit int, -2 * -1073741824 gives 2147483648, the first value that no longer
    // fits.
    constexpr float kHighExclusive = -2.0f * static_cast<float>(std::numeric_limits<Integer>::min() / 2);
    if (value <= kLow) return std::numeric_limits<Integer>::min();
    if (value >= kHighExclusive) return std::numeric_limits<Integer>::max();
    return static_cast<Integer>(value);
}

const KCProperty& DefaultProperty() {
    static const KCProperty property;
    return property;
}

}  // namespace

// --- KCProperty ---

KCProperty::KCProperty(const KCProperty& other) {
    *this = other;
}

// m_owner and m_changed are left out on purpose: copying them would make this property report to
// the other one's map.
KCProperty& KCProperty::operator=(const KCProperty& other) {
    m_int = other.m_int;
    m_unsigned = other.m_unsigned;
    m_float = other.m_float;
    m_text = other.m_text;
    m_pair = other.m_pair;
    return *this;
}

void KCProperty::ReportChange() {
    if (m_changed != nullptr) m_changed(m_owner, this);
}

void KCProperty::SetForms(int i, unsigned u, float f, std::string text) {
    m_int = i;
    m_unsigned = u;
    m_float = f;
    m_text = std::move(text);
    m_pair = {};
}

void KCProperty::SetBool(bool value) {
    SetForms(value ? 1 : 0, value ? 1u : 0u, value ? 1.0f : 0.0f, KES::ToStringBool(value));
}

void KCProperty::SetInt(int value) {
    SetForms(value, static_cast<unsigned>(value), static_cast<float>(value), KES::ToString(value));
    ReportChange();
}

// The int form keeps the same bits: 4294967295 reads as -1 there.
void KCProperty::SetUnsigned(unsigned value) {
    SetForms(static_cast<int>(value), value, static_cast<float>(value), KES::ToStringUnsigned(value));
    ReportChange();
}

void KCProperty::SetFloat(float value) {
    // The unsigned form goes through a 64-bit integer, so that a negative value keeps its two's
    // complement bits (-1.5 gives 4294967295).
    SetForms(TruncateSaturating<int>(value),
             static_cast<unsigned>(static_cast<std::uint64_t>(TruncateSaturating<std::int64_t>(value))),
             value, KES::ToStringFloat(value));
    ReportChange();
}

void KCProperty::SetString(const std::string& text) {
    m_text = text;
    // Parse leaves the pair alone when it finds fewer than two numbers, so the old pair must be
    // cleared first. After "3 4", setting "5" gives (0, 0) and not (3, 4).
    m_pair = {};
    m_pair.Parse(text);
    KES::FromStringInt(m_int, text);
    KES::FromStringUnsigned(m_unsigned, text);
    KES::FromStringFloat(m_float, text);
    ReportChange();
}

// --- KCPropertyMap ---

KCPropertyMap::KCPropertyMap(const KCPropertyMap& other)
    : listenerObject(other.listenerObject),
      listenerFunction(other.listenerFunction),
      m_entries(other.m_entries) {
    // The copied entries arrive without an owner; until they are adopted their changes would reach
    // no listener.
    AdoptAll();
}

KCPropertyMap& KCPropertyMap::operator=(const KCPropertyMap& other) {
    if (this != &other) {
        listenerObject = other.listenerObject;
        listenerFunction = other.listenerFunction;
        m_entries = other.m_entries;
    }
    AdoptAll();
    return *this;
}

void KCPropertyMap::Adopt(KCProperty& property) {
    property.m_owner = this;
    property.m_changed = &KCPropertyMap::PropertyChangedThunk;
}

void KCPropertyMap::AdoptAll() {
    for (auto& entry : m_entries) Adopt(entry.second);
}

// Shared insert-or-assign behind the typed setters. Value is deduced from the setter alone, since
// type_identity_t keeps the argument out of deduction; a std::string can thus be passed where the
// setter takes a const reference.
template <typename Value>
void KCPropertyMap::Assign(const std::string& key, void (KCProperty::*setter)(Value),
                           std::type_identity_t<Value> value) {
    const auto [it, inserted] = m_entries.try_emplace(key);
    // A new entry is filled before it is adopted, so that it reports nothing.
    (it->second.*setter)(value);
    if (inserted) Adopt(it->second);
}

void KCPropertyMap::SetBool(const std::string& key, bool value) {
    Assign(key, &KCProperty::SetBool, value);
}

void KCPropertyMap::SetInt(const std::string& key, int value) {
    Assign(key, &KCProperty::SetInt, value);
}

void KCPropertyMap::SetUnsigned(const std::string& key, unsigned value) {
    Assign(key, &KCProperty::SetUnsigned, value);
}

void KCPropertyMap::SetFloat(const std::string& key, float value) {
    Assign(key, &KCProperty::SetFloat, value);
}

void KCPropertyMap::SetString(const std::string& key, const std::string& text) {
    Assign(key, &KCProperty::SetString, text);
}

void KCPropertyMap::SetProperty(const std::string& key, const KCProperty& property) {
    const auto it = m_entries.find(key);
    if (it != m_entries.end()) {
        it->second.SetString(property.GetString());
        return;
    }
    // The copy has no owner when it goes in, so nothing is reported; adoption makes later changes
    // count.
    Adopt(m_entries.emplace(key, property).first->second);
}

KCProperty& KCPropertyMap::Get(const std::string& key) {
    const auto it = m_entries.find(key);
    if (it != m_entries.end()) return it->second;
    // Reset on every miss, so that a write into it never shows through a later miss.
    thread_local KCProperty scratch;
    // Assignment resets the values and leaves the owner null, so writes into the scratch report
    // nothing. Two misses on one thread return the same object, and the second wipes what was
    // written through the first.
    scratch = DefaultProperty();
    return scratch;
}

const KCProperty& KCPropertyMap::GetConst(const std::string& key) const {
    const auto it = m_entries.find(key);
    return it != m_entries.end() ? it->second : DefaultProperty();
}

void KCPropertyMap::LoadXml(const pugi::xml_node& node) {
    for (const pugi::xml_node child : node.children()) {
        // Text and comment nodes carry no entry.
        if (child.type() != pugi::node_element) continue;
        // An element without a "key" attribute is stored under the empty key. When a key repeats,
        // the last element wins.
        const std::string key = child.attribute("key").value();
        const std::string value = child.attribute("value").value();
        if (value == "true") {
            SetBool(key, true);
        } else if (value == "false") {
            SetBool(key, false);
        } else {
            SetString(key, value);
        }
    }
}

void KCPropertyMap::SaveXml(pugi::xml_node node) const {
    for (const auto& [key, property] : m_entries) {
        pugi::xml_node param = node.append_child("param");
        param.append_attribute("key") = key.c_str();
        param.append_attribute("value") = property.GetString().c_str();
    }
}

void KCPropertyMap::OnChanged(const KCProperty& property) {
    if (listenerFunction == nullptr) return;
    // A property does not know its key, so the entry is found by address, in time linear in the
    // size of the map. A property that is not an entry of this map is passed over. Returning right
    // after the call keeps the loop from stepping on if the listener has changed the map.
    for (const auto& [key, entry] : m_entries) {
        if (&entry == &property) {
            listenerFunction(listenerObject, key, property);
            return;
        }
    }
}

void KCPropertyMap::PropertyChangedThunk(void* owner, KCProperty* property) {
    if (owner != nullptr && property != nullptr) static_cast<KCPropertyMap*>(owner)->OnChanged(*property);
}
