/*
 * Converts between text and numbers, cuts text into pieces, translates between UTF-8 and wide
 * text, and wraps text into lines. The signed, unsigned and float readers share one stream
 * template, and the character and string splitters share one cutting loop. The UTF-8 decoder and
 * encoder both put a replacement character where input has no valid form, so bad text never stops
 * a conversion. Wrapping relies on a caller's measuring function and passes words that are too
 * wide to a helper that picks the cut. No function keeps state between calls.
 */
#include "engine/core/string_utils.h"

#include <algorithm>
#include <charconv>
#include <locale>
#include <sstream>

namespace KES {

namespace {

// Streams report a number that does not fit by setting failbit and storing the type's limit;
// a text with no number stores 0. Only the second is "nothing read".
template <class T>
bool ReadNumber(T& out, std::string_view text) {
    std::istringstream in{std::string(text)};
    // The program's global locale could otherwise change how digit grouping and the decimal point
    // are read.
    in.imbue(std::locale::classic());
    T value{};
    in >> value;
    out = value;
    // "12abc" reads 12 without failing. "abc" fails with 0 and gives false, while 99999999999 read
    // as an int fails with the largest int and gives true.
    return !in.fail() || value != T{};
}

}  // namespace

bool FromStringInt(int& out, std::string_view text) {
    return ReadNumber(out, text);
}

bool FromStringUnsigned(unsigned& out, std::string_view text) {
    return ReadNumber(out, text);
}

bool FromStringFloat(float& out, std::string_view text) {
    return ReadNumber(out, text);
}

int ToInt(std::string_view text) {
    int value = 0;
    // The success flag can be dropped because a failed read already stores 0.
    FromStringInt(value, text);
    return value;
}

bool ToBool(std::string_view text) {
    if (text == "true") return true;
    if (text == "false") return false;
    // Case matters above, so "True" lands here, holds no number and gives false; "2" gives true.
    return ToInt(text) != 0;
}

bool ParseXmlBool(std::string_view text) {
    if (text.empty()) return false;
    const char c = text.front();
    // Only the first character counts, with no blanks skipped: "yes" is true here but false in
    // ToBool, and " 1" is false.
    return c == '1' || c == 't' || c == 'T' || c == 'y' || c == 'Y';
}

std::string ToString(int value) {
    return std::to_string(value);
}

std::string ToStringUnsigned(unsigned value) {
    return std::to_string(value);
}

std::string ToStringFloat(float value) {
    // The stream's default format is printf's %g with precision 6; to_chars gives the same text
    // without depending on the C locale.
    char buffer[64];
    // to_chars writes no terminator, so the string is built up to result.ptr. The buffer is ample
    // for six digits, a sign, a point and an exponent.
    const auto result = std::to_chars(buffer, buffer + sizeof(buffer), static_cast<double>(value),
                                      std::chars_format::general, 6);
    return std::string(buffer, result.ptr);
}

std::string ToStringBool(bool value) {
    return value ? "1" : "0";
}

std::wstring ToWString(int value) {
    return std::to_wstring(value);
}

std::wstring ToWStringUnsigned(unsigned value) {
    return std::to_wstring(value);
}

std::uint32_t FromHexString(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || (text[i] >= '\t' && text[i] <= '\r'))) ++i;
    const std::string_view prefix = text.substr(i, 2);
    // A prefix with no digits after it leaves the loop nothing to read and gives 0.
    if (prefix == "0x" || prefix == "0X") i += 2;
    // Wider than the result so that overflow can be seen: value is at most 0xFFFFFFFF before a
    // step, and one more digit still fits in 64 bits. "0x1F" goes 1, then 1 * 16 + 15 = 31.
    std::uint64_t value = 0;
    for (; i < text.size(); ++i) {
        const char c = text[i];
        int digit;
        if (c >= '0' && c <= '9')
            digit = c - '0';
        else if (c >= 'a' && c <= 'f')
            digit = c - 'a' + 10;
        else if (c >= 'A' && c <= 'F')
            digit = c - 'A' + 10;
        else
            break;
        value = value * 16 + static_cast<std::uint64_t>(digit);
        if (value > 0xFFFFFFFFull) return 0xFFFFFFFFu;
    }
    return static_cast<std::uint32_t>(value);
}

void replaceAll(std::string& text) {
    for (char& c : text) {
        if (c == '\\') c = '/';
    }
}

namespace {

std::deque<std::string> SplitAt(std::string_view text, std::string_view separator, bool dropSeparator) {
    std::deque<std::string> pieces;
    // An empty separator would be found at position 0 each time and remove nothing, so the loop
    // below would never end.
    if (separator.empty()) {
        if (!text.empty()) pieces.emplace_back(text);
        return pieces;
    }
    while (!text.empty()) {
        const std::size_t p = text.find(separator);
        if (p == std::string_view::npos) {
            pieces.emplace_back(text);
            break;
        }
        // With the separator kept, "a,b" gives "a," and "b".
        pieces.emplace_back(text.substr(0, dropSeparator ? p : p + separator.size()));
        // After a trailing separator nothing is left, so the loop ends without adding an empty
        // piece.
        text.remove_prefix(p + separator.size());
    }
    return pieces;
}

}  // namespace

std::deque<std::string> Split(std::string_view text, char separator, bool dropSeparator) {
    // The view points at this function's own parameter, which is enough because the pieces are
    // copies.
    return SplitAt(text, std::string_view(&separator, 1), dropSeparator);
}

std::deque<std::string> SplitFields(std::string_view text, char separator, bool dropSeparator) {
    return Split(text, separator, dropSeparator);
}

std::deque<std::string> SplitByString(std::string_view text, std::string_view separator) {
    // Matches are taken from the left: "a::b:::c" split at "::" gives "a", "b" and ":c".
    return SplitAt(text, separator, true);
}

std::vector<std::string_view> SplitNumberFields(std::string_view text) {
    std::vector<std::string_view> fields;
    const std::string_view blanks = " \t\n\v\f\r";
    // Text that is empty or all blanks gives npos here and so no fields.
    std::size_t start = text.find_first_not_of(blanks);
    while (start != std::string_view::npos) {
        const std::size_t end = text.find_first_of(blanks, start);
        fields.push_back(
            text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start));
        // A field that runs to the end of the text leaves npos in end, which also ends the loop.
        start = end == std::string_view::npos ? end : text.find_first_not_of(blanks, end);
    }
    return fields;
}

int ParsePlatform(std::string_view text) {
    if (text.empty()) return 0;
    switch (text.front()) {
        case 'O':
        case 'o':
            return 1;
        case 'I':
        case 'i':
            return 2;
        case 'A':
        case 'a':
            return 3;
        default:
            return 0;
    }
}

std::wstring ToWide(std::string_view utf8) {
    constexpr wchar_t kReplacement = 0xFFFD;
    std::wstring wide;
    // Each wide character uses up at least one byte, so the byte count is an upper bound.
    wide.reserve(utf8.size());
    std::size_t i = 0;
    while (i < utf8.size()) {
        const auto lead = static_cast<unsigned char>(utf8[i]);
        if (lead < 0x80) {
            wide.push_back(static_cast<wchar_t>(lead));
            ++i;
            continue;
        }
        // The lead byte limits the second byte so that no overlong form, surrogate or code point
        // beyond U+10FFFF gets through.
        std::size_t length = 0;
        char32_t code = 0;
        unsigned char low = 0x80, high = 0xBF;
        if (lead >= 0xC2 && lead <= 0xDF) {
            length = 2;
            code = lead & 0x1F;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            length = 3;
            code = lead & 0x0F;
            // A second byte below A0 after E0 would encode something under U+0800, which has a
            // shorter form; one above 9F after ED would be a surrogate.
            if (lead == 0xE0) low = 0xA0;
            if (lead == 0xED) high = 0x9F;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            length = 4;
            code = lead & 0x07;
            // Likewise, below 90 after F0 means a value under U+10000, and above 8F after F4 one
            // past U+10FFFF.
            if (lead == 0xF0) low = 0x90;
            if (lead == 0xF4) high = 0x8F;
        }
        std::size_t n = 1;
        for (; n < length && i + n < utf8.size(); ++n) {
            const auto next = static_cast<unsigned char>(utf8[i + n]);
            // The offending byte is not consumed: E2 41 gives one replacement character, then "A".
            if (next < low || next > high) break;
            // Each continuation byte adds six bits: E2 82 AC goes 0x2, 0x82, 0x20AC.
            code = (code << 6) | (next & 0x3F);
            // The narrowed range applies to the second byte only.
            low = 0x80;
            high = 0xBF;
        }
        // A broken sequence becomes one replacement character for the bytes it took.
        if (length == 0 || n < length) {
            wide.push_back(kReplacement);
            // n is at least 1, so even a lone bad byte moves the loop forward.
            i += n;
            continue;
        }
        wide.push_back(static_cast<wchar_t>(code));
        i += length;
    }
    return wide;
}

std::string ToUtf8(std::wstring_view wide) {
    std::string utf8;
    // Only a first guess, since characters beyond ASCII take two to four bytes and the string then
    // grows.
    utf8.reserve(wide.size());
    for (const wchar_t character : wide) {
        auto code = static_cast<char32_t>(character);
        // A surrogate or a value beyond Unicode has no UTF-8 form.
        if ((code >= 0xD800 && code <= 0xDFFF) || code > 0x10FFFF) code = 0xFFFD;
        if (code < 0x80) {
            utf8.push_back(static_cast<char>(code));
        } else if (code < 0x800) {
            // U+00E9 becomes C3 A9: the upper bits go into the lead byte, the low six into the
            // next.
            utf8.push_back(static_cast<char>(0xC0 | (code >> 6)));
            utf8.push_back(static_cast<char>(0x80 | (code & 0x3F)));
        } else if (code < 0x10000) {
            // U+20AC becomes E2 82 AC.
            utf8.push_back(static_cast<char>(0xE0 | (code >> 12)));
            utf8.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
            utf8.push_back(static_cast<char>(0x80 | (code & 0x3F)));
        } else {
            // U+1F600 becomes F0 9F 98 80.
            utf8.push_back(static_cast<char>(0xF0 | (code >> 18)));
            utf8.push_back(static_cast<char>(0x80 | ((code >> 12) & 0x3F)));
            utf8.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
            utf8.push_back(static_cast<char>(0x80 | (code & 0x3F)));
        }
    }
    return utf8;
}

namespace {

// How much of a word wider than a line goes on it: up to its last '/' that fits, else as much as
// fits, and never nothing.
std::size_t WordBreak(std::wstring_view word, int maxWidth,
                      const std::function<int(std::wstring_view)>& width) {
    // Starting at 1 without measuring guarantees progress even when a single character is too
    // wide. The search stops at the first prefix that does not fit.
    std::size_t fits = 1;
    while (fits < word.size() && width(word.substr(0, fits + 1)) <= maxWidth) ++fits;
    const std::size_t slash = word.substr(0, fits).find_last_of(L'/');
    // With one unit per character and a width of 8, "data/maps/big" fits 8 characters, the last
    // slash among them is at 4, and the cut is 5: "data/". A slash at position 0 is ignored, as it
    // would leave a line holding only that slash.
    return slash != std::wstring_view::npos && slash > 0 && slash + 1 < fits ? slash + 1 : fits;
}

}  // namespace

std::vector<std::wstring> WrapText(std::wstring_view text, int maxWidth,
                                   const std::function<int(std::wstring_view)>& width) {
    std::vector<std::wstring> lines;
    std::size_t start = 0;
    while (true) {
        const std::size_t end = std::min(text.find(L'\n', start), text.size());
        const std::wstring_view paragraph = text.substr(start, end - start);
        std::wstring line;
        bool held = false;  // the line has words (an empty paragraph still makes its empty line)
        std::size_t at = 0;
        // The last word sets at to one past the size, which ends the loop.
        while (at <= paragraph.size()) {
            const std::size_t blank = std::min(paragraph.find(L' ', at), paragraph.size());
            std::wstring_view word = paragraph.substr(at, blank - at);
            at = blank + 1;
            // Leading, trailing and doubled blanks give empty words, so they vanish from the
            // result.
            if (word.empty()) continue;
            // The whole candidate line is measured, not a sum of word widths, so the result
            // follows whatever the callback says about the joined text.
            if (held && width(line + L' ' + std::wstring(word)) <= maxWidth) {
                line += L' ';
                line += word;
                continue;
            }
            if (held) lines.push_back(std::move(line));
            // A moved-from string has unspecified content, so it is cleared before reuse.
            line.clear();
            // At width 5, "aa bb cccccc" gives "aa bb", then "ccccc", and "c" stays as the open
            // line that later words may join. A single character wider than the line is accepted
            // as it is.
            while (width(word) > maxWidth && word.size() > 1) {
                const std::size_t cut = WordBreak(word, maxWidth, width);
                lines.emplace_back(word.substr(0, cut));
                word.remove_prefix(cut);
            }
            line = word;
            held = true;
        }
        lines.push_back(std::move(line));
        // A text ending in a line break goes round once more and adds an empty last line; an empty
        // text gives one empty line.
        if (end >= text.size()) break;
        start = end + 1;
    }
    return lines;
}

}  // namespace KES
