// Output over a raw file descriptor: it collects until it must leave, and every failure is
// recorded rather than thrown.
#pragma once

#include "malloc_buffer.h"

#include <cstddef>
#include <streambuf>
#include <string>
#include <string_view>

namespace symtab {

// On a regular file every write but the flush before a read ends on a multiple of the
// capacity in the file, counted from where the file stood (the kernel's page cache takes
// writes whole that way), and a piece too big to stage goes out with what is pending in one
// call, without a copy. Other sinks get every full buffer as it fills.
class FdOutBuf : public std::streambuf {
public:
    static constexpr std::size_t defaultCapacity = 64 * 1024;

    explicit FdOutBuf(int fd, std::size_t capacity = defaultCapacity);
    ~FdOutBuf() override;

    // The capacity that suits `fd`: four times the default for a pipe that is, or can be made,
    // 1 MiB deep, which it makes it, never making a deeper one shallower; otherwise the default.
    static std::size_t capacityFor(int fd) noexcept;

    FdOutBuf(const FdOutBuf&) = delete;
    FdOutBuf& operator=(const FdOutBuf&) = delete;

    // False when there was no memory for the buffer; then it must not be used.
    bool ready() const noexcept { return buffer.size() > 0; }

    // errno of the first failed write, or 0. After a failure nothing more is written.
    int error() const noexcept { return failure; }

    // True when writing failed because the output is a terminal that has hung up.
    bool hungUp() const;

    // From now on keeps the unfinished last row of what is written, its last 4 KiB: a line
    // editor's prompt, which it draws again however the buffer's edge cut it, or what the
    // editor itself drew last.
    void keepRow() { keepingRow = true; }
    // The row kept, as written so far.
    const std::string& row() const noexcept { return lastRow; }
    // The terminal went on to a new row by other means: an editor's echo of Enter.
    void rowEnded() noexcept { lastRow.clear(); }
    // Whether bytes wait to be written.
    bool pending() const noexcept { return pptr() != pbase(); }

protected:
    int_type overflow(int_type ch) override;
    std::streamsize xsputn(const char* data, std::streamsize count) override;
    int sync() override;

private:
    bool drain();
    bool writeAll(const char* data, std::size_t size);
    bool writeAligned(const char* data, std::size_t size);
    void keepRowOf(std::string_view written) noexcept;
    void restart() noexcept;

    int fd;
    int failure = 0;
    MallocBuffer buffer;
    bool aligned = false;        // a regular file
    std::size_t position = 0;    // where the next write lands in it, as a multiple's remainder
    bool keepingRow = false;
    std::string lastRow;
};

}  // namespace symtab
