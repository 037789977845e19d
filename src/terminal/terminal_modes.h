// The terminal's modes as the editor found them, bracketed paste, and every way back to them:
// the run's end, a stop or deadly signal, and a suspension. One owner for the state that the
// signal handlers share with the editor.
#pragma once

#include <csignal>
#include <termios.h>

namespace symtab {

namespace terminal_modes {

// What the handlers ask of the editor at its next wait for input.
struct Wakeups {
    volatile std::sig_atomic_t any = 0;      // a flag below is set: the wait returns for it
    volatile std::sig_atomic_t resized = 0;  // the window changed size
    volatile std::sig_atomic_t resumed = 0;  // the program was continued after a stop
};
Wakeups& wakeups() noexcept;

// Saves standard input's modes for every way out and installs the handlers that need them.
// False when the modes cannot be read; then nothing is changed, as modes that cannot be read
// cannot be put back.
bool takeOver();

// The terminal marks pastes while the editor reads (Readline turns that on): every way out
// turns it off again, and a resumption on.
void markPastes() noexcept;


// Puts the modes back as they were found and turns paste marks off. Async-signal-safe, and
// harmless when nothing was taken over.
void putBack() noexcept;

// Puts the terminal back for good, once, however often it is called: for the end of the run.
// The errno of a failure to set its modes (after retrying a call a signal cut short), or 0.
int release() noexcept;

}  // namespace terminal_modes

}  // namespace symtab
