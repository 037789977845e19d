// The conversion of value tokens, and the warning for one that is not plainly a number.
#include "value_token.h"

#include <limits>

namespace {

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

}  // namespace

std::int32_t parseValue(std::string_view token)
{
    constexpr std::int64_t high = std::numeric_limits<std::int32_t>::max();
    constexpr std::int64_t low = std::numeric_limits<std::int32_t>::min();
    std::size_t at = 0;
    bool negative = false;
    if (at < token.size() && (token[at] == '+' || token[at] == '-')) {
        negative = token[at] == '-';
        ++at;
    }
    // Accumulated as a magnitude and clamped once past the range, so it never overflows.
    std::int64_t magnitude = 0;
    for (; at < token.size() && isDigit(token[at]); ++at) {
        magnitude = magnitude * 10 + (token[at] - '0');
        if (magnitude > high + 1) {
            magnitude = high + 1;
        }
    }
    const std::int64_t signedValue = negative ? -magnitude : magnitude;
    if (signedValue > high) {
        return static_cast<std::int32_t>(high);
    }
    return static_cast<std::int32_t>(signedValue < low ? low : signedValue);
}

ValueDoubt valueDoubt(std::string_view token)
{
    const std::size_t digitsFrom = !token.empty() && (token[0] == '+' || token[0] == '-') ? 1 : 0;
    if (token.size() == digitsFrom) {
        return ValueDoubt::notANumber;
    }
    for (std::size_t at = digitsFrom; at < token.size(); ++at) {
        if (!isDigit(token[at])) {
            return ValueDoubt::notANumber;
        }
    }
    // Within range when the saturated number is not at an end, or the token says that end.
    const std::int32_t value = parseValue(token);
    if (value != std::numeric_limits<std::int32_t>::max() &&
        value != std::numeric_limits<std::int32_t>::min()) {
        return ValueDoubt::none;
    }
    std::string_view digits = token.substr(digitsFrom);
    digits.remove_prefix(std::min(digits.find_first_not_of('0'), digits.size()));
    const std::string_view end = value > 0 ? "2147483647" : "2147483648";
    return digits == end ? ValueDoubt::none : ValueDoubt::outOfRange;
}

std::string valueWarning(std::string_view key, std::string_view token, std::int32_t stored)
{
    const ValueDoubt doubt = valueDoubt(token);
    if (doubt == ValueDoubt::none) {
        return {};
    }
    const std::string_view why =
        doubt == ValueDoubt::notANumber ? "\" is not a whole number" : "\" is beyond 32 bits";
    return "symtab: warning: value \"" + std::string(token) + std::string(why) + ": " +
           std::string(key) + " set to " + std::to_string(stored) + "\n";
}
