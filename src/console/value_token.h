// Value tokens as numbers, and the doubt a token leaves about the number it stands for.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace symtab {

// Whether a value token says exactly the number parseValue() makes of it: an optional sign
// and digits only, within the 32-bit range (leading zeros are fine).
enum class ValueDoubt { none, notANumber, outOfRange };

// A value token as a base-10 number: optional sign, then digits up to the first non-digit;
// no digits gives 0, and numbers beyond the 32-bit range saturate to its nearest end. In
// `doubt`, whether the token says the number exactly.
std::int32_t parseValue(std::string_view token, ValueDoubt& doubt);

// The warning for a value `token` that was stored under `key` as `stored`, with the doubt it
// leaves, as one line with its newline; empty when there is no doubt.
std::string valueWarning(std::string_view key, std::string_view token, std::int32_t stored,
                         ValueDoubt doubt);

// The error for a doubtful value `token` that was not stored under `key`, as one line with its
// newline.
std::string valueError(std::string_view key, std::string_view token, ValueDoubt doubt);

}  // namespace symtab
