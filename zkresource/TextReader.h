#pragma once

#include <charconv>
#include <string_view>

namespace zk::com {

// Reads exactly `digits` digits in the given base from the front of `text` and consumes them.
template <class Number>
bool readDigits(std::string_view& text, std::size_t digits, Number& value, int base = 10) {
    if (text.size() < digits)
        return false;
    const auto* end = text.data() + digits;
    const auto [ptr, ec] = std::from_chars(text.data(), end, value, base);
    if (ec != std::errc() || ptr != end)
        return false;
    text.remove_prefix(digits);
    return true;
}

// Consumes `c` from the front of `text` when it is there.
inline bool readChar(std::string_view& text, char c) {
    if (text.empty() || text.front() != c)
        return false;
    text.remove_prefix(1);
    return true;
}

}  // namespace zk::com
