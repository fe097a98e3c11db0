#pragma once
// Trophies: each has a name and description (string-table keys), a locked and an unlocked
// picture, a money bonus and a condition on one value the game reports (a statistic, a star
// count, a flag). The trophy list unlocks a trophy when a report fulfils its condition and then
// broadcasts it under the trophy event.
#include <memory>
#include <string>
#include <vector>

#include <pugixml.hpp>

#include "engine/graphics/animation.h"

namespace KES {

class gDispatcher;

class G_TROPHY {
public:
    enum VALUE_TYPE { VT_BOOL = 0, VT_FLOAT = 1, VT_INT = 2, VT_UINT = 3 };
    enum OPERATOR {
        OP_GREATER = 0,
        OP_LESS = 1,
        OP_EQUAL = 2,
        OP_NOT_EQUAL = 3,
        OP_GREATER_EQUAL = 4,
        OP_LESS_EQUAL = 5,
    };

    // A reported value: the caller fills the form the trophy's condition reads.
    struct VALUE {
        std::string name;
        bool b = false;
        float f = 0.0f;
        int i = 0;
        unsigned u = 0;
        VALUE_TYPE type = VT_BOOL;
    };

    // A target in the form of its type, the name a report must carry, and the comparison.
    struct CONDITION : VALUE {
        OPERATOR op = OP_GREATER_EQUAL;

        // Progress, 1.0 or more meaning fulfilled. "==" and ">=" on numbers give the ratio
        // value / target (integer quotient for int and uint), so "==" acts as ">=" for numbers.
        double Evaluate(const VALUE& value) const;
    };

    std::string name;
    std::string gc_id;
    std::string desc;
    G_ANIMATION image_open;
    G_ANIMATION image_close;
    int bonus = 0;
    bool unlocked = false;
    std::vector<CONDITION> conditions;
    // Why conditions of the file were left out: a numeric target that is not exactly a number of
    // its type would read as 0 and unlock the trophy at once.
    std::vector<std::string> refusedConditions;

    G_TROPHY() = default;
    explicit G_TROPHY(const pugi::xml_node& node);

    // Only a locked trophy with exactly one condition is decided: it unlocks when that condition's
    // progress reaches 1.0. Returns the unlocked flag this call set; false when nothing was decided.
    bool Check(const VALUE& value);

    // "bool" and any other text give bool.
    static VALUE_TYPE ParseValueType(const std::string& text);
    // ">=" and any other text give greater or equal.
    static OPERATOR ParseOperator(const std::string& text);

private:
    void LoadConditions(const pugi::xml_node& node);
};

}  // namespace KES

// The trophy list, in file order. Unlocks are broadcast on the dispatcher when one is set.
class KCTrophyManager {
public:
    KES::gDispatcher* dispatcher = nullptr;

    // Finds and loads the resource, reads its "trophies" element, releases it. False (and no
    // trophies) when the resource or the element is missing. Refused conditions are reported on
    // standard error with the resource's name.
    bool Load(const std::string& resourceName);
    // False for a null element; otherwise one trophy per child element, appended in order. A
    // trophy whose name an earlier one holds is left out and reported on standard error.
    bool LoadTrophies(const pugi::xml_node& element, const std::string& source = "");

    // The first trophy of exactly that name, or null.
    KES::G_TROPHY* FindTrophy(const std::string& name) const;
    // True when this report unlocked the trophy; then it is broadcast under EV_TROPHY_UPDATED.
    bool UpdateTrophy(const std::string& name, KES::G_TROPHY::VALUE value);
    // Locks every trophy again.
    void ResetAll();

    const std::vector<std::unique_ptr<KES::G_TROPHY>>& Trophies() const { return m_trophies; }

private:
    std::vector<std::unique_ptr<KES::G_TROPHY>> m_trophies;
};
