// Buffered reads and writes on file descriptors, retried across signals, failures recorded.
#include "fd_stream.h"

#include "stop_signal.h"

#include <cerrno>
#include <cstring>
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
    while (size > 0) {
        const ssize_t written = ::write(fd, data, size);
        if (written < 0) {
            if (errno == EINTR) {
                continue;  // a stop signal waits for the output, it does not drop it
            }
            failure = errno;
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
    if (size > static_cast<std::size_t>(epptr() - pptr())) {
        if (!drain()) {
            return 0;
        }
        if (size >= buffer.size()) {
            return writeAll(data, size) ? count : 0;  // too big to stage: straight through
        }
    }
    std::memcpy(pptr(), data, size);
    pbump(static_cast<int>(count));
    return count;
}

int FdOutBuf::sync()
{
    return drain() ? 0 : -1;
}

FdInBuf::FdInBuf(int fd_, std::streambuf* flushFirst_, std::size_t capacity)
    : fd(fd_), flushFirst(flushFirst_), buffer(capacity)
{
    setg(buffer.data(), buffer.data(), buffer.data());
}

FdInBuf::int_type FdInBuf::underflow()
{
    if (gptr() < egptr()) {
        return traits_type::to_int_type(*gptr());
    }
    if (flushFirst != nullptr && flushFirst->pubsync() != 0) {
        return traits_type::eof();
    }
    while (!stopRequested()) {
        const ssize_t got = ::read(fd, buffer.data(), buffer.size());
        if (got > 0) {
            setg(buffer.data(), buffer.data(), buffer.data() + got);
            return traits_type::to_int_type(*gptr());
        }
        if (got == 0) {
            return traits_type::eof();
        }
        if (errno != EINTR) {
            failure = errno;
            return traits_type::eof();
        }
    }
    return traits_type::eof();  // a stop signal ends input at once, even at a prompt
}
