// Where each typed character stands within the keys of libedit's emacs map: a plain rule,
// tested without a terminal.
#pragma once

// Whether `c`, the character at `position` (1 for the first) after an Escape, ends the key
// that the Escape began: after '[' or 'O' a sequence runs to its final character, 0x40 to
// 0x7E; otherwise the key is the Escape and that one character.
constexpr bool endsEscapeKey(unsigned position, wchar_t c)
{
    if (position == 1) {
        return c != L'[' && c != L'O';
    }
    return c >= 0x40 && c <= 0x7E;
}

// Follows the characters handed to the key map, one by one, to tell which of them the map
// can only insert into the line. libedit drops such a character with no more than a bell when
// the line cannot grow, so the editor checks that the line grew by each one.
class InsertFollower {
public:
    // Takes the next character. True when it goes into the line as itself: printable, not
    // part of a key of several characters (Escape or Ctrl-X and what follows them), neither
    // a digit of a count (Escape and digits) nor the key after one, and not typed into a
    // search (`searching`).
    bool onlyInserts(wchar_t c, bool searching);

private:
    enum class State { start, afterLeadIn, inSequence, inCount } state = State::start;
};
