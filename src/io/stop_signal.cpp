// Signal handlers that record a stop request or force the end, and the re-raise that ends
// the run by the signal.
#include "stop_signal.h"

#include <cstdlib>
#include <pthread.h>
#include <unistd.h>

namespace symtab {

namespace {

constexpr int stopSignalNumbers[] = {SIGINT, SIGTERM, SIGHUP};
volatile std::sig_atomic_t pendingSignal = 0;
void (*volatile forcedEndHook)() = nullptr;
sigset_t waitedFor;  // the stop signals handled here, and the wake-ups added

// Every signal whose default action ends the process, but the stop signals and SIGKILL; the
// real-time signals besides.
constexpr int deadlySignalNumbers[] = {SIGQUIT, SIGUSR1,   SIGUSR2, SIGALRM, SIGVTALRM, SIGPROF,
                                       SIGXCPU, SIGXFSZ,   SIGSEGV, SIGBUS,  SIGFPE,    SIGILL,
                                       SIGABRT, SIGTRAP,   SIGSYS,  SIGPWR,  SIGIO,     SIGPIPE,
                                       SIGSTKFLT};

[[noreturn]] void dieBy(int signalNumber)
{
    raiseWithDefaultAction(signalNumber);
    _exit(128 + signalNumber);  // not reached unless the signal could not be delivered
}

void callForcedEndHook()
{
    if (auto* hook = forcedEndHook) {
        hook();
    }
}

extern "C" void dieAfterHook(int signalNumber)
{
    callForcedEndHook();
    dieBy(signalNumber);
}

extern "C" void recordSignal(int signalNumber)
{
    if (pendingSignal == 0) {
        pendingSignal = signalNumber;
        return;
    }
    // The first signal asked for the output to drain; a second one means the user will not
    // wait for it, typically because its reader has stopped reading.
    dieAfterHook(signalNumber);
}

// The stop signals as a set.
sigset_t stopSignals()
{
    sigset_t stops;
    sigemptyset(&stops);
    for (const int signalNumber : stopSignalNumbers) {
        sigaddset(&stops, signalNumber);
    }
    return stops;
}

// Every signal, blocked while a handler that may end the run runs: of two stop signals close
// together the second then forces, and nothing else (Ctrl-Z above all, whose handler takes
// the terminal up again) runs in the middle of a way out.
sigset_t allSignals()
{
    sigset_t all;
    sigfillset(&all);
    return all;
}

// Installs `handler`, blocking `blocked` while it runs, unless the signal was ignored at start.
// True when it is installed.
bool handleUnlessIgnored(int signalNumber, void (*handler)(int), const sigset_t& blocked,
                         int flags)
{
    struct sigaction previous {};
    if (sigaction(signalNumber, nullptr, &previous) == 0 && previous.sa_handler == SIG_IGN) {
        return false;
    }
    struct sigaction action {};
    action.sa_handler = handler;
    action.sa_mask = blocked;
    action.sa_flags = flags;
    return sigaction(signalNumber, &action, nullptr) == 0;
}

// As above, for a signal that a wait for input must then not miss.
void handleAndWaitFor(int signalNumber, void (*handler)(int), const sigset_t& blocked, int flags)
{
    if (handleUnlessIgnored(signalNumber, handler, blocked, flags)) {
        sigaddset(&waitedFor, signalNumber);
    }
}

}  // namespace

void installSignalHandlers()
{
    sigemptyset(&waitedFor);
    for (const int signalNumber : stopSignalNumbers) {
        // No SA_RESTART: a read blocked when a stop signal arrives must return to end the run.
        handleAndWaitFor(signalNumber, recordSignal, allSignals(), 0);
    }
}

void catchDeadlySignals()
{
    for (const int signalNumber : deadlySignalNumbers) {
        handleUnlessIgnored(signalNumber, dieAfterHook, allSignals(), 0);
    }
    for (int signalNumber = SIGRTMIN; signalNumber <= SIGRTMAX; ++signalNumber) {
        handleUnlessIgnored(signalNumber, dieAfterHook, allSignals(), 0);
    }
}

void raiseWithDefaultAction(int signalNumber) noexcept
{
    struct sigaction fallback {};
    fallback.sa_handler = SIG_DFL;
    sigemptyset(&fallback.sa_mask);
    struct sigaction ours {};
    sigaction(signalNumber, &fallback, &ours);
    sigset_t only;
    sigemptyset(&only);
    sigaddset(&only, signalNumber);
    sigprocmask(SIG_UNBLOCK, &only, nullptr);
    raise(signalNumber);
    sigaction(signalNumber, &ours, nullptr);
}

void handleWakingSignal(int signalNumber, void (*handler)(int))
{
    sigset_t none;
    sigemptyset(&none);
    // SA_RESTART: the wait for input returns for these anyway, as ppoll() is never restarted,
    // and a write of the editor's echo that they cut short is then not lost.
    handleAndWaitFor(signalNumber, handler, none, SA_RESTART);
}

const sigset_t& waitSignals() noexcept
{
    return waitedFor;
}

bool stopRequested() noexcept
{
    return pendingSignal != 0;
}

bool takeBackInterrupt() noexcept
{
    const sigset_t stops = stopSignals();
    sigset_t before;
    pthread_sigmask(SIG_BLOCK, &stops, &before);  // so that none lands between look and reset
    const bool interrupted = pendingSignal == SIGINT;
    if (interrupted) {
        pendingSignal = 0;
    }
    pthread_sigmask(SIG_SETMASK, &before, nullptr);
    return interrupted;
}

void setForcedEndHook(void (*hook)()) noexcept
{
    forcedEndHook = hook;
}

void raiseStopSignal()
{
    dieBy(pendingSignal);
}

void raiseBrokenPipe()
{
    // Nothing here changes how SIGPIPE is handled, so as it is now it was at start.
    struct sigaction now {};
    if (sigaction(SIGPIPE, nullptr, &now) == 0 && now.sa_handler == SIG_IGN) {
        return;
    }
    dieBy(SIGPIPE);
}

void raiseHangup()
{
    dieBy(SIGHUP);
}

bool handlesSignal(int signalNumber) noexcept
{
    return sigismember(&waitedFor, signalNumber) == 1;
}

}  // namespace symtab
