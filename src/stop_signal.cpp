// Signal handlers that record a stop request, and the re-raise that ends the run by it.
#include "stop_signal.h"

#include <csignal>
#include <cstdlib>
#include <unistd.h>

namespace {

volatile std::sig_atomic_t pendingSignal = 0;

extern "C" void recordSignal(int signalNumber)
{
    pendingSignal = signalNumber;
}

void handleUnlessIgnored(int signalNumber)
{
    struct sigaction previous {};
    if (sigaction(signalNumber, nullptr, &previous) == 0 && previous.sa_handler == SIG_IGN) {
        return;
    }
    struct sigaction action {};
    action.sa_handler = recordSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = 0;  // no SA_RESTART: a read blocked at a prompt must return
    sigaction(signalNumber, &action, nullptr);
}

[[noreturn]] void dieBy(int signalNumber)
{
    std::signal(signalNumber, SIG_DFL);
    sigset_t only;
    sigemptyset(&only);
    sigaddset(&only, signalNumber);
    sigprocmask(SIG_UNBLOCK, &only, nullptr);
    std::raise(signalNumber);
    _exit(128 + signalNumber);  // not reached unless the signal could not be delivered
}

}  // namespace

void installSignalHandlers()
{
    handleUnlessIgnored(SIGINT);
    handleUnlessIgnored(SIGTERM);
    std::signal(SIGPIPE, SIG_DFL);
}

bool stopRequested() noexcept
{
    return pendingSignal != 0;
}

void raiseStopSignal()
{
    dieBy(pendingSignal);
}

void raiseBrokenPipe()
{
    dieBy(SIGPIPE);
}
