/*
 * Formats typed arguments into a fixed wide buffer and builds the playing time text on top of
 * that. FormatWideV walks the format once: plain characters go straight to an Output, while a
 * conversion is split into flag, width, precision and letter and checked against the kind of the
 * next argument before it is written. The writers return false as soon as the buffer is full, and
 * that result travels up to end the loop with -1. What was written before the cut stays and is
 * terminated.
 */
#include "engine/core/format.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace KES {

namespace {

// Writes into the caller's buffer, keeping the last slot for the terminator.
class Output {
public:
    // The capacity must be at least 1, or the subtraction wraps to a huge limit; FormatWideV turns
    // 0 away first.
    Output(wchar_t* buffer, std::size_t capacity) : m_Buffer(buffer), m_Limit(capacity - 1) {}

    // False once the buffer is full: the character was not written.
    bool Put(wchar_t c) {
        if (m_Length >= m_Limit) return false;
        m_Buffer[m_Length++] = c;
        return true;
    }
    bool Put(std::wstring_view text) {
        for (wchar_t c : text) {
            if (!Put(c)) return false;
        }
        return true;
    }
    bool Repeat(wchar_t c, std::size_t count) {
        for (std::size_t i = 0; i < count; ++i) {
            if (!Put(c)) return false;
        }
        return true;
    }
    // Narrow ASCII text (digits, signs) widened.
    bool PutAscii(std::string_view text) {
        for (char c : text) {
            if (!Put(static_cast<wchar_t>(c))) return false;
        }
        return true;
    }

    std::size_t Length() const { return m_Length; }
    void Terminate(std::size_t at) { m_Buffer[at] = L'\0'; }

private:
    wchar_t* m_Buffer;
    std::size_t m_Limit;
    std::size_t m_Length = 0;
};

// Larger widths or precisions fill no real buffer; the cap keeps the digit loop bounded.
constexpr std::size_t kMaxField = 1 << 20;
// Bounds the buffer PutFloat needs: 309 digits before the point, the point and 64 decimals make
// 374 characters, within its 400.
constexpr int kMaxPrecision = 64;

// Moves p past the digits and gives 0 when there are none. Digits beyond the cap are still
// consumed, so they are not mistaken for the conversion letter.
std::size_t ReadCount(const wchar_t*& p) {
    std::size_t n = 0;
    while (*p >= L'0' && *p <= L'9') {
        n = n * 10 + static_cast<std::size_t>(*p - L'0');
        if (n > kMaxField) n = kMaxField;
        ++p;
    }
    return n;
}

// Sign and digits padded to the width: zeros go between the sign and the digits.
bool PutPadded(Output& out, bool negative, std::string_view digits, std::size_t width, bool zeroPad) {
    const std::size_t length = digits.size() + (negative ? 1 : 0);
    // The sign counts towards the width: -5 in width 4 gives two blanks and -5, or -005 with zero
    // padding.
    const std::size_t pad = width > length ? width - length : 0;
    if (!zeroPad && !out.Repeat(L' ', pad)) return false;
    if (negative && !out.Put(L'-')) return false;
    if (zeroPad && !out.Repeat(L'0', pad)) return false;
    return out.PutAscii(digits);
}

bool PutInteger(Output& out, const FormatArg& arg, std::size_t width, bool zeroPad) {
    char digits[32];
    bool negative = false;
    unsigned long long magnitude;
    if (arg.GetKind() == FormatArg::Kind::Signed) {
        const long long v = arg.Signed();
        negative = v < 0;
        // Negating as unsigned also covers the smallest long long, whose magnitude does not fit
        // the signed type.
        magnitude = negative ? 0ull - static_cast<unsigned long long>(v) : static_cast<unsigned long long>(v);
    } else {
        magnitude = arg.Unsigned();
    }
    const auto end = std::to_chars(digits, digits + sizeof(digits), magnitude).ptr;
    return PutPadded(out, negative, std::string_view(digits, end - digits), width, zeroPad);
}

bool PutFloat(Output& out, double value, std::size_t width, bool zeroPad, int precision) {
    // Fixed notation of the largest double with the largest precision fits easily.
    char digits[400];
    // Unlike a test for less than zero, signbit also finds negative zero, which prints as
    // -0.000000. The sign is written by PutPadded, so to_chars gets the absolute value.
    const bool negative = std::signbit(value);
    const auto result =
        std::to_chars(digits, digits + sizeof(digits), std::fabs(value), std::chars_format::fixed, precision);
    const std::string_view text(digits, result.ptr - digits);
    // printf pads infinities and NaN with blanks, never zeros.
    return PutPadded(out, negative, text, width, zeroPad && std::isfinite(value));
}

// Lets %f print integers too: 3 becomes 3.000000. Text must be filtered out by the caller.
double AsFloat(const FormatArg& arg) {
    switch (arg.GetKind()) {
        case FormatArg::Kind::Signed:
            return static_cast<double>(arg.Signed());
        case FormatArg::Kind::Unsigned:
            return static_cast<double>(arg.Unsigned());
        default:
            return arg.Float();
    }
}

}  // namespace

int FormatWideV(wchar_t* buffer, std::size_t capacity, const wchar_t* format,
                std::span<const FormatArg> args) {
    if (capacity == 0 || !format || !buffer) return 0;
    Output out(buffer, capacity);
    std::size_t nextArg = 0;
    const wchar_t* p = format;
    bool complete = true;
    while (*p) {
        if (*p != L'%') {
            if (!out.Put(*p)) {
                complete = false;
                break;
            }
            ++p;
            continue;
        }
        if (p[1] == L'%') {
            if (!out.Put(L'%')) {
                complete = false;
                break;
            }
            p += 2;
            continue;
        }
        const wchar_t* const start = p++;
        const bool zeroPad = *p == L'0';
        if (zeroPad) ++p;
        const std::size_t width = ReadCount(p);
        // Six decimals unless the format says otherwise; a point without digits means none, so %.f
        // prints 2.7 as 3.
        int precision = 6;
        if (*p == L'.') {
            ++p;
            precision = static_cast<int>(std::min<std::size_t>(ReadCount(p), kMaxPrecision));
        }
        // Just one l is skipped. In %lld the second l becomes the letter, so the whole conversion
        // is copied as text and uses no argument.
        if (*p == L'l') ++p;
        const wchar_t letter = *p;
        // When the format ends inside a conversion, letter is the terminator: it is left out of
        // the copy and not stepped over, so the loop stops there.
        const std::wstring_view asItStands(start, static_cast<std::size_t>(p - start) + (letter ? 1 : 0));
        if (letter) ++p;

        bool written = true;
        const bool takesArg =
            letter == L's' || letter == L'd' || letter == L'i' || letter == L'u' || letter == L'f';
        if (!takesArg) {
            // Anything that is not one of our conversions stays as it is written, so that a text
            // such as "50% off" reads the same on screen.
            written = out.Put(asItStands);
        } else if (nextArg >= args.size()) {
            written = out.Put(asItStands);
        } else {
            // The argument is used up even when its kind does not suit the letter, so later
            // conversions keep theirs: "%d %s" with two texts prints %d and then the second text.
            const FormatArg& arg = args[nextArg++];
            const FormatArg::Kind kind = arg.GetKind();
            if (letter == L's') {
                if (kind != FormatArg::Kind::Text) {
                    written = out.Put(asItStands);
                } else if (arg.IsNullText()) {
                    out.Terminate(static_cast<std::size_t>(out.Length()));
                    return 0;
                } else {
                    const std::wstring_view text = arg.Text();
                    // Padding is blank and on the left even with the 0 flag, and a text longer
                    // than the width is not shortened.
                    written =
                        (width <= text.size() || out.Repeat(L' ', width - text.size())) && out.Put(text);
                }
            } else if (letter == L'f') {
                written = kind == FormatArg::Kind::Text
                              ? out.Put(asItStands)
                              : PutFloat(out, AsFloat(arg), width, zeroPad, precision);
            } else if (kind == FormatArg::Kind::Signed || kind == FormatArg::Kind::Unsigned) {
                // The argument's kind decides about the sign, not the letter: %u with the int -1
                // prints -1.
                written = PutInteger(out, arg, width, zeroPad);
            } else {
                written = out.Put(asItStands);
            }
        }
        if (!written) {
            complete = false;
            break;
        }
    }
    out.Terminate(out.Length());
    return complete ? static_cast<int>(out.Length()) : -1;
}

std::wstring FormatTime(float seconds) {
    // Clamped so that the integer fields are always defined.
    const double clamped =
        std::isnan(seconds) ? 0.0 : std::clamp(static_cast<double>(seconds), 0.0, 2147483647.0);
    // NaN was replaced beforehand because clamp would let it through, and converting it to an
    // integer is undefined. For example, 3725.9 becomes 3725, which splits into 1, 2 and 5 and
    // prints 01:02:05.
    const long long whole = static_cast<long long>(clamped);
    const long long hours = whole / 3600;
    const long long minutes = (whole % 3600) / 60;
    const long long secs = whole % 60;
    wchar_t buffer[64];
    if (hours != 0) {
        FormatWide(buffer, 64, L"%02d:%02d:%02d", hours, minutes, secs);
    } else {
        FormatWide(buffer, 64, L"%02d:%02d", minutes, secs);
    }
    return buffer;
}

}  // namespace KES
