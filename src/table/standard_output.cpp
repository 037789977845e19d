// Unbuffered streams on file descriptors 1 and 2.
#include "standard_output.h"

#include <cerrno>
#include <streambuf>
#include <unistd.h>

namespace {

// Writes each piece straight to its descriptor, retried across signals; after a failure it
// reports one, and the stream goes bad.
class DirectWriter : public std::streambuf {
public:
    explicit DirectWriter(int fd_) : fd(fd_) {}

protected:
    std::streamsize xsputn(const char* data, std::streamsize count) override
    {
        std::streamsize done = 0;
        while (done < count) {
            const auto left = static_cast<std::size_t>(count - done);
            const ssize_t written = ::write(fd, data + done, left);
            if (written < 0 && errno == EINTR) {
                continue;
            }
            if (written <= 0) {
                break;
            }
            done += written;
        }
        return done;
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

std::ostream& standardOutput()
{
    static DirectWriter writer(STDOUT_FILENO);
    static std::ostream stream(&writer);
    return stream;
}

std::ostream& standardError()
{
    static DirectWriter writer(STDERR_FILENO);
    static std::ostream stream(&writer);
    return stream;
}
