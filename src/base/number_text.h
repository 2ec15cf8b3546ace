// Numbers and IPv4 addresses read from text: one reader for the whole program, so that a
// field parses the same on Linux and Windows (where long is 32 bits and inet_addr takes
// octal and hexadecimal parts).
#pragma once
#include <charconv>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>

namespace zv {

// Wide text of ASCII characters only, narrowed; nullopt when any character is not ASCII.
std::optional<std::string> AsciiOf(std::wstring_view s);

// The whole text as a decimal number of type T: digits only (a leading '-' for a signed
// T), nothing before or after, within T's range.
template <class T>
std::optional<T> ReadDecimal(std::string_view s) {
    static_assert(std::is_integral_v<T>);
    if (s.empty() || s.front() == '+') return std::nullopt;
    T v{};
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v, 10);
    if (ec != std::errc() || end != s.data() + s.size()) return std::nullopt;
    return v;
}
template <class T>
std::optional<T> ReadDecimal(std::wstring_view s) {
    std::optional<std::string> a = AsciiOf(s);
    return a ? ReadDecimal<T>(*a) : std::nullopt;
}

// The lenient reading of a typed-in or received number: blanks at both ends ignored, an
// optional sign, then the digits up to the first other character; no digits read as 0.
// Saturates at the limits of int64_t instead of overflowing.
int64_t LeadingDecimal(std::string_view s);
int64_t LeadingDecimal(std::wstring_view s);

// A strict dotted IPv4 address: four decimal numbers 0-255 of one to three digits, no
// leading zeros, no blanks, nothing else. Host byte order.
std::optional<uint32_t> ParseIpv4(std::string_view s);
std::optional<uint32_t> ParseIpv4(std::wstring_view s);

}  // namespace zv
