// Buffered writes on a file descriptor, retried across signals and waits, failures recorded.
#include "fd_out_buf.h"

#include "fd_write.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <new>
#include <string_view>
#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

namespace symtab {

FdOutBuf::FdOutBuf(int fd_, std::size_t capacity)
    : fd(fd_), buffer(capacity)
{
    struct stat status {};
    if (ready() && ::fstat(fd, &status) == 0 && S_ISREG(status.st_mode)) {
        // Output after an echo in the same redirection starts where it left the file, and
        // output appended starts at the file's end.
        const int flags = ::fcntl(fd, F_GETFL);
        const off_t at = flags >= 0 && (flags & O_APPEND) != 0 ? status.st_size
                                                                : ::lseek(fd, 0, SEEK_CUR);
        aligned = at >= 0;
        position = aligned ? static_cast<std::size_t>(at) % buffer.size() : 0;
    }
    restart();
}

std::size_t FdOutBuf::capacityFor(int fd) noexcept
{
    constexpr int deepPipe = 1024 * 1024;
    struct stat status {};
    if (::fstat(fd, &status) != 0 || !S_ISFIFO(status.st_mode)) {
        return defaultCapacity;
    }
    // A larger buffer into a pipe of the default depth made churn twice as slow, so the two go
    // together; a refused request (the unprivileged limit) keeps both as they were.
    if (::fcntl(fd, F_GETPIPE_SZ) < deepPipe && ::fcntl(fd, F_SETPIPE_SZ, deepPipe) < deepPipe) {
        return defaultCapacity;
    }
    return 4 * defaultCapacity;
}

void FdOutBuf::restart() noexcept
{
    const std::size_t room = aligned ? buffer.size() - position : buffer.size();
    setp(buffer.data(), buffer.data() + room);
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
    if (keepingRow) {
        keepRowOf({data, size});
    }
    if (aligned) {
        position = (position + size) % buffer.size();
    }
    return failure == 0;
}

void FdOutBuf::keepRowOf(std::string_view written) noexcept
{
    const std::size_t rowStart = written.rfind('\n') + 1;  // 0 when there is no newline
    if (rowStart > 0) {
        lastRow.clear();
    }
    // A prompt's row, or a question's; an editor's redraws of a long line add no more.
    constexpr std::size_t kept = 4096;
    const std::string_view tail = written.substr(rowStart);
    try {
        lastRow.append(tail.substr(tail.size() - std::min(tail.size(), kept)));
        lastRow.erase(0, lastRow.size() - std::min(lastRow.size(), kept));
    } catch (const std::bad_alloc&) {
        lastRow.clear();  // no row to draw again, and the output goes on
    }
}

bool FdOutBuf::drain()
{
    const auto pending = static_cast<std::size_t>(pptr() - pbase());
    const bool written = writeAll(buffer.data(), pending);
    restart();
    return written;
}

// What is pending and as much of `data` as ends on the last boundary within them, in one call;
// the rest, less than a buffer, is staged.
bool FdOutBuf::writeAligned(const char* data, std::size_t size)
{
    const auto pending = static_cast<std::size_t>(pptr() - pbase());
    const std::size_t total = pending + size;
    const std::size_t through = total - (position + total) % buffer.size();
    const std::size_t direct = through - pending;
    if (failure == 0) {
        failure = writeFully(fd, {pbase(), pending}, {data, direct});
    }
    position = 0;
    restart();
    if (failure != 0) {
        return false;
    }
    std::memcpy(pptr(), data + direct, size - direct);
    pbump(static_cast<int>(size - direct));
    return true;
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
        std::memcpy(pptr(), data, size);
        pbump(static_cast<int>(size));
        return count;
    }
    if (aligned) {
        return writeAligned(data, size) ? count : 0;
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

}  // namespace symtab
