/*
 * Pins down the exact text and return code of the wide formatter, its string-returning wrapper and
 * the time formatter. Most tests go through the Format helper, which builds a guarded buffer,
 * calls FormatWide and hands back both the result and the text up to the terminator. The result is
 * the number of characters written when everything fits, -1 when the text is cut, and 0 when
 * formatting is refused or a null string ends it. The tests share no state and can run in any
 * order.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "engine/core/format.h"

namespace {

// Formats into a buffer of the given capacity that is filled with '#' beforehand, so that a write
// past the terminator shows.
struct Formatted {
    int result;
    std::wstring text;
};

template <class... Args>
Formatted Format(std::size_t capacity, const wchar_t* format, const Args&... args) {
    // The four extra characters belong to the allocation, so a short overrun is caught by the
    // check below instead of damaging the heap.
    std::wstring buffer(capacity + 4, L'#');
    const int result = KES::FormatWide(buffer.data(), capacity, format, args...);
    EXPECT_EQ(buffer.substr(capacity), L"####") << "wrote past the capacity";
    // With no capacity there is no terminator to stop at, so reading the buffer as a C string
    // would return the fill characters.
    return {result, capacity ? std::wstring(buffer.c_str()) : L""};
}

TEST(FormatWide, CutAtTheCapacity) {
    // The capacity includes the terminator: 4 leaves room for three characters, and the six of
    // "abcdef" need 7. At 6 the last letter is lost and the result turns to -1.
    Formatted f = Format(4, L"abcdef");
    EXPECT_EQ(f.result, -1);
    EXPECT_EQ(f.text, L"abc");
    f = Format(7, L"abcdef");
    EXPECT_EQ(f.result, 6);
    EXPECT_EQ(f.text, L"abcdef");
    f = Format(6, L"abcdef");
    EXPECT_EQ(f.result, -1);
    EXPECT_EQ(f.text, L"abcde");
    // Room for the terminator alone still gives a terminated, empty text.
    f = Format(1, L"abc");
    EXPECT_EQ(f.result, -1);
    EXPECT_EQ(f.text, L"");
    // A conversion cut in its padding.
    f = Format(4, L"%05d", 42);
    EXPECT_EQ(f.result, -1);
    // The full output would be "00042"; the first three characters are all padding.
    EXPECT_EQ(f.text, L"000");
}

TEST(FormatWide, NothingForNoCapacityOrFormat) {
    wchar_t buffer[4] = {L'x', L'x', L'x', L'x'};
    EXPECT_EQ(KES::FormatWide(buffer, 0, L"abc"), 0);
    EXPECT_EQ(KES::FormatWide(buffer, 4, nullptr), 0);
    // The first character is still 'x', so a refused call does not even write a terminator.
    EXPECT_EQ(buffer[0], L'x');
}

struct Case {
    const wchar_t* format;
    std::wstring expected;
};

TEST(FormatWide, ConversionsWithOneArgument) {
    // Each format gets the argument listed with it.
    EXPECT_EQ(Format(64, L"[%5s]", L"ab").text, L"[   ab]");
    EXPECT_EQ(Format(64, L"[%05s]", L"ab").text, L"[   ab]");  // strings never pad with zeros
    EXPECT_EQ(Format(64, L"[%1s]", L"abc").text, L"[abc]");
    EXPECT_EQ(Format(64, L"[%s]", std::wstring(L"wide")).text, L"[wide]");
    EXPECT_EQ(Format(64, L"[%ls]", std::wstring_view(L"view")).text, L"[view]");
    EXPECT_EQ(Format(64, L"[%05d]", 42).text, L"[00042]");
    EXPECT_EQ(Format(64, L"[%3d]", 42).text, L"[ 42]");
    EXPECT_EQ(Format(64, L"[%i]", -42).text, L"[-42]");
    // The width counts the sign, and zeros go between the sign and the digits: '-' plus "0042"
    // makes five characters. Blanks go before the sign instead.
    EXPECT_EQ(Format(64, L"[%05d]", -42).text, L"[-0042]");
    EXPECT_EQ(Format(64, L"[%5d]", -42).text, L"[  -42]");
    EXPECT_EQ(Format(64, L"[%.3d]", 7).text, L"[7]");  // precision ignored for integers
    // The value needs more than 32 bits, so it must not be narrowed on the way to the digits.
    EXPECT_EQ(Format(64, L"[%ld]", 123456789012LL).text, L"[123456789012]");
    EXPECT_EQ(Format(64, L"[%u]", 4294967295u).text, L"[4294967295]");
    // Signedness comes from the argument's type, not from the letter; otherwise this would print
    // -1.
    EXPECT_EQ(Format(64, L"[%d]", 4294967295u).text, L"[4294967295]");
    EXPECT_EQ(Format(64, L"[%.2f]", 3.14159).text, L"[3.14]");
    EXPECT_EQ(Format(64, L"[%f]", 1.5f).text, L"[1.500000]");
    EXPECT_EQ(Format(64, L"[%08.3f]", -2.5).text, L"[-002.500]");
    // 2.25 is exact in binary, so this is a true tie and goes to the even digit, 2.2. The 2.5
    // below becomes 2 for the same reason.
    EXPECT_EQ(Format(64, L"[%6.1f]", 2.25).text, L"[   2.2]");
    EXPECT_EQ(Format(64, L"[%.0f]", 2.5).text, L"[2]");
    EXPECT_EQ(Format(64, L"[%.1f]", 7).text, L"[7.0]");  // integers print through f
    // Zero padding is dropped for infinity, which is padded with blanks.
    EXPECT_EQ(Format(64, L"[%05f]", std::numeric_limits<double>::infinity()).text, L"[  inf]");
}

TEST(FormatWide, PlainTextAndUnknownLetters) {
    const Case cases[] = {
        {L"100%%", L"100%"}, {L"%x", L"%x"},          {L"a%5xb", L"a%5xb"}, {L"%-5s", L"%-5s"},
        {L"end%", L"end%"},  {L"end%05", L"end%05"},  {L"%%d", L"%d"},      {L"", L""},
        {L"50% off", L"50% off"}, {L"%n", L"%n"},
    };
    for (const Case& c : cases) {
        // The argument 1 is supplied to every case but none may print it, which shows that unknown
        // conversions are copied and not matched to it.
        const Formatted f = Format(64, c.format, 1);
        EXPECT_EQ(f.text, c.expected) << c.format;
        EXPECT_EQ(f.result, static_cast<int>(c.expected.size())) << c.format;
    }
}

TEST(FormatWide, ConversionWithoutItsArgumentStaysAsItStands) {
    // A label's text is drawn as a format with no arguments; a translation may hold extra conversions.
    EXPECT_EQ(Format(64, L"Level %d of %5s").text, L"Level %d of %5s");
    // The first %d uses up the 2; the conversions after it find nothing left.
    EXPECT_EQ(Format(64, L"%d + %d = %.2f", 2).text, L"2 + %d = %.2f");
    // An argument of a kind the conversion cannot print leaves the conversion as it stands.
    EXPECT_EQ(Format(64, L"%d|%s|%f", L"text", 5, L"x").text, L"%d|%s|%f");
    // The second %s meets the integer 2 and stays as text; it does not skip ahead to "three".
    EXPECT_EQ(Format(64, L"%s and %s", L"one", 2, L"three").text, L"one and %s");
}

TEST(FormatWide, SeveralArguments) {
    // The %% prints one percent sign and takes no argument.
    const Formatted f = Format(64, L"%s: %d/%u (%.1f%%)", L"Pack", 3, 10u, 30.0);
    EXPECT_EQ(f.text, L"Pack: 3/10 (30.0%)");
    EXPECT_EQ(f.result, static_cast<int>(f.text.size()));
}

TEST(FormatWide, NullStringEndsTheText) {
    const wchar_t* none = nullptr;
    const Formatted f = Format(64, L"abc%5sdef", none);
    // The result is 0, not 3, although "abc" is already in the buffer; neither the padding of %5s
    // nor "def" follows.
    EXPECT_EQ(f.result, 0);
    EXPECT_EQ(f.text, L"abc");
}

TEST(FormatWide, HugeWidthIsCutNotHung) {
    const Formatted f = Format(16, L"%999999999999d", 1);
    EXPECT_EQ(f.result, -1);
    // Padding stops after 15 blanks, the most that 16 characters can hold with the terminator.
    EXPECT_EQ(f.text, std::wstring(15, L' '));
}

TEST(FormatWideString, ReturnsTheText) {
    EXPECT_EQ(KES::FormatWideString(512, L"+%i", 5), L"+5");
    // The first argument is a capacity that counts the terminator, so 4 yields three characters.
    EXPECT_EQ(KES::FormatWideString(4, L"abcdef"), L"abc");
    EXPECT_EQ(KES::FormatWideString(0, L"abc"), L"");
}

TEST(FormatTime, Table) {
    // Fractions are dropped, not rounded: 75.9 is 75 seconds, 01:15. The hours field appears from
    // 3600 seconds on and may grow past two digits, as 360000 / 3600 = 100 shows.
    const std::pair<float, const wchar_t*> cases[] = {{0.0f, L"00:00"},
                                                      {75.9f, L"01:15"},
                                                      {3599.0f, L"59:59"},
                                                      {3600.0f, L"01:00:00"},
                                                      {3661.0f, L"01:01:01"},
                                                      {360000.0f, L"100:00:00"},
                                                      {59.99f, L"00:59"},
                                                      // Times that cannot be a duration read as none.
                                                      {-5.0f, L"00:00"},
                                                      {std::nanf(""), L"00:00"}};
    for (const auto& [seconds, text] : cases) EXPECT_EQ(KES::FormatTime(seconds), text) << seconds;
    // Huge values stay defined.
    EXPECT_EQ(KES::FormatTime(1e30f), L"596523:14:07");
}

}  // namespace
