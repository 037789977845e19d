// SIGINT and SIGTERM end a run between commands, after its output has been written.
#pragma once

// Installs handlers that only record the signal; SIGPIPE gets its default action back, so
// a vanished reader ends the run quietly. Signals ignored at start stay ignored.
void installSignalHandlers();

// True once SIGINT or SIGTERM has arrived.
bool stopRequested() noexcept;

// Ends the process by the recorded signal, with its default action, so the exit status
// shows it.
[[noreturn]] void raiseStopSignal();

// Ends the process by SIGPIPE, as a filter whose reader has gone away.
[[noreturn]] void raiseBrokenPipe();
