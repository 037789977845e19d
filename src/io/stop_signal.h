// SIGINT, SIGTERM and SIGHUP end a run between commands, after its output has been written;
// a second one ends it at once.
#pragma once

#include <csignal>

namespace symtab {

// Installs handlers that record the first stop signal; a second stop signal ends the process
// at once by its own default action. Signals ignored at start stay ignored, SIGPIPE too: then
// a vanished reader is a write error, as in coreutils; otherwise it ends the run quietly.
void installSignalHandlers();

// Installs `handler` for a signal that must wake a wait for input, such as a window resize,
// unless the signal was ignored at start (as job-control signals are without job control).
void handleWakingSignal(int signalNumber, void (*handler)(int));

// The signals a wait for input must not miss, for code that blocks them while it decides
// to wait: the stop signals and the waking signals whose handlers are installed.
const sigset_t& waitSignals() noexcept;

// True once a stop signal has arrived.
bool stopRequested() noexcept;

// When the stop signal that arrived is SIGINT alone, forgets it and returns true: for the line
// editor, where Ctrl-C on a line with text throws that text away instead of the run.
bool takeBackInterrupt() noexcept;

// Called, from a signal handler, just before a second stop signal or a deadly one ends the
// process, so that whoever changed the terminal can put it back. It must be
// async-signal-safe.
void setForcedEndHook(void (*hook)()) noexcept;

// Catches the signals whose default action ends the process (SIGQUIT, SIGUSR1 and SIGUSR2,
// SIGPIPE, the timers' and limits' signals, the crashes, SIGPWR, SIGIO and the real-time
// signals), unless ignored at start, only to call the forced-end hook first: each then ends
// the process by its default action, so the exit status and any core file are what they
// would have been.
void catchDeadlySignals();

// Raises `signalNumber` with its default action, unblocked. Returns only if that action stops
// the process and it is continued, with the handler that was in place put back.
void raiseWithDefaultAction(int signalNumber) noexcept;

// Ends the process by the recorded signal, with its default action, so the exit status
// shows it.
[[noreturn]] void raiseStopSignal();

// Ends the process by SIGPIPE, as a filter whose reader has gone away; returns when SIGPIPE
// was ignored at start, and then the broken pipe is a write error like any other.
void raiseBrokenPipe();

// Ends the process by SIGHUP, as when its terminal hangs up.
[[noreturn]] void raiseHangup();

// True when a handler was installed for `signalNumber`: it was not ignored at start.
bool handlesSignal(int signalNumber) noexcept;

}  // namespace symtab
