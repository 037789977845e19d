// Whole writes to a descriptor, and an unbuffered stream on descriptor 2.
#include "fd_write.h"

#include <cerrno>
#include <poll.h>
#include <streambuf>
#include <sys/uio.h>
#include <unistd.h>
#include <utility>

namespace symtab {

namespace {

// Waits until a descriptor left non-blocking takes more. A stop signal needs no race-free
// check here: the first one asks for the output to drain, which is this very wait, and a
// second one ends the process from its handler.
void waitToWrite(int fd) noexcept
{
    pollfd request{fd, POLLOUT, 0};
    while (::poll(&request, 1, -1) < 0 && errno == EINTR) {
    }
}

// Writes each piece straight to its descriptor, whole; after a failure it reports one, and
// the stream goes bad.
class DirectWriter : public std::streambuf {
public:
    explicit DirectWriter(int fd_) : fd(fd_) {}

protected:
    std::streamsize xsputn(const char* data, std::streamsize count) override
    {
        const std::string_view bytes(data, static_cast<std::size_t>(count));
        return writeFully(fd, bytes) == 0 ? count : 0;
    }

    int_type overflow(int_type ch) override
    {
        if (traits_type::eq_int_type(ch, traits_type::eof())) {
            return traits_type::not_eof(ch);
        }
        const char c = traits_type::to_char_type(ch);
        return xsputn(&c, 1) == 1 ? ch : traits_type::eof();
    }

private:
    int fd;
};

}  // namespace

int writeFully(int fd, std::string_view bytes) noexcept
{
    return writeFully(fd, bytes, {});
}

int writeFully(int fd, std::string_view first, std::string_view second) noexcept
{
    while (!first.empty() || !second.empty()) {
        if (first.empty()) {
            std::swap(first, second);
        }
        // writev() takes its pieces as mutable, but only reads them.
        iovec pieces[] = {{const_cast<char*>(first.data()), first.size()},
                          {const_cast<char*>(second.data()), second.size()}};
        const ssize_t written = second.empty() ? ::write(fd, first.data(), first.size())
                                               : ::writev(fd, pieces, 2);
        if (written < 0 && errno == EINTR) {
            continue;  // a first stop signal waits for the output, it does not drop it
        }
        if (written < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            waitToWrite(fd);
            continue;
        }
        if (written <= 0) {
            return written < 0 ? errno : EIO;  // writing nothing at all would loop forever
        }
        const auto done = static_cast<std::size_t>(written);
        if (done < first.size()) {
            first.remove_prefix(done);
            continue;
        }
        second.remove_prefix(done - first.size());
        first = {};
    }
    return 0;
}

std::ostream& standardError()
{
    static DirectWriter writer(STDERR_FILENO);
    static std::ostream stream(&writer);
    return stream;
}

}  // namespace symtab
