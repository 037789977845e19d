// What the Readline glue shares: what the console told it, the typed bytes read ahead of
// Readline, and how input ended or what a Ctrl-C asked for. Readline's callbacks carry no
// data of their own, so there is one of it.
#pragma once

#include <cstddef>
#include <string>

namespace symtab {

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

inline EditorState editorState;

}  // namespace symtab
