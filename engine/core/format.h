#pragma once
// A small wide printf for display texts whose formats come from data files (localized strings,
// label texts). Arguments carry their type, so a format can never read a value as something else.
//
// Conversions: %s (wide text), %d and %i (integers), %u (integers), %f (floating point), %% (one
// percent sign); an optional 0 flag, a width and a precision (used by f only), and an optional l.
// Any other conversion (an unknown letter, a flag it does not know, a format ending inside one) is
// copied as it stands, percent sign included ("%x", "50% off"). A conversion whose argument is
// missing or of a kind it cannot print appears as it stands too ("%d").
#include <cstddef>
#include <span>
#include <string>
#include <string_view>

namespace KES {

class FormatArg {
public:
    enum class Kind { Signed, Unsigned, Float, Text };

    FormatArg(int v) : m_Kind(Kind::Signed), m_Signed(v) {}
    FormatArg(long v) : m_Kind(Kind::Signed), m_Signed(v) {}
    FormatArg(long long v) : m_Kind(Kind::Signed), m_Signed(v) {}
    FormatArg(unsigned v) : m_Kind(Kind::Unsigned), m_Unsigned(v) {}
    FormatArg(unsigned long v) : m_Kind(Kind::Unsigned), m_Unsigned(v) {}
    FormatArg(unsigned long long v) : m_Kind(Kind::Unsigned), m_Unsigned(v) {}
    FormatArg(float v) : m_Kind(Kind::Float), m_Float(v) {}
    FormatArg(double v) : m_Kind(Kind::Float), m_Float(v) {}
    // A null pointer is kept as null: %s then ends the output (see FormatWideV).
    FormatArg(const wchar_t* v)
        : m_Kind(Kind::Text), m_Text(v ? std::wstring_view(v) : std::wstring_view()), m_Null(!v) {}
    FormatArg(const std::wstring& v) : m_Kind(Kind::Text), m_Text(v) {}
    FormatArg(std::wstring_view v) : m_Kind(Kind::Text), m_Text(v) {}

    Kind GetKind() const { return m_Kind; }
    long long Signed() const { return m_Signed; }
    unsigned long long Unsigned() const { return m_Unsigned; }
    double Float() const { return m_Float; }
    std::wstring_view Text() const { return m_Text; }
    bool IsNullText() const { return m_Null; }

private:
    Kind m_Kind;
    long long m_Signed = 0;
    unsigned long long m_Unsigned = 0;
    double m_Float = 0.0;
    std::wstring_view m_Text;
    bool m_Null = false;
};

// Formats into buffer, whose last slot is kept for the terminator (always written when capacity
// is not 0). Returns the number of characters written; -1 when the output was cut at the end of
// the buffer before the format ended; 0 with nothing written for a capacity of 0 or a null format;
// 0 when a %s argument is a null pointer (the text then ends where that conversion began).
int FormatWideV(wchar_t* buffer, std::size_t capacity, const wchar_t* format,
                std::span<const FormatArg> args);

template <class... Args>
int FormatWide(wchar_t* buffer, std::size_t capacity, const wchar_t* format, const Args&... args) {
    if constexpr (sizeof...(Args) == 0) {
        return FormatWideV(buffer, capacity, format, {});
    } else {
        const FormatArg list[] = {FormatArg(args)...};
        return FormatWideV(buffer, capacity, format, list);
    }
}

// FormatWide into a string of at most capacity - 1 characters.
template <class... Args>
std::wstring FormatWideString(std::size_t capacity, const wchar_t* format, const Args&... args) {
    std::wstring out(capacity, L'\0');
    FormatWide(out.data(), capacity, format, args...);
    out.resize(std::wstring_view(out.c_str()).size());
    return out;
}

// A playing time as "MM:SS", or "HH:MM:SS" when there are hours; each field at least two digits.
// Seconds are truncated; negative times read as 0.
std::wstring FormatTime(float seconds);

}  // namespace KES
