/*
 * Turns a text into exactly the numbers asked for, or refuses it. The text is cut at blanks into
 * words, the word count is compared with the wanted count, and then each word must parse to its
 * last character. The caller's output is written number by number, so it may be partly filled when
 * a parse fails.
 */
#include "game/data/number_text.h"

#include <charconv>
#include <cmath>
#include <string_view>
#include <type_traits>
#include <vector>

namespace KES {

namespace {

// The words are views into the text, so they hold only as long as it does. A null text gives no
// words, like an empty one.
std::vector<std::string_view> Words(const char* text) {
    std::vector<std::string_view> words;
    const std::string_view all = text ? text : "";
    std::size_t i = 0;
    while (i < all.size()) {
        while (i < all.size() && (all[i] == ' ' || all[i] == '\t' || all[i] == '\n' || all[i] == '\r')) ++i;
        const std::size_t start = i;
        while (i < all.size() && all[i] != ' ' && all[i] != '\t' && all[i] != '\n' && all[i] != '\r') ++i;
        if (i > start) words.push_back(all.substr(start, i - start));
    }
    return words;
}

// The whole word is one number of T, in the C locale whatever the process's locale is.
template <typename T>
bool Whole(std::string_view word, T& out) {
    // from_chars takes no leading plus, so "+5" is read as "5"; a lone "+" becomes empty and is
    // refused below.
    if (!word.empty() && word.front() == '+') word.remove_prefix(1);
    T value{};
    const auto [end, error] = std::from_chars(word.data(), word.data() + word.size(), value);
    // "10abc" stops at the "a", short of the word's end; a number too large for T gives an error.
    if (word.empty() || error != std::errc() || end != word.data() + word.size()) return false;
    if constexpr (std::is_floating_point_v<T>) {
        // from_chars reads "inf" and "nan" as valid floats.
        if (!std::isfinite(value)) return false;
    }
    out = value;
    return true;
}

}  // namespace

bool ParseExactInts(const char* text, int* out, int count) {
    const std::vector<std::string_view> words = Words(text);
    // Checked before the loop, which indexes words up to count.
    if (static_cast<int>(words.size()) != count) return false;
    for (int i = 0; i < count; ++i)
        if (!Whole(words[i], out[i])) return false;
    return true;
}

bool ParseExactUnsigned(const char* text, unsigned& out) {
    const std::vector<std::string_view> words = Words(text);
    return words.size() == 1 && Whole(words[0], out);
}

bool ParseExactFloats(const char* text, float* out, int count) {
    const std::vector<std::string_view> words = Words(text);
    if (static_cast<int>(words.size()) != count) return false;
    for (int i = 0; i < count; ++i)
        if (!Whole(words[i], out[i])) return false;
    return true;
}

}  // namespace KES
