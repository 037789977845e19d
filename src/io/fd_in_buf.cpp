// Buffered reads on a file descriptor, retried across signals, ended by a stop signal.
#include "fd_in_buf.h"

#include "stop_signal.h"

#include <cerrno>
#include <csignal>
#include <ios>
#include <poll.h>
#include <unistd.h>

namespace symtab {

InputBuf::int_type InputBuf::underflow()
{
    if (gptr() < egptr()) {
        return traits_type::to_int_type(*gptr());
    }
    if (ended) {
        return traits_type::eof();
    }
    return refill();
}

InputBuf::int_type InputBuf::endInput(int failure)
{
    ended = true;
    if (failure != 0) {
        failed = failure;
        throw std::ios_base::failure("read error");
    }
    return traits_type::eof();  // the end of input, or a stop signal, even at a prompt
}

FdInBuf::FdInBuf(int fd_, std::streambuf* flushFirst_, std::size_t capacity)
    : fd(fd_), flushFirst(flushFirst_), buffer(capacity)
{
    setg(buffer.data(), buffer.data(), buffer.data());
}

FdInBuf::int_type FdInBuf::refill()
{
    if (flushFirst != nullptr && flushFirst->pubsync() != 0) {
        return endInput(0);
    }
    const long got = readOrStop(fd, buffer.data(), buffer.size());
    if (got <= 0) {
        return endInput(got < 0 ? errno : 0);
    }
    setg(buffer.data(), buffer.data(), buffer.data() + got);
    return traits_type::to_int_type(*gptr());
}

namespace {

enum class Wait { ready, stopped, woken };

// Waits until `fd` can be read without blocking (ready), a stop signal arrives (stopped), or
// another handled signal has set `*wake` (woken).
//
// Why the wait looks like this: a handler that only sets a flag cannot wake a read() that
// starts just after the flag was checked, so the stop signals stay blocked from the check
// until ppoll() unblocks them atomically for the wait itself. A signal that arrived after
// the check is then delivered inside ppoll(), which returns at once. The read() that follows
// a ready descriptor does not block, so bulk input costs one ppoll() per large read.
Wait waitToRead(int fd, const volatile std::sig_atomic_t* wake)
{
    sigset_t waiting;
    pthread_sigmask(SIG_BLOCK, &waitSignals(), &waiting);
    Wait outcome = Wait::ready;
    while (true) {
        if (stopRequested()) {
            outcome = Wait::stopped;
            break;
        }
        if (wake != nullptr && *wake != 0) {
            outcome = Wait::woken;
            break;
        }
        pollfd request{fd, POLLIN, 0};
        const int result = ::ppoll(&request, 1, nullptr, &waiting);
        // Any answer but a signal, errors included, is for the read() to report.
        if (result > 0 || (result < 0 && errno != EINTR)) {
            break;
        }
    }
    pthread_sigmask(SIG_SETMASK, &waiting, nullptr);
    return outcome;
}

}  // namespace

long readOrStop(int fd, char* data, std::size_t size, const volatile std::sig_atomic_t* wake,
                const std::function<void()>& onWake)
{
    for (Wait wait = waitToRead(fd, wake); wait != Wait::stopped; wait = waitToRead(fd, wake)) {
        if (wait == Wait::woken) {
            onWake();
            continue;
        }
        const ssize_t got = ::read(fd, data, size);
        if (got >= 0) {
            return got;
        }
        // EINTR: a signal, which the wait checks for; EAGAIN: another reader took the bytes
        // that made the descriptor ready, or it is non-blocking, and the wait covers both.
        if (errno != EINTR && errno != EAGAIN && errno != EWOULDBLOCK) {
            return -1;
        }
    }
    errno = 0;
    return -1;
}

}  // namespace symtab
