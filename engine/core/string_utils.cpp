#include "engine/core/string_utils.h"

#include <charconv>
#include <locale>
#include <sstream>

#include <pugixml.hpp>

namespace KES {

namespace {

// Streams report a number that does not fit by setting failbit and storing the type's limit;
// a text with no number stores 0. Only the second is "nothing read".
template <class T>
bool ReadNumber(T& out, std::string_view text) {
    std::istringstream in{std::string(text)};
    in.imbue(std::locale::classic());
    T value{};
    in >> value;
    out = value;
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
    FromStringInt(value, text);
    return value;
}

bool ToBool(std::string_view text) {
    if (text == "true") return true;
    if (text == "false") return false;
    return ToInt(text) != 0;
}

bool ParseXmlBool(std::string_view text) {
    if (text.empty()) return false;
    const char c = text.front();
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
    if (prefix == "0x" || prefix == "0X") i += 2;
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
        pieces.emplace_back(text.substr(0, dropSeparator ? p : p + separator.size()));
        text.remove_prefix(p + separator.size());
    }
    return pieces;
}

}  // namespace

std::deque<std::string> Split(std::string_view text, char separator, bool dropSeparator) {
    return SplitAt(text, std::string_view(&separator, 1), dropSeparator);
}

std::deque<std::string> SplitFields(std::string_view text, char separator, bool dropSeparator) {
    return Split(text, separator, dropSeparator);
}

std::deque<std::string> SplitByString(std::string_view text, std::string_view separator) {
    return SplitAt(text, separator, true);
}

std::vector<std::string_view> SplitNumberFields(std::string_view text) {
    std::vector<std::string_view> fields;
    const std::string_view blanks = " \t\n\v\f\r";
    std::size_t start = text.find_first_not_of(blanks);
    while (start != std::string_view::npos) {
        const std::size_t end = text.find_first_of(blanks, start);
        fields.push_back(
            text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start));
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
    return pugi::as_wide(std::string(utf8));
}

std::string ToUtf8(std::wstring_view wide) {
    return pugi::as_utf8(std::wstring(wide));
}

}  // namespace KES
