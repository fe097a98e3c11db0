/*
 * Checks KCProperty, which keeps one value as int, unsigned, float, text and pair, and
 * KCPropertyMap, which stores such values by key. The property tests call one setter and then
 * compare the forms it must have rewritten. The map tests attach a Recorder as the map's listener,
 * change entries, and look at how many reports arrived, for which key and from which entry's
 * address. Later tests cover copying between maps, missing keys, XML loading and saving, and the
 * global command line map.
 */
#include "engine/core/property_map.h"

#include <climits>
#include <cmath>
#include <limits>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <pugixml.hpp>

namespace {

struct Report {
    std::string key;
    // Compared with the address of an entry, to show which map's entry sent the report; it is not
    // followed.
    const KCProperty* property;
    // Read during the callback, so it shows what a listener sees at that moment rather than the
    // entry's later value.
    int intValue;
};

// Records every change the map reports.
struct Recorder {
    std::vector<Report> reports;

    static void OnChanged(void* self, const std::string& key, const KCProperty& property) {
        // The map hands back the untyped pointer that Listen stored, so the cast holds only while
        // listenerObject and listenerFunction are set as a pair.
        static_cast<Recorder*>(self)->reports.push_back({key, &property, property.GetInt()});
    }
    // The map keeps a bare pointer to this recorder, and a copied or assigned map takes it over
    // too. The recorder must therefore stay alive and in place for as long as any of those maps
    // can report a change.
    void Listen(KCPropertyMap& map) {
        map.listenerObject = this;
        map.listenerFunction = &Recorder::OnChanged;
    }
};

// The text is both an expected value and the label on the other failures, so a failing row in a
// table can be told from its neighbours.
void ExpectForms(const KCProperty& p, int i, unsigned u, float f, const std::string& text, float x, float y) {
    EXPECT_EQ(p.GetInt(), i) << text;
    EXPECT_EQ(p.GetUnsigned(), u) << text;
    EXPECT_FLOAT_EQ(p.GetFloat(), f) << text;
    EXPECT_EQ(p.GetString(), text);
    EXPECT_FLOAT_EQ(p.GetPair().x, x) << text;
    EXPECT_FLOAT_EQ(p.GetPair().y, y) << text;
}

// --- one property ---

struct StringCase {
    std::string text;
    int i;
    unsigned u;
    float f;
    float x, y;
};

// GoogleTest finds this through the argument's namespace and uses it to show the parameter;
// without it a failing case would be shown as raw bytes.
void PrintTo(const StringCase& c, std::ostream* os) {
    *os << '"' << c.text << '"';
}

class PropertySetString : public ::testing::TestWithParam<StringCase> {};

TEST_P(PropertySetString, DerivesEveryForm) {
    const StringCase& c = GetParam();
    KCProperty p;
    p.SetString("9 9");  // the pair of an earlier value must not survive
    p.SetString(c.text);
    ExpectForms(p, c.i, c.u, c.f, c.text, c.x, c.y);
}

// The int and float forms are read from the text separately: in "1.5e2" the int stops at the dot
// and gives 1, while the float takes the exponent and gives 150. A negative number wraps in the
// unsigned form, so -1 becomes 4294967296 - 1 = 4294967295.
INSTANTIATE_TEST_SUITE_P(
    Texts, PropertySetString,
    ::testing::Values(StringCase{"12.5", 12, 12, 12.5f, 0, 0},  // one number: no pair
                      StringCase{"3 4", 3, 3, 3.0f, 3, 4}, StringCase{"abc", 0, 0, 0.0f, 0, 0},
                      StringCase{"", 0, 0, 0.0f, 0, 0}, StringCase{" \t42abc", 42, 42, 42.0f, 0, 0},
                      StringCase{"-1", -1, 4294967295u, -1.0f, 0, 0}, StringCase{"1.5e2", 1, 1, 150.0f, 0, 0},
                      StringCase{"-2.5 7.25", -2, 4294967294u, -2.5f, -2.5f, 7.25f}));

struct FloatCase {
    float value;
    int i;
    unsigned u;
    std::string text;
};

void PrintTo(const FloatCase& c, std::ostream* os) {
    *os << c.text;
}

class PropertySetFloat : public ::testing::TestWithParam<FloatCase> {};

TEST_P(PropertySetFloat, TruncatesTowardZero) {
    const FloatCase& c = GetParam();
    KCProperty p;
    // Gives the property a pair first, so the check below proves that SetFloat clears it.
    p.SetString("1 2");
    p.SetFloat(c.value);
    EXPECT_EQ(p.GetInt(), c.i);
    EXPECT_EQ(p.GetUnsigned(), c.u);
    EXPECT_EQ(p.GetString(), c.text);
    EXPECT_EQ(p.GetPair(), KES::KS_VECTOR2{});
    // NaN is unequal even to itself, so this comparison would fail for a correctly stored NaN.
    if (!std::isnan(c.value)) {
        EXPECT_EQ(p.GetFloat(), c.value);
    }
}

// The text has six significant digits, so 10000000 turns into "1e+07" although the int stays
// exact. For -3e9 the unsigned is -3000000000 + 4294967296 = 1294967296. 1e20 does not fit 64 bits
// either, and its expected 4294967295 equals the low 32 bits of the largest signed 64-bit value.
INSTANTIATE_TEST_SUITE_P(
    Values, PropertySetFloat,
    ::testing::Values(FloatCase{2.7f, 2, 2, "2.7"}, FloatCase{-1.5f, -1, 4294967295u, "-1.5"},
                      FloatCase{0.5f, 0, 0, "0.5"}, FloatCase{10000000.0f, 10000000, 10000000, "1e+07"},
                      // Beyond int: the int saturates; the unsigned keeps the low bits of the 64-bit value.
                      FloatCase{3e9f, INT_MAX, 3000000000u, "3e+09"},
                      FloatCase{-3e9f, INT_MIN, 1294967296u, "-3e+09"},
                      FloatCase{1e20f, INT_MAX, 4294967295u, "1e+20"},
                      FloatCase{std::numeric_limits<float>::quiet_NaN(), 0, 0, "nan"}));

TEST(Property, OtherSettersWriteAllForms) {
    KCProperty p;
    p.SetString("5 6");
    p.SetBool(true);
    ExpectForms(p, 1, 1, 1.0f, "1", 0, 0);
    p.SetBool(false);
    ExpectForms(p, 0, 0, 0.0f, "0", 0, 0);
    p.SetInt(-5);
    ExpectForms(p, -5, 4294967291u, -5.0f, "-5", 0, 0);
    // The same 32 bits read as an int are -1. A float has 24 significant bits, so 4294967295 is
    // rounded up to 4294967296.
    p.SetUnsigned(4294967295u);
    ExpectForms(p, -1, 4294967295u, 4294967296.0f, "4294967295", 0, 0);
}

// --- change reports ---

TEST(PropertyMap, ReportsChangesOfExistingEntriesOnly) {
    KCPropertyMap map;
    Recorder recorder;
    recorder.Listen(map);

    map.SetInt("coins", 5);  // new key
    // The key exists by now and its value changes, yet no report is expected: of the setters tried
    // here, SetBool is the silent one.
    map.SetBool("coins", true);
    EXPECT_TRUE(recorder.reports.empty());

    map.SetInt("coins", 7);
    ASSERT_EQ(recorder.reports.size(), 1u);
    EXPECT_EQ(recorder.reports[0].key, "coins");
    // The listener must be given the stored entry itself, not a temporary copy of it.
    EXPECT_EQ(recorder.reports[0].property, &map.GetConst("coins"));
    EXPECT_EQ(recorder.reports[0].intValue, 7);  // reported after every form is written

    map.SetUnsigned("coins", 8);
    map.SetFloat("coins", 9.5f);
    map.SetString("coins", "10");
    // An entry fetched with Get reports on its own, without passing through a setter of the map.
    // That makes five reports: SetInt, SetUnsigned, SetFloat, SetString and this one.
    map.Get("coins").SetInt(11);  // through the entry itself
    ASSERT_EQ(recorder.reports.size(), 5u);
    EXPECT_EQ(recorder.reports[4].intValue, 11);
}

TEST(PropertyMap, EntriesKeepReportingWhileOthersAreInserted) {
    KCPropertyMap map;
    Recorder recorder;
    recorder.Listen(map);
    map.SetInt("m", 1);
    // A hundred inserts make the container grow. If that moved entries or left them with a stale
    // key or owner, the two changes below would be reported wrongly or not at all.
    for (int i = 0; i < 100; ++i) map.SetInt("k" + std::to_string(i), i);
    map.SetInt("m", 2);
    map.SetInt("k50", 3);
    ASSERT_EQ(recorder.reports.size(), 2u);
    EXPECT_EQ(recorder.reports[0].key, "m");
    EXPECT_EQ(recorder.reports[1].key, "k50");
}

TEST(PropertyMap, CopyReportsItsOwnEntriesToTheSameListener) {
    Recorder recorder;
    auto original = std::make_unique<KCPropertyMap>();
    recorder.Listen(*original);
    original->SetInt("a", 1);
    original->SetString("b", "3 4");

    KCPropertyMap copy(*original);
    original.reset();  // the copy must not point into the original
    copy.SetInt("a", 2);
    ASSERT_EQ(recorder.reports.size(), 1u);
    // The address proves that the copy's own entry reported, although the listener was taken over
    // from the original.
    EXPECT_EQ(recorder.reports[0].property, &copy.GetConst("a"));
    EXPECT_EQ(copy.GetConst("b").GetPair(), (KES::KS_VECTOR2{3, 4}));
}

TEST(PropertyMap, AssignmentRepointsEntries) {
    Recorder first, second;
    KCPropertyMap a, b;
    first.Listen(a);
    second.Listen(b);
    a.SetInt("x", 1);
    b.SetInt("y", 1);

    // Assignment replaces the whole content, so "y" disappears, and each entry of b must then
    // report as part of b and no longer as part of a.
    b = a;
    EXPECT_FALSE(b.Has("y"));
    b.SetInt("x", 2);
    a.SetInt("x", 3);
    ASSERT_EQ(first.reports.size(), 2u);  // b took a's listener too
    EXPECT_EQ(first.reports[0].property, &b.GetConst("x"));
    EXPECT_EQ(first.reports[1].property, &a.GetConst("x"));
    EXPECT_EQ(b.GetConst("x").GetInt(), 2);
    EXPECT_EQ(a.GetConst("x").GetInt(), 3);

    auto& self = a;
    // An assignment that cleared the target before copying would lose "x" here; the entry and its
    // link to the listener must both survive.
    a = self;
    a.SetInt("x", 4);
    ASSERT_EQ(first.reports.size(), 3u);
    EXPECT_EQ(first.reports[2].property, &a.GetConst("x"));
}

TEST(PropertyMap, PropertyCopiedOutOfAMapReportsToNobody) {
    Recorder recorder;
    KCProperty loose;
    {
        KCPropertyMap map;
        recorder.Listen(map);
        map.SetInt("x", 1);
        // Both ways of copying, assignment here and construction below, must leave the link to the
        // map behind. Otherwise the later SetInt on the loose property would reach into a
        // destroyed map.
        loose = map.GetConst("x");
        KCProperty constructed(map.GetConst("x"));
        constructed.SetInt(5);
    }
    loose.SetInt(2);  // the map is gone
    EXPECT_TRUE(recorder.reports.empty());
    EXPECT_EQ(loose.GetInt(), 2);
}

// --- SetProperty, Get ---

TEST(PropertyMap, SetPropertyCopiesNewKeysAndRederivesExistingOnes) {
    KCProperty source;
    source.SetFloat(1234567.0f);  // text "1.23457e+06"

    KCPropertyMap map;
    Recorder recorder;
    recorder.Listen(map);
    map.SetProperty("new", source);
    // Under a new key every form is copied as it is, so the int keeps 1234567 even though the text
    // has been rounded.
    ExpectForms(map.GetConst("new"), 1234567, 1234567, 1234567.0f, "1.23457e+06", 0, 0);
    EXPECT_TRUE(recorder.reports.empty());

    map.SetInt("old", 0);
    map.SetProperty("old", source);
    // An existing key is set again from the source's text. Reading "1.23457e+06" as an int stops
    // at the dot and gives 1, and the float comes back as 1234570.
    ExpectForms(map.GetConst("old"), 1, 1, 1234570.0f, "1.23457e+06", 0, 0);
    ASSERT_EQ(recorder.reports.size(), 1u);

    map.SetInt("new", 9);  // the copied entry reports to this map
    ASSERT_EQ(recorder.reports.size(), 2u);
    EXPECT_EQ(recorder.reports[1].property, &map.GetConst("new"));
}

TEST(PropertyMap, MissingKeyGivesDefaultAndLeavesMapUnchanged) {
    KCPropertyMap map;
    map.SetInt("present", 1);
    ExpectForms(map.GetConst("absent"), 0, 0, 0.0f, "", 0, 0);
    map.Get("absent").SetInt(5);  // lost
    // The 5 written through the previous miss must not show up here, so each miss has to start
    // from default values.
    ExpectForms(map.Get("other"), 0, 0, 0.0f, "", 0, 0);
    EXPECT_FALSE(map.Has("absent"));
    EXPECT_EQ(map.GetEntries().size(), 1u);
}

TEST(PropertyMap, SetNameUsesTheNameKey) {
    KCPropertyMap map;
    map.SetName("Level 1");
    EXPECT_EQ(map.GetConst("name").GetString(), "Level 1");
}

// --- XML ---

TEST(PropertyMap, LoadXmlReadsExactBooleansAndTexts) {
    pugi::xml_document doc;
    // By default pugixml drops comments while parsing. The extra flag keeps the comment as a node,
    // so that LoadXml really meets one.
    ASSERT_TRUE(doc.load_string(R"(<settings>
        <param key="on" value="true"/>
        <param key="off" value="false"/>
        <param key="capital" value="True"/>
        <param key="yes" value="yes"/>
        <item key="speed" value="2.5"/>
        <param key="dup" value="1"/>
        <param key="dup" value="2"/>
        <param value="no key"/>
        <param key="no value"/>
        text between
        <!-- comment -->
    </settings>)",
                                pugi::parse_default | pugi::parse_comments));
    KCPropertyMap map;
    // Loading merges into what the map already holds: "kept" is not in the XML and stays, while
    // "speed" is overwritten.
    map.SetInt("kept", 4);
    map.SetInt("speed", 1);
    map.LoadXml(doc.child("settings"));

    ExpectForms(map.GetConst("on"), 1, 1, 1.0f, "1", 0, 0);
    ExpectForms(map.GetConst("off"), 0, 0, 0.0f, "0", 0, 0);
    // Just the exact words "true" and "false" turn into 1 and 0; "True" is kept as plain text,
    // which has no number in it and so gives 0.
    ExpectForms(map.GetConst("capital"), 0, 0, 0.0f, "True", 0, 0);
    EXPECT_EQ(map.GetConst("yes").GetInt(), 0);
    EXPECT_FLOAT_EQ(map.GetConst("speed").GetFloat(), 2.5f);  // element name not looked at
    EXPECT_EQ(map.GetConst("dup").GetInt(), 2);
    // pugixml returns an empty string for a missing attribute, so a param without a key is stored
    // under the empty key, and one without a value gets empty text.
    EXPECT_EQ(map.GetConst("").GetString(), "no key");
    ASSERT_TRUE(map.Has("no value"));
    EXPECT_EQ(map.GetConst("no value").GetString(), "");
    EXPECT_EQ(map.GetConst("kept").GetInt(), 4);
    // on, off, capital, yes, speed, dup, "", no value, kept: text and comment nodes add nothing
    EXPECT_EQ(map.GetEntries().size(), 9u);
}

// Collects the pairs in document order and checks the shape of each node on the way: the element
// name, then key as first attribute and value as second.
std::vector<std::pair<std::string, std::string>> Params(const pugi::xml_node& node) {
    std::vector<std::pair<std::string, std::string>> params;
    for (const pugi::xml_node child : node.children()) {
        EXPECT_STREQ(child.name(), "param");
        EXPECT_STREQ(child.first_attribute().name(), "key");
        EXPECT_STREQ(child.first_attribute().next_attribute().name(), "value");
        params.emplace_back(child.attribute("key").value(), child.attribute("value").value());
    }
    return params;
}

TEST(PropertyMap, SaveXmlWritesParamsInByteOrder) {
    KCPropertyMap map;
    map.SetBool("flag", true);
    map.SetFloat("b", 0.25f);
    map.SetString("Zed", "3 4");
    map.SetInt("a", -7);
    pugi::xml_document doc;
    map.SaveXml(doc.append_child("game"));

    // Upper case sorts before lower case in byte order, so "Zed" comes first although it was set
    // third. The boolean is written as "1", not as "true".
    const std::vector<std::pair<std::string, std::string>> expected{
        {"Zed", "3 4"}, {"a", "-7"}, {"b", "0.25"}, {"flag", "1"}};
    EXPECT_EQ(Params(doc.child("game")), expected);

    KCPropertyMap loaded;
    loaded.LoadXml(doc.child("game"));
    EXPECT_EQ(loaded.GetConst("flag").GetInt(), 1);
    EXPECT_EQ(loaded.GetConst("a").GetInt(), -7);
    EXPECT_EQ(loaded.GetConst("Zed").GetPair(), (KES::KS_VECTOR2{3, 4}));
}

// --- command line ---

TEST(PropertyMap, CommandLineValueGoesToTheCommandLineMap) {
    KCPropertyMap* saved = KES::g_CommandLine;
    KES::g_CommandLine = nullptr;
    KES::SetCommandLineValue("w", "800");  // no map: nothing

    KCPropertyMap commandLine;
    KES::g_CommandLine = &commandLine;
    KES::SetCommandLineValue("w", "800");
    // The global is put back before the checks, so it does not go on pointing to a local map that
    // ends with this test.
    KES::g_CommandLine = saved;
    EXPECT_EQ(commandLine.GetConst("w").GetInt(), 800);
    EXPECT_EQ(commandLine.GetConst("w").GetString(), "800");
}

}  // namespace
