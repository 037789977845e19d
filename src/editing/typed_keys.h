// Where each typed character stands within the keys of libedit's emacs map, and the check
// that a character which can only go into the line did: plain rules, tested without a
// terminal.
#pragma once

#include <cstddef>
#include <optional>

// Whether `c`, the character at `position` (1 for the first) after an Escape, ends the key
// that the Escape began: after '[' or 'O' a sequence runs to its final character, 0x40 to
// 0x7E, but for the Linux console's "ESC [ [", whose next character is final; otherwise the
// key is the Escape and that one character.
constexpr bool endsEscapeKey(unsigned position, wchar_t c)
{
    if (position == 1) {
        return c != L'[' && c != L'O';
    }
    return c >= 0x40 && c <= 0x7E && !(position == 2 && c == L'[');
}

// Follows the characters handed to the key map, one by one, to tell which of them the map
// can only insert into the line. libedit drops such a character with no more than a bell when
// the line cannot grow, so the editor checks that the line grew by each one.
class InsertFollower {
public:
    // Takes the next character. True when it goes into the line as itself: printable, not
    // part of a key of several characters (Escape or Ctrl-X and what follows them), neither
    // a digit of a count (Escape and digits) nor the key after one, and not quoted by Ctrl-V,
    // which a count before it may make insert nothing.
    bool onlyInserts(wchar_t c);
    // Whether the next character begins a key: nothing before it is waiting for more.
    bool atKeyStart() const noexcept { return state == State::start; }

private:
    enum class State { start, afterLeadIn, inSequence, inCount, quoted } state = State::start;
};

// libedit drops a character it cannot fit into the line with no more than a bell. So the
// line's length is taken before each character is handed over, and a character that can only
// go into the line must have made it longer by the time the next one is asked for.
class InsertCheck {
public:
    // Before the next character: false when the one handed over last could only go into the
    // line, and the line, now `length` long, did not grow.
    bool lineGrew(std::size_t length) const { return !before || length > *before; }
    // `c` is handed over now, the line `length` long. True when it only inserts itself.
    bool handingOver(wchar_t c, std::size_t length)
    {
        before.reset();
        if (follower.onlyInserts(c)) {
            before = length;
        }
        return before.has_value();
    }
    // Whether the next character begins a key.
    bool atKeyStart() const noexcept { return follower.atKeyStart(); }

private:
    InsertFollower follower;
    std::optional<std::size_t> before;
};
