// The readline commands the editor adds to libedit's, as plain functions over the line and
// its cursor, tested without a terminal: word motion and deletion that stop at punctuation,
// the kills that Ctrl-Y puts back, transposing words, and undo.
#pragma once

#include "line_place.h"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// A change to the line and what it took out of it, for Ctrl-Y to put back.
struct Kill {
    LinePlace after;
    std::wstring killed;
};

// Where Alt-b and Alt-f (and Ctrl-Left and Ctrl-Right) take the cursor: to the start of the
// word before it, or past the end of the word after it. A word is letters and digits, so
// they stop at punctuation: in "foo-bar", back from the end is before "bar".
std::size_t wordStartBefore(std::wstring_view line, std::size_t cursor);
std::size_t wordEndAfter(std::wstring_view line, std::size_t cursor);

// Alt-d, Alt-Backspace, Ctrl-W (back to whitespace, not punctuation), Ctrl-U and Ctrl-K.
Kill killWordAfter(const LinePlace& at);
Kill killWordBefore(const LinePlace& at);
Kill killBackToSpace(const LinePlace& at);
Kill killToStart(const LinePlace& at);
Kill killToEnd(const LinePlace& at);

// `text` inserted at the cursor, the cursor after it.
LinePlace insertAt(const LinePlace& at, std::wstring_view text);
// The `count` characters before the cursor, which a yank or Alt-. put there, replaced by
// `text`, the cursor after it: Alt-y and Alt-. pressed again.
LinePlace replaceBeforeCursor(const LinePlace& at, std::size_t count, std::wstring_view text);

// Alt-t: the word before the cursor and the word after it change places, and the cursor goes
// past both; at the line's end, the last two words change places.
LinePlace transposeWords(const LinePlace& at);

// The last token of `line`, for Alt-.: what comes after its last run of separators.
std::wstring lastWordOf(std::wstring_view line);

// The line as it stood before each change, for undo. Letters typed one after another are one
// change, as in readline, so one undo takes back the whole run of them.
class UndoHistory {
public:
    // A key is about to act on the line as it is now; `typing` when it only inserts itself.
    void beforeKey(const LinePlace& now, bool typing)
    {
        if (startsChange(typing)) {
            record(now);
        }
    }
    // The same in two steps, so that a run of typing does not copy the line at every key:
    // whether the key starts a change, and then the line as it stood before that change.
    bool startsChange(bool typing) noexcept;
    void record(const LinePlace& now);
    // The line as it stood before the last change that made it what it is now, or nothing.
    std::optional<LinePlace> undo(const LinePlace& now);
    // A new line: nothing before it can be undone.
    void clear() noexcept;

private:
    std::vector<LinePlace> before;
    bool typed = false;  // the last key only inserted itself
};
