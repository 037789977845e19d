// Input over a raw file descriptor: a refill first hands pending output to the system, so
// nothing shown waits behind a read, and the wait cannot miss a stop signal.
#pragma once

#include "malloc_buffer.h"

#include <csignal>
#include <cstddef>
#include <functional>
#include <streambuf>
#include <string_view>

namespace symtab {

// An input buffer that records how its input ended. Once input has ended, failed or been
// stopped, every later refill ends at once without asking the system again, as a terminal
// could otherwise hand out more bytes after an end of file.
class InputBuf : public std::streambuf {
public:
    // errno of the read that failed, or 0. End of input is not a failure.
    int error() const noexcept { return failed; }

    // The bytes read and not yet taken, for a reader that scans them in place rather than a
    // call per byte; take() then takes the first `count` of them. Neither refills: sgetc() does.
    std::string_view pending() const noexcept
    {
        return {gptr(), static_cast<std::size_t>(egptr() - gptr())};
    }
    void take(std::size_t count) noexcept { setg(eback(), gptr() + count, egptr()); }

protected:
    int_type underflow() final;

    // Fills the get area with the next bytes and returns the first, or returns endInput().
    virtual int_type refill() = 0;

    // Ends input after a refill that produced nothing: `failure` is the errno of a failed
    // read, or 0 at the end of input or for a stop signal. A failure throws
    // std::ios_base::failure, once: the bytes before it may be a token cut short, and only
    // the reader can tell that from a clean end of input.
    int_type endInput(int failure);

private:
    bool ended = false;
    int failed = 0;
};

// Input read from a file descriptor in large blocks.
class FdInBuf : public InputBuf {
public:
    // `flushFirst`, when given, is flushed before every read from `fd`; if that flush
    // fails, input ends, since nothing more can be shown to whoever is typing.
    explicit FdInBuf(int fd, std::streambuf* flushFirst = nullptr,
                     std::size_t capacity = 64 * 1024);

    FdInBuf(const FdInBuf&) = delete;
    FdInBuf& operator=(const FdInBuf&) = delete;

    // False when there was no memory for the buffer; then it must not be used.
    bool ready() const noexcept { return buffer.size() > 0; }

protected:
    int_type refill() override;

private:
    int fd;
    std::streambuf* flushFirst;
    MallocBuffer buffer;
};

// Waits until `fd` can be read without blocking, then reads up to `size` bytes: the count, 0
// at the end of input, or -1 with errno set for a failure, or with errno 0 for a stop signal.
// Retries what is transient. The wait cannot miss a stop signal, whenever it lands. Each time
// a handled signal sets `*wake`, `onWake` is called (it must clear the flag) and the wait
// goes on.
long readOrStop(int fd, char* data, std::size_t size,
                const volatile std::sig_atomic_t* wake = nullptr,
                const std::function<void()>& onWake = {});

}  // namespace symtab
