// Signal handlers that record a stop request or force the end, and the re-raise that ends
// the run by the signal.
#include "stop_signal.h"

#include <cstdlib>
#include <unistd.h>

namespace {

constexpr int stopSignalNumbers[] = {SIGINT, SIGTERM, SIGHUP};
volatile std::sig_atomic_t pendingSignal = 0;
void (*volatile forcedEndHook)() = nullptr;
sigset_t waitedFor;  // the stop signals handled here, and the wake-ups added

[[noreturn]] void dieBy(int signalNumber)
{
    struct sigaction fallback {};
    fallback.sa_handler = SIG_DFL;
    sigemptyset(&fallback.sa_mask);
    sigaction(signalNumber, &fallback, nullptr);
    sigset_t only;
    sigemptyset(&only);
    sigaddset(&only, signalNumber);
    sigprocmask(SIG_UNBLOCK, &only, nullptr);
    raise(signalNumber);
    _exit(128 + signalNumber);  // not reached unless the signal could not be delivered
}

extern "C" void recordSignal(int signalNumber)
{
    if (pendingSignal == 0) {
        pendingSignal = signalNumber;
        return;
    }
    // The first signal asked for the output to drain; a second one means the user will not
    // wait for it, typically because its reader has stopped reading.
    if (auto* hook = forcedEndHook) {
        hook();
    }
    dieBy(signalNumber);
}

void handleUnlessIgnored(int signalNumber)
{
    struct sigaction previous {};
    if (sigaction(signalNumber, nullptr, &previous) == 0 && previous.sa_handler == SIG_IGN) {
        return;
    }
    struct sigaction action {};
    action.sa_handler = recordSignal;
    // One handler at a time, so that of two signals close together the second forces.
    sigemptyset(&action.sa_mask);
    for (const int stop : stopSignalNumbers) {
        sigaddset(&action.sa_mask, stop);
    }
    action.sa_flags = 0;  // no SA_RESTART: a blocked write must return to be retried or ended
    if (sigaction(signalNumber, &action, nullptr) == 0) {
        sigaddset(&waitedFor, signalNumber);
    }
}

}  // namespace

void installSignalHandlers()
{
    sigemptyset(&waitedFor);
    for (const int signalNumber : stopSignalNumbers) {
        handleUnlessIgnored(signalNumber);
    }
    std::signal(SIGPIPE, SIG_DFL);
}

const sigset_t& waitSignals() noexcept
{
    return waitedFor;
}

void addWaitSignal(int signalNumber) noexcept
{
    sigaddset(&waitedFor, signalNumber);
}

bool stopRequested() noexcept
{
    return pendingSignal != 0;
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
    dieBy(SIGPIPE);
}
