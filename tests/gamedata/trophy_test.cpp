/*
 * Checks how trophies are read from XML, how a reported value is judged against a condition, and
 * how the manager unlocks and announces them. A report goes to the manager by trophy name, the
 * trophy compares it with its single condition, and the first success sets the unlocked flag and
 * sends one event. That flag stays set until ResetAll, so most tests build a fresh trophy or
 * manager. The first half works on single trophies without a manager, the second on whole lists
 * with a dispatcher and a listener.
 */
#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include <pugixml.hpp>

#include "engine/core/events.h"
#include "game/data/trophy.h"

using KES::G_TROPHY;

namespace {

// Reported values in each of the four forms.
template <typename T>
G_TROPHY::VALUE Report(T G_TROPHY::VALUE::*field, T v) {
    // The member pointer picks which form of the value is filled. The name stays empty, which
    // matches a condition written without one.
    G_TROPHY::VALUE value;
    value.*field = v;
    return value;
}
G_TROPHY::VALUE Bool(bool b) {
    return Report(&G_TROPHY::VALUE::b, b);
}
G_TROPHY::VALUE Float(float f) {
    return Report(&G_TROPHY::VALUE::f, f);
}
G_TROPHY::VALUE Int(int i) {
    return Report(&G_TROPHY::VALUE::i, i);
}
G_TROPHY::VALUE Uint(unsigned u) {
    return Report(&G_TROPHY::VALUE::u, u);
}

// The document ends with this function, so the tests use the trophy after its XML is gone, and it
// has to hold its own copy of all it needs. Both arguments go into the markup as they are and must
// already be well formed.
std::unique_ptr<G_TROPHY> MakeTrophy(const std::string& conditions, const std::string& attributes = "") {
    pugi::xml_document doc;
    const std::string xml = "<trophy name=\"t\" " + attributes + ">" + conditions + "</trophy>";
    EXPECT_TRUE(doc.load_string(xml.c_str()));
    return std::make_unique<G_TROPHY>(doc.first_child());
}

// Operators such as "<" are put in unescaped, which pugixml accepts inside an attribute value.
std::string Condition(const std::string& type, const std::string& value, const std::string& op) {
    return "<condition value_type=\"" + type + "\" value=\"" + value + "\" operator=\"" + op + "\"/>";
}

TEST(TrophyCondition, UnlocksByTypeOperatorAndTarget) {
    const struct {
        const char* type;
        const char* op;
        const char* target;
        G_TROPHY::VALUE value;
        bool unlocks;
    } cases[] = {
        {"int", ">=", "10", Int(9), false},
        {"int", ">=", "10", Int(10), true},
        {"int", ">=", "10", Int(25), true},
        {"int", "==", "10", Int(25), true},  // a ratio: "==" acts as ">=" on numbers
        {"float", ">=", "2.5", Float(2.4f), false},
        {"float", ">=", "2.5", Float(2.5f), true},
        {"float", "<", "20", Float(19.5f), true},
        {"float", "<", "20", Float(9999.0f), false},
        {"bool", "==", "true", Bool(true), true},
        {"bool", "==", "true", Bool(false), false},
        {"bool", "!=", "true", Bool(false), true},
        {"bool", ">=", "false", Bool(true), false},  // bool ">=" is equality
        {"uint", ">", "0", Uint(0), false},
        {"uint", ">", "0", Uint(1), true},
        {"uint", "<=", "3", Uint(3), true},
        {"uint", ">=", "4000000000", Uint(4000000000u), true},
        {"int", "<", "0", Int(-1), true},
        {"int", "!=", "5", Int(5), false},
        {"int", "=>", "10", Int(10), true},  // unknown operator text reads as ">="
        {"int", "=>", "10", Int(9), false},
        {"number", "==", "yes", Bool(true), true},  // unknown type text reads as bool
    };
    for (const auto& c : cases) {
        // Each case needs its own trophy, because one that is already unlocked answers false to
        // every later check.
        auto trophy = MakeTrophy(Condition(c.type, c.target, c.op));
        // For positive targets the reported value is divided by the target and the ratio is held
        // against 1. A time of 19.5 against 20 gives 0.975 and passes "<", while 25 against 10
        // gives 2 and passes even "==". The target 4000000000 doesn't fit a signed int, so it
        // shows that uint is read and compared unsigned.
        EXPECT_EQ(trophy->Check(c.value), c.unlocks) << c.type << " " << c.op << " " << c.target;
        EXPECT_EQ(trophy->unlocked, c.unlocks);
    }
}

// Integer ratios by a target of 0 would divide by zero, INT_MIN / -1 overflows, and a negative
// target's ratio turns the comparison around; such targets compare exactly instead.
TEST(TrophyCondition, TargetsOfZeroOrBelowCompareExactly) {
    const struct {
        const char* type;
        const char* op;
        const char* target;
        G_TROPHY::VALUE value;
        double progress;
    } cases[] = {
        {"int", ">=", "0", Int(5), 1.0},        {"int", ">=", "0", Int(0), 1.0},
        {"int", ">=", "0", Int(-1), 0.0},       {"int", "==", "0", Int(0), 1.0},
        {"int", "==", "0", Int(3), 0.0},        {"uint", ">=", "0", Uint(0), 1.0},
        {"uint", "==", "0", Uint(7), 0.0},      {"float", ">=", "0", Float(0.5f), 1.0},
        {"float", "==", "0", Float(0.0f), 1.0}, {"float", "==", "0", Float(0.1f), 0.0},
        {"int", ">=", "-5", Int(3), 1.0},       {"int", ">=", "-5", Int(-10), 0.0},
        {"int", ">=", "-1", Int(INT_MIN), 0.0},
    };
    for (const auto& c : cases) {
        auto trophy = MakeTrophy(Condition(c.type, c.target, c.op));
        ASSERT_EQ(trophy->conditions.size(), 1u);
        // Exact comparison gives just 1.0 or 0.0 as progress. By ratio, -10 against -5 would be 2
        // and pass ">=" although -10 is smaller, and 3 against -5 would be 0 and fail although 3
        // is larger.
        EXPECT_EQ(trophy->conditions[0].Evaluate(c.value), c.progress)
            << c.type << " " << c.op << " " << c.target;
    }
}

TEST(TrophyCondition, ProgressIsTheRatioForPositiveTargets) {
    auto intTrophy = MakeTrophy(Condition("int", "10", ">="));
    // Integers divide as integers: 9 of 10 is 0, not 0.9, and 25 of 10 is 2. Progress on an int
    // condition therefore moves in whole steps and shows nothing until the target is reached.
    EXPECT_EQ(intTrophy->conditions[0].Evaluate(Int(9)), 0.0);
    EXPECT_EQ(intTrophy->conditions[0].Evaluate(Int(25)), 2.0);
    auto floatTrophy = MakeTrophy(Condition("float", "10", ">="));
    // The quotient has to be formed in double. A float 0.9 is too far from the double 0.9 for this
    // comparison.
    EXPECT_DOUBLE_EQ(floatTrophy->conditions[0].Evaluate(Float(9.0f)), 0.9);
}

TEST(TrophyCondition, TheReportMustCarryTheConditionsName) {
    auto trophy = MakeTrophy(R"(<condition name="stars" value_type="int" value="1" operator=">="/>)");
    G_TROPHY::VALUE v = Int(5);
    // The value 5 meets the target of 1, so only the empty name holds the trophy back. A failed
    // check leaves it locked, and the same report passes once it is named.
    EXPECT_FALSE(trophy->Check(v));
    v.name = "stars";
    EXPECT_TRUE(trophy->Check(v));
}

TEST(Trophy, OnlyOneConditionDecidesAndOnlyOnce) {
    auto one = MakeTrophy(Condition("int", "1", ">="));
    EXPECT_TRUE(one->Check(Int(1)));
    EXPECT_FALSE(one->Check(Int(1)));  // already unlocked
    EXPECT_TRUE(one->unlocked);

    auto two = MakeTrophy(Condition("int", "1", ">=") + Condition("int", "1", ">="));
    // Two conditions never unlock, even when the report meets both, and neither does a trophy
    // without any.
    EXPECT_FALSE(two->Check(Int(100)));
    EXPECT_FALSE(two->unlocked);

    auto none = MakeTrophy("");
    EXPECT_FALSE(none->Check(Int(100)));
}

TEST(Trophy, ReadsItsAttributesAndSkipsIncompleteConditions) {
    // Three conditions each lack one attribute, in turn the type, the value and the operator, and
    // are dropped; the note is passed over as well. Only the last condition is complete.
    auto trophy =
        MakeTrophy(R"(<image_open><ANIMATION grid="2 1" frames="2"/></image_open>
        <image_close TEXTURE="data/share/image/trophy closed_anim.png"><ANIMATION frames="1"/></image_close>
        <condition value="1" operator=">="/>
        <condition value_type="int" operator=">="/>
        <condition value_type="int" value="1"/>
        <note/>
        <condition value_type="uint" value="3" operator="&gt;="/>)",
                   R"(gc_id="gc.1" desc="d_key" bonus="150" image_open="data/share/image/trophy a.png"
                                image_close="data/share/image/trophy b.png")");
    EXPECT_EQ(trophy->name, "t");
    EXPECT_EQ(trophy->gc_id, "gc.1");
    EXPECT_EQ(trophy->desc, "d_key");
    EXPECT_EQ(trophy->bonus, 150);
    EXPECT_FALSE(trophy->unlocked);
    // A child animation without a picture of its own keeps the attribute's.
    EXPECT_EQ(trophy->image_open.textureName, "data/share/image/trophy a.png");
    // The frame count comes from the child element and the picture from the attribute, so the two
    // sources are merged rather than one replacing the other.
    EXPECT_EQ(trophy->image_open.frameCount, 2);
    // Here the child names a picture of its own, which wins over the attribute.
    EXPECT_EQ(trophy->image_close.textureName, "data/share/image/trophy closed_anim.png");
    // Guards the reads of conditions[0] below.
    ASSERT_EQ(trophy->conditions.size(), 1u);
    EXPECT_EQ(trophy->conditions[0].type, G_TROPHY::VT_UINT);
    EXPECT_EQ(trophy->conditions[0].op, G_TROPHY::OP_GREATER_EQUAL);
    EXPECT_EQ(trophy->conditions[0].u, 3u);
    EXPECT_TRUE(trophy->Check(Uint(3)));

    // Missing attributes leave empty texts and a bonus of 0, and the trophy is still built.
    auto bare = MakeTrophy("");
    EXPECT_EQ(bare->gc_id, "");
    EXPECT_EQ(bare->bonus, 0);
    EXPECT_EQ(bare->image_open.textureName, "");
}

TEST(TrophyText, OperatorAndTypeTables) {
    EXPECT_EQ(G_TROPHY::ParseOperator(">"), G_TROPHY::OP_GREATER);
    EXPECT_EQ(G_TROPHY::ParseOperator("<"), G_TROPHY::OP_LESS);
    EXPECT_EQ(G_TROPHY::ParseOperator("=="), G_TROPHY::OP_EQUAL);
    EXPECT_EQ(G_TROPHY::ParseOperator("!="), G_TROPHY::OP_NOT_EQUAL);
    EXPECT_EQ(G_TROPHY::ParseOperator(">="), G_TROPHY::OP_GREATER_EQUAL);
    EXPECT_EQ(G_TROPHY::ParseOperator("<="), G_TROPHY::OP_LESS_EQUAL);
    // Text that isn't a known operator falls back to ">=".
    EXPECT_EQ(G_TROPHY::ParseOperator(""), G_TROPHY::OP_GREATER_EQUAL);
    EXPECT_EQ(G_TROPHY::ParseValueType("bool"), G_TROPHY::VT_BOOL);
    EXPECT_EQ(G_TROPHY::ParseValueType("float"), G_TROPHY::VT_FLOAT);
    EXPECT_EQ(G_TROPHY::ParseValueType("int"), G_TROPHY::VT_INT);
    EXPECT_EQ(G_TROPHY::ParseValueType("uint"), G_TROPHY::VT_UINT);
    // Type names compare with their case, so "Int" is unknown and falls back to bool.
    EXPECT_EQ(G_TROPHY::ParseValueType("Int"), G_TROPHY::VT_BOOL);
}

// Counts the trophy events a listener receives.
struct TrophyEvents {
    KES::gListener listener;
    std::vector<G_TROPHY*> received;

    // The subscription keeps the address of this object, so it must stay where it was built and
    // mustn't be copied or moved while the dispatcher can still reach it. Pointers are kept
    // instead of names so that a test can tell which trophy object was announced.
    explicit TrophyEvents(KES::gDispatcher& dispatcher) {
        listener.SubscribeTrophy<G_TROPHY>(EV_TROPHY_UPDATED, this, [](void* self, G_TROPHY* trophy) {
            static_cast<TrophyEvents*>(self)->received.push_back(trophy);
        });
        dispatcher.AddListener(&listener);
    }
};

class TrophyManagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The second "ten" has the much lower target 1. Were it kept or allowed to replace the
        // first, a report of 9 would unlock it, and the tests would notice.
        ASSERT_TRUE(document.load_string(R"(<trophies>
            <trophy name="ten"><condition value_type="int" value="10" operator=">="/></trophy>
            <trophy name="flag"><condition value_type="bool" value="true" operator="=="/></trophy>
            <trophy name="ten"><condition value_type="int" value="1" operator=">="/></trophy>
        </trophies>)"));
        ASSERT_TRUE(manager.LoadTrophies(document.child("trophies")));
        // The dispatcher is set from outside and only after loading; a manager without one still
        // unlocks but sends nothing.
        manager.dispatcher = &dispatcher;
    }

    pugi::xml_document document;
    KES::gDispatcher dispatcher;
    KCTrophyManager manager;
};

TEST_F(TrophyManagerTest, UnlocksOnceAndBroadcastsOnlyTheUnlockingReport) {
    TrophyEvents events(dispatcher);
    ASSERT_EQ(manager.Trophies().size(), 2u);  // the second "ten" is left out
    G_TROPHY* ten = manager.FindTrophy("ten");
    ASSERT_EQ(ten, manager.Trophies()[0].get());  // the first of that name

    EXPECT_FALSE(manager.UpdateTrophy("ten", Int(9)));
    EXPECT_TRUE(events.received.empty());
    EXPECT_TRUE(manager.UpdateTrophy("ten", Int(25)));
    ASSERT_EQ(events.received.size(), 1u);
    EXPECT_EQ(events.received[0], ten);
    // The repeated report is answered with false and sends no second event, so a caller may report
    // the same value as often as it likes.
    EXPECT_FALSE(manager.UpdateTrophy("ten", Int(25)));
    EXPECT_EQ(events.received.size(), 1u);

    // An unknown name is no error, just a report that unlocks nothing.
    EXPECT_FALSE(manager.UpdateTrophy("missing", Int(100)));
    EXPECT_EQ(manager.FindTrophy("Ten"), nullptr);
}

TEST_F(TrophyManagerTest, ResetAllLocksEveryTrophyAgain) {
    TrophyEvents events(dispatcher);
    EXPECT_TRUE(manager.UpdateTrophy("ten", Int(10)));
    EXPECT_TRUE(manager.UpdateTrophy("flag", Bool(true)));
    manager.ResetAll();
    for (const auto& trophy : manager.Trophies()) EXPECT_FALSE(trophy->unlocked);
    EXPECT_TRUE(manager.UpdateTrophy("ten", Int(10)));
    // Two events come from before the reset and one from after it. Locking the trophies again
    // sends none.
    EXPECT_EQ(events.received.size(), 3u);
}

TEST_F(TrophyManagerTest, WithoutADispatcherUnlocksQuietly) {
    manager.dispatcher = nullptr;
    // The result and the flag don't depend on the dispatcher; only the event is missing.
    EXPECT_TRUE(manager.UpdateTrophy("flag", Bool(true)));
    EXPECT_TRUE(manager.FindTrophy("flag")->unlocked);
}

// A second trophy of one name could never be unlocked by a report, so the award for holding all
// the others could never be earned: it is left out, and the file says so.
TEST(TrophyManager, ATrophyWhoseNameIsTakenIsLeftOutWithAMessage) {
    pugi::xml_document document;
    ASSERT_TRUE(document.load_string(R"(<trophies>
        <trophy name="ten"><condition value_type="int" value="10" operator=">="/></trophy>
        <trophy name="flag"><condition value_type="bool" value="true" operator="=="/></trophy>
        <trophy name="ten"><condition value_type="int" value="1" operator=">="/></trophy>
        <trophy name="flag"><condition value_type="int" value="5" operator=">="/></trophy>
        <trophy name="Ten"><condition value_type="int" value="3" operator=">="/></trophy>
    </trophies>)"));
    KCTrophyManager manager;
    // The message goes to stderr, so the capture has to begin before the load and end before the
    // text is searched.
    testing::internal::CaptureStderr();
    ASSERT_TRUE(manager.LoadTrophies(document.child("trophies"), "trophies.xml"));
    const std::string log = testing::internal::GetCapturedStderr();
    std::vector<std::string> names;
    for (const auto& trophy : manager.Trophies()) names.push_back(trophy->name);
    // "Ten" stays because names are compared with their case. The list keeps the order of the
    // file.
    EXPECT_EQ(names, (std::vector<std::string>{"ten", "flag", "Ten"}));
    EXPECT_NE(log.find("trophies.xml: trophy \"ten\" appears again"), std::string::npos) << log;
    EXPECT_NE(log.find("trophies.xml: trophy \"flag\" appears again"), std::string::npos) << log;
    // Checks that a name differing only in case causes no message.
    EXPECT_EQ(log.find("\"Ten\" appears"), std::string::npos) << log;
    // The first of each name stands, and unlocking every name unlocks every trophy.
    EXPECT_FALSE(manager.UpdateTrophy("ten", Int(9)));
    EXPECT_TRUE(manager.UpdateTrophy("ten", Int(10)));
    EXPECT_TRUE(manager.UpdateTrophy("flag", Bool(true)));
    EXPECT_TRUE(manager.UpdateTrophy("Ten", Int(3)));
    for (const auto& trophy : manager.Trophies()) EXPECT_TRUE(trophy->unlocked) << trophy->name;
    // A list loaded on top keeps the names already held.
    pugi::xml_document more;
    // LoadTrophies adds to the list instead of replacing it. From this document "ten" is refused
    // because the earlier load holds it, and "new" joins the three already there, which makes
    // four.
    ASSERT_TRUE(more.load_string(R"(<trophies><trophy name="ten"/><trophy name="new"/></trophies>)"));
    testing::internal::CaptureStderr();
    ASSERT_TRUE(manager.LoadTrophies(more.child("trophies"), "more.xml"));
    // The message carries the name passed with this load, so it points to the list with the repeat
    // and not to the one that had the name first.
    EXPECT_NE(testing::internal::GetCapturedStderr().find("more.xml: trophy \"ten\" appears again"),
              std::string::npos);
    EXPECT_EQ(manager.Trophies().size(), 4u);
}

TEST(TrophyManager, ANullElementLoadsNothing) {
    KCTrophyManager manager;
    // A null element is answered with false, and the list stays empty.
    EXPECT_FALSE(manager.LoadTrophies(pugi::xml_node()));
    EXPECT_TRUE(manager.Trophies().empty());
}

}  // namespace
