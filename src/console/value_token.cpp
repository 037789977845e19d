// The conversion of value tokens, and the warning for one that is not plainly a number.
#include "value_token.h"

#include <algorithm>
#include <limits>

namespace symtab {

namespace {

struct Parsed {
    std::int32_t value;
    ValueDoubt doubt;
};

// One pass over the token gives both the number and the doubt: every insert meets this.
Parsed parse(std::string_view token)
{
    constexpr std::int64_t high = std::numeric_limits<std::int32_t>::max();
    std::size_t at = 0;
    bool negative = false;
    if (at < token.size() && (token[at] == '+' || token[at] == '-')) {
        negative = token[at] == '-';
        ++at;
    }
    const std::size_t digitsFrom = at;
    const auto digitAt = [&token](std::size_t i) {
        return static_cast<unsigned>(static_cast<unsigned char>(token[i])) - '0';
    };
    // Accumulated as a magnitude. Ten digits cannot overflow it; past them it is clamped just
    // beyond the range at every digit, so it never overflows.
    std::int64_t magnitude = 0;
    const std::size_t unclamped = std::min(token.size(), digitsFrom + 10);
    for (; at < unclamped && digitAt(at) < 10; ++at) {
        magnitude = magnitude * 10 + digitAt(at);
    }
    bool clamped = magnitude > high + 1;
    magnitude = std::min(magnitude, high + 1);
    for (; at < token.size() && digitAt(at) < 10; ++at) {
        magnitude = magnitude * 10 + digitAt(at);
        if (magnitude > high + 1) {
            magnitude = high + 1;
            clamped = true;
        }
    }
    const bool beyond = clamped || (!negative && magnitude > high);
    const ValueDoubt doubt = at != token.size() || at == digitsFrom ? ValueDoubt::notANumber
                             : beyond                                ? ValueDoubt::outOfRange
                                                                     : ValueDoubt::none;
    const std::int64_t signedValue = negative ? -magnitude : (magnitude > high ? high : magnitude);
    return {static_cast<std::int32_t>(signedValue), doubt};
}

}  // namespace

std::int32_t parseValue(std::string_view token, ValueDoubt& doubt)
{
    const Parsed parsed = parse(token);
    doubt = parsed.doubt;
    return parsed.value;
}

namespace {

// What is doubtful about `token`, as the start of a message.
std::string doubtAbout(std::string_view token, ValueDoubt doubt)
{
    const std::string_view why =
        doubt == ValueDoubt::notANumber ? "\" is not a whole number" : "\" is beyond 32 bits";
    return "value \"" + std::string(token) + std::string(why);
}

}  // namespace

std::string valueWarning(std::string_view key, std::string_view token, std::int32_t stored,
                         ValueDoubt doubt)
{
    if (doubt == ValueDoubt::none) {
        return {};
    }
    return "symtab: warning: " + doubtAbout(token, doubt) + ": " + std::string(key) +
           " set to " + std::to_string(stored) + "\n";
}

std::string valueError(std::string_view key, std::string_view token, ValueDoubt doubt)
{
    return "symtab: error: " + doubtAbout(token, doubt) + ": " + std::string(key) + " not set\n";
}

}  // namespace symtab
