// Buffered writes on a file descriptor, retried across signals and waits, failures recorded.
#include "fd_out_buf.h"

#include "key_bytes.h"
#include "standard_output.h"

#include <cerrno>
#include <cstring>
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

bool FdOutBuf::writeAll(const char* data, std::size_t size)
{
    if (failure != 0) {
        return false;
    }
    failure = writeFully(fd, {data, size});
    return failure == 0;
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
