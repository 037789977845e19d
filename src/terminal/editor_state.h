// What the Readline glue shares: the console's state, the typed bytes read ahead of Readline,
// and how input ended or what a Ctrl-C asked for. Readline's callbacks carry no data of their
// own, so there is one of it.
#pragma once

#include <cstddef>
#include <cstdio>
#include <string>
#include <string_view>

class FdOutBuf;
class TableKeys;

struct EditorState {
    const TableKeys* keys = nullptr;  // Tab completes from them
    FdOutBuf* out = nullptr;          // where the console and Readline both write
    bool keyPending = false;          // the console waits for a key's value

    // Bytes read from the terminal and not yet handed to Readline; `replay` goes first.
    char typed[4096];
    std::size_t typedAt = 0;
    std::size_t typedEnd = 0;
    std::string replay;

    enum class End { none, input, failure, stop };
    End ended = End::none;
    int failure = 0;  // errno of the read that failed

    // What the last Ctrl-C asked for, done once Readline has handed the line back.
    enum class Interrupt { none, dropLine, dropCommand, warnOfEnd };
    Interrupt interrupt = Interrupt::none;
    bool endWarned = false;    // the last key was a Ctrl-C that said how to end the run
    bool pasteGoesOn = false;  // a paste ended a line, and its rest follows
};

EditorState& editorState() noexcept;

// Readline's next key, a byte typed; once input has ended, or a Ctrl-C takes the line, the
// end of input, with the line emptied. Through the wait that misses no stop signal.
int typedKey(std::FILE*);
// Whether a key comes within the time Readline waits for the rest of a sequence.
int keyWaiting();

// Writes `text` on the terminal in the output's order: the editor's own lines.
void show(std::string_view text);

// Binds the program's own keys, after Readline has read the user's settings: Tab from the
// table, bracketed paste a line at a time, and unbound escape sequences typing nothing.
void bindEditorKeys();
