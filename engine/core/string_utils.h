#pragma once
// Conversions between text and numbers, splitting, and UTF-8 <-> wide text. Every function is
// reentrant: the loading worker and the main thread call them at the same time.
#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace KES {

// Read one decimal number from the start of the text with the classic stream rules: leading white
// space skipped, reading stops at the first character that does not fit. True when a number was
// read; out is 0 when none was. A number too large for the type saturates and still counts as read.
// A minus sign read into the unsigned form wraps (-1 gives 4294967295).
bool FromStringInt(int& out, std::string_view text);
bool FromStringUnsigned(unsigned& out, std::string_view text);
bool FromStringFloat(float& out, std::string_view text);

// FromStringInt, 0 when the text holds no number.
int ToInt(std::string_view text);

// Exactly "true" -> true, exactly "false" -> false, anything else is read as an int (true when not 0).
bool ToBool(std::string_view text);

// The XML rule for booleans: true when the text begins with 1, t, T, y or Y.
bool ParseXmlBool(std::string_view text);

std::string ToString(int value);
std::string ToStringUnsigned(unsigned value);
// The standard stream's default float format: 6 significant digits, no trailing zeros (1e+07).
std::string ToStringFloat(float value);
// "1" or "0".
std::string ToStringBool(bool value);

std::wstring ToWString(int value);
std::wstring ToWStringUnsigned(unsigned value);

// Hexadecimal digits read as an unsigned number (leading white space and a 0x prefix are skipped;
// reading stops at the first other character). 0 when no digit; more than 32 bits saturate.
std::uint32_t FromHexString(std::string_view text);

// Every backslash becomes a slash, in place.
void replaceAll(std::string& text);

// Cuts the text at each separator. With drop false each piece but the last keeps its separator.
// An empty text gives no pieces; a trailing separator gives no empty last piece; two separators in
// a row give an empty piece between them ("a,b,,c" -> a, b, "", c).
std::deque<std::string> Split(std::string_view text, char separator, bool dropSeparator = true);
// The same operation, under the name the number-list parsers use.
std::deque<std::string> SplitFields(std::string_view text, char separator, bool dropSeparator = true);
// The same with a separator of any length, always dropped (command strings split at "::").
// An empty separator gives the whole text as one piece.
std::deque<std::string> SplitByString(std::string_view text, std::string_view separator);

// The fields of a number list ("1 2.5 3"): runs of blanks, tabs and line breaks count as one
// separator, so a doubled blank gives no empty field. The views point into the text.
std::vector<std::string_view> SplitNumberFields(std::string_view text);

// 1 for a text starting with O or o, 2 for I or i, 3 for A or a, otherwise 0.
int ParsePlatform(std::string_view text);

// UTF-8 <-> wide text (32-bit wchar_t here). What has no form on the other side (a malformed
// UTF-8 sequence, a surrogate, a value beyond U+10FFFF) becomes U+FFFD, so that what is written is
// always valid UTF-8.
std::wstring ToWide(std::string_view utf8);
std::string ToUtf8(std::wstring_view wide);

// The text broken into lines no wider than maxWidth as `width` measures them: at blanks, keeping
// the text's own line breaks. A word wider than a line (a long file path) is broken after its last
// '/' that fits, else where the line is full; every line holds at least one character.
std::vector<std::wstring> WrapText(std::wstring_view text, int maxWidth,
                                   const std::function<int(std::wstring_view)>& width);

}  // namespace KES
