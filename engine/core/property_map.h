#pragma once
// The engine's settings container: a key-ordered map of values that each hold an int, an unsigned,
// a float, a text and a float pair at once, so readers take the form they need without parsing.
// Read from and written to XML as lists of key/value elements.
#include <map>
#include <string>
#include <type_traits>

#include <pugixml.hpp>

#include "engine/core/geometry.h"

class KCProperty {
public:
    using ChangeFunction = void (*)(void* owner, KCProperty* property);

    KCProperty() = default;
    // A copy holds the values only and stands free of the map the original sits in, so it never
    // reports to a map that may be gone.
    KCProperty(const KCProperty& other);
    // Takes the values only; the property stays with its own owner and reports nothing.
    KCProperty& operator=(const KCProperty& other);

    // Each setter writes all five forms; all but SetString set the pair to (0, 0). All but SetBool
    // report the change to the owner once every form is written.
    void SetBool(bool value);
    void SetInt(int value);
    void SetUnsigned(unsigned value);
    void SetFloat(float value);
    // The numbers are read from the start of the text (leading white space skipped, 0 when there is
    // none); the pair from two blank-separated numbers, (0, 0) with fewer.
    void SetString(const std::string& text);

    int GetInt() const { return m_int; }
    unsigned GetUnsigned() const { return m_unsigned; }
    float GetFloat() const { return m_float; }
    const std::string& GetString() const { return m_text; }
    const KES::KS_VECTOR2& GetPair() const { return m_pair; }

private:
    friend class KCPropertyMap;

    // Every form but the pair, which becomes (0, 0).
    void SetForms(int i, unsigned u, float f, std::string text);
    void ReportChange();

    int m_int = 0;
    unsigned m_unsigned = 0;
    float m_float = 0.0f;
    std::string m_text;
    KES::KS_VECTOR2 m_pair;
    void* m_owner = nullptr;  // the map holding this entry
    ChangeFunction m_changed = nullptr;
};

class KCPropertyMap {
public:
    using Entries = std::map<std::string, KCProperty>;  // byte-wise key order
    using ListenerFunction = void (*)(void* listenerObject, const std::string& key,
                                      const KCProperty& property);

    // Told of every change of an existing entry (not of new keys, not of SetBool). Set by the owner.
    void* listenerObject = nullptr;
    ListenerFunction listenerFunction = nullptr;

    KCPropertyMap() = default;
    // Copies every entry and the listener; the copied entries report to this map.
    KCPropertyMap(const KCPropertyMap& other);
    KCPropertyMap& operator=(const KCPropertyMap& other);
    virtual ~KCPropertyMap() = default;

    // Insert or assign. A new key reports nothing; an existing entry runs the property's setter.
    void SetBool(const std::string& key, bool value);
    void SetInt(const std::string& key, int value);
    void SetUnsigned(const std::string& key, unsigned value);
    void SetFloat(const std::string& key, float value);
    void SetString(const std::string& key, const std::string& text);
    void SetName(const std::string& name) { SetString("name", name); }
    // A new key takes an exact copy of the values; an existing entry is re-derived from the text.
    void SetProperty(const std::string& key, const KCProperty& property);

    bool Has(const std::string& key) const { return m_entries.count(key) != 0; }
    // A missing key gives a default property (all zeros, empty text) and leaves the map unchanged;
    // what is written into it is lost.
    KCProperty& Get(const std::string& key);
    const KCProperty& GetConst(const std::string& key) const;

    // Every child element's "key" and "value" (absent reads as empty); exactly "true" and "false"
    // load as booleans, anything else as text. Adds and overwrites, never removes.
    void LoadXml(const pugi::xml_node& node);
    // One "param" element with "key" and "value" per entry, in key order.
    void SaveXml(pugi::xml_node node) const;

    // Reports a change of one of this map's entries to the listener.
    void OnChanged(const KCProperty& property);
    static void PropertyChangedThunk(void* owner, KCProperty* property);

    const Entries& GetEntries() const { return m_entries; }
    Entries::const_iterator begin() const { return m_entries.begin(); }
    Entries::const_iterator end() const { return m_entries.end(); }

private:
    template <typename Value>
    void Assign(const std::string& key, void (KCProperty::*setter)(Value), std::type_identity_t<Value> value);
    void Adopt(KCProperty& property);
    void AdoptAll();

    Entries m_entries;
};

namespace KES {

// The command-line words as a map (-key value). Made by the process entry, deleted at teardown.
extern KCPropertyMap* g_CommandLine;

// SetString on the command-line map; nothing while there is none.
void SetCommandLineValue(const std::string& key, const std::string& text);

}  // namespace KES
