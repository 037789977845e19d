// The rule that splits input into tokens, shared by the console and the line editor.
#pragma once

// The six bytes that separate tokens; every other byte belongs to one.
constexpr bool isTokenSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}
