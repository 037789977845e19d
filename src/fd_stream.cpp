// Buffered reads and writes on file descriptors, retried across signals, failures recorded.
#include "fd_stream.h"

#include "key_bytes.h"
#include "stop_signal.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <ios>
#include <string_view>
#include <poll.h>
#include <unistd.h>

FdOutBuf::FdOutBuf(int fd_, std::size_t capacity)
    : fd(fd_), buffer(capacity)
{
    setp(buffer.data(), buffer.data() + buffer.size());
}

FdOutBuf::~FdOutBuf()
{
    drain();
}

namespace {

// Waits until a descriptor left non-blocking by another program takes more output. A stop
// signal needs no race-free check here: the first one asks for the output to drain, which
// is this very wait, and a second one ends the process from its handler.
void waitToWrite(int fd)
{
    pollfd request{fd, POLLOUT, 0};
    while (::poll(&request, 1, -1) < 0 && errno == EINTR) {
    }
}

}  // namespace

bool FdOutBuf::writeAll(const char* data, std::size_t size)
{
    if (failure != 0) {
        return false;
    }
    while (size > 0) {
        const ssize_t written = ::write(fd, data, size);
        if (written < 0 && errno == EINTR) {
            continue;  // a first stop signal waits for the output, it does not drop it
        }
        if (written < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            waitToWrite(fd);
            continue;
        }
        if (written <= 0) {
            failure = written < 0 ? errno : EIO;  // writing nothing at all would loop forever
            return false;
        }
        data += written;
        size -= static_cast<std::size_t>(written);
    }
    return true;
}

bool FdOutBuf::drain()
{
    const auto pending = static_cast<std::size_t>(pptr() - pbase());
    setp(buffer.data(), buffer.data() + buffer.size());
    return writeAll(buffer.data(), pending);
}

FdOutBuf::int_type FdOutBuf::overflow(int_type ch)
{
    if (!drain()) {
        return traits_type::eof();
    }
    if (traits_type::eq_int_type(ch, traits_type::eof())) {
        return traits_type::not_eof(ch);
    }
    *pptr() = traits_type::to_char_type(ch);
    pbump(1);
    return ch;
}

std::streamsize FdOutBuf::xsputn(const char* data, std::streamsize count)
{
    const auto size = static_cast<std::size_t>(count);
    const auto room = static_cast<std::size_t>(epptr() - pptr());
    if (size <= room) {
        copyBytes(pptr(), {data, size});
        pbump(static_cast<int>(size));
        return count;
    }
    // The buffer is filled up first and written whole, so that every write is of a full
    // buffer or more: a reader at the other end of a pipe is not woken for a few bytes.
    std::memcpy(pptr(), data, room);
    pbump(static_cast<int>(room));
    if (!drain()) {
        return 0;
    }
    const std::size_t rest = size - room;
    if (rest >= buffer.size()) {
        return writeAll(data + room, rest) ? count : 0;  // too big to stage: straight through
    }
    std::memcpy(pptr(), data + room, rest);
    pbump(static_cast<int>(rest));
    return count;
}

std::string FdOutBuf::takeUnfinishedLine()
{
    const std::string_view pending(pbase(), static_cast<std::size_t>(pptr() - pbase()));
    const std::size_t lineEnd = pending.rfind('\n') + 1;  // 0 when there is no newline
    std::string unfinished(pending.substr(lineEnd));
    setp(buffer.data(), buffer.data() + buffer.size());
    writeAll(pending.data(), lineEnd);
    return unfinished;
}

int FdOutBuf::sync()
{
    return drain() ? 0 : -1;
}

bool FdOutBuf::hungUp() const
{
    // A terminal that has hung up fails writes with EIO before the kernel sends SIGHUP, and
    // from then on polls as hung up. Other outputs that fail with EIO do not.
    if (failure != EIO) {
        return false;
    }
    pollfd request{fd, POLLOUT, 0};
    return ::poll(&request, 1, 0) > 0 && (request.revents & POLLHUP) != 0;
}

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
