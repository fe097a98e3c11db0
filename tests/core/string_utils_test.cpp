/*
 * Checks the text helpers with tables of inputs and expected results: numbers and booleans read
 * from text and written back, splitting, conversion between UTF-8 and wide text, and line
 * wrapping. Many rows are edge cases such as empty text, trailing junk, overflow and broken
 * encodings. The readers do not throw on bad input but fall back to a fixed value, and the tables
 * pin that value down.
 */
#include <gtest/gtest.h>

#include <climits>
#include <deque>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/string_utils.h"

namespace {

struct IntCase {
    const char* text;
    // Whether a number was found at all. Overflow still counts as found, with the value held at
    // the nearest limit.
    bool read;
    int value;
};

TEST(FromString, IntFollowsTheStreamRules) {
    const IntCase cases[] = {
        {"42", true, 42},
        {" 42abc", true, 42},
        {"\t\n-17", true, -17},
        {"+8", true, 8},
        {"abc", false, 0},
        {"", false, 0},
        {"-", false, 0},
        {"3.9", true, 3},
        {"99999999999", true, INT_MAX},
        {"-99999999999", true, INT_MIN},
    };
    for (const IntCase& c : cases) {
        // Starts from a value no row expects, so a failed read is seen to write 0 and not just
        // leave the variable alone.
        int out = 12345;
        EXPECT_EQ(KES::FromStringInt(out, c.text), c.read) << c.text;
        EXPECT_EQ(out, c.value) << c.text;
        EXPECT_EQ(KES::ToInt(c.text), c.value) << c.text;
    }
}

TEST(FromString, UnsignedWrapsAMinusSign) {
    unsigned out = 7;
    // The minus sign is accepted and the value wraps modulo 2^32, whereas a number too large is
    // held at UINT_MAX and does not wrap.
    EXPECT_TRUE(KES::FromStringUnsigned(out, "-1"));
    EXPECT_EQ(out, 4294967295u);
    EXPECT_TRUE(KES::FromStringUnsigned(out, " 4294967295"));
    EXPECT_EQ(out, 4294967295u);
    EXPECT_TRUE(KES::FromStringUnsigned(out, "99999999999"));
    EXPECT_EQ(out, UINT_MAX);
    EXPECT_FALSE(KES::FromStringUnsigned(out, "x1"));
    // The failed read replaces the UINT_MAX left by the call before it.
    EXPECT_EQ(out, 0u);
}

TEST(FromString, Float) {
    struct Case {
        const char* text;
        bool read;
        float value;
    };
    const Case cases[] = {{"1.5e2", true, 150.0f}, {" 2.5xyz", true, 2.5f}, {"-0.25", true, -0.25f},
                          {".5", true, 0.5f},      {"7", true, 7.0f},       {"abc", false, 0.0f},
                          {"", false, 0.0f}};
    for (const Case& c : cases) {
        float out = 99.0f;
        EXPECT_EQ(KES::FromStringFloat(out, c.text), c.read) << c.text;
        EXPECT_FLOAT_EQ(out, c.value) << c.text;
    }
}

TEST(ToBool, ExactWordsThenNumbers) {
    // Text other than the exact words is read as a number, and any value but zero is true. So "-3"
    // is true, while "yes" and "True" contain no number and are false.
    const std::pair<const char*, bool> cases[] = {{"true", true}, {"false", false}, {"1", true},
                                                  {"0", false},   {"2", true},      {"", false},
                                                  {"yes", false}, {"True", false},  {"-3", true}};
    for (const auto& [text, expected] : cases) EXPECT_EQ(KES::ToBool(text), expected) << text;
}

TEST(ParseXmlBool, FirstCharacterDecides) {
    // Looser than ToBool: "True" and "yes" are true here. A leading blank is not skipped, so "
    // true" is false.
    const std::pair<const char*, bool> cases[] = {
        {"1", true},  {"true", true},   {"True", true}, {"yes", true}, {"Y", true},
        {"0", false}, {"false", false}, {"no", false},  {"", false},   {" true", false}};
    for (const auto& [text, expected] : cases) EXPECT_EQ(KES::ParseXmlBool(text), expected) << text;
}

TEST(ToString, Numbers) {
    EXPECT_EQ(KES::ToString(-42), "-42");
    // INT_MIN has no positive counterpart in an int, so a conversion that first dropped the sign
    // would overflow on it.
    EXPECT_EQ(KES::ToString(INT_MIN), "-2147483648");
    EXPECT_EQ(KES::ToStringUnsigned(4294967295u), "4294967295");
    EXPECT_EQ(KES::ToStringBool(true), "1");
    EXPECT_EQ(KES::ToStringBool(false), "0");
    EXPECT_EQ(KES::ToWString(-5), L"-5");
    EXPECT_EQ(KES::ToWStringUnsigned(17u), L"17");
}

TEST(ToString, FloatUsesTheStreamDefaultFormat) {
    // Six significant digits, with an exponent once the power of ten reaches 6 or falls below -4.
    // So 100000 and 0.0001 are written out, while 1234567 becomes "1.23457e+06" and 0.00001
    // becomes "1e-05".
    const std::pair<float, const char*> cases[] = {{2.7f, "2.7"},
                                                   {0.5f, "0.5"},
                                                   {10000000.0f, "1e+07"},
                                                   {100000.0f, "100000"},
                                                   {1234567.0f, "1.23457e+06"},
                                                   {0.0001f, "0.0001"},
                                                   {0.00001f, "1e-05"},
                                                   {-3.0f, "-3"},
                                                   {0.0f, "0"},
                                                   {1.0f / 3.0f, "0.333333"}};
    for (const auto& [value, text] : cases) EXPECT_EQ(KES::ToStringFloat(value), text) << text;
}

TEST(FromHexString, Table) {
    // Reading accepts an "0x" prefix and leading blanks, and stops at the first character that is
    // not a hex digit, so "12zz" gives 0x12. Nine digits do not fit 32 bits and give the largest
    // value.
    const std::pair<const char*, std::uint32_t> cases[] = {
        {"FF00ff80", 0xFF00FF80u},  {"ff", 0xFFu}, {"0x1A", 0x1Au}, {"12zz", 0x12u}, {"g1", 0u}, {"", 0u},
        {"FFFFFFFFF", 0xFFFFFFFFu}, {" 80", 0x80u}};
    for (const auto& [text, value] : cases) EXPECT_EQ(KES::FromHexString(text), value) << text;
}

TEST(ReplaceAll, BackslashesBecomeSlashes) {
    std::string path = "data\\share\\main\\a.xml";
    KES::replaceAll(path);
    EXPECT_EQ(path, "data/share/main/a.xml");
}

using Pieces = std::deque<std::string>;

TEST(Split, Table) {
    struct Case {
        const char* text;
        char separator;
        // When true the separators are left out of the pieces; when false each piece keeps the
        // separator that ended it.
        bool drop;
        Pieces pieces;
    };
    // A separator at the end adds no empty piece, but one at the start or two in a row do: "/a/"
    // gives "" and "a". A lone "," therefore gives one empty piece, and empty text gives none.
    const Case cases[] = {
        {"", ',', true, {}},
        {"a", ',', true, {"a"}},
        {"/a/", '/', true, {"", "a"}},
        {"a,b,,c", ',', true, {"a", "b", "", "c"}},
        {"a,b,", ',', true, {"a", "b"}},
        {",", ',', true, {""}},
        {"data/share/x", '/', false, {"data/", "share/", "x"}},
        {"a/b/", '/', false, {"a/", "b/"}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(KES::Split(c.text, c.separator, c.drop), c.pieces) << c.text;
        // Both functions must agree on every row, so a change to one has to be made in the other.
        EXPECT_EQ(KES::SplitFields(c.text, c.separator, c.drop), c.pieces) << c.text;
    }
}

TEST(SplitByString, CommandStrings) {
    EXPECT_EQ(KES::SplitByString("gameplay::process::undo", "::"), (Pieces{"gameplay", "process", "undo"}));
    // The four colons are two separators with an empty piece between them, and the pair at the end
    // adds nothing.
    EXPECT_EQ(KES::SplitByString("a::::b::", "::"), (Pieces{"a", "", "b"}));
    EXPECT_EQ(KES::SplitByString("a:b", "::"), (Pieces{"a:b"}));
    EXPECT_EQ(KES::SplitByString("", "::"), Pieces{});
    // An empty separator would never advance.
    EXPECT_EQ(KES::SplitByString("abc", ""), (Pieces{"abc"}));
}

TEST(SplitNumberFields, RunsOfWhiteSpaceAreOneSeparator) {
    using Fields = std::vector<std::string_view>;
    // Unlike Split, neither a double blank nor blanks at the ends produce empty fields.
    EXPECT_EQ(KES::SplitNumberFields("3  4"), (Fields{"3", "4"}));
    EXPECT_EQ(KES::SplitNumberFields(" 1\t2\n 3 "), (Fields{"1", "2", "3"}));
    EXPECT_EQ(KES::SplitNumberFields("   "), Fields{});
    EXPECT_EQ(KES::SplitNumberFields(""), Fields{});
}

TEST(ParsePlatform, FirstLetter) {
    // Upper or lower case makes no difference, and text that starts with none of the known
    // letters, or is empty, gives 0.
    const std::pair<const char*, int> cases[] = {{"osx", 1},     {"OS", 1}, {"Ios", 2}, {"ios", 2},
                                                 {"android", 3}, {"A", 3},  {"win", 0}, {"", 0}};
    for (const auto& [text, value] : cases) EXPECT_EQ(KES::ParsePlatform(text), value) << text;
}

TEST(WideText, RoundTripsUtf8) {
    // Mixes characters of one, two, three and four bytes, so each length of UTF-8 sequence goes
    // through both directions.
    const std::string utf8 = "Ошибка \xE2\x82\xAC \xF0\x9F\x98\x80 abc";
    const std::wstring wide = KES::ToWide(utf8);
    EXPECT_EQ(wide, L"Ошибка \u20AC \U0001F600 abc");
    EXPECT_EQ(KES::ToUtf8(wide), utf8);
    EXPECT_EQ(KES::ToWide(""), L"");
}

// What has no form on the other side becomes U+FFFD, one for each broken sequence (as long as it
// went on being valid), so that text written out is always valid UTF-8.
TEST(WideText, WhatCannotBeEncodedBecomesTheReplacementCharacter) {
    // The number of replacements depends on how far a sequence stayed valid. E2 82 is a proper
    // beginning and counts as one, but ED may not be followed by A0, so each of those three bytes
    // is replaced by itself.
    const std::pair<std::string, std::wstring> fromUtf8[] = {
        {"\xED\xA0\x80", L"\uFFFD\uFFFD\uFFFD"},              // an encoded surrogate
        {"a\x80z", L"a\uFFFDz"},                                // a lone continuation byte
        {"\xC0\xAF", L"\uFFFD\uFFFD"},                          // an overlong "/"
        {"\xE2\x82", L"\uFFFD"},                                // cut short
        {"\xE2\x82x", L"\uFFFDx"},                              // cut short before more text
        {"\xF4\x90\x80\x80", L"\uFFFD\uFFFD\uFFFD\uFFFD"},    // beyond U+10FFFF
        {"\xFF\xFE", L"\uFFFD\uFFFD"},
        {"\xEF\xBF\xBD", L"\uFFFD"},                            // the character itself
        {"\xF4\x8F\xBF\xBF", L"\U0010FFFF"},
    };
    for (const auto& [utf8, wide] : fromUtf8) EXPECT_EQ(KES::ToWide(utf8), wide) << utf8;

    // Surrogates cannot be written as escapes in a literal, so they are cast from numbers;
    // 0x110000 also needs a wchar_t wider than 16 bits. The literal before "b" is split because
    // the hex escape would otherwise take in the b as another digit.
    const std::pair<std::wstring, std::string> toUtf8[] = {
        {std::wstring(1, static_cast<wchar_t>(0xD800)), "\xEF\xBF\xBD"},
        {std::wstring{L'a', static_cast<wchar_t>(0xDFFF), L'b'}, "a\xEF\xBF\xBD" "b"},
        {std::wstring(1, static_cast<wchar_t>(0x110000)), "\xEF\xBF\xBD"},
        {std::wstring(1, static_cast<wchar_t>(-1)), "\xEF\xBF\xBD"},
        {L"\U0010FFFF", "\xF4\x8F\xBF\xBF"},
    };
    for (const auto& [wide, utf8] : toUtf8) EXPECT_EQ(KES::ToUtf8(wide), utf8);
}

}  // namespace

namespace {

struct WrapCase {
    const wchar_t* text;
    int width;
    std::vector<std::wstring> lines;
};

// The simplest measure, one unit per character, so the widths in the table can be counted by hand.
int Characters(std::wstring_view line) {
    return static_cast<int>(line.size());
}

TEST(WrapText, BreaksAtBlanksAndInsideTooLongWords) {
    // Blanks in a row shrink to one, and line breaks in the text are kept, including an empty
    // line. With width 10, "see /aaaa/" would just fit, but a word too long for a line starts on a
    // new one: "/aaaa/bbbb/" has 11 characters, so the break comes after "/aaaa/". "cccc.xml now"
    // would need 12, so "now" moves down.
    const WrapCase cases[] = {
        {L"", 10, {L""}},
        {L"one two three", 7, {L"one two", L"three"}},
        {L"one two three", 13, {L"one two three"}},
        {L"a  b", 10, {L"a b"}},
        {L"first\n\nlast line", 5, {L"first", L"", L"last", L"line"}},
        // A path breaks after a slash that fits, a word without one where the line is full.
        {L"see /aaaa/bbbb/cccc.xml now", 10, {L"see", L"/aaaa/", L"bbbb/", L"cccc.xml", L"now"}},
        {L"abcdefghij", 4, {L"abcd", L"efgh", L"ij"}},
        // No room at all still makes progress, a character a line.
        {L"ab", 0, {L"a", L"b"}},
    };
    for (const WrapCase& c : cases) {
        EXPECT_EQ(KES::WrapText(c.text, c.width, &Characters), c.lines)
            << KES::ToUtf8(c.text) << " / " << c.width;
    }
}

TEST(WrapText, MeasuresWithTheGivenWidthNotTheCharacterCount) {
    // Wide letters (W, Ш) count three, the rest one: the lines hold fewer of them.
    const auto measure = [](std::wstring_view line) {
        int width = 0;
        for (wchar_t c : line) width += (c == L'W' || c == L'Ш') ? 3 : 1;
        return width;
    };
    for (const wchar_t* text : {L"ab WW cd", L"ab ШШ cd"}) {
        // Counting characters, "ab WW" takes 5 of 7, and adding " cd" would make 8.
        EXPECT_EQ(KES::WrapText(text, 7, &Characters),
                  (std::vector<std::wstring>{L"ab " + std::wstring(text + 3, 2), L"cd"}));
        // By measured width "ab WW" is 2 + 1 + 6 = 9, which is over 7, so the wide pair gets its
        // own line of 6 and "cd" no longer fits beside it.
        EXPECT_EQ(KES::WrapText(text, 7, measure),
                  (std::vector<std::wstring>{L"ab", std::wstring(text + 3, 2), L"cd"}));
    }
}

}  // namespace
