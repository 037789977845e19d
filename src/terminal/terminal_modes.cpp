// The saved modes, the paste marks and the handlers that put them back or take them up again.
#include "terminal_modes.h"

#include "stop_signal.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <string_view>
#include <unistd.h>

namespace symtab {

namespace terminal_modes {

namespace {

// Shared with the handlers, so plain globals of types they may touch.
termios originalModes{};
volatile std::sig_atomic_t haveOriginalModes = 0;
volatile std::sig_atomic_t pasteMarked = 0;
Wakeups flags;

// While bracketed paste is on, the terminal marks pasted text, so that a pasted Tab is text
// rather than a request to complete.
constexpr std::string_view pasteOn = "\033[?2004h";
constexpr std::string_view pasteOff = "\033[?2004l";

// How a control sequence goes out when the terminal takes no more output: dropped; in place
// of the output still queued for it, which a forced end does not wait for; or once the
// terminal takes it, at the end of a run, which waits for the output to drain anyway.
enum class WhenBlocked { drop, discardQueued, wait };

// Writes all of `sequence`, or as much as the terminal takes at once unless `wait`.
bool writeWhole(std::string_view sequence) noexcept
{
    while (!sequence.empty()) {
        const ssize_t written = ::write(STDOUT_FILENO, sequence.data(), sequence.size());
        if (written < 0 && errno == EINTR) {
            continue;
        }
        if (written <= 0) {
            return false;
        }
        sequence.remove_prefix(static_cast<std::size_t>(written));
    }
    return true;
}

// Writes a control sequence to the terminal. Only `wait` may block: the others run in signal
// handlers too, where a terminal that nobody reads must not stop the way out.
void writeControl(std::string_view sequence, WhenBlocked whenBlocked = WhenBlocked::drop) noexcept
{
    if (whenBlocked == WhenBlocked::wait) {
        writeWhole(sequence);
        return;
    }
    const int status = fcntl(STDOUT_FILENO, F_GETFL);
    if (status < 0) {
        return;
    }
    fcntl(STDOUT_FILENO, F_SETFL, status | O_NONBLOCK);
    if (!writeWhole(sequence) && whenBlocked == WhenBlocked::discardQueued) {
        tcflush(STDOUT_FILENO, TCOFLUSH);  // a part written just now goes with the rest
        writeWhole(sequence);
    }
    fcntl(STDOUT_FILENO, F_SETFL, status);
}

// A signal key (Ctrl-C, Ctrl-Z, Ctrl-\) makes the terminal throw away the output it has not
// handed over yet, paste off among it. A poll runs the terminal's handling of the keys typed
// so far, so that their signals, and the flushes that come with them, happen now; the result
// tells which of those signals are pending, held back as they are while a way out runs.
int signalKeysTaken() noexcept
{
    pollfd typed{STDIN_FILENO, POLLIN, 0};
    poll(&typed, 1, 0);
    sigset_t pending;
    sigpending(&pending);
    int taken = 0;
    int bit = 1;
    for (const int signalNumber : {SIGINT, SIGQUIT, SIGTSTP}) {
        taken |= sigismember(&pending, signalNumber) == 1 ? bit : 0;
        bit <<= 1;
    }
    return taken;
}

// The modes as found, and paste marks off: the errno of a failure to set the modes, or 0.
int restoreModes(WhenBlocked whenBlocked) noexcept
{
    if (haveOriginalModes == 0) {
        return 0;  // nothing was changed, and a zeroed set of modes is no one's
    }
    const int savedErrno = errno;
    const int keysBefore = signalKeysTaken();  // keys typed before the way out flush first
    int failure = 0;
    while (tcsetattr(STDIN_FILENO, TCSANOW, &originalModes) != 0) {
        if (errno != EINTR) {
            failure = errno;
            break;
        }
    }
    if (pasteMarked != 0) {
        writeControl(pasteOff, whenBlocked);
        if (signalKeysTaken() != keysBefore) {
            writeControl(pasteOff, whenBlocked);  // a key typed meanwhile may have flushed it
        }
    }
    errno = savedErrno;
    return failure;
}

// A second stop signal, or a deadly one: the end comes at once, whatever is queued.
extern "C" void putBackForSignal()
{
    restoreModes(WhenBlocked::discardQueued);
}

extern "C" void onResize(int)
{
    flags.resized = 1;
    flags.any = 1;
}

// Ctrl-Z, the program's own as Readline's signal handling is off: the terminal goes back to
// its normal modes for the shell, the process stops, and on `fg` the editor's modes return
// and the line is drawn again.
extern "C" void onSuspend(int signalNumber)
{
    const int savedErrno = errno;
    termios editing{};
    const bool haveModes = tcgetattr(STDIN_FILENO, &editing) == 0;
    putBack();
    raiseWithDefaultAction(signalNumber);  // stops here until continued
    if (haveModes) {
        tcsetattr(STDIN_FILENO, TCSANOW, &editing);
    }
    if (haveModes && pasteMarked != 0) {
        writeControl(pasteOn);
    }
    flags.resumed = 1;
    flags.any = 1;
    errno = savedErrno;
}

}  // namespace

Wakeups& wakeups() noexcept
{
    return flags;
}

bool takeOver()
{
    if (tcgetattr(STDIN_FILENO, &originalModes) != 0) {
        return false;
    }
    haveOriginalModes = 1;
    // Readline and the terminal library end the process themselves when memory runs out.
    static const bool putBackAtExit = std::atexit([] { putBack(); }) == 0;
    static_cast<void>(putBackAtExit);
    setForcedEndHook(putBackForSignal);
    catchDeadlySignals();
    handleWakingSignal(SIGTSTP, onSuspend);
    handleWakingSignal(SIGWINCH, onResize);
    return true;
}

void markPastes() noexcept
{
    pasteMarked = 1;
}

void putBack() noexcept
{
    restoreModes(WhenBlocked::drop);
}

int release() noexcept
{
    // Ctrl-Z waits until the modes are given back for good: its handler would otherwise take
    // the editor's up again, and turn paste on, after paste off was written.
    sigset_t suspend;
    sigemptyset(&suspend);
    sigaddset(&suspend, SIGTSTP);
    sigset_t before;
    pthread_sigmask(SIG_BLOCK, &suspend, &before);
    // Paste off waits for a terminal that takes no output now; the handlers stay in place,
    // so that a second stop signal still forces it out in place of what is queued.
    const int failure = restoreModes(WhenBlocked::wait);
    setForcedEndHook(nullptr);
    pasteMarked = 0;
    haveOriginalModes = 0;  // given back for good: nothing more to put back
    pthread_sigmask(SIG_SETMASK, &before, nullptr);
    return failure;
}

}  // namespace terminal_modes

}  // namespace symtab
